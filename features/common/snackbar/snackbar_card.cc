// SPDX-License-Identifier: MIT
#include "features/common/snackbar/snackbar_card.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/label.h>

#include <algorithm>
#include <cmath>

#include "core/async/clock.h"
#include "core/l10n/app_localizations.h"
#include "features/common/drawing/backdrop_blur.h"
#include "features/common/drawing/children_clip.h"
#include "features/common/drawing/rounded_rectangle.h"
#include "features/common/layout/clock_tween.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/theme/component_css.h"
#include "presentation/icons/icon_codes.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;

// How far below its place, in pixels, the card starts its entry.
constexpr double kEntryRise = 24;
constexpr double kExitSlide = 0.08;  // of the card's own height
// Has to equal the border-radius in the style below: it clips the blurred backdrop, which would
// otherwise show outside the card's corners or fall short of them.
constexpr double kCornerRadius = 16;
// The blur of what lies under the card, in pixels.
constexpr double kBackdropSigmaDark = 10;
constexpr double kBackdropSigmaLight = 5;

// The class names have to match those that build and variantClass add; the colours with an @ are
// looked up in the theme.
const ComponentCss snackbarCss("snackbar", R"(
.tarvex-snackbar {
  border-radius: 16px;
  border: 1px solid @border_secondary;
  padding: 12px;
  box-shadow: 0 4px 8px @shadow_soft;
}
.tarvex-snackbar.info { background-color: @snackbar_fill_info; color: @text_primary; }
.tarvex-snackbar.info .tarvex-snackbar-icon { color: @text_secondary; }
.tarvex-snackbar.success { background-color: @snackbar_fill_success; color: @text_success; }
.tarvex-snackbar.warning { background-color: @snackbar_fill_warning; color: @warning_amber; border-color: @warning_amber; }
.tarvex-snackbar.error { background-color: @snackbar_fill_error; color: @text_destructive; }
.tarvex-snackbar-message { font-family: "Poppins"; font-size: 13px; }
.tarvex-snackbar button {
  min-width: 32px; min-height: 32px; padding: 0; border-radius: 8px;
  background-image: none; box-shadow: none; text-shadow: none;
}
.tarvex-snackbar button.tarvex-snackbar-action {
  background-color: @primary; color: @on_primary; border: none;
}
.tarvex-snackbar button.tarvex-snackbar-dismiss { background-color: transparent; border: none; color: inherit; }
.tarvex-snackbar button.tarvex-snackbar-dismiss:hover { background-color: @border_secondary; }
)");

// Gives the class that picks the colours in the style above. There is no default case, so a
// compiler can warn when a new variant is left out; a value outside the list counts as info.
const char* variantClass(SnackbarVariant variant) {
  switch (variant) {
    case SnackbarVariant::success: return "success";
    case SnackbarVariant::warning: return "warning";
    case SnackbarVariant::error: return "error";
    case SnackbarVariant::info: break;
  }
  return "info";
}

int variantIcon(SnackbarVariant variant) {
  switch (variant) {
    case SnackbarVariant::success: return IconCodes::checkCircle;
    case SnackbarVariant::warning: return IconCodes::warning;
    case SnackbarVariant::error: return IconCodes::error;
    case SnackbarVariant::info: break;
  }
  return IconCodes::info;
}

// Quick at first and slow at the end: halfway through the time, 1 - 0.5 * 0.5 * 0.5 = 0.875 of the
// way is done.
double easeOutCubic(double t) { return 1 - (1 - t) * (1 - t) * (1 - t); }

// The buttons' 32 x 32 squares hold whatever theme is installed (no colours
// here: those are the theme's, in the fragment above).
void makeSquare(Gtk::Button& button) {
  // Built on first use and shared by the buttons of every card.
  static const Glib::RefPtr<Gtk::CssProvider> geometry = [] {
    auto provider = Gtk::CssProvider::create();
    provider->load_from_data(
        "button { min-width: 32px; min-height: 32px; padding: 0; margin: 0; border-width: 0; }");
    return provider;
  }();
  // One step above the application priority, so that a style installed at that priority cannot
  // change the size.
  button.get_style_context()->add_provider(geometry, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
  button.set_size_request(32, 32);
}

// Creates a widget owned by `parts`, not by the container it is packed into. The raw pointer is
// good for as long as `parts` keeps the widget.
template <class W, class... Args>
W* make(std::vector<std::unique_ptr<Gtk::Widget>>& parts, Args&&... args) {
  auto widget = std::make_unique<W>(std::forward<Args>(args)...);
  W* raw = widget.get();
  parts.push_back(std::move(widget));
  return raw;
}

}  // namespace

