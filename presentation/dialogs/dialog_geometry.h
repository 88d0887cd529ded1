// SPDX-License-Identifier: MIT
#pragma once
// Where a dialog card sits in the window and how wide it may be. Below a
// window width of 600 the card takes the window's width less a 2.5 % inset on
// each side; from 600 on it keeps to its size's width range, 40 from the
// window's sides.

#include "presentation/dialogs/dialog_types.h"

namespace tarvex {

struct DialogWidthRange {
  int min = 0;
  int max = 0;
  bool operator==(const DialogWidthRange&) const = default;
};

DialogWidthRange dialogWidthRange(DialogSize size);
int dialogCornerRadius(DialogSize size);
/// The title's font size in logical pixels.
int dialogTitleSize(DialogSize size);

struct DialogFrame {
  bool narrow = false;
  /// Space between the window's sides and the card.
  double sideInset = 0;
  /// Space between the window's top (and bottom) and the card.
  int verticalInset = 0;
  /// The card's width range in this window; both ends equal on a narrow one.
  int minWidth = 0;
  int maxWidth = 0;
  int maxHeight = 0;
  /// The card's width for content that would like `naturalWidth`.
  int widthFor(int naturalWidth) const;
};

DialogFrame dialogFrame(int windowWidth, int windowHeight, DialogSize size);

}  // namespace tarvex
