// SPDX-License-Identifier: MIT
#include "features/common/layout/buttons.h"

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>

#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/theme/component_css.h"
#include "features/common/theme/css_class.h"
#include "presentation/layout/breakpoints.h"

namespace tarvex {
namespace {

// Provides the application's buttons: two coloured variants of the kit button, a floating button
// that shows or hides its label by width, and helpers for flat icon buttons and for pinning a
// floating button to an overlay's corner. The variants differ from the kit button by one added
// class, which the rules here combine with the kit's classes. The floating button decides its form
// during size allocation, from its parent's width, so the label's visibility and the "extended"
// class change together there.
const ComponentCss buttonsCss("buttons", R"(
button.tarvex-kit-button.kit-primary.tarvex-primary-button { background-color: @primary_container; color: @on_primary_container; }
button.tarvex-kit-button.kit-primary.tarvex-delete-button { background-color: @error; color: @on_error; }
button.tarvex-kit-button.kit-primary.tarvex-delete-button .tarvex-icon { color: @on_error; }
button.tarvex-kit-button.kit-primary.tarvex-primary-button:disabled,
button.tarvex-kit-button.kit-primary.tarvex-delete-button:disabled { background-color: alpha(@on_surface, 0.12); color: @disabled; }
button.tarvex-fab { min-width: 56px; min-height: 56px; padding: 0; border-radius: 16px; border: none;
  background-image: none; background-color: @primary_container; color: @on_primary_container;
  box-shadow: 0 3px 6px @shadow_soft; font-family: "Poppins"; font-size: 14px; font-weight: 600; }
button.tarvex-fab.extended { padding: 0 20px 0 16px; }
button.tarvex-fab:hover { background-image: image(alpha(@on_primary_container, 0.08)); }
)");

// Both variants use the kit's primary variant. Size is a separate argument because the delete
// button passes a fixed medium and ignores options.size.
KitButtonOptions kitOptions(const TarvexButtonOptions& options, KitButtonSize size) {
  return {.variant = KitButtonVariant::primary,
          .size = size,
          .width = options.width,
          .loading = options.loading,
          .disabled = options.disabled,
          .icon = options.icon,
          .label = options.label};
}

}  // namespace

TarvexPrimaryButton::TarvexPrimaryButton(TarvexButtonOptions options, std::function<void()> onPressed)
    : KitButton(kitOptions(options, options.size), std::move(onPressed)) {
  get_style_context()->add_class("tarvex-primary-button");
}

TarvexDeleteButton::TarvexDeleteButton(TarvexButtonOptions options, std::function<void()> onPressed)
    : KitButton(kitOptions(options, KitButtonSize::medium), std::move(onPressed)) {
  get_style_context()->add_class("tarvex-delete-button");
}

ResponsiveFloatingButton::ResponsiveFloatingButton(int icon, std::string label, std::function<void()> onPressed)
    : onPressed_(std::move(onPressed)) {
  get_style_context()->add_class("tarvex-fab");
  set_relief(Gtk::RELIEF_NORMAL);
  set_halign(Gtk::ALIGN_END);
  set_valign(Gtk::ALIGN_END);
  // Set in both forms, so the button still has a name to show and announce when its label is
  // hidden.
  set_tooltip_text(label);
  setAccessibleName(*this, label);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  row->set_halign(Gtk::ALIGN_CENTER);
  row->pack_start(*Gtk::make_managed<IconGlyph>(icon, 24), Gtk::PACK_SHRINK);
  label_ = Gtk::make_managed<Gtk::Label>(label);
  label_->set_name("fab-label");
  // Keeps a show_all() on the page from revealing the label on a narrow width; setExtended() alone
  // decides whether it shows.
  label_->set_no_show_all(true);
  row->pack_start(*label_, Gtk::PACK_SHRINK);
  add(*row);
  row->show_all();
}

void ResponsiveFloatingButton::on_size_allocate(Gtk::Allocation& allocation) {
  // The width offered is the parent's: the button itself is only as wide as
  // it asks to be. Parents are allocated before their children.
  const Gtk::Widget* parent = get_parent();
  // Before the button has a parent, its own allocation stands in for the offered width.
  const int offered = parent != nullptr ? parent->get_allocated_width() : allocation.get_width();
  // Done before the base class allocates. The width passes through offered_ first, so the form
  // follows the settled width rather than each raw one.
  setExtended(!Breakpoints::isNarrow(offered_.settle(offered)));
  Gtk::Button::on_size_allocate(allocation);
}

void ResponsiveFloatingButton::setExtended(bool extended) {
  // Checks the label's real visibility as well as the flag. Returning early matters because this
  // runs on each allocation, and a change of visibility asks for another layout.
  if (extended == extended_ && label_->get_visible() == extended) return;
  extended_ = extended;
  label_->set_visible(extended);
  setCssClass(*this, "extended", extended);
}

void ResponsiveFloatingButton::on_clicked() {
  // The base handler runs first, then the callback; an empty std::function is skipped, as calling
  // it would throw.
  Gtk::Button::on_clicked();
  if (onPressed_) onPressed_();
}

// Returns a managed button that is not yet shown or placed: the caller packs it, and its container
// then owns it.
Gtk::Button* flatIconButton(int icon, const std::string& name, const std::string& tooltip, FlatIconLook look) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->add(*Gtk::make_managed<IconGlyph>(icon, look.size));
  button->set_relief(Gtk::RELIEF_NONE);
  button->set_focus_on_click(look.focusOnClick);
  button->set_name(name);
  button->set_tooltip_text(tooltip);
  setAccessibleName(*button, tooltip);
  for (const char* cssClass : look.classes) {
    // Passing over null lets a caller write a conditional class inline in the list.
    if (cssClass != nullptr) button->get_style_context()->add_class(cssClass);
  }
  if (look.centred) button->set_valign(Gtk::ALIGN_CENTER);
  return button;
}

ResponsiveFloatingButton* addCornerButton(Gtk::Overlay& overlay, int icon, std::string label, const std::string& name,
                                          std::function<void()> onPressed) {
  auto* button = Gtk::make_managed<ResponsiveFloatingButton>(icon, std::move(label), std::move(onPressed));
  button->set_name(name);
  // Alignment and margins place an overlay child: aligned to both ends with margins of 16, the
  // button keeps its own size in the corner instead of filling the overlay.
  button->set_halign(Gtk::ALIGN_END);
  button->set_valign(Gtk::ALIGN_END);
  button->set_margin_end(16);
  button->set_margin_bottom(16);
  overlay.add_overlay(*button);
  // The page under the button can come to lie over the button's window when
  // its own windows are made or shown after the button's (a list's create
  // button took no click once the list had loaded): the button's window goes
  // back on top after each layout of the overlay.
  overlay.signal_size_allocate().connect(
      [button](Gtk::Allocation&) {
        // GtkOverlay gives each overlay child a window of its own, which is the button's parent
        // window here, so raising it lifts just this button. The handler is connected to run after
        // the default one, once the layout is done, and does nothing while the button is unmapped.
        if (const Glib::RefPtr<Gdk::Window> own = button->get_parent_window(); own && button->get_mapped()) own->raise();
      },
      true);
  return button;
}

}  // namespace tarvex