SnackbarCard::SnackbarCard(std::shared_ptr<const SnackbarStackItem> item, std::shared_ptr<Clock> clock,
                           std::function<void()> onClose)
    : item_(std::move(item)), onClose_(std::move(onClose)), clock_(std::move(clock)) {
  set_name("snackbar-card");
  set_halign(Gtk::ALIGN_START);
  set_has_window(false);
  build();
  startAnimation(false);
  // Starts the exit once: a repeated closing event must not set the animation back to its
  // beginning.
  closing_ = item_->closing.stream().listen([this](bool closing) {
    if (closing && !exiting_) startAnimation(true);
  });
}

// The two subscriptions call into this card, so they end first. The frame is then taken out of the
// card while it still exists, before the members, parts_ among them, are destroyed.
SnackbarCard::~SnackbarCard() {
  closing_.cancel();
  ticks_.cancel();
  remove();
}

void SnackbarCard::build() {
  const TarvexSnackbar& snackbar = item_->snackbar;
  auto* frame = make<Gtk::Box>(parts_, Gtk::ORIENTATION_HORIZONTAL, 12);
  frame->set_name("snackbar-frame");
  frame->get_style_context()->add_class("tarvex-snackbar");
  frame->get_style_context()->add_class(variantClass(snackbar.variant));

  auto* icon = make<IconGlyph>(parts_, variantIcon(snackbar.variant), 20);
  icon->set_name("snackbar-icon");
  icon->get_style_context()->add_class("tarvex-snackbar-icon");
  icon->set_valign(Gtk::ALIGN_CENTER);
  frame->pack_start(*icon, Gtk::PACK_SHRINK);

  auto* message = make<Gtk::Label>(parts_, snackbar.message);
  message->set_name("snackbar-message");
  message->get_style_context()->add_class("tarvex-snackbar-message");
  message->set_line_wrap(true);
  // A long word without spaces is broken as well, so it cannot push the card wider than its set
  // width.
  message->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  message->set_xalign(0);
  message->set_hexpand(true);
  message->set_max_width_chars(1);  // the card's width decides, not the text's
  frame->pack_start(*message, Gtk::PACK_EXPAND_WIDGET);

  auto* trailing = make<Gtk::Box>(parts_, Gtk::ORIENTATION_HORIZONTAL, 8);
  trailing->set_valign(Gtk::ALIGN_CENTER);
  trailing->set_halign(Gtk::ALIGN_END);
  for (std::size_t index = 0; index < snackbar.actions.size(); ++index) {
    const TarvexSnackbarAction& action = snackbar.actions[index];
    auto* button = make<Gtk::Button>(parts_);
    button->set_name("snackbar-action-" + std::to_string(index));
    button->get_style_context()->add_class("tarvex-snackbar-action");
    makeSquare(*button);
    button->set_tooltip_text(action.label);
    // The button shows a glyph and no text, so the tooltip and this name, which screen readers
    // use, are what tell its purpose.
    button->get_accessible()->set_name(action.label);
    button->add(*make<IconGlyph>(parts_, action.icon, 18));
    // The handler keeps its own copy of the action's callback. The close request goes out before
    // the action runs, and either one may be empty.
    button->signal_clicked().connect([this, callback = action.onPressed] {
      if (onClose_) onClose_();
      if (callback) callback();
    });
    trailing->pack_start(*button, Gtk::PACK_SHRINK);
  }
  // Read once, when the card is built; a card already shown keeps its text if the language
  // changes.
  const std::string dismissText(currentL10n()->commonDismiss());
  auto* dismiss = make<Gtk::Button>(parts_);
  dismiss->set_name("snackbar-dismiss");
  dismiss->get_style_context()->add_class("tarvex-snackbar-dismiss");
  dismiss->set_relief(Gtk::RELIEF_NONE);
  makeSquare(*dismiss);
  dismiss->set_tooltip_text(dismissText);
  dismiss->get_accessible()->set_name(dismissText);
  dismiss->add(*make<IconGlyph>(parts_, IconCodes::close, 16));
  // Of the card's buttons only this one runs onDismiss; an action button closes the card without
  // it.
  dismiss->signal_clicked().connect([this] {
    if (onClose_) onClose_();
    if (item_->snackbar.onDismiss) item_->snackbar.onDismiss();
  });
  trailing->pack_start(*dismiss, Gtk::PACK_SHRINK);
  frame->pack_end(*trailing, Gtk::PACK_SHRINK);

  add(*frame);
  // Shows the frame and what is in it, but not the card itself, which is left to whoever holds it.
  frame->show_all();
}

// Zero and negative widths become 1. An unchanged width returns early, so repeated calls cause no
// new layout.
void SnackbarCard::setWidth(int width) {
  width = std::max(1, width);
  if (width == width_) return;
  width_ = width;
  queue_resize();
}

void SnackbarCard::startAnimation(bool exit) {
  exiting_ = exit;
  animationStart_ = clock_->now();
  ticks_ = animationFrames(clock_, [this] { tick(); });
  // The first step is taken now and not a frame later, so an entering card is already transparent
  // and 24 pixels low before it can be drawn.
  tick();
}

