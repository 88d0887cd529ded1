// SPDX-License-Identifier: MIT
#include "features/common/layout/placeholders.h"

#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/spinner.h>

#include <numbers>

#include "core/l10n/app_exception.h"
#include "presentation/errors/friendly_error_message.h"
#include "core/l10n/app_localizations.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/layout/brand_gradient.h"
#include "features/common/layout/kit_button.h"
#include "features/common/theme/component_css.h"
#include "presentation/icons/icon_codes.h"

namespace tarvex {

// Builds what stands in for content: a turning spinner, an empty state, a failure and a short
// note. The three states are centred columns that share setUpColumn and centredLabel, and each
// adds its button only when there is something for it to call. Their texts are set once in the
// constructors, so a change of language or of error needs a new widget. The widgets made here are
// managed, so the container they are packed into owns them.
Gtk::Spinner* runningSpinner(const std::string& name, int width, int height) {
  auto* spinner = Gtk::make_managed<Gtk::Spinner>();
  if (!name.empty()) spinner->set_name(name);
  // Either side may be given alone; the one left at -1 keeps the spinner's own size.
  if (width != -1 || height != -1) spinner->set_size_request(width, height);
  spinner->start();
  return spinner;
}

namespace {

// The title class is shared: the column's own class decides its look, so the same label is 16px in
// an empty state and 22px in the error colour in an error state.
const ComponentCss placeholdersCss("placeholders", R"(
.tarvex-empty-state, .tarvex-error-state { margin: 24px; }
.tarvex-empty-state .tarvex-empty-icon { color: @readable_on_primary; }
.tarvex-placeholder-title { font-family: "Poppins"; font-size: 16px; font-weight: 600; color: @on_surface; }
.tarvex-error-state .tarvex-placeholder-title { font-size: 22px; color: @error; }
.tarvex-error-state .tarvex-error-icon { color: @error; }
.tarvex-placeholder-message { font-family: "Poppins"; font-size: 14px; color: @on_surface_variant; }
.tarvex-empty-info .tarvex-icon, .tarvex-empty-info-text { color: @disabled; }
.tarvex-empty-info-text { font-family: "Poppins"; font-size: 16px; }
)");

// The 84-pixel brand-gradient disc behind the empty state's icon.
class GradientDisc : public Gtk::DrawingArea {
 public:
  GradientDisc() { set_size_request(84, 84); }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const double size = 84;
    // The circle is drawn from the widget's top left corner at a fixed 84 pixels, centre (42, 42),
    // and does not follow a larger allocation.
    cr->arc(size / 2, size / 2, size / 2, 0, 2 * std::numbers::pi);
    fillWithBrandGradient(cr, get_style_context(), size, size);
    return true;
  }
};

// Makes a label that wraps and centres its lines. The limit of 48 characters keeps a long text
// from asking for one very wide line.
Gtk::Label* centredLabel(const std::string& text, const char* cssClass, const char* name) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->get_style_context()->add_class(cssClass);
  label->set_name(name);
  label->set_justify(Gtk::JUSTIFY_CENTER);
  label->set_line_wrap(true);
  // Breaks inside a word when it is too long for a line, such as a path or an identifier.
  label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  label->set_max_width_chars(48);
  return label;
}

// Centring on both axes keeps the column at its natural size in the middle of the space it gets;
// the class is what the descendant style rules hang on.
void setUpColumn(Gtk::Box& box, const char* cssClass) {
  box.get_style_context()->add_class(cssClass);
  box.set_halign(Gtk::ALIGN_CENTER);
  box.set_valign(Gtk::ALIGN_CENTER);
}

}  // namespace

