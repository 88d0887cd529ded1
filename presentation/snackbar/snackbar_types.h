// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>

namespace tarvex {

enum class SnackbarVariant { info, success, warning, error };

/// One action button of a snackbar: an icon-only button whose tooltip is the
/// label.
struct TarvexSnackbarAction {
  std::string label;
  std::function<void()> onPressed;
  /// A code point of the icon font (presentation/icons/icon_codes.h).
  int icon = 0;
};

}  // namespace tarvex
