// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/box.h>

#include <functional>
#include <vector>

#include "core/async/spawn.h"
#include "core/async/task.h"
#include "presentation/theme/argb_colour.h"

namespace tarvex {

class ColourSwatch;

/// The colour field of the edit dialogs: a title, the eight preset swatches
/// (the one equal to the colour selected) and a button that opens the
/// custom-colour dialog. A choice is reported through `onChanged` as a 32-bit
/// ARGB value; the picker keeps none: the owner passes it back with
/// setColorValue.
///
/// Widget names: "colour-picker-title", "colour-swatch-1" … "colour-swatch-8",
/// "colour-custom".
class TarvexColorPicker : public Gtk::Box {
 public:
  TarvexColorPicker(Argb colorValue, std::function<void(Argb)> onChanged);

  void setColorValue(Argb colorValue);
  Argb colorValue() const { return colour_; }

 private:
  Task<void> chooseCustomColour();

  Argb colour_;
  std::function<void(Argb)> onChanged_;
  std::vector<ColourSwatch*> swatches_;
  // Ends a dialog's wait when the picker goes first.
  AsyncScope scope_;
};

}  // namespace tarvex
