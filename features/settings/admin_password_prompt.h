// SPDX-License-Identifier: MIT
#pragma once
// The administrator's password typed again before a destructive operation,
// or an administrator's name and password where nobody is signed in.
#include <optional>
#include <string>

#include "core/async/task.h"
#include "network/backup/backup_service.h"

namespace Gtk {
class Widget;
}

namespace tarvex {

/// The typed password, or none when cancelled. Widgets are named
/// "<prefix>-password", "<prefix>-confirm" and "<prefix>-cancel"; a warning
/// text, when given, stands above the field.
Task<std::optional<std::string>> askAdministratorPassword(Gtk::Widget& context, std::string prefix,
                                                          std::optional<std::string> warningText);

/// The typed name and password, or none when cancelled; as
/// askAdministratorPassword, with the name's field "<prefix>-user" first.
Task<std::optional<BackupAdministrator>> askAdministratorCredentials(Gtk::Widget& context, std::string prefix);

}  // namespace tarvex
