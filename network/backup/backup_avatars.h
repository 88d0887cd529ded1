// SPDX-License-Identifier: MIT
#pragma once
// The users' pictures in a backup: the plain files directly in the avatars
// folder, by bare file name, as base64 text. Failures here never fail the
// backup or the import: they are logged ("Backup: …") and the step gives up.
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "core/values/value_type.h"

namespace tarvex::backup_avatars {

/// <application support>/avatars; with `create`, made when missing. None
/// (logged) when it cannot be had.
std::optional<std::filesystem::path> folder(const std::optional<std::filesystem::path>& applicationSupport, bool create);

/// File name → base64 of its bytes for every regular file directly in the
/// folder whose name is bare; an empty object without the folder, and
/// (logged) when listing or reading fails, never a partial one.
Json collect(const std::optional<std::filesystem::path>& folder);

/// Writes each picture (replacing a file of that name, flushed to disk) and
/// answers user id → file name for those named "user_<id>.<ext>", a later one
/// of the same user replacing an earlier. A name that is not bare, a value that
/// is not text, or a picture that cannot be decoded or written is skipped (logged).
std::map<std::string, std::string> restore(const std::filesystem::path& folder, const Json& avatars);

}  // namespace tarvex::backup_avatars
