// SPDX-License-Identifier: MIT
#pragma once

#include "core/providers/async_value.h"
#include "core/streams/subscription.h"
#include "features/common/filters/record_filter_bar.h"
#include "presentation/transactions/transactions.h"

namespace tarvex {

class ProviderContainer;

/// @brief The transactions' filters: the dates, and behind the toggle the
/// search, the payment method, the currency and the serving user.
///
/// Widget names: "transactions-payment", "transactions-currency",
/// "transactions-user", and RecordFilterBar's with the prefix "transactions".
class TransactionsFilterBar : public RecordFilterBar {
 public:
  explicit TransactionsFilterBar(ProviderContainer& container);
  ~TransactionsFilterBar() override;

 private:
  RecordFilterChoice paymentChoice() const;
  RecordFilterChoice currencyChoice() const;
  RecordFilterChoice userChoice() const;
  TransactionsFilter& filter() const;

  ProviderContainer& container_;
  TransactionsFilterState filter_;
  AsyncValue<std::vector<PaymentMethodModel>> methods_;
  AsyncValue<std::vector<CurrencyViewModel>> currencies_;
  AsyncValue<std::vector<User>> users_;
  SubscriptionBag subscriptions_;
};

}  // namespace tarvex
