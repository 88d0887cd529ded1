// SPDX-License-Identifier: MIT
#include "presentation/suppliers/suppliers_state.h"

#include <glib.h>

#include <algorithm>
#include <map>
#include <regex>

#include "core/l10n/app_localizations.h"
#include "core/streams/combinators.h"
#include "core/utils/text_normalizer.h"
#include "core/utils/trim.h"
#include "core/utils/utf16_length.h"
#include "presentation/formatting/currency_formatter.h"
#include "presentation/forms/form_validators.h"
#include "repositories/suppliers/supplier_repository_provider.h"

namespace tarvex {

// Turns the stored suppliers and purchases into what the suppliers screen shows, and the dialog's
// fields into a record. The search text and the repository's stream meet in the search provider,
// which filters each new list. The plain functions keep no data between calls and work only on the
// values passed in. supplierOfForm() checks nothing itself, so supplierFormError() has to pass the
// same values first.
const NotifierProvider<SuppliersSearchQuery> suppliersSearchQueryProvider(
    [](Ref&) { return std::make_shared<SuppliersSearchQuery>(); },
    {.autoDispose = false, .name = "suppliersSearchQueryProvider"});

std::vector<Supplier> suppliersMatching(const std::vector<Supplier>& suppliers, const std::string& search) {
  return namesMatching(suppliers, search);
}

const StreamProvider<std::vector<Supplier>> suppliersSearchProvider(
    [](Ref& ref) -> Stream<std::vector<Supplier>> {
      // Watching the query builds this stream again for each new search text, so the lambda below
      // can hold its own fixed copy.
      const std::string search = TextNormalizer::lowerCase(ref.watch(suppliersSearchQueryProvider));
      return map(ref.watch(supplierRepositoryProvider)->watchAll(),
                 [search](const std::vector<Supplier>& all) { return suppliersMatching(all, search); });
    },
    {.autoDispose = true, .name = "suppliersSearchProvider"});

SuppliersSummary summarizeSuppliers(const std::vector<Supplier>& shown, const std::vector<Purchase>& purchases) {
  SuppliersSummary summary{.suppliers = static_cast<int>(shown.size()), .purchases = static_cast<int>(purchases.size())};
  std::map<std::string, SupplierRanking> bySupplier;
  for (const Purchase& purchase : purchases) {
    summary.total += purchase.total;
    // The purchase is already in the overall total by now, so the sums in the ranking can add up
    // to less than that total.
    if (!purchase.supplierId) continue;
    // The first purchase of an id creates its entry with zero sums.
    SupplierRanking& ranking = bySupplier[*purchase.supplierId];
    ranking.total += purchase.total;
    ++ranking.purchases;
  }
  for (auto& [id, ranking] : bySupplier) {
    // A supplier hidden by the search still ranks, but under its id, because names are looked up
    // among the shown ones only.
    const auto named = std::find_if(shown.begin(), shown.end(), [&id](const Supplier& s) { return s.id == id; });
    ranking.name = named != shown.end() ? named->name : id;
    summary.top.push_back(ranking);
  }
  // The map yields ascending ids and a stable sort keeps that order for equal totals, so ties do
  // not jump about: a with 50, b with 80 and c with 50 come out as b, a, c.
  std::stable_sort(summary.top.begin(), summary.top.end(),
                   [](const SupplierRanking& a, const SupplierRanking& b) { return a.total > b.total; });
  if (summary.top.size() > 3) summary.top.resize(3);
  return summary;
}

std::string supplierRankingValue(const SupplierRanking& ranking) {
  return "$" + CurrencyFormatter::formatPrice(ranking.total) + " (" + std::to_string(ranking.purchases) + ")";
}

std::string supplierInitial(const std::string& name) {
  // g_utf8_get_char() needs valid UTF-8, so a name with broken bytes gets the question mark too.
  if (name.empty() || !g_utf8_validate(name.c_str(), static_cast<gssize>(name.size()), nullptr)) return "?";
  const gunichar upper = g_unichar_toupper(g_utf8_get_char(name.c_str()));
  // g_unichar_to_utf8() writes up to six bytes and no terminator; the zeroed array supplies it.
  char bytes[8] = {};
  g_unichar_to_utf8(upper, bytes);
  return bytes;
}

std::optional<std::string> supplierFormError(const AppLocalizations& l10n, const SupplierFormValues& values) {
  if (trimWhiteSpace(values.name).empty()) return std::string(l10n.sElNombreEsObligatorio());
  // Measures the trimmed name, the same text supplierOfForm() stores, in UTF-16 units: an emoji
  // outside the basic plane counts as two.
  if (utf16Length(trimWhiteSpace(values.name)) > Validators::kTextColumnMaxLength) {
    return l10n.validationMaxLength(static_cast<std::int64_t>(Validators::kTextColumnMaxLength));
  }
  static const std::regex email(R"(^[\w\.-]+@[\w\.-]+\.\w+$)");
  // The e-mail is not trimmed, here or when stored, so one with a space at its end is refused.
  if (!values.email.empty() && !std::regex_match(values.email, email)) return std::string(l10n.validationEmail());
  return std::nullopt;
}

Supplier supplierOfForm(const SupplierFormValues& values, const std::optional<Supplier>& editing,
                        const std::string& newId, DateTime now) {
  auto orNone = [](const std::string& text) { return text.empty() ? std::nullopt : std::optional<std::string>(text); };
  // Starting from the edited record keeps whatever the form has no field for.
  Supplier supplier = editing.value_or(Supplier{.id = newId, .createdAt = now});
  supplier.name = trimWhiteSpace(values.name);
  supplier.contact = orNone(values.contact);
  supplier.phone = orNone(values.phone);
  supplier.email = orNone(values.email);
  supplier.address = orNone(values.address);
  supplier.notes = orNone(values.notes);
  supplier.updatedAt = editing ? std::optional<DateTime>(now) : std::nullopt;
  return supplier;
}

}  // namespace tarvex
