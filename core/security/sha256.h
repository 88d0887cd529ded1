// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace tarvex {

/// The SHA-256 digest of the bytes as 64 lower-case hexadecimal digits; empty
/// when it cannot be computed.
std::string sha256Hex(std::string_view bytes);

}  // namespace tarvex
