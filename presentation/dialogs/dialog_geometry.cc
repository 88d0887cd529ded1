// SPDX-License-Identifier: MIT
#include "presentation/dialogs/dialog_geometry.h"

#include <algorithm>
#include <cmath>

#include "presentation/layout/breakpoints.h"

namespace tarvex {

// Computes a dialog card's look and limits from its size class and the window, in logical pixels.
// dialogFrame gives insets and a width range, and widthFor then fits the content's wish into it.
// In the three size lookups a value outside the enumeration gets the medium figures.
DialogWidthRange dialogWidthRange(DialogSize size) {
  switch (size) {
    case DialogSize::small:
      return {300, 400};
    case DialogSize::medium:
      return {350, 500};
    case DialogSize::large:
      return {500, 700};
    case DialogSize::extraLarge:
      return {700, 900};
  }
  return {350, 500};
}

int dialogCornerRadius(DialogSize size) {
  switch (size) {
    case DialogSize::small:
      return 12;
    case DialogSize::medium:
      return 16;
    case DialogSize::large:
      return 20;
    case DialogSize::extraLarge:
      return 24;
  }
  return 16;
}

int dialogTitleSize(DialogSize size) {
  switch (size) {
    case DialogSize::small:
      return 18;
    case DialogSize::medium:
      return 20;
    case DialogSize::large:
      return 22;
    case DialogSize::extraLarge:
      return 24;
  }
  return 20;
}

DialogFrame dialogFrame(int windowWidth, int windowHeight, DialogSize size) {
  DialogFrame frame;
  frame.narrow = Breakpoints::isNarrow(windowWidth);
  frame.verticalInset = 24;
  frame.maxHeight = std::max(0, windowHeight - 2 * frame.verticalInset);
  if (frame.narrow) {
    frame.sideInset = windowWidth * 0.025;
    // Rounded to whole pixels and never negative: a 400 wide window has insets of 10 and a card of
    // 380.
    const int width = std::max(0, static_cast<int>(std::lround(windowWidth - 2 * frame.sideInset)));
    frame.minWidth = width;
    frame.maxWidth = width;
    return frame;
  }
  frame.sideInset = 40;
  const DialogWidthRange range = dialogWidthRange(size);
  // A window just above the narrow limit may be slimmer than the size's
  // minimum: the card then fills the space between the insets.
  frame.maxWidth = std::min(range.max, windowWidth - 80);
  // Keeps the minimum from exceeding the maximum, which std::clamp in widthFor requires. An
  // extraLarge dialog in a 640 window gets 560 for both.
  frame.minWidth = std::min(range.min, frame.maxWidth);
  return frame;
}

int DialogFrame::widthFor(int naturalWidth) const { return std::clamp(naturalWidth, minWidth, maxWidth); }

}  // namespace tarvex
