// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <vector>

#include "core/async/spawn.h"
#include "core/providers/async_value.h"
#include "core/streams/subscription.h"
#include "data/tables/taxes.h"
#include "features/common/layout/card_list_page.h"

namespace tarvex {

class ProviderContainer;

/// @brief The management hub's taxes: a card per tax (icon, name, status,
/// rate, validity, note, and a menu to edit, pause or resume, and delete),
/// a summary of how many there are and the sum of the active rates, the
/// eight-field dialog and the details.
///
/// Widget names: "taxes", "taxes-list", "taxes-summary" (its values
/// "taxes-summary-count", "-active", "-paused", "-rate"), "tax-<id>" with
/// "tax-menu-<id>" and the menu's "tax-edit-<id>", "tax-toggle-<id>",
/// "tax-delete-<id>", "taxes_create"; the dialog's "tax-form" with
/// "tax-form-name", "-rate", "-note", "-start", "-end", "-active",
/// "-cancel", "-save"; the details' "tax-details" and "tax-details-edit".
class TaxesView : public CardListPage {
 public:
  explicit TaxesView(ProviderContainer& container);
  ~TaxesView() override;

 private:
  void renderSummary(const std::vector<Tax>& taxes);
  Gtk::Widget* makeCard(const Tax& tax);
  void showTaxDialog(std::optional<Tax> tax);
  void showDetails(const Tax& tax);
  void confirmDelete(const Tax& tax);
  Task<void> toggleActive(Tax tax);

  ProviderContainer& container_;
  Subscription taxesWatch_;
  AsyncScope scope_;
};

}  // namespace tarvex
