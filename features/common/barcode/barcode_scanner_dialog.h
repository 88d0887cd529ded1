// SPDX-License-Identifier: MIT
#pragma once
// The dialog in which a code is scanned (the scanner types it and Enter)
// or typed by hand.
#include <optional>
#include <string>

#include "core/async/task.h"

namespace Gtk {
class Widget;
}

namespace tarvex {

/// The trimmed code as typed (its case kept), or none when cancelled or
/// dismissed. Enter and Confirm with a blank field keep the dialog open.
Task<std::optional<std::string>> showBarcodeScannerDialog(Gtk::Widget& context);

}  // namespace tarvex
