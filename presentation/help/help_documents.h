// SPDX-License-Identifier: MIT
#pragma once
// Where the built-in documents (the user manual, the terms and the privacy
// policy) are read from: the bundle's data folder, named once at start-up.
// Each language's file is read the first time that language is shown and
// kept for the life of the process.

#include <filesystem>
#include <string>
#include <string_view>

#include "core/l10n/app_language.h"

namespace tarvex {

namespace HelpDocuments {

/// The data folder that holds manual/ and legal/; forgets what was read.
void setDataFolder(const std::filesystem::path& folder);
/// The folder given last (empty before).
const std::filesystem::path& dataFolder();
/// The file name of a language's document: "es.json", …; system resolved.
std::string fileName(AppLanguage language);
/// The whole text of `relative` in the data folder; throws std::runtime_error
/// naming the file when it cannot be read.
std::string readText(std::string_view relative);

}  // namespace HelpDocuments

}  // namespace tarvex
