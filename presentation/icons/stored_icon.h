// SPDX-License-Identifier: MIT
#pragma once
// How a stored icon code is drawn: a code of 0 or more is a glyph of the icon
// font (any code point, in the icon table or not), a negative one a payment
// brand's picture; a negative code no brand has draws the help glyph.

namespace tarvex {

struct PaymentBrandIconEntry;

struct StoredIcon {
  /// The brand whose picture to draw; nullptr to draw `codePoint`.
  const PaymentBrandIconEntry* brand = nullptr;
  int codePoint = 0;
};

StoredIcon storedIconFor(int iconCode);

}  // namespace tarvex
