// SPDX-License-Identifier: MIT
#pragma once
// The administrator's password typed again before a destructive operation.
#include <optional>
#include <string>

#include "core/async/task.h"

namespace Gtk {
class Widget;
}

namespace tarvex {

/// The typed password, or none when cancelled. Widgets are named
/// "<prefix>-password", "<prefix>-confirm" and "<prefix>-cancel"; a warning
/// text, when given, stands above the field.
Task<std::optional<std::string>> askAdministratorPassword(Gtk::Widget& context, std::string prefix,
                                                          std::optional<std::string> warningText);

}  // namespace tarvex
