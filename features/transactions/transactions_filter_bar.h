// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/box.h>

#include "core/providers/async_value.h"
#include "core/streams/subscription.h"
#include "presentation/transactions/transactions.h"

namespace Gtk {
class ComboBoxText;
}

namespace tarvex {

class ExtraFiltersBar;
class ProviderContainer;

/// @brief The transactions' filters: the dates, and behind the toggle the
/// search, the payment method, the currency and the serving user.
///
/// Widget names: "transactions-payment", "transactions-currency",
/// "transactions-user", and ExtraFiltersBar's with the prefix "transactions".
class TransactionsFilterBar : public Gtk::Box {
 public:
  explicit TransactionsFilterBar(ProviderContainer& container);
  ~TransactionsFilterBar() override;

 private:
  void onFilter(const TransactionsFilterState& filter);
  void fillPayment();
  void fillCurrency();
  void fillUser();
  TransactionsFilter& filter() const;

  ProviderContainer& container_;
  TransactionsFilterState filter_;
  ExtraFiltersBar* bar_ = nullptr;
  Gtk::ComboBoxText* payment_ = nullptr;
  Gtk::ComboBoxText* currency_ = nullptr;
  Gtk::ComboBoxText* user_ = nullptr;
  AsyncValue<std::vector<PaymentMethodModel>> methods_;
  AsyncValue<std::vector<CurrencyViewModel>> currencies_;
  AsyncValue<std::vector<User>> users_;
  bool filling_ = false;
  SubscriptionBag subscriptions_;
};

/// Fills a drop-down: "" for all, then the entries; the chosen id active;
/// "Error" in its place when the list failed.
void fillFilterCombo(Gtk::ComboBoxText& combo, const std::string& allLabel,
                     const std::vector<std::pair<std::string, std::string>>& entries,
                     const std::optional<std::string>& chosen, bool failed);

/// The same for the users: "All users", then each user by id.
void fillUserFilterCombo(Gtk::ComboBoxText& combo, const AsyncValue<std::vector<User>>& users,
                         const std::optional<std::string>& chosen);

}  // namespace tarvex