EmptyState::EmptyState(Options options) : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0) {
  setUpColumn(*this, "tarvex-empty-state");
  auto* badge = Gtk::make_managed<Gtk::Overlay>();
  // Without this the overlay would stretch to the column's width, and the disc, drawn from the
  // left edge, would part from the centred icon.
  badge->set_halign(Gtk::ALIGN_CENTER);
  badge->add(*Gtk::make_managed<GradientDisc>());
  auto* icon = Gtk::make_managed<IconGlyph>(options.icon, 40);
  icon->get_style_context()->add_class("tarvex-empty-icon");
  icon->set_halign(Gtk::ALIGN_CENTER);
  icon->set_valign(Gtk::ALIGN_CENTER);
  badge->add_overlay(*icon);
  pack_start(*badge, Gtk::PACK_SHRINK);

  auto* title = centredLabel(options.title, "tarvex-placeholder-title", "empty-state-title");
  title->set_margin_top(16);
  pack_start(*title, Gtk::PACK_SHRINK);
  if (options.message) {
    auto* message = centredLabel(*options.message, "tarvex-placeholder-message", "empty-state-message");
    message->set_margin_top(8);
    pack_start(*message, Gtk::PACK_SHRINK);
  }
  // A label without a callback, or a callback without a label, gives no button.
  if (options.actionLabel && options.onAction) {
    auto* action = Gtk::make_managed<KitButton>(
        KitButtonOptions{.variant = KitButtonVariant::outline, .icon = IconCodes::add, .label = *options.actionLabel},
        std::move(options.onAction));
    action->set_name("empty-state-action");
    action->set_margin_top(24);
    pack_start(*action, Gtk::PACK_SHRINK);
  }
  show_all();
}

ErrorState::ErrorState(std::exception_ptr error, std::string title, std::function<void()> onRetry)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0) {
  // This class must be on the column itself, as the rules for the title and the icon look for it
  // on an ancestor.
  setUpColumn(*this, "tarvex-error-state");
  auto* icon = Gtk::make_managed<IconGlyph>(IconCodes::errorOutline, 64);
  icon->get_style_context()->add_class("tarvex-error-icon");
  pack_start(*icon, Gtk::PACK_SHRINK);
  auto* heading = centredLabel(title, "tarvex-placeholder-title", "error-state-title");
  heading->set_margin_top(16);
  pack_start(*heading, Gtk::PACK_SHRINK);
  // The exception is turned into text here, in the language current at this moment, and is not
  // kept.
  auto* message = centredLabel(friendlyErrorMessage(*currentL10n(), error), "tarvex-placeholder-message", "error-state-message");
  message->set_margin_top(8);
  // Lets the user select and copy the error's text.
  message->set_selectable(true);
  pack_start(*message, Gtk::PACK_SHRINK);
  // Tested before the callback is moved into the button; an empty one means no retry is offered.
  if (onRetry) {
    auto* retry = Gtk::make_managed<KitButton>(
        KitButtonOptions{.variant = KitButtonVariant::outline,
                         .icon = IconCodes::refresh,
                         .label = std::string(currentL10n()->commonRetry())},
        std::move(onRetry));
    retry->set_name("error-state-retry");
    retry->set_margin_top(24);
    pack_start(*retry, Gtk::PACK_SHRINK);
  }
  show_all();
}

// The gaps come from the box's spacing of 16, so unlike the other two states the children set no
// top margins.
EmptyInfo::EmptyInfo(Options options) : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16) {
  setUpColumn(*this, "tarvex-empty-info");
  pack_start(*Gtk::make_managed<IconGlyph>(options.icon, 50), Gtk::PACK_SHRINK);
  pack_start(*centredLabel(options.text, "tarvex-empty-info-text", "empty-info-text"), Gtk::PACK_SHRINK);
  if (options.actionLabel && options.onAction) {
    auto* action = Gtk::make_managed<KitButton>(
        KitButtonOptions{.variant = KitButtonVariant::ghost, .icon = IconCodes::add, .label = *options.actionLabel},
        std::move(options.onAction));
    action->set_name("empty-info-action");
    pack_start(*action, Gtk::PACK_SHRINK);
  }
  show_all();
}

}  // namespace tarvex
