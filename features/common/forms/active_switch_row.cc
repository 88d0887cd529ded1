// SPDX-License-Identifier: MIT
#include "features/common/forms/active_switch_row.h"

#include <gtkmm/label.h>
#include <gtkmm/switch.h>

#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/theme/component_css.h"
#include "presentation/icons/icon_codes.h"

namespace tarvex {
namespace {

// Lays out a row with a glyph, a title above a state line, and a switch, and keeps that line in
// step with the switch. The state lives in options_.active: the switch's handler writes it,
// showLine turns it into text and colour, and then onChanged gets the new value.
const ComponentCss activeSwitchRowCss("active_switch_row", R"(
.active-switch-row { background-color: @surface_container_high; border-radius: 12px; padding: 12px; }
.active-switch-row-title { color: @text_primary; font-weight: 600; }
.active-switch-row-on { color: @primary; }
.active-switch-row-off { color: @text_secondary; }
)");

}  // namespace

ActiveSwitchRow::ActiveSwitchRow(Options options)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 12), options_(std::move(options)) {
  get_style_context()->add_class("active-switch-row");
  auto* power = Gtk::make_managed<IconGlyph>(IconCodes::power, 22);
  power->get_style_context()->add_class("active-switch-row-on");
  pack_start(*power, Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  auto* title = Gtk::make_managed<Gtk::Label>(options_.title);
  title->set_xalign(0);
  title->get_style_context()->add_class("active-switch-row-title");
  texts->pack_start(*title, Gtk::PACK_SHRINK);
  line_ = Gtk::make_managed<Gtk::Label>();
  line_->set_name(options_.name + "-line");
  line_->set_xalign(0);
  line_->set_line_wrap(true);
  texts->pack_start(*line_, Gtk::PACK_SHRINK);
  pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  toggle_ = Gtk::make_managed<Gtk::Switch>();
  toggle_->set_name(options_.name);
  // Set before the handler below is connected, so building the row never calls onChanged.
  toggle_->set_active(options_.active);
  toggle_->set_valign(Gtk::ALIGN_CENTER);
  setAccessibleName(*toggle_, options_.title);
  // Watches the property rather than a click, so a change made in code through toggle() takes the
  // same path as the user's.
  toggle_->property_active().signal_changed().connect([this] {
    options_.active = toggle_->get_active();
    // The line is updated first, so onChanged runs with the row already showing the new state.
    showLine();
    if (options_.onChanged) options_.onChanged(options_.active);
  });
  pack_start(*toggle_, Gtk::PACK_SHRINK);
  // No change signal has reached the handler yet, so the starting text and colour are filled in
  // here.
  showLine();
}

void ActiveSwitchRow::showLine() {
  line_->set_text(options_.active ? options_.activeText : options_.pausedText);
  auto style = line_->get_style_context();
  // The opposite class goes first, or a switched row would carry both colours: turning it off
  // removes "-on" and then adds "-off". On the first call there is nothing to remove, which is
  // harmless.
  style->remove_class(options_.active ? "active-switch-row-off" : "active-switch-row-on");
  style->add_class(options_.active ? "active-switch-row-on" : "active-switch-row-off");
}

}  // namespace tarvex
