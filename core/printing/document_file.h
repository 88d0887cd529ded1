// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

namespace tarvex {

/// Writes an exported document to `path`, replacing what is there: the
/// bytes go to a new file in the same folder that then takes the name, so a
/// failed write leaves the old file (or none), never half a document.
/// @throw std::runtime_error when it cannot be written.
void writeDocumentFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

}  // namespace tarvex
