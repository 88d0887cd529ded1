// SPDX-License-Identifier: MIT
#pragma once
// The suppliers screen without its widgets: the search that outlives the
// screen, the suppliers it shows, the summary of purchases per supplier and
// the supplier dialog's checks and record.

#include <optional>
#include <string>
#include <vector>

#include "core/providers/provider.h"
#include "data/tables/purchases.h"
#include "data/tables/suppliers.h"
#include "presentation/filters/search_text.h"

namespace tarvex {

class AppLocalizations;

using SuppliersSearchQuery = SearchText;

/// Kept for the life of the application.
extern const NotifierProvider<SuppliersSearchQuery> suppliersSearchQueryProvider;

/// The suppliers whose name contains the search (case and accents folded),
/// newest first; all of them for an empty search.
std::vector<Supplier> suppliersMatching(const std::vector<Supplier>& suppliers, const std::string& search);
extern const StreamProvider<std::vector<Supplier>> suppliersSearchProvider;

struct SupplierRanking {
  std::string name;  ///< the shown supplier's name, else its id
  double total = 0;
  int purchases = 0;
  bool operator==(const SupplierRanking&) const = default;
};

struct SuppliersSummary {
  int suppliers = 0;  ///< the shown ones
  int purchases = 0;  ///< all of them
  double total = 0;   ///< of all purchases, with or without a supplier
  /// The three largest sums of purchases naming a supplier, largest first.
  std::vector<SupplierRanking> top{};
  bool operator==(const SuppliersSummary&) const = default;
};
SuppliersSummary summarizeSuppliers(const std::vector<Supplier>& shown, const std::vector<Purchase>& purchases);

/// "$1,250.00 (3)".
std::string supplierRankingValue(const SupplierRanking& ranking);

/// The avatar's letter: the name's first character in upper case, "?" for an empty name.
std::string supplierInitial(const std::string& name);

struct SupplierFormValues {
  std::string name{};
  std::string contact{};
  std::string phone{};
  std::string email{};
  std::string address{};
  std::string notes{};
};

/// sElNombreEsObligatorio for a blank name, validationMaxLength for a name
/// longer than its column takes, validationEmail for an e-mail that
/// is not empty and not of the form name@domain.tld as typed; none when valid.
std::optional<std::string> supplierFormError(const AppLocalizations& l10n, const SupplierFormValues& values);

/// The record to store: the trimmed name, the other fields as typed or none
/// when empty. A new one (no `editing`) gets `newId` and `now` as its
/// creation time; an edited one keeps its id and creation time and takes
/// `now` as its change time.
Supplier supplierOfForm(const SupplierFormValues& values, const std::optional<Supplier>& editing,
                        const std::string& newId, DateTime now);

}  // namespace tarvex
