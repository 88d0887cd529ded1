// SPDX-License-Identifier: MIT
#include "presentation/profile/avatar_files.h"

#include <fstream>
#include <stdexcept>
#include <system_error>

#include "core/utils/app_logger.h"
#include "core/utils/uuid.h"
#include "data/validation/avatar_file_name.h"

namespace tarvex {
namespace fs = std::filesystem;

// Names, finds, installs and clears the users' picture files. Names are checked both when they are
// built and when they are used, so a stored or passed name cannot lead out of the folder. A new
// picture is installed first and the user's others are removed afterwards, with the new name as
// the one to keep. Installing reports failure by exception, whereas the lookup and the clean-up
// tolerate missing files.
std::optional<fs::path> avatarsFolder(const UserFolders& folders) {
  if (!folders.applicationSupport) return std::nullopt;
  return fs::path(*folders.applicationSupport) / "avatars";
}

// "/a.b/photo" gives nothing because the dot belongs to a folder, ".png" gives nothing because it
// starts the name, and "me.old.PNG" gives ".PNG".
std::string avatarExtension(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = last.find_last_of('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return std::string(last.substr(dot));
}

std::string avatarFileNameFor(const std::string& userId, const fs::path& chosen) {
  std::string name = "user_" + userId + avatarExtension(chosen.string());
  // The empty id has its own test because it would otherwise yield a name such as "user_.png",
  // shared by every user without an id.
  if (userId.empty() || !isAvatarFileName(name)) throw std::invalid_argument("No avatar file name for this user id");
  return name;
}

std::optional<fs::path> avatarFileOf(const UserFolders& folders, const std::optional<std::string>& stored) {
  if (!stored || !isAvatarFileName(*stored)) return std::nullopt;
  const auto folder = avatarsFolder(folders);
  if (!folder) return std::nullopt;
  fs::path file = *folder / *stored;
  std::error_code error;
  // The overload with an error code makes a missing or unreadable file a plain false instead of an
  // exception.
  if (!fs::is_regular_file(file, error)) return std::nullopt;
  return file;
}

void installAvatarFile(const fs::path& folder, const fs::path& chosen, const std::string& fileName) {
  if (!isAvatarFileName(fileName)) throw std::invalid_argument("Not an avatar file name: " + fileName);
  fs::create_directories(folder);
  // The temporary name never matches "user_<id>.", so no clean-up takes it.
  const fs::path temporary = folder / (".incoming-" + generateUuid());
  try {
    {
      // The streams live in an inner block so that both are closed before the rename.
      std::ifstream in(chosen, std::ios::binary);
      if (!in) throw std::runtime_error("Cannot read " + chosen.string());
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      if (!out) throw std::runtime_error("Cannot write " + temporary.string());
      // Inserting a buffer that yields no characters sets the fail bit, so an empty chosen file
      // ends in the "Cannot copy" error below.
      out << in.rdbuf();
      // Flushing here brings out write errors, such as a full disk, while they can still be
      // checked.
      out.flush();
      if (!out || in.bad()) throw std::runtime_error("Cannot copy " + chosen.string());
    }
    fs::rename(temporary, folder / fileName);
  } catch (...) {
    // Removal with an error code cannot throw, so the original exception is the one passed on.
    std::error_code ignored;
    fs::remove(temporary, ignored);
    throw;
  }
}

void removeOtherAvatarFiles(const fs::path& folder, const std::string& userId, const std::string& keep) {
  // The closing dot separates ids that begin alike: "user_1." does not match "user_12.png".
  const std::string prefix = "user_" + userId + ".";
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  if (error) return;
  for (const fs::directory_entry& entry : entries) {
    const std::string name = entry.path().filename().string();
    if (name == keep || !name.starts_with(prefix)) continue;
    std::error_code kind;
    // is_regular_file follows links, so a link to a plain file needs the second test to be left
    // alone.
    if (!entry.is_regular_file(kind) || entry.is_symlink(kind)) continue;
    std::error_code removal;
    // remove also returns false when the file is already gone; only a real error is logged.
    if (!fs::remove(entry.path(), removal) && removal) {
      AppLogger::debug("Avatar cleanup skipped for " + entry.path().string() + ": " + removal.message());
    }
  }
}

}  // namespace tarvex
