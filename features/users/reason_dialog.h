// SPDX-License-Identifier: MIT
#pragma once
// On a client the server takes an edit or a deletion of a user only with a
// justification: this dialog asks for it.
#include <optional>
#include <string>

#include "core/async/task.h"

namespace Gtk {
class Widget;
}

namespace tarvex {

/// The reason typed (not blank, at most 500 characters), or none when the
/// user cancelled.
Task<std::optional<std::string>> askChangeReason(Gtk::Widget& context);

}  // namespace tarvex
