// SPDX-License-Identifier: MIT
#pragma once
// The colours the report cards pick by their figures: the customer
// assignment bar by its rate, and the top customers' rank marks and bars by
// their place.
#include <cstddef>

#include "presentation/theme/argb_colour.h"
#include "presentation/theme/theme_brightness.h"

namespace tarvex {

/// The theme's tertiary from 50 %, the warning colour from 25 %, the error
/// colour below.
Argb assignmentRateColour(double ratePct, ThemeBrightness brightness);

/// The first three places' medal colours: amber, grey 400 and brown 400;
/// from the fourth on, the theme's primary.
Argb topCustomerColour(std::size_t place, ThemeBrightness brightness);
/// Whether a place shows a trophy (the first three) rather than its number.
inline bool topCustomerHasTrophy(std::size_t place) { return place < 3; }

}  // namespace tarvex
