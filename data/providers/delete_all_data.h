// SPDX-License-Identifier: MIT
#pragma once
// The data wipe of the factory reset: this device's database, its users'
// pictures and cached images, and its preferences. A client's wipe leaves
// the server's data alone.
#include <filesystem>

#include "core/async/task.h"

namespace tarvex {

class ProviderContainer;

/// Empties the database and seeds it as a new one (wipeDatabase), then
/// removes the "avatars" and "image_cache" folders of the application-support
/// folder and every preference. Only the database step can fail; the others
/// log at debug level and go on.
/// @throw the database's error (nothing deleted)
Task<void> deleteAllData(ProviderContainer& container);

/// "avatars", then "image_cache", inside `supportFolder`; the first that
/// cannot be removed ends the step (logged). Never throws.
void deletePersistedFiles(const std::filesystem::path& supportFolder);

}  // namespace tarvex
