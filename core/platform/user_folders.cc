// SPDX-License-Identifier: MIT
#include "core/platform/user_folders.h"

#include <glib.h>

#include <filesystem>

namespace tarvex {
namespace {

// Collects the user's folders from GLib and offers them through a provider. A null or empty path
// counts as absent, so fields can stay unset.
std::optional<std::string> nonEmpty(const char* path) {
  if (path == nullptr || *path == '\0') return std::nullopt;
  return std::string(path);
}

}  // namespace

UserFolders userFolders() {
  UserFolders folders;
  if (auto data = nonEmpty(g_get_user_data_dir()))
    folders.applicationSupport = (std::filesystem::path(*data) / kApplicationId).string();
  folders.documents = nonEmpty(g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS));
  // Without a documents folder the home folder is used; when that is missing too, the field stays
  // empty.
  if (!folders.documents) folders.documents = nonEmpty(g_get_home_dir());
  folders.temporary = nonEmpty(g_get_tmp_dir());
  return folders;
}

const Provider<UserFolders> userFoldersProvider([](Ref&) { return userFolders(); },
                                                {.name = "userFoldersProvider"});

}  // namespace tarvex