// Works out opacity and offset from the time since the animation began, so late frames do not
// lengthen it.
void SnackbarCard::tick() {
  const auto elapsed = clock_->now() - animationStart_;
  // The casts give both durations one type, as the conditional needs, and the system clock's unit,
  // so that the two counts below can be divided as plain numbers.
  const auto duration = exiting_ ? std::chrono::duration_cast<std::chrono::system_clock::duration>(SnackbarStack::kExitDuration)
                                 : std::chrono::duration_cast<std::chrono::system_clock::duration>(SnackbarCard::kEntryDuration);
  const double t = std::clamp(static_cast<double>(elapsed.count()) / static_cast<double>(duration.count()), 0.0, 1.0);
  if (exiting_) {
    const double value = easeInOut(t);
    set_opacity(1 - value);
    // The slide grows with the card: when value reaches 1, a card 50 high is drawn 4 pixels lower.
    offset_ = value * kExitSlide * get_allocated_height();
  } else {
    const double value = easeOutCubic(t);
    set_opacity(value);
    // Halfway through the entry value is 0.875, which leaves 0.125 * 24 = 3 pixels to rise.
    offset_ = (1 - value) * kEntryRise;
  }
  // The offset moves only the drawing, not the allocation, so a redraw is enough and the
  // neighbours need no new layout.
  queue_draw();
  if (t >= 1) ticks_.cancel();
}

// Minimum and natural are the same, so the width is what setWidth chose, whatever the message asks
// for.
void SnackbarCard::get_preferred_width_vfunc(int& minimum, int& natural) const { minimum = natural = width_; }

void SnackbarCard::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  minimum = natural = 0;
  if (const Gtk::Widget* child = get_child()) child->get_preferred_height_for_width(width, minimum, natural);
}

void SnackbarCard::on_size_allocate(Gtk::Allocation& allocation) {
  // The card has no window of its own, so its child uses the same coordinates and takes the very
  // same rectangle.
  set_allocation(allocation);
  if (Gtk::Widget* child = get_child()) child->size_allocate(allocation);
  // The card's shadow, and the card drawn lower while it enters or leaves.
  const double slide = std::max(kEntryRise, kExitSlide * allocation.get_height());
  // The larger of the two slides makes room for both animations: the entry's 24 pixels decide up
  // to a height of 300, and above that the exit does, with 32 for a card 400 high. Rounded up, so
  // a part of a pixel is not cut off.
  clipAroundChildren(*this, allocation, static_cast<int>(std::ceil(slide)));
}

double SnackbarCard::backdropSigma() {
  // Asked again at each drawing, so a change of theme shows with the next one.
  return installedBrightness() == ThemeBrightness::dark ? kBackdropSigmaDark : kBackdropSigmaLight;
}

bool SnackbarCard::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  // Moves the backdrop and the card's contents together. The backdrop is painted first because the
  // frame's fill has to lie over it.
  cr->translate(0, offset_);
  drawBlurredBackdrop(cr);
  return Gtk::Bin::on_draw(cr);
}

void SnackbarCard::drawBlurredBackdrop(const Cairo::RefPtr<Cairo::Context>& cr) {
  // Under the card where it is drawn now (moved by its animation), with what
  // lies around it within the blur's reach, so its edges blur with that too.
  const int width = get_allocated_width();
  const int height = get_allocated_height();
  // Before its first layout a widget measures 1 by 1, and there is nothing to blur yet.
  if (width <= 1 || height <= 1) return;
  const double sigma = backdropSigma();
  const int reach = blurReach(sigma);
  // Whole pixels are needed for the area: an offset of 3.4 gives 3, and the extra row in the
  // height below covers the 0.4 lost at the bottom.
  const int top = static_cast<int>(std::floor(offset_));
  Backdrop backdrop = drawBackdrop(*this, Gdk::Rectangle(-reach, top - reach, width + 2 * reach, height + 2 * reach + 1));
  // Without a picture the card still appears, with its own fill alone.
  if (!backdrop.image) return;
  // The picture can have more pixels than the area has units. On a display with scale 2 it is
  // twice as wide, so a sigma of 10 becomes 20 and the blur looks the same.
  blurImage(backdrop.image, sigma * backdrop.image->get_width() / backdrop.area.get_width());
  // The clip must end with the backdrop: left in place, it would cut off the card's shadow, which
  // is drawn after this.
  cr->save();
  roundedRectanglePath(cr, 0, 0, width, height, kCornerRadius);
  cr->clip();
  // The card is drawn `offset_` lower than its place; the picture is of its place's coordinates.
  cr->set_source(backdrop.image, backdrop.area.get_x(), backdrop.area.get_y() - offset_);
  cr->paint();
  cr->restore();
}

}  // namespace tarvex
