// SPDX-License-Identifier: MIT
#include "presentation/icons/stored_icon.h"

#include "presentation/icons/icon_codes.h"
#include "presentation/icons/payment_brand_icons.h"

namespace tarvex {

// Splits codes by sign: zero and above pass through unchecked as glyphs, negative ones go through
// the brand table, with help as fallback.
StoredIcon storedIconFor(int iconCode) {
  if (iconCode >= 0) return {.codePoint = iconCode};
  if (const PaymentBrandIconEntry* brand = PaymentBrandIcons::byId(iconCode)) return {.brand = brand};
  return {.codePoint = IconCodes::helpOutline};
}

}  // namespace tarvex
