// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/box.h>

#include <string>

#include "core/async/spawn.h"
#include "core/providers/async_value.h"
#include "core/streams/subscription.h"
#include "features/common/filters/record_filter_bar.h"
#include "features/common/table/record_row_actions.h"
#include "features/common/table/record_table_frame.h"
#include "features/common/table/table_fwd.h"
#include "presentation/returns/returns.h"

namespace tarvex {

class ProviderContainer;

/// @brief The returns' filters: the dates, and behind the toggle the search,
/// the reason and the user.
///
/// Widget names: "returns-reason", "returns-user", and RecordFilterBar's with
/// the prefix "returns".
class ReturnsFilterBar : public RecordFilterBar {
 public:
  explicit ReturnsFilterBar(ProviderContainer& container);
  ~ReturnsFilterBar() override;

 private:
  ReturnsFilter& filter() const;

  ProviderContainer& container_;
  ReturnsFilterState filter_;
  SubscriptionBag subscriptions_;
};

/// @brief Every registered return, newest first: the filter bar, six figures
/// and a table that exports as "devoluciones"; a row opens the return, its
/// sale's button the sale; a long press offers the details and, to an
/// administrator, deletion, which the context menu also offers.
///
/// Widget names: "returns", "returns-content", "returns-kpis", "returns-table",
/// "returns-view-sale" (each row's), "returns-create"; the row actions' names
/// of features/common/table/record_row_actions.h.
class ReturnsView : public Gtk::Box {
 public:
  explicit ReturnsView(ProviderContainer& container);
  ~ReturnsView() override;

  SortableDataTable<SaleReturn>* table() const { return frame_ ? frame_->table() : nullptr; }

 private:
  void render();
  Gtk::Widget* cell(const SaleReturn& entry, std::size_t column);
  /// A long press's sheet (view; delete for an administrator) and a
  /// secondary click's menu (delete for an administrator, nothing otherwise).
  RecordRowActions rowActions(const SaleReturn& entry);

  ProviderContainer& container_;
  AsyncValue<std::vector<SaleReturn>> returns_;
  AsyncValue<std::vector<User>> users_;
  Gtk::Box* kpis_ = nullptr;
  std::unique_ptr<RecordTableFrame<SaleReturn>> frame_;
  AsyncScope scope_;
  SubscriptionBag subscriptions_;
};

/// The inventory hub's returns tab and the returns route: nothing but the view.
class ReturnsPage : public ReturnsView {
 public:
  using ReturnsView::ReturnsView;
};

/// Opens the detail of the sale with that id, once found (nothing when not).
Task<void> openReturnedSale(Gtk::Widget& context, ProviderContainer& container, std::string saleId);

/// The administrator's deletion of a return: the question with the required
/// reason (at most the server's length), then the delete; the outcome is
/// shown as it was: "Return deleted successfully" only when it was deleted,
/// else the refusal. Anyone else only gets the refusal.
void confirmReturnDelete(Gtk::Widget& context, ProviderContainer& container, std::string returnId);

/// The reason's caption of the returns screens.
std::string returnReasonCaption();

}  // namespace tarvex
