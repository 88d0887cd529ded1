// SPDX-License-Identifier: MIT
#pragma once
// JSON text without blanks, byte for byte as
// dump(-1, ' ', false, error_handler_t::replace) writes it, made faster for
// the texts the server writes for every changed row: plain texts (valid UTF-8
// without a quote, a backslash or a control character) are copied as they
// are and nothing passes through the library's output adapter.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tarvex {

/// Appends `value` as compact JSON text.
void appendCompactJson(std::string& out, const nlohmann::ordered_json& value);

/// `value` as compact JSON text.
std::string compactJson(const nlohmann::ordered_json& value);

/// Appends `text` as a JSON string, as the compact writer writes one.
void appendJsonText(std::string& out, std::string_view text);

/// Appends `text` as appendJsonText does, or null when there is none.
void appendJsonTextOrNull(std::string& out, const std::optional<std::string>& text);

/// Appends a number as the compact writer writes one (a double that is not
/// finite as null).
void appendJsonNumber(std::string& out, std::int64_t value);
void appendJsonNumber(std::string& out, double value);

/// True for a text the writer copies as it is: well-formed UTF-8 (no overlong
/// form, no surrogate, nothing above U+10FFFF) without a quote, a backslash
/// or a control character.
bool isPlainJsonText(std::string_view text);

}  // namespace tarvex
