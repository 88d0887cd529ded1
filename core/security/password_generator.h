// SPDX-License-Identifier: MIT
#pragma once
// Random passwords from the system's secure random source.
#include <cstddef>
#include <string>

namespace tarvex {

/// `length` characters (at least 10) from an alphabet without look-alikes
/// (no 0/O, 1/l/I), drawn without modulo bias.
/// @throw std::runtime_error when the secure source fails
std::string generatePassword(std::size_t length = 12);

}  // namespace tarvex
