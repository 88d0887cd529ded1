// SPDX-License-Identifier: MIT
#include "features/help/help_page_frame.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include "core/l10n/app_localizations.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/theme/text_style.h"
#include "features/shell/navigation/app_navigator.h"
#include "presentation/icons/icon_codes.h"

namespace tarvex {

// Stacks a bar with the back button and the title above the content, which takes all the height
// that is left. The title label is named after the page too: "terms-page" gives
// "terms-page-title". The content becomes a child of the frame, so it must not sit in another
// container already.
HelpPageFrame::HelpPageFrame(const std::string& name, const std::string& title, Gtk::Widget& content)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0) {
  set_name(name);
  auto* bar = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  bar->set_margin_start(8);
  bar->set_margin_top(8);
  Gtk::Widget* back = navigatorBackButton(name + "-back");
  auto* heading = Gtk::make_managed<Gtk::Label>(title);
  heading->set_name(name + "-title");
  applyTextStyle(*heading, TextStyle::titleLarge);
  bar->pack_start(*back, Gtk::PACK_SHRINK);
  bar->pack_start(*heading, Gtk::PACK_SHRINK);
  pack_start(*bar, Gtk::PACK_SHRINK);
  content.set_vexpand(true);
  pack_start(content, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

}  // namespace tarvex
