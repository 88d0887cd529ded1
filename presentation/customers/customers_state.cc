// SPDX-License-Identifier: MIT
#include "presentation/customers/customers_state.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "core/streams/combinators.h"
#include "core/utils/text_normalizer.h"
#include "core/utils/trim.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "network/sync/command_result.h"
#include "presentation/formatting/tarvex_validators.h"
#include "repositories/customers/customer_repository_provider.h"
#include "repositories/sales/sales_repository_provider.h"

namespace tarvex {

// Backs the customers screen along two paths. For reading, the kept search text filters a watched
// customer list, and customerSalesSummary folds that list and the sales into totals and a top
// three. For writing, saveCustomer has customerDraftErrors check the draft, customerOfDraft turn
// it into a row and the repository store it. Saving and deleting both hand the command's result to
// throwIfFailed, so a caller learns of a refusal by exception.
const NotifierProvider<CustomersSearchQuery> customersSearchQueryProvider(
    [](Ref&) { return std::make_shared<CustomersSearchQuery>(); },
    {.autoDispose = false, .name = "customersSearchQueryProvider"});

const StreamProvider<std::vector<Customer>> customersSearchProvider(
    [](Ref& ref) -> Stream<std::vector<Customer>> {
      // Watching the text makes this body run again when it changes; the mapping below keeps its
      // own copy of the query for as long as the stream lives.
      const std::string query = ref.watch(customersSearchQueryProvider);
      return map(ref.watch(customerRepositoryProvider)->watchAll(),
                 [query](const std::vector<Customer>& customers) {
                   return query.empty() ? customers : customersMatching(customers, query);
                 });
    },
    {.autoDispose = false, .name = "customersSearchProvider"});

const StreamProvider<std::vector<Sale>> customerSalesStreamProvider(
    [](Ref& ref) { return ref.watch(salesRepositoryProvider)->watchAll(); },
    {.autoDispose = false, .name = "customerSalesStreamProvider"});

CustomerSalesSummary customerSalesSummary(const std::vector<Customer>& listed, const std::vector<Sale>& sales) {
  CustomerSalesSummary summary;
  summary.customers = static_cast<int>(listed.size());
  summary.sales = static_cast<int>(sales.size());
  std::unordered_map<std::string, CustomerTotal> byCustomer;
  for (const Sale& sale : sales) {
    summary.total += sale.total;
    // A sale without a customer has already been added to the overall total, so that total can
    // exceed the sum of the customers' totals.
    if (!sale.customerId) continue;
    // The first sale of a customer creates its entry here with total and count at 0.
    CustomerTotal& entry = byCustomer[*sale.customerId];
    entry.total += sale.total;
    ++entry.sales;
  }
  std::vector<CustomerTotal> totals;
  totals.reserve(byCustomer.size());
  for (auto& [id, entry] : byCustomer) {
    entry.customerId = id;
    totals.push_back(std::move(entry));
  }
  // With fewer than three customers the bound shrinks to their number; partial_sort must not get a
  // middle iterator past the end.
  const std::size_t shown = std::min<std::size_t>(3, totals.size());
  std::partial_sort(totals.begin(), totals.begin() + static_cast<std::ptrdiff_t>(shown), totals.end(),
                    [](const CustomerTotal& a, const CustomerTotal& b) {
                      // The map yields its entries in no fixed order, so equal totals are settled
                      // by id: two customers at 50 with ids "a" and "b" come out as "a", "b" each
                      // time.
                      return a.total != b.total ? a.total > b.total : a.customerId < b.customerId;
                    });
  totals.resize(shown);
  for (CustomerTotal& entry : totals) {
    // The search narrows the listed customers but not the sales, so a customer in the top three
    // may be absent from the list. The id is set first and stays as the name in that case.
    entry.name = entry.customerId;
    for (const Customer& customer : listed)
      if (customer.id == entry.customerId) entry.name = customer.name;
  }
  summary.top = std::move(totals);
  return summary;
}

CustomerDraftErrors customerDraftErrors(const AppLocalizations& l10n, const CustomerDraft& draft) {
  CustomerDraftErrors errors;
  errors.name = TarvexValidators::required(draft.name, l10n.sElNombreEsObligatorio());
  errors.email = TarvexValidators::email(l10n, draft.email);
  // Without a kind the discount text is not checked, so a leftover "abc" does not block saving;
  // customerOfDraft then stores the value 0.
  if (draft.discountKind) errors.discount = discountFieldError(l10n, *draft.discountKind, draft.discountText);
  return errors;
}

Customer customerOfDraft(const CustomerDraft& draft, const std::optional<Customer>& existing, DateTime now,
                         const std::string& newId) {
  // Starting from the existing row carries over the fields that the draft does not hold, such as
  // the id and the creation time.
  Customer customer = existing.value_or(Customer{});
  if (!existing) {
    customer.id = newId;
    customer.createdAt = now;
    customer.updatedAt.reset();
  } else {
    customer.updatedAt = now;
  }
  const auto orNone = [](const std::string& text) { return text.empty() ? std::nullopt : std::optional(text); };
  customer.name = trimWhiteSpace(draft.name);
  customer.phone = orNone(draft.phone);
  customer.email = orNone(draft.email);
  customer.address = orNone(draft.address);
  customer.notes = orNone(draft.notes);
  if (!draft.discountKind) customer.defaultDiscountType.reset();
  else customer.defaultDiscountType = *draft.discountKind == CustomerDiscountKind::percentage ? "percentage" : "fixed";
  customer.defaultDiscountValue = discountToStore(draft.discountText);
  return customer;
}

Task<void> saveCustomer(ProviderContainer& container, std::optional<Customer> existing, CustomerDraft draft) {
  const CustomerDraftErrors errors = customerDraftErrors(*currentL10n(), draft);
  // The messages are tried in the order name, e-mail, discount. The empty text at the end is not
  // reached, because any() has found at least one of them.
  if (errors.any()) throw std::invalid_argument(errors.name.value_or(errors.email.value_or(errors.discount.value_or(""))));
  const RowStamps& stamps = container.read(databaseProvider)->stamps();
  // An existing customer gets an empty new id, which customerOfDraft does not read on that path,
  // so no id is drawn for an update.
  Customer customer = customerOfDraft(draft, existing, stamps.now(), existing ? std::string() : stamps.newId());
  // The local shared pointer keeps the repository alive while the coroutine is suspended in the
  // write.
  std::shared_ptr<CustomerRepository> repository = container.read(customerRepositoryProvider);
  // Only the chosen branch runs, so the customer is moved from once.
  auto writing = existing ? repository->update(std::move(customer)) : repository->create(std::move(customer));
  CommandResult result = co_await std::move(writing);
  throwIfFailed(result);
}

Task<void> deleteCustomer(ProviderContainer& container, std::string id) {
  // As in saveCustomer, the coroutine holds the repository itself until the command has finished;
  // the id is taken by value for the same reason.
  std::shared_ptr<CustomerRepository> repository = container.read(customerRepositoryProvider);
  CommandResult result = co_await repository->deleteById(std::move(id));
  throwIfFailed(result);
}

}  // namespace tarvex
