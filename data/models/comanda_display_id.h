// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarvex {

/// @brief The number by which the screens show a kitchen order.
///
/// "#" and the turn number when there is one (a zero included); otherwise "#"
/// and the first six characters of the id in upper case (the whole id when
/// it is shorter).
std::string formatComandaDisplayId(std::string_view id, std::optional<std::int64_t> turnNumber);

}  // namespace tarvex
