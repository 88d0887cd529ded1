// SPDX-License-Identifier: MIT
#include "features/common/icons/look_pickers.h"

#include "features/common/color/tarvex_color_picker.h"
#include "features/common/icons/tarvex_icon_picker.h"

namespace tarvex {

// Builds the two pickers and joins them: the colour picker's callback recolours the icon picker
// before it reports the pick. makeLookPickersOver() reuses this with callbacks that write into the
// caller's variables.
LookPickers makeLookPickers(int iconCode, Argb colour, std::function<void(int)> onIcon,
                            std::function<void(Argb)> onColour, double gridHeight) {
  LookPickers pickers;
  pickers.icons = Gtk::make_managed<TarvexIconPicker>(iconCode, std::move(onIcon), colour, gridHeight);
  TarvexIconPicker* icons = pickers.icons;
  // The closure holds a bare pointer to the icon picker, which must therefore live as long as
  // colours can be picked.
  pickers.colours = Gtk::make_managed<TarvexColorPicker>(colour, [icons, onColour = std::move(onColour)](Argb picked) {
    icons->setColorValue(picked);
    onColour(picked);
  });
  return pickers;
}

LookPickers makeLookPickersOver(int& iconCode, Argb& colour, std::function<void()> changed, double gridHeight) {
  int* icon = &iconCode;
  Argb* shade = &colour;
  return makeLookPickers(
      iconCode, colour,
      [icon, changed](int code) {
        *icon = code;
        changed();
      },
      [shade, changed](Argb picked) {
        *shade = picked;
        changed();
      },
      gridHeight);
}

}  // namespace tarvex
