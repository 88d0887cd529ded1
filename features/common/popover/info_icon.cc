// SPDX-License-Identifier: MIT
#include "features/common/popover/info_icon.h"

#include <gtkmm/box.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>

#include <algorithm>

#include "features/common/kit/accessible_name.h"
#include "features/common/kit/clear_children.h"
#include "features/common/layout/transform_bin.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/overlay/root_overlay.h"
#include "features/common/theme/component_css.h"
#include "presentation/icons/icon_codes.h"

namespace tarvex {
namespace {

// Shows an info button and, on a click, a window-wide layer with a dimming barrier and a card
// beside the button. openCard works out the placement, pushes a Layer onto the RootOverlay and
// starts progress_, whose steps set opacity and scale; closeCard runs it back, and at 0
// removeLayer takes the layer off. The icon and its layer point at each other, so whichever goes
// first has to clear the other's pointer: the icon calls forgetIcon, the layer calls
// layerDestroyed.
const ComponentCss infoIconCss("info-icon", R"(
.tarvex-info-icon { padding: 4px; min-width: 0; min-height: 0; border-radius: 12px; color: @on_surface_variant; }
.tarvex-popover-barrier { background-color: @popover_barrier; }
.tarvex-info-card {
  background-color: @surface;
  border-radius: 12px;
  padding: 16px;
  box-shadow: 0 4px 12px alpha(@shadow, 0.3);
}
.tarvex-info-card-icon { color: @primary; }
.tarvex-info-card-title { font-size: 14px; font-weight: 600; color: @on_surface; }
.tarvex-info-card-message { font-size: 12px; color: @on_surface_variant; }
)");

Gtk::Label* wrappingLabel(const std::string& name, const std::string& text, const char* cssClass) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_name(name);
  label->get_style_context()->add_class(cssClass);
  label->set_xalign(0);
  label->set_line_wrap(true);
  // Breaks inside a word only when the word alone is too long for a line, so a long path or
  // address still fits the card.
  label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  label->set_max_width_chars(1);  // wraps at the card's width
  return label;
}

}  // namespace

// The window-wide layer: the dimming barrier and the card beside the icon.
class InfoIcon::Layer : public Gtk::Overlay {
 public:
  Layer(InfoIcon& icon, const std::string& title, const std::string& message) : icon_(&icon) {
    set_name("info-popover");
    barrier_.set_name("popover-barrier");
    barrier_.get_style_context()->add_class("tarvex-popover-barrier");
    barrier_.set_hexpand(true);
    barrier_.set_vexpand(true);
    // A tap closes on its release; the press is taken so nothing below sees it.
    barrier_.signal_button_press_event().connect([](GdkEventButton*) { return true; });
    barrier_.signal_button_release_event().connect([this](GdkEventButton*) {
      if (icon_ != nullptr)
        icon_->closeCard();
      // Taken even when the icon has already let go of the layer, so the click does not reach the
      // page below.
      return true;
    });
    add(barrier_);

    card_.set_name("info-card");
    card_.get_style_context()->add_class("tarvex-info-card");
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* glyph = Gtk::make_managed<IconGlyph>(IconCodes::infoOutline, 18);
    glyph->get_style_context()->add_class("tarvex-info-card-icon");
    glyph->set_valign(Gtk::ALIGN_START);
    row->pack_start(*glyph, Gtk::PACK_SHRINK);
    row->pack_start(*wrappingLabel("info-card-title", title, "tarvex-info-card-title"), Gtk::PACK_EXPAND_WIDGET);
    card_.pack_start(*row, Gtk::PACK_SHRINK);
    auto* text = wrappingLabel("info-card-message", message, "tarvex-info-card-message");
    text->set_margin_top(8);
    card_.pack_start(*text, Gtk::PACK_SHRINK);
    // The card grows from its near side's middle, the point beside the icon.
    grow_.setOrigin(icon.placement().side == InfoSide::right ? 0.0 : 1.0, 0.5);
    // The card starts at scale 0 and stays there until the first progress step, so it is not seen
    // at full size before it grows.
    grow_.setLook(0, 0, 1);
    grow_.add(card_);
    add_overlay(grow_);
    // Connected to run before GTK's own handler, which would otherwise place the card by its
    // alignment.
    signal_get_child_position().connect(sigc::mem_fun(*this, &Layer::placeCard), false);
    show_all();
  }

  // Covers a layer destroyed from outside, for instance along with its window: the icon must not
  // keep a pointer to it. After forgetIcon there is nobody left to tell.
  ~Layer() override {
    if (icon_ != nullptr)
      icon_->layerDestroyed();
  }

  void forgetIcon() { icon_ = nullptr; }
  TransformBin& grow() { return grow_; }

