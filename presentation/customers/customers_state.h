// SPDX-License-Identifier: MIT
#pragma once
// The customers screen without its widgets: the search text, which outlives
// the screen, the customers it finds, the sales summary with the three best
// customers, and the dialog's save and the deletion.
#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/providers/provider.h"
#include "data/tables/customers.h"
#include "data/tables/sales.h"
#include "presentation/customers/customer_discount_rules.h"
#include "presentation/filters/search_text.h"

namespace tarvex {

class AppLocalizations;
class ProviderContainer;

/// The search field's text.
using CustomersSearchQuery = SearchText;

/// Kept for the life of the process: a screen opened later starts from the
/// empty text again (the screen clears it when it opens).
extern const NotifierProvider<CustomersSearchQuery> customersSearchQueryProvider;
/// The customers whose name holds the search text, accents and case aside,
/// newest first; every customer for an empty text.
extern const StreamProvider<std::vector<Customer>> customersSearchProvider;
/// Every stored sale, for the summary.
extern const StreamProvider<std::vector<Sale>> customerSalesStreamProvider;

struct CustomerTotal {
  std::string customerId;
  std::string name;  ///< the listed customer's, or its id when not listed
  double total = 0;
  int sales = 0;
  bool operator==(const CustomerTotal&) const = default;
};

struct CustomerSalesSummary {
  int customers = 0;  ///< the listed ones (the search applies)
  int sales = 0;      ///< every sale, with a customer or not
  double total = 0;
  std::vector<CustomerTotal> top;  ///< at most three, highest total first
};

/// One pass over the sales, then the three highest totals.
CustomerSalesSummary customerSalesSummary(const std::vector<Customer>& listed, const std::vector<Sale>& sales);

/// What the customer dialog holds when Save is pressed.
struct CustomerDraft {
  std::string name{};
  std::string phone{};
  std::string email{};
  std::string address{};
  std::string notes{};
  std::optional<CustomerDiscountKind> discountKind{};
  std::string discountText{};
};

/// The first text the dialog shows under a field: the name, the e-mail, the
/// discount value (only while a kind is chosen); none when it may be saved.
struct CustomerDraftErrors {
  std::optional<std::string> name, email, discount;
  bool any() const { return name || email || discount; }
};
CustomerDraftErrors customerDraftErrors(const AppLocalizations& l10n, const CustomerDraft& draft);

/// The customer the draft stores: the name trimmed, the other texts as
/// typed (none when empty), the discount kept to cents (0 when it does not
/// parse), even with no kind chosen; `existing`'s id and creation time kept,
/// a new customer under `newId`, made `now`.
Customer customerOfDraft(const CustomerDraft& draft, const std::optional<Customer>& existing, DateTime now,
                         const std::string& newId);

/// Validates, then creates or updates; a refused command is raised.
/// @throw std::invalid_argument with the first field's message.
Task<void> saveCustomer(ProviderContainer& container, std::optional<Customer> existing, CustomerDraft draft);
/// A refused command is raised; the customer's sales stay, without it.
Task<void> deleteCustomer(ProviderContainer& container, std::string id);

}  // namespace tarvex
