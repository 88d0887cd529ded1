// SPDX-License-Identifier: MIT
#include "features/common/layout/kit_button.h"

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/spinner.h>

#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/theme/component_css.h"

namespace tarvex {
namespace {

// Builds a button whose look comes from style classes and whose behaviour comes from two flags,
// loading and disabled. The constructor turns the options into classes, a size request and a stack
// of content and spinner. The setters change a flag in the stored options and call showState,
// which brings the widgets in line with them. A press is checked against the same flags before it
// reaches the callback.
const ComponentCss kitButtonCss("kit-button", R"(
button.tarvex-kit-button { min-height: 0; min-width: 0; padding: 0 16px; border-radius: 10px;
  font-family: "Poppins"; font-size: 14px; font-weight: 600; box-shadow: none; background-image: none;
  border: 1px solid transparent; }
button.tarvex-kit-button.kit-square { padding: 0; }
button.tarvex-kit-button.kit-small { padding: 0 12px; font-size: 13px; }
button.tarvex-kit-button.kit-primary { background-color: @primary; color: @on_primary; }
button.tarvex-kit-button.kit-secondary { background-color: @secondary_container; color: @on_secondary_container; }
button.tarvex-kit-button.kit-outline { background-color: transparent; color: @primary; border-color: @outline; }
button.tarvex-kit-button.kit-ghost { background-color: transparent; color: @primary; }
button.tarvex-kit-button:hover { background-image: image(alpha(@on_surface, 0.06)); }
button.tarvex-kit-button:disabled { background-color: alpha(@on_surface, 0.12); color: @disabled; border-color: transparent; }
button.tarvex-kit-button.kit-outline:disabled, button.tarvex-kit-button.kit-ghost:disabled { background-color: transparent; }
)");

const char* variantClass(KitButtonVariant variant) {
  switch (variant) {
    case KitButtonVariant::primary: return "kit-primary";
    case KitButtonVariant::secondary: return "kit-secondary";
    case KitButtonVariant::outline: return "kit-outline";
    case KitButtonVariant::ghost: return "kit-ghost";
  }
  // Reached only by a value outside the enum; the switch has no default, so a compiler can warn
  // when a new variant lacks its case.
  return "kit-primary";
}

}  // namespace

int kitButtonHeight(KitButtonSize size) {
  switch (size) {
    case KitButtonSize::small: return 32;
    case KitButtonSize::medium: return 40;
    case KitButtonSize::large: return 48;
  }
  return 40;
}

KitButton::KitButton(KitButtonOptions options, std::function<void()> onPressed)
    : options_(std::move(options)), onPressed_(std::move(onPressed)) {
  auto style = get_style_context();
  style->add_class("tarvex-kit-button");
  style->add_class(variantClass(options_.variant));
  if (options_.size == KitButtonSize::small) style->add_class("kit-small");
  set_relief(Gtk::RELIEF_NORMAL);

  const int height = kitButtonHeight(options_.size);
  // Without a label the width request equals the height: a medium button asks for 40 by 40. With
  // one, -1 leaves the width to the content.
  const bool square = options_.label.empty();
  if (square) style->add_class("kit-square");
  set_size_request(square ? height : -1, height);
  set_valign(Gtk::ALIGN_CENTER);
  if (options_.width == KitButtonWidth::expand) {
    set_hexpand(true);
    set_halign(Gtk::ALIGN_FILL);
  } else {
    set_halign(Gtk::ALIGN_CENTER);
  }

  // An overlay takes its size from its main child, the content, so showing the spinner does not
  // resize the button.
  auto* stack = Gtk::make_managed<Gtk::Overlay>();
  content_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  content_->set_halign(Gtk::ALIGN_CENTER);
  if (options_.icon) content_->pack_start(*Gtk::make_managed<IconGlyph>(*options_.icon, 18), Gtk::PACK_SHRINK);
  if (!square) {
    auto* label = Gtk::make_managed<Gtk::Label>(options_.label);
    label->set_name("kit-button-label");
    content_->pack_start(*label, Gtk::PACK_SHRINK);
  }
  spinner_ = Gtk::make_managed<Gtk::Spinner>();
  spinner_->set_size_request(16, 16);
  spinner_->set_halign(Gtk::ALIGN_CENTER);
  spinner_->set_valign(Gtk::ALIGN_CENTER);
  // Keeps show_all, here or from a parent, from revealing the spinner; showState alone decides
  // when it is seen.
  spinner_->set_no_show_all(true);
  stack->add(*content_);
  stack->add_overlay(*spinner_);
  add(*stack);
  stack->show_all();
  // Said by its text, not by the icon font's glyph that comes first.
  setAccessibleName(*this, options_.label);
  // Applies the flags given in the options; it needs content_ and spinner_, so it comes after both
  // are made.
  showState();
}

void KitButton::setLoading(bool loading) {
  options_.loading = loading;
  showState();
}

void KitButton::setDisabled(bool disabled) {
  options_.disabled = disabled;
  showState();
}

void KitButton::showState() {
  // Only disabled greys the button out. Loading leaves it sensitive, in its normal colours, so
  // on_clicked has to drop the presses.
  set_sensitive(!options_.disabled);
  // The spinner takes the content's place; the content keeps its width
  // hidden, so the button does not jump.
  content_->set_opacity(options_.loading ? 0.0 : 1.0);
  spinner_->set_visible(options_.loading);
  if (options_.loading)
    spinner_->start();
  else
    spinner_->stop();
}

void KitButton::on_clicked() {
  // A loading button still receives clicks, so they end here, before the base handler and the
  // callback.
  if (options_.loading || options_.disabled) return;
  Gtk::Button::on_clicked();
  // The callback is optional and may be empty.
  if (onPressed_) onPressed_();
}

}  // namespace tarvex
