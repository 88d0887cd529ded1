// SPDX-License-Identifier: MIT
#include "features/pos/cart_line_scroller.h"

#include <set>

#include "features/common/errors/widget_liveness.h"
#include "features/common/kit/clear_children.h"
#include "features/pos/cart_entry_animations.h"

namespace tarvex {

// Keeps one row widget per line id in step with the cart it is given, so a row stays for as long
// as its line does. setLines asks the tracker which ids are fresh, drops the rows of departed
// lines, then makes, updates and orders the rest. When there are fresh ids, scheduleFollowUp waits
// for a frame, marks them as seen, runs setLines again with the stored cart and scrolls to the
// end.
CartLineScroller::CartLineScroller(std::shared_ptr<Clock> clock, RowFactory makeRow)
    : clock_(std::move(clock)), makeRow_(std::move(makeRow)) {
  set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  rows_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  rows_->set_valign(Gtk::ALIGN_START);
  add(*rows_);
}

// The frame callback captures this; once the liveness has ended, its check returns before it
// touches a member.
CartLineScroller::~CartLineScroller() { WidgetLiveness(*this).end(); }

void CartLineScroller::setLines(const CartInstanceViewModel& cart,
                                const std::optional<std::vector<ComandaWithItems>>& comandas) {
  cart_ = cart;
  comandas_ = comandas;
  if (cart.items.empty()) {
    for (auto& [id, row] : rowsById_) discardChild(*rows_, *row);
    rowsById_.clear();
    return;
  }
  std::vector<std::string> ids;
  for (const CartItemViewModel& item : cart.items) ids.push_back(item.id);
  const std::set<std::string> fresh = tracker_.update(cart.id, ids);
  if (!fresh.empty() && !followUpPending_) scheduleFollowUp();

  const std::set<std::string> present(ids.begin(), ids.end());
  for (auto it = rowsById_.begin(); it != rowsById_.end();) {
    if (present.contains(it->first)) {
      ++it;
      continue;
    }
    discardChild(*rows_, *it->second);
    it = rowsById_.erase(it);
  }
  for (std::size_t index = 0; index < cart.items.size(); ++index) {
    const CartItemViewModel& item = cart.items[index];
    const bool isNew = fresh.contains(item.id);
    CartListRow*& row = rowsById_[item.id];
    if (row == nullptr) {
      row = makeRow_(isNew);
      rows_->pack_start(*row, Gtk::PACK_SHRINK);
    }
    row->update(item, index, cart, comandas_, isNew);
    // Places below index are already final, so one pass gives the cart's order: rows a, b, c for a
    // cart c, a, b become c, a, b at index 0 and then stay.
    rows_->reorder_child(*row, static_cast<int>(index));
    row->show();
    for (Gtk::Widget* child : row->get_children()) child->show();
  }
  rows_->show();
}

void CartLineScroller::scheduleFollowUp() {
  followUpPending_ = true;
  const WidgetLiveness alive(*this);
  // After the frame that lays the new lines out.
  followUp_ = afterAnimationFrame(clock_, [this, alive] {
    if (!alive.alive()) return;
    // Cleared before the mapped check, so a list that was hidden at this frame can still schedule
    // a follow-up later.
    followUpPending_ = false;
    if (!get_mapped()) return;
    tracker_.consumeNew();
    if (cart_) setLines(*cart_, comandas_);
    scrollCartToEnd(*this, clock_);
  });
}

}  // namespace tarvex
