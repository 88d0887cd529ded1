// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tarvex {

/// The four width classes of a dialog card.
enum class DialogSize { small, medium, large, extraLarge };

enum class TarvexDialogActionKind { primary, secondary, destructive };

/// One button of a dialog footer.
struct TarvexDialogAction {
  std::string label{};
  std::function<void()> onPressed{};
  TarvexDialogActionKind kind = TarvexDialogActionKind::primary;
  /// A code point of the icon font (presentation/icons/icon_codes.h).
  std::optional<int> icon{};
  /// Shows a progress circle in place of the content; cannot be pressed.
  bool loading = false;
  bool disabled = false;
  /// The button's widget name; "dialog-action-<position given>" when empty.
  std::string name{};
};

}  // namespace tarvex
