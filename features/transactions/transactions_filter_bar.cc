// SPDX-License-Identifier: MIT
#include "features/transactions/transactions_filter_bar.h"

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/kit/follow_into.h"
#include "repositories/currencies/currency_providers.h"
#include "repositories/payment_methods/payment_method_providers.h"
#include "repositories/users/user_providers.h"

namespace tarvex {
namespace {

// Ties the shared filter bar to the transactions filter provider. A choice in the bar goes to the
// provider's notifier through filter(); the resulting state comes back through a subscription, is
// kept in filter_ and is shown in the controls. Absent filters are shown as empty ids, and the
// slots are fixed as 0 for payment, 1 for currency and 2 for user, an order that the constructor's
// choices and the setChoice calls must share. The three lists start as loading and are replaced as
// their providers deliver.
RecordFilterShown shownTransactionsFilter(const TransactionsFilterState& filter) {
  return RecordFilterShown{.range = ReportDateRange{filter.startDate, filter.endDate},
                           .searchQuery = filter.searchQuery,
                           .chosenIds = {filter.paymentMethod.value_or(""), filter.currencyId.value_or(""),
                                         filter.userId.value_or("")},
                           .activeCount = activeTransactionsFilterCount(filter)};
}

}  // namespace

// The callbacks are handed to the base before container_ and filter_ are initialised, so they must
// not be called until construction has passed that point.
TransactionsFilterBar::TransactionsFilterBar(ProviderContainer& container)
    : RecordFilterBar(
          Options{.prefix = "transactions",
                  .searchHint = std::string(currentL10n()->sVentaReferenciaUsuarioOId()),
                  .onRange = [this](ReportDateRange range) { filter().setDateRange(range.start, range.end); },
                  .onSearch =
                      [this](std::string text) {
                        // Text equal to the current query is dropped: with "ana" already set,
                        // another "ana" does not reach the notifier.
                        if (text != filter_.searchQuery) filter().setSearchQuery(std::move(text));
                      },
                  .onClearAll = [this] { filter().clearAll(); }},
          {RecordFilterChoice{.name = "transactions-payment", .loading = true},
           RecordFilterChoice{.name = "transactions-currency", .loading = true},
           RecordFilterChoice{.name = "transactions-user", .loading = true}},
          shownTransactionsFilter(container.read(transactionsFilterProvider))),
      container_(container),
      filter_(container.read(transactionsFilterProvider)) {
  subscriptions_ += container_.listen(transactionsFilterProvider, [this](const TransactionsFilterState& next) {
    // Stored before show(), so that if showing the state reports the search text again, it already
    // matches and is dropped.
    filter_ = next;
    show(shownTransactionsFilter(next));
  });
  subscriptions_ += followInto(container_, watchPaymentMethodsProvider, methods_,
                               [this] { setChoice(0, paymentChoice()); });
  subscriptions_ += followInto(container_, currenciesStreamProvider, currencies_,
                               [this] { setChoice(1, currencyChoice()); });
  subscriptions_ += followInto(container_, usersStreamProvider, users_, [this] { setChoice(2, userChoice()); });
}

// A destructor's body runs before the members are destroyed, so liveness ends while the
// subscriptions and lists still exist.
TransactionsFilterBar::~TransactionsFilterBar() { WidgetLiveness(*this).end(); }

// Looks the notifier up on each use instead of keeping a pointer. It can be const because it
// changes the provider's state, not the bar.
TransactionsFilter& TransactionsFilterBar::filter() const {
  return *container_.read(transactionsFilterProvider.notifier());
}

// The active methods; a failed list leaves "All methods" alone.
RecordFilterChoice TransactionsFilterBar::paymentChoice() const {
  const auto l10n = currentL10n();
  // An error becomes an empty loaded list, while a list still loading is passed on as it is.
  const AsyncValue<std::vector<PaymentMethodModel>> methods =
      methods_.hasError() ? AsyncValue<std::vector<PaymentMethodModel>>::data({}) : methods_;
  return listFilterChoice(
      "transactions-payment", std::string(l10n->sPago()), std::string(l10n->sTodosLosMetodos()), methods,
      [](const PaymentMethodModel& method) -> std::optional<std::pair<std::string, std::string>> {
        // Returning nothing leaves the method out: of three methods with one inactive, two are
        // offered.
        if (!method.active) return std::nullopt;
        return std::pair(method.id, method.label);
      },
      [this](std::string id) { filter().setPaymentMethod(chosenFilterId(std::move(id))); });
}

// Unlike the payment choice, this passes an error through unchanged. The code is what is shown,
// the id is what is filtered by.
RecordFilterChoice TransactionsFilterBar::currencyChoice() const {
  const auto l10n = currentL10n();
  return listFilterChoice(
      "transactions-currency", std::string(l10n->sMoneda()), std::string(l10n->sTodasLasMonedas()), currencies_,
      [](const CurrencyViewModel& currency) { return std::optional(std::pair(currency.id, currency.code)); },
      [this](std::string id) { filter().setCurrency(chosenFilterId(std::move(id))); });
}

RecordFilterChoice TransactionsFilterBar::userChoice() const {
  // Loading and failure both arrive without a list, so the error flag is what tells them apart.
  return userFilterChoice("transactions-user", users_.hasValue() ? std::optional(users_.value()) : std::nullopt,
                          users_.hasError(), [this](std::string id) { filter().setUser(chosenFilterId(std::move(id))); });
}

}  // namespace tarvex
