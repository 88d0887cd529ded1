// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "data/types/bytes.h"

namespace tarvex::sqlite {

/// @brief One cell or one bound parameter: NULL, integer, real, text or blob.
using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string, Bytes>;

/// A cell's storage class, the alternative its SqlValue would hold.
enum class StorageClass { null, integer, real, text, blob };

inline bool isNull(const SqlValue& value) noexcept { return std::holds_alternative<std::nullptr_t>(value); }

/// The value as SQL would print it, for diagnostics only.
std::string describe(const SqlValue& value);

}  // namespace tarvex::sqlite
