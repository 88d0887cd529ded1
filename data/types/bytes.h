// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

namespace tarvex {

/// A byte array: BLOB cells, images, file contents.
using Bytes = std::vector<std::uint8_t>;

}  // namespace tarvex
