// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <set>
#include <string>

namespace tarvex {

/// SQL table names.
using TableSet = std::set<std::string, std::less<>>;

}  // namespace tarvex
