// SPDX-License-Identifier: MIT
#include "features/common/currency/currency_popover.h"

#include <gtkmm/eventbox.h>

#include <algorithm>

#include "features/common/currency/currency_equivalence_card.h"
#include "features/common/kit/clear_children.h"
#include "features/common/layout/transform_bin.h"
#include "features/common/overlay/root_overlay.h"
#include "features/common/theme/component_css.h"
#include "presentation/popover/info_placement.h"

namespace tarvex {
namespace {

// Shows the equivalence card as a layer above a window's content, keeps it beside its anchor, and
// takes it away again. CurrencyPopup::show() finds the overlay and creates the entry and the
// layer, whose constructor builds the card, pushes itself onto the overlay and starts the opening
// animation. The backdrop, Escape and the close button go through dismiss(), which plays the
// animation backwards and ends in removeNow(); the entry's remove() goes there directly. Layer and
// entry know each other, so removal, destruction of the widget and the destructor each clear the
// entry's pointer.
const ComponentCss currencyPopoverCss("currency-popover", R"(
.tarvex-currency-barrier { background-color: @popover_barrier; }
)");

}  // namespace

void CurrencyPopoverEntry::remove() {
  // removeNow() clears popover_ through the shared entry, so a second call finds null.
  if (popover_ != nullptr) popover_->removeNow();
}

CurrencyPopover::CurrencyPopover(Gtk::Widget& anchor, RootOverlay& overlay, double amount,
                                 std::vector<CurrencyViewModel> currencies, std::string baseCode, bool showBackdrop,
                                 std::shared_ptr<Clock> clock, std::shared_ptr<CurrencyPopoverEntry> entry)
    : anchor_(&anchor),
      overlay_(&overlay),
      entry_(std::move(entry)),
      progress_(
          std::move(clock),
          [this](double progress) {
            set_opacity(infoFadeCurve(progress));
            // grow_ is still null when this callback is created and is set further down, so
            // progress_.open() has to stay after the card is built.
            grow_->setLook(infoScaleCurve(progress), 0, 1);
          },
          [this] { removeNow(); }) {
  set_name("currency-popover");
  entry_->popover_ = this;
  // If the anchor is destroyed first, anchorGone() clears anchor_, and neither placeCard() nor the
  // destructor touches the dead widget.
  anchor_->add_destroy_notify_callback(this, &CurrencyPopover::anchorGone);
  // A window destroyed with the pop-over open takes its card with it before
  // this object goes: the animation stops with the widget, not later.
  destroyHandler_ = g_signal_connect(gobj(), "destroy", G_CALLBACK(&CurrencyPopover::widgetDestroyed), this);

  int anchorX = 0;
  int anchorY = 0;
  const bool measured = anchorOrigin(anchorX, anchorY);
  // The side, the horizontal offset and the height limit are decided once, here; placeCard() later
  // follows the anchor but never switches sides. An anchor whose position can't be found counts as
  // one of no height at 0, 0.
  placement_ = currencyPopoverPlacement(measured ? anchorX : 0, measured ? anchorY : 0,
                                        measured ? anchor.get_allocated_height() : 0, overlay.get_allocated_width(),
                                        overlay.get_allocated_height());

  if (showBackdrop) {
    auto* barrier = Gtk::make_managed<Gtk::EventBox>();
    barrier->set_name("currency-popover-barrier");
    barrier->get_style_context()->add_class("tarvex-currency-barrier");
    barrier->set_hexpand(true);
    barrier->set_vexpand(true);
    // The press is consumed as well, so that the whole click ends at the backdrop; dismissal waits
    // for the release.
    barrier->signal_button_press_event().connect([](GdkEventButton*) { return true; });
    barrier->signal_button_release_event().connect([this](GdkEventButton*) {
      dismiss();
      return true;
    });
    add(*barrier);
  }
  auto* card = Gtk::make_managed<CurrencyEquivalenceCard>(amount, currencies, baseCode, placement_.maxHeight,
                                                         [this] { dismiss(); });
  // It grows from its corner at the anchor: the top-left below it, the bottom-left above.
  grow_ = Gtk::make_managed<TransformBin>();
  grow_->setOrigin(0, placement_.below ? 0 : 1);
  grow_->setLook(0, 0, 1);
  grow_->add(*card);
  card_ = grow_;
  add_overlay(*card_);
  // Connected ahead of the default handler, which would otherwise place the card by its alignment.
  signal_get_child_position().connect(sigc::mem_fun(*this, &CurrencyPopover::placeCard), false);

  // The layer itself takes the keyboard focus, for Escape.
  set_can_focus(true);
  signal_key_press_event().connect(
      [this](GdkEventKey* event) {
        if (event->keyval != GDK_KEY_Escape) return false;
        dismiss();
        return true;
      },
      false);
  set_opacity(0);
  show_all();
  overlay.pushLayer(*this);
  // Without the backdrop the window below still takes the pointer.
  if (!showBackdrop) gtk_overlay_set_overlay_pass_through(overlay.gobj(), GTK_WIDGET(gobj()), TRUE);
  grab_focus();
  progress_.open();
}

CurrencyPopover::~CurrencyPopover() {
  // Disconnected first, so that the destruction of the widget under way can't call
  // widgetDestroyed() on an object that is already partly gone.
  if (destroyHandler_ != 0 && gobj() != nullptr && g_signal_handler_is_connected(gobj(), destroyHandler_))
    g_signal_handler_disconnect(gobj(), destroyHandler_);
  progress_.stop();
  if (anchor_ != nullptr) anchor_->remove_destroy_notify_callback(this);
  if (entry_) entry_->popover_ = nullptr;
}

void CurrencyPopover::widgetDestroyed(GtkWidget*, gpointer self) {
  auto* popover = static_cast<CurrencyPopover*>(self);
  popover->progress_.stop();
  // With removed_ set, a later dismiss() or removeNow() returns early and doesn't reach for an
  // overlay that may be going down with the window.
  popover->removed_ = true;
  if (popover->entry_) popover->entry_->popover_ = nullptr;
}

void* CurrencyPopover::anchorGone(void* data) {
  static_cast<CurrencyPopover*>(data)->anchor_ = nullptr;
  return nullptr;
}

bool CurrencyPopover::anchorOrigin(int& x, int& y) {
  if (anchor_ == nullptr || !anchor_->get_realized()) return false;
  // Gives the anchor's top-left corner in the overlay's coordinates; x and y mean something only
  // when this returns true.
  return anchor_->translate_coordinates(*overlay_, 0, 0, x, y);
}

bool CurrencyPopover::placeCard(Gtk::Widget* widget, Gdk::Rectangle& rect) {
  // Other children, such as the backdrop, are left to the overlay's default placement.
  if (widget != card_) return false;
  int minimum = 0;
  int natural = 0;
  card_->get_preferred_width(minimum, natural);
  // A natural width of 350 is cut to the cap of 280, and one of 200 stays 200. A minimum above the
  // cap wins, because a widget must not be allocated less than its minimum; the height follows the
  // same rule.
  const int width = std::max(minimum, std::min(natural, kCurrencyCardWidth));
  int minHeight = 0;
  int natHeight = 0;
  card_->get_preferred_height_for_width(width, minHeight, natHeight);
  const int height = std::max(minHeight, std::min(natHeight, placement_.maxHeight));
  int anchorX = 0;
  int anchorY = 0;
  if (!anchorOrigin(anchorX, anchorY)) {  // the anchor went: the card stays where it was
    rect = lastCard_;
    return true;
  }
  const int x = anchorX + placement_.offsetX;
  // Above the anchor the card's own height counts: with the anchor at 400 and a card 150 high, the
  // top lies at 250 less the gap, so the bottom edge keeps its distance whatever the height.
  const int y = placement_.below ? anchorY + anchor_->get_allocated_height() + kCurrencyPopoverGap
                                 : anchorY - kCurrencyPopoverGap - height;
  rect = Gdk::Rectangle(x, y, width, height);
  lastCard_ = rect;
  return true;
}

double CurrencyPopover::scale() const { return grow_->scale(); }

void CurrencyPopover::dismiss() {
  if (dismissing_ || removed_) return;
  // Never reset, so a second click or Escape during the closing animation doesn't start it again.
  dismissing_ = true;
  progress_.close();
}

void CurrencyPopover::removeNow() {
  if (removed_) return;
  // Set before the steps below, so that nothing they trigger can start a second removal.
  removed_ = true;
  progress_.stop();
  if (entry_) entry_->popover_ = nullptr;
  // Freed after the current event, which may be one of the layer's own.
  overlay_->removeLayer(*this);
  freeAfterCurrentEvent(*this);
}

namespace CurrencyPopup {

std::shared_ptr<CurrencyPopoverEntry> show(std::string baseCode, Gtk::Widget& anchor,
                                           std::vector<CurrencyViewModel> currencies, double amount,
                                           bool showBackdrop, std::shared_ptr<Clock> clock) {
  RootOverlay* overlay = RootOverlay::of(anchor);
  if (overlay == nullptr) return nullptr;
  auto entry = std::make_shared<CurrencyPopoverEntry>();
  // The overlay holds the layer once the constructor has pushed it, so the pointer isn't kept. The
  // layer has its own share of the entry, and a caller that drops the returned one doesn't close
  // the pop-over.
  Gtk::make_managed<CurrencyPopover>(anchor, *overlay, amount, std::move(currencies), std::move(baseCode),
                                     showBackdrop, std::move(clock), entry);
  return entry;
}

}  // namespace CurrencyPopup

}  // namespace tarvex
