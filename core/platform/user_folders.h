// SPDX-License-Identifier: MIT
#pragma once
// The per-user folders of this installation.
#include <memory>
#include <optional>
#include <string>

#include "core/providers/provider.h"

namespace tarvex {

inline constexpr const char* kApplicationId = "com.tarvexpos.app";

struct UserFolders {
  /// The user data folder joined with the application id
  /// ("~/.local/share/com.tarvexpos.app"): the database, the preferences, the
  /// users' pictures. None when the user data folder does not resolve.
  std::optional<std::string> applicationSupport{};
  /// The user's documents folder (XDG), else the home folder.
  std::optional<std::string> documents{};
  /// The temporary folder.
  std::optional<std::string> temporary{};

  bool operator==(const UserFolders&) const = default;
};

/// As GLib resolves them now (it reads XDG_DATA_HOME and the user-dirs file once).
UserFolders userFolders();

/// The process's folders; tests override it.
extern const Provider<UserFolders> userFoldersProvider;

}  // namespace tarvex
