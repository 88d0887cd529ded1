// SPDX-License-Identifier: MIT
#pragma once
// The dialog that opens a working turn with the cash counted into the
// drawer, pre-filled with the business's fixed fund.

#include <optional>

#include "core/async/task.h"

namespace Gtk {
class Widget;
}

namespace tarvex {

class ProviderContainer;

struct OpenWorkingDialog {
  /// Shows the dialog over `context`'s window and returns at once; the new
  /// turn reaches the screens through the current working turn. The task
  /// completes when the dialog closes (a caller that does not wait drops it).
  static Task<std::optional<bool>> show(Gtk::Widget& context, ProviderContainer& container);
};

}  // namespace tarvex
