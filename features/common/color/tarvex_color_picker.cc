// SPDX-License-Identifier: MIT
#include "features/common/color/tarvex_color_picker.h"

#include <gtkmm/flowbox.h>
#include <gtkmm/label.h>

#include "core/l10n/app_localizations.h"
#include "features/common/color/colour_swatches.h"
#include "features/common/color/custom_colour_dialog.h"
#include "features/common/theme/component_css.h"
#include "presentation/color/colour_picker_rules.h"

namespace tarvex {
namespace {

// Lays out a title and a row of round colour buttons, and reports each choice to the owner. A
// tapped preset and a colour from the dialog take the same path: setColorValue stores the colour
// and updates the marks, then onChanged_ is called. setColorValue itself reports nothing, so the
// owner can pass a value back without starting a loop.
const ComponentCss colourPickerCss("colour-picker", R"(
.colour-picker-title { font-size: 14px; font-weight: 600; color: @on_surface; }
.colour-picker-row flowboxchild { padding: 0; }
)");

}  // namespace

TarvexColorPicker::TarvexColorPicker(Argb colorValue, std::function<void(Argb)> onChanged)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8), colour_(colorValue), onChanged_(std::move(onChanged)) {
  set_name("colour-picker");
  auto* title = Gtk::make_managed<Gtk::Label>(std::string(currentL10n()->commonColor()));
  title->set_name("colour-picker-title");
  title->set_xalign(0);
  title->get_style_context()->add_class("colour-picker-title");
  pack_start(*title, Gtk::PACK_SHRINK);

  auto* row = Gtk::make_managed<Gtk::FlowBox>();
  row->get_style_context()->add_class("colour-picker-row");
  row->set_selection_mode(Gtk::SELECTION_NONE);
  row->set_row_spacing(8);
  row->set_column_spacing(8);
  // One row of nine, packed at the start with the 8-pixel gaps.
  row->set_min_children_per_line(kColourPickerSwatches.size() + 1);
  row->set_max_children_per_line(kColourPickerSwatches.size() + 1);
  row->set_halign(Gtk::ALIGN_START);
  // Room for the selected swatch's glow.
  row->set_margin_start(4);
  row->set_margin_top(4);
  row->set_margin_bottom(4);
  int position = 0;
  for (Argb preset : kColourPickerSwatches) {
    // The tapped swatch shows itself chosen at once, whatever the owner does with the colour.
    auto* swatch = Gtk::make_managed<ColourSwatch>(preset, preset == colour_, [this, preset] {
      // Stored before the callback, so colorValue() already gives the new colour while the owner
      // handles it.
      setColorValue(preset);
      if (onChanged_) onChanged_(preset);
    });
    swatch->set_name("colour-swatch-" + std::to_string(++position));
    row->add(*swatch);
    // Plain pointers for updating the marks; the swatches are managed and belong to the row.
    swatches_.push_back(swatch);
  }
  auto* custom = Gtk::make_managed<CustomColourButton>([this] { scope_.spawn(chooseCustomColour()); });
  custom->set_name("colour-custom");
  row->add(*custom);
  pack_start(*row, Gtk::PACK_SHRINK);
}

void TarvexColorPicker::setColorValue(Argb colorValue) {
  colour_ = colorValue;
  // Compares the whole ARGB value, so a preset's red, green and blue with another alpha do not
  // match. A colour equal to no preset leaves every swatch unmarked.
  for (ColourSwatch* swatch : swatches_) swatch->setSelected(swatch->colour() == colour_);
}

Task<void> TarvexColorPicker::chooseCustomColour() {
  auto answer = showCustomColourDialog(*this, colour_);
  const std::optional<Argb> chosen = co_await std::move(answer);
  // No answer leaves the colour and the marks as they were, and the owner is not called.
  if (!chosen) co_return;
  setColorValue(*chosen);
  if (onChanged_) onChanged_(*chosen);
}

}  // namespace tarvex
