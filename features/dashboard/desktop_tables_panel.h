// SPDX-License-Identifier: MIT
#pragma once
// The wide dashboard's lower part: today's best sellers, and beside them the
// exchange rates once the business has two currencies or more, both ending
// level at the bottom.
#include <gtkmm/box.h>

#include <vector>

#include "features/common/layout/width_layout.h"

#include "core/streams/subscription.h"

namespace tarvex {

class ProviderContainer;

/// @brief Two cards side by side, the first in 3 parts of the width and the
/// second in 2, 16 apart; the row is as high as the first card's natural
/// height at its width, and the second is given exactly that height (it
/// scrolls what does not fit). Without a visible second card the first takes
/// the whole width.
class LevelledCardRow : public WidthLayout {
 public:
  LevelledCardRow(Gtk::Widget& leading, Gtk::Widget& trailing);

 protected:
  int place(int width, std::vector<Placement>& placements) const override;
  int minimumWidth() const override;

 private:
  bool sideBySide() const;
  /// The leading card's width in a row of `width`.
  int leadingWidth(int width) const;

  Gtk::Widget* leading_ = nullptr;
  Gtk::Widget* trailing_ = nullptr;
};

/// Widget names: "dashboard-tables" and, with two currencies or more,
/// "dashboard-tables-row" holding "dashboard-top-products" and
/// "currency-rates-card".
class DesktopTablesPanel : public Gtk::Box {
 public:
  explicit DesktopTablesPanel(ProviderContainer& container);

  /// Whether the rates stand beside the best sellers.
  bool showsRates() const { return beside_; }

 private:
  void render();

  ProviderContainer& container_;
  bool beside_ = false;
  bool rendered_ = false;
  Subscription count_;
};

}  // namespace tarvex
