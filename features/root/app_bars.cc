// SPDX-License-Identifier: MIT
#include "features/root/app_bars.h"

#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/separator.h>

#include "core/l10n/app_localizations.h"
#include "features/common/theme/app_logo.h"
#include "features/common/theme/component_css.h"
#include "features/notifications/notification_icon_button.h"
#include "features/root/shell_bar_parts.h"

namespace tarvex {
namespace {

// Builds the top bars of the signed-in screens and the style rules they share. The module shell's
// bar holds two complete rows, one for wide and one for narrow windows, both made once in the
// constructor; afterwards its methods only rewrite the titles and choose which row is visible. The
// bar without modules is a single fixed row. The clock, turn control, bell and user menu are
// widgets of their own that get the container or the hooks at construction, so the bars pass
// nothing on to them later.
const ComponentCss appBarsCss("app-bars", R"(
box.tarvex-app-bar { background-color: @surface; min-height: 56px; border-bottom: 1px solid @outline_variant; }
box.tarvex-app-bar label.tarvex-app-bar-product { font-family: "Poppins"; font-size: 18px; font-weight: 700;
  color: @primary; }
box.tarvex-app-bar label.tarvex-app-bar-section { font-family: "Poppins"; font-size: 16px; font-weight: 500;
  color: @on_surface_variant; }
box.tarvex-app-bar label.tarvex-app-bar-narrow-title { font-family: "Poppins"; font-size: 18px; font-weight: 600;
  color: @on_surface; }
separator.tarvex-app-bar-divider { min-width: 1px; min-height: 24px; background-color: @outline_variant; }
button.tarvex-app-bar-menu { color: @on_surface; padding: 8px; border: none; box-shadow: none;
  background-image: none; background-color: transparent; }
button.tarvex-app-bar-menu:hover { background-color: alpha(@on_surface, 0.08); }
)");

// Makes a new divider at each call, because a GTK widget can have only one parent; the caller has
// to pack it, which gives the managed widget its owner. Centred at 24 high, it stays shorter than
// the 56-high row.
Gtk::Separator* barDivider() {
  auto* divider = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_VERTICAL);
  divider->get_style_context()->add_class("tarvex-app-bar-divider");
  divider->set_valign(Gtk::ALIGN_CENTER);
  divider->set_size_request(1, 24);
  divider->set_margin_start(12);
  divider->set_margin_end(12);
  return divider;
}

// Fixes only the height; the -1 leaves the width to the row's content.
Gtk::Box* barRow(const char* name) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  row->set_name(name);
  row->get_style_context()->add_class("tarvex-app-bar");
  row->set_size_request(-1, 56);
  return row;
}

// Ellipsizing lets the label shrink below its text, so a long title is cut short and does not
// widen the bar's minimum. The zero alignment keeps the text at the left when the label is given
// spare width.
Gtk::Label* ellipsized(const char* cssClass, const char* name) {
  auto* label = Gtk::make_managed<Gtk::Label>();
  label->get_style_context()->add_class(cssClass);
  label->set_name(name);
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  label->set_xalign(0);
  return label;
}

}  // namespace

