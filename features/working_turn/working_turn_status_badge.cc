// SPDX-License-Identifier: MIT
#include "features/working_turn/working_turn_status_badge.h"

#include <gtkmm/cssprovider.h>
#include <gtkmm/label.h>

#include "core/l10n/app_localizations.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/theme/css_class.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/working_turn/working_turn_status.h"

namespace tarvex {

// Builds a chip whose status is fixed at construction: the flag picks the status, which in turn
// gives the colour token and the label.
WorkingTurnStatusBadge::WorkingTurnStatusBadge(bool isOpen) : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 4) {
  const WorkingTurnStatus status = isOpen ? WorkingTurnStatus::open : WorkingTurnStatus::closed;
  set_name(isOpen ? "turn-status-open" : "turn-status-closed");
  set_valign(Gtk::ALIGN_CENTER);
  set_halign(Gtk::ALIGN_START);
  get_style_context()->add_class("tarvex-turn-status");
  const std::string colour = checkedColourToken(workingTurnStatusColourToken(status));
  colours_ = Gtk::CssProvider::create();
  // The @ makes the token a named theme colour, so GTK resolves it from the theme's definitions.
  colours_->load_from_data("box.tarvex-turn-status { color: @" + colour + "; background-color: alpha(@" + colour +
                           ", 0.15); border-radius: 999px; padding: 2px 8px; font-size: 12px; font-weight: 600; }");
  // A provider added to a style context applies to that widget alone, so other badges keep their
  // own colour; the label inherits text colour and font from the box. One step above application
  // priority lets these rules win over application-wide ones.
  get_style_context()->add_provider(colours_, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
  // The icon font has one padlock: an open turn shows the running clock.
  pack_start(*Gtk::make_managed<IconGlyph>(isOpen ? IconCodes::schedule : IconCodes::lock, 14), Gtk::PACK_SHRINK);
  auto* label = Gtk::make_managed<Gtk::Label>(workingTurnStatusLabel(status, *currentL10n()));
  label->set_name("turn-status-label");
  pack_start(*label, Gtk::PACK_SHRINK);
  show_all();
}

}  // namespace tarvex
