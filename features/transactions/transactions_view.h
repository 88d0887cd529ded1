// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/box.h>

#include "core/async/spawn.h"
#include "core/providers/async_value.h"
#include "core/streams/subscription.h"
#include "features/common/table/record_table_frame.h"
#include "features/common/table/table_fwd.h"
#include "presentation/transactions/transactions.h"
#include "presentation/transactions/transactions_pages.h"

namespace tarvex {

class ProviderContainer;

/// @brief Every recorded sale, newest first: the filter bar, the figures of
/// the filtered sales and a table that exports as "transacciones"; a row
/// opens the sale's detail, its actions create a return or reprint the ticket.
/// The table holds the sales read so far and reads the next page when its
/// last rows come into view.
///
/// Widget names: "transactions", "transactions-content" (its AsyncContent),
/// "transactions-kpis", "transactions-kpis-loading", "transactions-table",
/// "transactions-return" and "transactions-print" (each row's actions), and
/// the filter bar's own.
class TransactionsView : public Gtk::Box {
 public:
  explicit TransactionsView(ProviderContainer& container);
  ~TransactionsView() override;

  SortableDataTable<TransactionItem>* table() const { return frame_ ? frame_->table() : nullptr; }

 private:
  void render();
  void renderKpis();
  Gtk::Widget* cell(const TransactionItem& item, std::size_t column);

  ProviderContainer& container_;
  TransactionsPagesState pages_;
  AsyncValue<SalesSummary> summary_;
  AsyncValue<std::vector<PaymentMethodModel>> methods_;
  AsyncValue<std::vector<CurrencyViewModel>> currencies_;
  AsyncValue<std::vector<User>> users_;
  Gtk::Box* kpis_ = nullptr;
  std::unique_ptr<RecordTableFrame<TransactionItem>> frame_;
  AsyncScope scope_;
  SubscriptionBag subscriptions_;
};

/// The reports section's page of the transactions: nothing but the view.
class TransactionsPage : public TransactionsView {
 public:
  using TransactionsView::TransactionsView;
};

}  // namespace tarvex
