// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "core/async/task.h"
#include "core/platform/file_chooser.h"

namespace tarvex {

class ProviderContainer;

/// Asks where to save (fileChooserProvider) and writes the bytes there,
/// replacing what the user chose to overwrite. The path written; none when
/// the dialog was cancelled, and then nothing is written.
Task<std::optional<std::filesystem::path>> saveDocumentThroughDialog(ProviderContainer& container,
                                                                     SaveFileRequest request,
                                                                     std::vector<std::uint8_t> bytes);

}  // namespace tarvex