ResponsiveAppBar::ResponsiveAppBar(ProviderContainer& container, ShellHooks hooks, std::function<void()> openDrawer)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0) {
  set_name("responsive-app-bar");
  desktopBar_ = barRow("app-bar-desktop");
  auto* logo = Gtk::make_managed<AppLogo>(28, 28, ImageFit::cover);
  logo->set_valign(Gtk::ALIGN_CENTER);
  logo->set_margin_start(16);
  auto* product = ellipsized("tarvex-app-bar-product", "app-bar-product");
  product->set_text(std::string(currentL10n()->appTitle()));
  // Takes back the helper's ellipsis: the product name stays whole, and the section title gives
  // way when room is short.
  product->set_ellipsize(Pango::ELLIPSIZE_NONE);
  product->set_margin_start(8);
  desktopTitle_ = ellipsized("tarvex-app-bar-section", "app-bar-title");
  desktopBar_->pack_start(*logo, Gtk::PACK_SHRINK);
  desktopBar_->pack_start(*product, Gtk::PACK_SHRINK);
  desktopBar_->pack_start(*barDivider(), Gtk::PACK_SHRINK);
  // The one expanding child of this row: it takes the spare width and so holds what is packed
  // after it against the right edge.
  desktopBar_->pack_start(*desktopTitle_, Gtk::PACK_EXPAND_WIDGET);
  desktopBar_->pack_start(*Gtk::make_managed<ClockFace>(hooks.clock, false), Gtk::PACK_SHRINK);
  desktopBar_->pack_start(*barDivider(), Gtk::PACK_SHRINK);
  desktopBar_->pack_start(*Gtk::make_managed<ShiftControl>(container, hooks), Gtk::PACK_SHRINK);
  desktopBar_->pack_start(*barDivider(), Gtk::PACK_SHRINK);
  auto* bell = Gtk::make_managed<NotificationIconButton>(container);
  bell->set_margin_end(4);
  desktopBar_->pack_start(*bell, Gtk::PACK_SHRINK);
  auto* userMenu = Gtk::make_managed<UserMenuButton>(container);
  userMenu->set_margin_end(24);
  desktopBar_->pack_start(*userMenu, Gtk::PACK_SHRINK);

  narrowBar_ = barRow("app-bar-narrow");
  auto* menu = Gtk::make_managed<Gtk::Button>();
  menu->set_name("app-bar-menu");
  menu->get_style_context()->add_class("tarvex-app-bar-menu");
  menu->set_tooltip_text(std::string(currentL10n()->sMenu()));
  menu->set_valign(Gtk::ALIGN_CENTER);
  menu->set_margin_start(4);
  menu->set_margin_end(8);
  auto* menuIcon = Gtk::make_managed<Gtk::Image>();
  menuIcon->set_from_icon_name("open-menu-symbolic", Gtk::ICON_SIZE_BUTTON);
  menuIcon->set_pixel_size(24);
  menu->add(*menuIcon);
  menu->signal_clicked().connect([openDrawer = std::move(openDrawer)] {
    // An empty callback makes the button do nothing; calling it unchecked would throw
    // std::bad_function_call.
    if (openDrawer) openDrawer();
  });
  narrowTitle_ = ellipsized("tarvex-app-bar-narrow-title", "app-bar-narrow-title");
  narrowTitle_->set_margin_end(8);
  narrowBar_->pack_start(*menu, Gtk::PACK_SHRINK);
  narrowBar_->pack_start(*narrowTitle_, Gtk::PACK_EXPAND_WIDGET);
  auto* narrowBell = Gtk::make_managed<NotificationIconButton>(container);
  narrowBell->set_margin_end(8);
  narrowBar_->pack_start(*narrowBell, Gtk::PACK_SHRINK);

  pack_start(*desktopBar_, Gtk::PACK_SHRINK);
  pack_start(*narrowBar_, Gtk::PACK_SHRINK);
  // Has to come before the no-show-all flags below: with them set it would pass over both rows,
  // and setDesktop shows just the row, not what is inside it.
  show_all_children();
  // One form at a time, whatever shows the window: the desktop form's wider
  // minimum would hold a narrow window wider than it is. Narrow until the
  // shell has measured its width.
  desktopBar_->set_no_show_all(true);
  narrowBar_->set_no_show_all(true);
  // desktop_ is already false, but show_all_children has just made both rows visible; this call
  // hides the desktop one.
  setDesktop(false);
}

// Writes both forms, so the hidden one has the right title when a resize brings it up.
void ResponsiveAppBar::setSectionTitle(const std::string& title) {
  desktopTitle_->set_text(title);
  narrowTitle_->set_text(title);
}

void ResponsiveAppBar::setDesktop(bool desktop) {
  desktop_ = desktop;
  desktopBar_->set_visible(desktop);
  narrowBar_->set_visible(!desktop);
}

TarvexAppBar::TarvexAppBar(ProviderContainer& container, ShellHooks hooks)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 0) {
  set_name("tarvex-app-bar");
  get_style_context()->add_class("tarvex-app-bar");
  set_size_request(-1, 56);
  auto* spacer = Gtk::make_managed<Gtk::Box>();
  // The empty box absorbs the spare width and pushes the controls to the right edge, as the title
  // does in the other bar.
  pack_start(*spacer, Gtk::PACK_EXPAND_WIDGET);
  auto* clock = Gtk::make_managed<ClockFace>(hooks.clock, false);
  clock->set_margin_end(12);
  pack_start(*clock, Gtk::PACK_SHRINK);
  auto* shift = Gtk::make_managed<ShiftControl>(container, hooks);
  shift->set_margin_end(8);
  pack_start(*shift, Gtk::PACK_SHRINK);
  auto* bell = Gtk::make_managed<NotificationIconButton>(container);
  bell->set_margin_end(4);
  pack_start(*bell, Gtk::PACK_SHRINK);
  auto* userMenu = Gtk::make_managed<UserMenuButton>(container);
  userMenu->set_margin_end(16);
  pack_start(*userMenu, Gtk::PACK_SHRINK);
  show_all_children();
}

}  // namespace tarvex
