// SPDX-License-Identifier: MIT
#pragma once
// The scrolling list of a cart's lines that the cart panel and the cart
// sheet share: one row per line id, kept while the line stays and updated in
// place, so that only a line that entered slides in, the list scrolls to it
// and a grown quantity pulses.

#include <gtkmm/box.h>
#include <gtkmm/scrolledwindow.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/async/clock.h"
#include "core/streams/subscription.h"
#include "data/models/comanda_with_items.h"
#include "presentation/pos/cart_entry_tracker.h"
#include "repositories/cart/cart_view_models.h"

namespace tarvex {

/// One line of the list; told each new state of its line.
class CartListRow : public Gtk::Box {
 public:
  CartListRow() : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0) {}
  virtual void update(const CartItemViewModel& line, std::size_t index, const CartInstanceViewModel& cart,
                      const std::optional<std::vector<ComandaWithItems>>& comandas, bool isNew) = 0;
};

/// @brief The scrolled rows. A line the cart holds when the list first shows
/// it, or after it switched to another cart, is not new; lines that entered
/// since are new until the frame after they were laid out, when the list
/// scrolls to its end (one follow-up at a time: lines that enter before it
/// runs enter together).
class CartLineScroller : public Gtk::ScrolledWindow {
 public:
  using RowFactory = std::function<CartListRow*(bool isNew)>;

  CartLineScroller(std::shared_ptr<Clock> clock, RowFactory makeRow);
  ~CartLineScroller() override;

  /// The cart's lines, in its order; with none, every row goes.
  void setLines(const CartInstanceViewModel& cart, const std::optional<std::vector<ComandaWithItems>>& comandas);
  /// The box that holds the rows (for its margins and spacing).
  Gtk::Box& rows() { return *rows_; }
  const CartEntryTracker& tracker() const { return tracker_; }
  bool followUpPending() const { return followUpPending_; }

 private:
  void scheduleFollowUp();

  std::shared_ptr<Clock> clock_;
  RowFactory makeRow_;
  std::optional<CartInstanceViewModel> cart_;
  std::optional<std::vector<ComandaWithItems>> comandas_;
  CartEntryTracker tracker_;
  bool followUpPending_ = false;
  Gtk::Box* rows_ = nullptr;
  std::map<std::string, CartListRow*> rowsById_;
  Subscription followUp_;
};

}  // namespace tarvex
