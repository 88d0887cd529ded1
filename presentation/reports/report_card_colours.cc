// SPDX-License-Identifier: MIT
#include "presentation/reports/report_card_colours.h"

#include "presentation/reports/donut_chart_data.h"
#include "presentation/theme/theme_tokens.h"

namespace tarvex {

// Picks report card colours from the figures alone. Thresholds are tested from the top down, so
// exactly 50 gives tertiary and 24.9 the error colour.
Argb assignmentRateColour(double ratePct, ThemeBrightness brightness) {
  if (ratePct >= 50) return themeColour("tertiary", brightness);
  if (ratePct >= 25) return reportAmber(brightness);
  return themeColour("error", brightness);
}

// Places count from 0, as in topCustomerHasTrophy; brightness matters only from index 3 on.
Argb topCustomerColour(std::size_t place, ThemeBrightness brightness) {
  switch (place) {
    case 0:
      return 0xFFFFC107;  // amber
    case 1:
      return 0xFFBDBDBD;  // grey 400
    case 2:
      return 0xFF8D6E63;  // brown 400
    default:
      return themeColour("primary", brightness);
  }
}

}  // namespace tarvex
