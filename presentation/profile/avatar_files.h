// SPDX-License-Identifier: MIT
#pragma once
// The users' pictures: one file per user in the "avatars" folder of the
// per-user application-support folder, named "user_" + id + the extension of
// the chosen file. A user row stores the bare file name.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/platform/user_folders.h"

namespace tarvex {

/// <application support>/avatars; none when that folder does not resolve.
std::optional<std::filesystem::path> avatarsFolder(const UserFolders& folders);

/// The last path component from its last "." on (case kept); empty when the
/// component has no "." after its first character.
std::string avatarExtension(std::string_view path);

/// "user_" + id + the chosen file's extension. Throws std::invalid_argument
/// when that would not be a bare name inside the folder (an id with "/").
std::string avatarFileNameFor(const std::string& userId, const std::filesystem::path& chosen);

/// The picture file a user row names, when it is a bare name and the file
/// exists; else none (the generated avatar is shown).
std::optional<std::filesystem::path> avatarFileOf(const UserFolders& folders, const std::optional<std::string>& stored);

/// Copies `chosen` into the folder under `fileName` through a temporary file
/// beside it, so the target is replaced whole (and choosing the current
/// picture again keeps it). Creates the folder when missing. Throws on failure,
/// leaving no temporary file.
void installAvatarFile(const std::filesystem::path& folder, const std::filesystem::path& chosen,
                       const std::string& fileName);

/// Removes the user's other pictures: plain files directly in the folder
/// whose name starts with "user_" + id + "." and is not `keep`. Nothing else
/// is touched (other users, links, sub-folders). A file that cannot be
/// removed is logged and skipped.
void removeOtherAvatarFiles(const std::filesystem::path& folder, const std::string& userId, const std::string& keep);

}  // namespace tarvex
