// SPDX-License-Identifier: MIT
#include "features/common/snackbar/snackbar_stack_view.h"

#include <glibmm/main.h>

#include <algorithm>

#include "features/common/overlay/root_overlay.h"
#include "features/common/snackbar/snackbar_card.h"

namespace tarvex {

// Keeps one card widget per item of a SnackbarStack and hosts the column of cards on a
// RootOverlay. Each list the stack sends goes through update(), which builds, drops and reorders
// cards. Closing a card only asks the stack through beginRemove(); the widget goes once a later
// list lacks its id. An empty list takes the view off its overlay, so attachTo() has to run again
// before later cards can be seen. The overlay's last width, kept in overlayWidth_, decides how
// wide the cards are.
SnackbarStackView::SnackbarStackView(SnackbarStack& stack) : Gtk::Box(Gtk::ORIENTATION_VERTICAL, kGap), stack_(stack) {
  set_name("snackbar-stack");
  set_halign(Gtk::ALIGN_START);
  set_valign(Gtk::ALIGN_END);
  set_margin_start(kInset);
  set_margin_bottom(kInset);
  items_ = stack_.watch().listen([this](const SnackbarItems& items) { update(items); });
}

// The subscription and the pending idle call both use `this`, so they end first. The cards leave
// the box before the map that owns them frees them.
SnackbarStackView::~SnackbarStackView() {
  items_.cancel();
  fitLater_.disconnect();
  detach();
  for (auto& [id, card] : cards_) remove(*card);
}

SnackbarStackView& SnackbarStackView::shared() {
  static SnackbarStackView* view = new SnackbarStackView(SnackbarStack::shared());  // lives for the whole process
  return *view;
}

// Asking builds the shared view if there was none; overlay_ alone tells whether it is shown.
SnackbarStackView* SnackbarStackView::sharedIfShown() {
  SnackbarStackView& view = shared();
  return view.overlay_ != nullptr ? &view : nullptr;
}

void SnackbarStackView::attachTo(RootOverlay& overlay) {
  if (overlay_ == &overlay && get_parent() == &overlay) return;
  detach();
  overlay_ = &overlay;
  // A window closed with the stack on it: leave before its overlay goes
  // (plain GTK here: the overlay's C++ members may already be gone).
  destroyHandler_ = g_signal_connect(overlay.gobj(), "destroy", G_CALLBACK(+[](GtkWidget* widget, gpointer data) {
                                       auto* self = static_cast<SnackbarStackView*>(data);
                                       if (self->get_parent() != nullptr && GTK_WIDGET(self->get_parent()->gobj()) == widget)
                                         gtk_container_remove(GTK_CONTAINER(widget), GTK_WIDGET(self->gobj()));
                                       self->overlaySize_.disconnect();
                                       // Zeroed along with overlay_, so a later detach() neither
                                       // disconnects a handler from the destroyed overlay nor
                                       // removes a layer from it.
                                       self->destroyHandler_ = 0;
                                       self->overlay_ = nullptr;
                                     }),
                                     this);
  overlaySize_ = overlay.signal_size_allocate().connect([this](Gtk::Allocation& allocation) {
    // A change of height alone needs no new fit.
    if (allocation.get_width() == overlayWidth_) return;
    overlayWidth_ = allocation.get_width();
    // Not inside the overlay's allocation: a new request there would be lost.
    if (!fitLater_.connected()) fitLater_ = Glib::signal_idle().connect([this] {
      // Reads overlayWidth_ when it runs, so several resizes before the idle call end in one fit
      // to the last width. Returning false makes it run once.
      fitWidth();
      return false;
    });
  });
  overlayWidth_ = overlay.get_allocated_width();
  fitWidth();
  overlay.pushLayer(*this);
}

void SnackbarStackView::detach() {
  overlaySize_.disconnect();
  if (overlay_ == nullptr) return;
  if (destroyHandler_ != 0) g_signal_handler_disconnect(overlay_->gobj(), destroyHandler_);
  destroyHandler_ = 0;
  if (get_parent() == overlay_) overlay_->removeLayer(*this);
  overlay_ = nullptr;
}

// A width of 1 or less means the overlay has no real allocation yet, so the cards take their
// maximum. Otherwise an overlay of 300 gives 300 - 16 = 284, one of 416 or more gives 400, and the
// lower bound of 1 keeps a tiny window from yielding a negative width.
int SnackbarStackView::cardWidth() const {
  if (overlayWidth_ <= 1) return SnackbarCard::kMaxWidth;
  return std::clamp(overlayWidth_ - kInset, 1, SnackbarCard::kMaxWidth);
}

void SnackbarStackView::fitWidth() {
  const int width = cardWidth();
  for (auto& [id, card] : cards_) card->setWidth(width);
}

void SnackbarStackView::update(const SnackbarItems& items) {
  std::vector<std::string> order;
  for (const auto& item : items) {
    order.push_back(item->id);
    // A known id keeps its card, so the card's animation is not started afresh by each new list.
    if (cards_.count(item->id) != 0) continue;
    const std::string id = item->id;
    auto card = std::make_unique<SnackbarCard>(item, stack_.clock(), [this, id] { stack_.beginRemove(id); });
    card->setWidth(cardWidth());
    pack_start(*card, Gtk::PACK_SHRINK);
    card->show();
    cards_.emplace(id, std::move(card));
  }
  for (auto it = cards_.begin(); it != cards_.end();) {
    if (std::find(order.begin(), order.end(), it->first) == order.end()) {
      remove(*it->second);
      it = cards_.erase(it);
    } else {
      ++it;
    }
  }
  // New cards were packed at the end; this puts the box in the list's order. Each id has a card by
  // now, so at() finds it.
  for (std::size_t index = 0; index < order.size(); ++index) reorder_child(*cards_.at(order[index]), static_cast<int>(index));
  order_ = std::move(order);
  if (order_.empty()) detach();  // the next snackbar puts the layer on top again
}

std::vector<SnackbarCard*> SnackbarStackView::cards() const {
  std::vector<SnackbarCard*> out;
  // Goes through order_ because the map is sorted by id, not by age.
  for (const auto& id : order_) out.push_back(cards_.at(id).get());
  return out;
}

}  // namespace tarvex
