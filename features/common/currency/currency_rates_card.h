// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/box.h>

#include <optional>

#include "core/streams/subscription.h"
#include "presentation/currency/currency_equivalence.h"

namespace Gtk {
class Grid;
class Label;
class ScrolledWindow;
}  // namespace Gtk

namespace tarvex {

class ProviderContainer;

/// @brief The exchange rates against the base currency, as the dashboard
/// shows them: a header with the base's pill and a table of each other
/// currency both ways (currencyRatesTable), following the currencies table.
/// Hidden while there is no data, or nothing to list.
///
/// Widget names: "currency-rates-card", "currency-rates-base", "currency-rates-table",
/// each row's cells "currency-rate-<code>-code", "-per-base", "-in-base".
class CurrencyRatesCard : public Gtk::Box {
 public:
  explicit CurrencyRatesCard(ProviderContainer& container);

  const std::optional<CurrencyRatesTable>& table() const { return table_; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void showTable(std::optional<CurrencyRatesTable> table);
  void placePill(bool wide);

  std::optional<CurrencyRatesTable> table_;
  Gtk::Box* titleRow_ = nullptr;
  Gtk::Box* pillRow_ = nullptr;
  Gtk::Label* pill_ = nullptr;
  Gtk::Grid* grid_ = nullptr;
  bool wide_ = true;
  Subscription currencies_;
};

}  // namespace tarvex
