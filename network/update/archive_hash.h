// SPDX-License-Identifier: MIT
#pragma once

// The SHA-256 check of a downloaded update archive against the hash its
// manifest publishes. The file is read as a stream, never whole.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tarvex {

/// The published hash with everything but hexadecimal digits removed, in
/// lower case: "9F:86 D0" → "9f86d0".
std::string cleanedSha256(std::string_view expectedHash);

/// The file's SHA-256 as 64 lower-case hexadecimal digits; none when the file
/// cannot be opened or read.
std::optional<std::string> fileSha256(const std::filesystem::path& file);

/// The SHA-256 of what is left to read from the open descriptor `fd`, as 64
/// lower-case hexadecimal digits; none on a read error.
std::optional<std::string> descriptorSha256(int fd);

/// True when the file's SHA-256 equals the expected hash (separators and case
/// do not matter). An empty expected hash, a missing or unreadable file and a
/// different hash are all false; the last two are logged.
bool verifySha256(const std::filesystem::path& file, std::string_view expectedHash);

}  // namespace tarvex
