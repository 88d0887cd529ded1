// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "data/types/bytes.h"

namespace tarvex {

/// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks).
std::string base64Encode(const Bytes& bytes);
/// The bytes of a standard Base64 text.
/// @throw std::invalid_argument when the text is not Base64 or its length is
///        not a multiple of 4.
Bytes base64Decode(const std::string& text);

}  // namespace tarvex
