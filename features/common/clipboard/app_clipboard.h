// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "core/platform/text_clipboard.h"

namespace tarvex {

/// The clipboard the application writes to: the desktop's CLIPBOARD selection
/// unless another was set (tests); nullptr puts the desktop's back.
std::shared_ptr<TextClipboard> appClipboard();
void setAppClipboard(std::shared_ptr<TextClipboard> clipboard);

}  // namespace tarvex
