// SPDX-License-Identifier: MIT
#include "presentation/reports/recommendations_provider.h"

#include <memory>
#include <optional>

#include "core/l10n/app_localizations.h"
#include "data/tables/products.h"
#include "presentation/reports/reports_provider.h"
#include "repositories/customers/customer_repository_provider.h"
#include "repositories/language/language_providers.h"
#include "repositories/products/product_repository_provider.h"
#include "repositories/suppliers/supplier_repository_provider.h"
#include "repositories/users/users_repository_provider.h"

namespace tarvex {
namespace {

// Reads the full product list and hands it to one of the plain selection functions. The repository
// is taken by value so that the coroutine frame keeps it alive while the read is suspended; a
// reference could dangle by then.
template <class T>
Task<std::vector<T>> fromProducts(std::shared_ptr<ProductRepository> products,
                                  std::vector<T> (*select)(const std::vector<Product>&)) {
  auto read = products->getAll();
  const std::vector<Product> all = co_await std::move(read);
  co_return select(all);
}

// Counts by loading the whole list, so the cost grows with the number of records. The shared
// pointer is held by value for the same reason as in fromProducts.
template <class Repository>
Task<std::int64_t> countOf(std::shared_ptr<Repository> repository) {
  auto read = repository->getAll();
  const auto all = co_await std::move(read);
  co_return static_cast<std::int64_t>(all.size());
}

// Separate from countOf because the users are read through a different method.
Task<std::int64_t> countUsers(std::shared_ptr<UsersRepository> users) {
  auto read = users->getUsersWithModules();
  const auto all = co_await std::move(read);
  co_return static_cast<std::int64_t>(all.size());
}

// Gathers every input: any that loads makes the whole loading, else the
// first that failed (in the order taken) gives the error.
class InputGathering {
 public:
  // Keeps only a reference, so the object must not outlive the provider call that owns the Ref.
  explicit InputGathering(Ref& ref) : ref_(ref) {}

  // Watches one provider and copies its data into the given field. On an error or while loading
  // the field keeps its default, so the inputs may be used only after loading() and error() have
  // been checked. Returning itself lets the calls be chained.
  template <class P, class T>
  InputGathering& take(const P& provider, T& into) {
    const auto value = ref_.watch(provider);
    if (value.hasError()) {
      // Later errors are dropped, which makes the order of the take() calls decide the one
      // reported.
      if (!error_) error_ = value.error();
    } else if (const auto* data = value.valueOrNull()) {
      into = *data;
    } else {
      loading_ = true;
    }
    return *this;
  }

  bool loading() const { return loading_; }
  std::exception_ptr error() const { return error_; }

 private:
  Ref& ref_;
  bool loading_ = false;
  std::exception_ptr error_;
};

}  // namespace

// This and the next two providers each read the product list on their own and differ only in the
// selection function. Watching the repository runs them again when it is replaced.
const FutureProvider<std::vector<LowStockItem>> lowStockReportProvider(
    [](Ref ref) { return fromProducts<LowStockItem>(ref.watch(productRepositoryProvider), lowStockItems); });
const FutureProvider<std::vector<OverstockItem>> overstockReportProvider(
    [](Ref ref) { return fromProducts<OverstockItem>(ref.watch(productRepositoryProvider), overstockItems); });
const FutureProvider<std::vector<LossItem>> negativeMarginReportProvider(
    [](Ref ref) { return fromProducts<LossItem>(ref.watch(productRepositoryProvider), lossItems); });
const FutureProvider<std::int64_t> customerCountProvider(
    [](Ref ref) { return countOf(ref.watch(customerRepositoryProvider)); });
const FutureProvider<std::int64_t> supplierCountProvider(
    [](Ref ref) { return countOf(ref.watch(supplierRepositoryProvider)); });
const FutureProvider<std::int64_t> activeUserCountProvider(
    [](Ref ref) { return countUsers(ref.watch(usersRepositoryProvider)); });

// Watches all inputs before deciding anything, so a change in one of them rebuilds the advice even
// if another is still loading or has failed.
const Provider<AsyncValue<std::vector<Recommendation>>> recommendationsProvider([](Ref& ref) {
  using Result = AsyncValue<std::vector<Recommendation>>;
  RecommendationInputs in;
  InputGathering gather(ref);
  gather.take(salesGrowthProvider, in.growth)
      .take(salesConcentrationProvider, in.concentration)
      .take(deadStockProvider, in.deadStock)
      .take(returnsSummaryProvider, in.returns)
      .take(expensesByCategoryProvider, in.expenses)
      .take(salesByWeekdayProvider, in.weekdays)
      .take(salesByTurnProvider, in.sellers)
      .take(salesProjectionProvider, in.projection)
      .take(profitReportProvider, in.profit)
      .take(salesReportProvider, in.sales)
      .take(topProductsReportProvider, in.topProducts)
      .take(lowStockReportProvider, in.lowStock)
      .take(overstockReportProvider, in.overstock)
      .take(negativeMarginReportProvider, in.loss)
      .take(customerCountProvider, in.customers)
      .take(supplierCountProvider, in.suppliers)
      .take(activeUserCountProvider, in.users)
      .take(topCustomersReportProvider, in.bestCustomers)
      .take(customerStatsProvider, in.customerStats);
  // Must come before the error check: a failure shows only once nothing is loading any more.
  if (gather.loading()) return Result::loading();
  if (gather.error()) return Result::error(gather.error());
  // Watched so that a language change rebuilds the texts. It is reached only when all inputs have
  // data.
  const auto language = ref.watch(appLanguageProvider);
  // Until the language is known, the system's is used, so the advice does not wait for it. The
  // texts object may go at the end of the call because each recommendation owns its strings.
  const std::unique_ptr<AppLocalizations> l10n =
      l10nForLanguage(language.hasValue() ? language.value() : AppLanguage(AppLanguage::system));
  return Result::data(recommendationsFor(in, *l10n));
}, {.name = "recommendationsProvider"});

}  // namespace tarvex
