// SPDX-License-Identifier: MIT
#pragma once
// The customer dialog's discount field and the customers' search. A stored
// discount is shown with its cents, so opening and saving the dialog never
// changes it; what the user types is kept to cents.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvex {

class AppLocalizations;

enum class CustomerDiscountKind { percentage, fixed };

/// The field's first text: the stored value with at most two decimals and no
/// trailing zeros (12.34 → "12.34", 15 → "15"); empty for none or 0 and below.
std::string discountFieldStart(std::optional<double> stored);

/// The number the field stores: the text's value rounded to cents, 0 when it
/// does not parse.
double discountToStore(std::string_view text);

/// The message under the field while a kind is chosen: a value above 0, and
/// at most 100 for a percentage.
std::optional<std::string> discountFieldError(const AppLocalizations& l10n, CustomerDiscountKind kind,
                                              std::string_view text);

/// The customers whose name contains the query, accents and case aside, in
/// their order; every one for an empty query.
template <class Customer>
std::vector<Customer> customersMatching(const std::vector<Customer>& customers, std::string_view query);

bool customerNameMatches(std::string_view name, std::string_view query);

template <class Customer>
std::vector<Customer> customersMatching(const std::vector<Customer>& customers, std::string_view query) {
  std::vector<Customer> found;
  for (const Customer& customer : customers)
    if (customerNameMatches(customer.name, query)) found.push_back(customer);
  return found;
}

}  // namespace tarvex