 private:
  // Gives the card's rectangle at each layout of the layer. Returning false leaves the placing to
  // GTK, which happens for other children and once the icon is gone.
  bool placeCard(Gtk::Widget* widget, Gdk::Rectangle& rect) {
    if (widget != &grow_ || icon_ == nullptr)
      return false;
    const InfoPlacement& placement = icon_->placement();
    int iconX = 0;
    int iconY = 0;
    // Follows the icon if it moves; side and width stay those of the opening.
    if (!icon_->translate_coordinates(*this, 0, 0, iconX, iconY)) {
      // Without a position for the icon the card stays where it was last placed.
      rect = last_;
      return true;
    }
    int minimum = 0;
    int natural = 0;
    // The width is fixed by the placement, so the height follows from how the text wraps at that
    // width; the natural height is the one used.
    card_.get_preferred_height_for_width(placement.width, minimum, natural);
    const InfoCardOrigin origin = infoCardOrigin(placement, iconX, iconX + icon_->get_allocated_width(), iconY,
                                                 icon_->get_allocated_height(), natural);
    rect = Gdk::Rectangle(origin.x, origin.y, placement.width, natural);
    last_ = rect;
    return true;
  }

  InfoIcon* icon_;
  Gtk::EventBox barrier_;
  TransformBin grow_;
  Gtk::Box card_{Gtk::ORIENTATION_VERTICAL};
  Gdk::Rectangle last_;
};

InfoIcon::InfoIcon(std::string title, std::string message, std::shared_ptr<Clock> clock)
    : title_(std::move(title)),
      message_(std::move(message)),
      progress_(
          std::move(clock),
          [this](double progress) {
            if (layer_ == nullptr) return;
            // The opacity is set on the whole layer, so the barrier fades along with the card,
            // while the scale below touches the card alone.
            layer_->set_opacity(infoFadeCurve(progress));
            layer_->grow().setLook(infoScaleCurve(progress), 0, 1);
          },
          [this] { removeLayer(); }) {
  set_name("info-icon");
  set_relief(Gtk::RELIEF_NONE);
  // Tab goes from field to field: the help is for the pointer.
  set_can_focus(false);
  set_valign(Gtk::ALIGN_CENTER);
  get_style_context()->add_class("tarvex-info-icon");
  add(*Gtk::make_managed<IconGlyph>(IconCodes::infoOutline, 18));
  setAccessibleName(*this, title_);
  signal_clicked().connect(sigc::mem_fun(*this, &InfoIcon::toggle));
  // Off the screen, the card goes at once.
  signal_unmap().connect(sigc::mem_fun(*this, &InfoIcon::removeLayer));
  show_all();
}

// Without this the layer would outlive the icon on the overlay with a dangling icon_.
InfoIcon::~InfoIcon() { removeLayer(); }

// A click while the card is closing reaches closeCard, which ignores it, so the card cannot be
// reopened until it is gone.
void InfoIcon::toggle() {
  // The card counts as open until its closing animation has removed it.
  if (layer_ != nullptr)
    closeCard();
  else
    openCard();
}

void InfoIcon::openCard() {
  if (layer_ != nullptr)
    return;
  RootOverlay* overlay = RootOverlay::of(*this);
  if (overlay == nullptr)
    return;
  int iconX = 0;
  int iconY = 0;
  // GTK reports a width of 1 for a widget that has had no layout yet, hence the comparison with 1.
  // When the check fails, iconX may still be 0, and computeInfoPlacement is told not to count on
  // it.
  const bool measured = get_realized() && get_allocated_width() > 1 &&
                        translate_coordinates(*overlay, 0, 0, iconX, iconY);
  // Has to be set before the Layer is made: its constructor reads the side to choose the point the
  // card grows from.
  placement_ = computeInfoPlacement(overlay->get_allocated_width(), iconX, iconX + get_allocated_width(), measured);
  overlay_ = overlay;
  layer_ = Gtk::make_managed<Layer>(*this, title_, message_);
  layer_->set_opacity(0);
  // Pushed without holding the keyboard, so Tab keeps moving through the page while the card is
  // open.
  overlay->pushLayer(*layer_);
  // Puts the value back to 0, since open() starts from wherever the progress stands.
  progress_.reset();
  progress_.open();
}

void InfoIcon::closeCard() {
  if (layer_ == nullptr || closing_)
    return;
  closing_ = true;
  // Runs back from the point the opening had reached: closed after 90 ms the progress is at about
  // 0.5, and 0.5 of 120 ms leaves 60 ms to go.
  progress_.close();
}

double InfoIcon::opacity() const { return layer_ != nullptr ? infoFadeCurve(progress_.value()) : 0.0; }

double InfoIcon::scale() const { return layer_ != nullptr ? layer_->grow().scale() : 0.0; }

// Reached from the end of the closing animation, from unmapping and from the destructor, so it
// must also work when no card is open.
void InfoIcon::removeLayer() {
  progress_.reset();
  closing_ = false;
  Layer* layer = layer_;
  // Cleared before the layer is taken off the overlay, so that a call arriving meanwhile finds no
  // layer and does nothing more.
  layer_ = nullptr;
  if (layer == nullptr)
    return;
  // The layer is freed later, perhaps after the icon; its destructor would otherwise call back
  // into an icon that no longer exists.
  layer->forgetIcon();
  // Freed after the current event, which may be one of the layer's own.
  if (overlay_ != nullptr)
    overlay_->removeLayer(*layer);
  freeAfterCurrentEvent(*layer);
  overlay_ = nullptr;
}

// Called from the layer's destructor, so it only resets the icon's own state and must not touch
// the layer or the overlay.
void InfoIcon::layerDestroyed() {
  progress_.reset();
  layer_ = nullptr;
  overlay_ = nullptr;
  closing_ = false;
}

}  // namespace tarvex
