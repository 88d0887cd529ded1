// SPDX-License-Identifier: MIT
#pragma once
// The system clipboard, for copied ids and error reports. The widget layer
// provides the desktop's (features/common/clipboard/app_clipboard.h); tests
// put a fake in its place.

#include <string>

#include "core/async/task.h"

namespace tarvex {

class TextClipboard {
 public:
  virtual ~TextClipboard() = default;
  /// Puts `text` on the clipboard as plain text; completes when it is there.
  virtual Task<void> setText(std::string text) = 0;
};

}  // namespace tarvex
