// SPDX-License-Identifier: MIT
#pragma once
// The icon and colour pickers of a record's look (an area, a tax, a payment
// method, a category): a picked colour tints the icons at once.
#include <functional>

#include "presentation/theme/argb_colour.h"

namespace tarvex {

class TarvexColorPicker;
class TarvexIconPicker;

struct LookPickers {
  /// Both managed, for the form to lay out.
  TarvexIconPicker* icons = nullptr;
  TarvexColorPicker* colours = nullptr;
};

/// Each pick goes to its callback after the icons follow the colour.
LookPickers makeLookPickers(int iconCode, Argb colour, std::function<void(int)> onIcon,
                            std::function<void(Argb)> onColour, double gridHeight = 200);

/// The same over a form's own fields, which outlive the pickers: a pick is
/// written into `iconCode` or `colour`, then `changed` is called.
LookPickers makeLookPickersOver(int& iconCode, Argb& colour, std::function<void()> changed, double gridHeight = 200);

}  // namespace tarvex
