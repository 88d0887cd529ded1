// SPDX-License-Identifier: MIT
#include "presentation/mermas/mermas_filter.h"

#include <array>
#include <cstdio>
#include <map>
#include <memory>

#include "core/async/cancellation.h"
#include "core/async/spawn.h"
#include "core/l10n/app_localizations.h"
#include "core/utils/text_normalizer.h"
#include "data/enums/enum_support.h"
#include "presentation/filters/filter_description.h"
#include "presentation/filters/report_date_range.h"
#include "presentation/formatting/unit_symbol.h"
#include "repositories/ingredients/ingredient_repository_provider.h"
#include "repositories/mermas/merma_repository_provider.h"
#include "repositories/products/product_repository_provider.h"

namespace tarvex {

// Turns the waste list's filter into its records, named rows, columns and texts. One path gives
// the bare records; the other reads them by dates, reason and kind, joins each new list with the
// products and ingredients, and searches the result. The search text stays out of the repository
// query, so typing works on rows already in hand. Naming is asynchronous, and a generation number
// drops the result of a list that has been overtaken. Search, columns and filter description take
// their kind and reason labels from the same helpers, so they agree on the wording.
const NotifierProvider<MermasFilter> mermasFilterProvider([](Ref&) { return std::make_shared<MermasFilter>(); },
                                                          {.autoDispose = false, .name = "mermasFilterProvider"});

// This watches the whole filter, so a change of the search text also builds a new stream here,
// although the query carries only the dates, the reason and the kind.
const StreamProvider<std::vector<Merma>> filteredMermasProvider(
    [](Ref& ref) -> Stream<std::vector<Merma>> {
      const MermasFilterState filter = ref.watch(mermasFilterProvider);
      return ref.watch(mermaRepositoryProvider)
          ->watchAllMermas(MermaFilter{.startDate = filter.startDate,
                                       .endDate = filter.endDate,
                                       .reason = filter.reason,
                                       .entityType = filter.entityType});
    },
    {.autoDispose = true, .name = "filteredMermasProvider"});

std::string stockEntityTypeLabel(const AppLocalizations& l10n, StockEntityType type) {
  return std::string(type == StockEntityType::product ? l10n.sProducto() : l10n.sIngrediente());
}

// Indexes the items by id first, so each record costs one map lookup instead of a pass over the
// list of items. Every record gives exactly one row, also when its item is missing.
std::vector<NamedMerma> nameMermas(const AppLocalizations& l10n, const std::vector<Merma>& records,
                                   const std::vector<Product>& products, const std::vector<Ingredient>& ingredients) {
  std::map<std::string, std::string> productNames;
  for (const Product& product : products) productNames.emplace(product.id, product.name);
  // Holds pointers into the `ingredients` argument, which are good only during this call; the rows
  // get their own copies of name and unit.
  std::map<std::string, const Ingredient*> ingredientsById;
  for (const Ingredient& ingredient : ingredients) ingredientsById.emplace(ingredient.id, &ingredient);
  const std::string unknown(l10n.sDesconocido());
  std::vector<NamedMerma> rows;
  rows.reserve(records.size());
  for (const Merma& record : records) {
    // Starts as the row of a missing item; a failed lookup below simply leaves the unknown name in
    // place.
    NamedMerma row{.entityName = unknown, .entityUnit = {}, .merma = record};
    if (record.entityType == StockEntityType::product) {
      // Set before the lookup because the unit of a product does not depend on finding it: a
      // missing product still reads "u", while a missing ingredient keeps the empty unit.
      row.entityUnit = "u";
      if (auto found = productNames.find(record.entityId); found != productNames.end()) row.entityName = found->second;
    } else if (auto found = ingredientsById.find(record.entityId); found != ingredientsById.end()) {
      row.entityName = found->second->name;
      row.entityUnit = unitSymbol(found->second->unit);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// Lower-cases the query once and tests it as a plain substring of each text. Matching rows are
// copied in their given order.
std::vector<NamedMerma> searchNamedMermas(const AppLocalizations& l10n, const std::vector<NamedMerma>& rows,
                                          const std::string& query) {
  if (query.empty()) return rows;
  const std::string needle = TextNormalizer::lowerCase(query);
  auto has = [&needle](std::string_view text) {
    return TextNormalizer::lowerCase(text).find(needle) != std::string::npos;
  };
  // The texts shared by many rows are looked at once each.
  std::array<bool, EnumTraits<MermaReason>::names.size()> reasonMatches{};
  // The index is cast straight to the enum, and a row's reason is later used as an index into the
  // same array. Both need the enumerators to run from 0 without gaps, in step with the names.
  for (std::size_t i = 0; i < reasonMatches.size(); ++i) {
    const auto reason = static_cast<MermaReason>(i);
    reasonMatches[i] = has(label(reason)) || has(enumName(reason));
  }
  // A query found in a kind's label matches all rows of that kind: any part of the product label
  // brings up every product record, whatever its name.
  const bool productMatches = has(stockEntityTypeLabel(l10n, StockEntityType::product));
  const bool ingredientMatches = has(stockEntityTypeLabel(l10n, StockEntityType::ingredient));
  std::vector<NamedMerma> found;
  for (const NamedMerma& row : rows) {
    const Merma& m = row.merma;
    const bool kindMatches = m.entityType == StockEntityType::product ? productMatches : ingredientMatches;
    // The two precomputed flags come first, so the row's own texts are lower-cased only when
    // neither matches. An absent description is searched as an empty text, which cannot contain a
    // non-empty needle.
    if (reasonMatches[static_cast<std::size_t>(m.reason)] || kindMatches || has(m.description.value_or("")) ||
        has(row.entityName) || has(m.id) || has(m.entityId)) {
      found.push_back(row);
    }
  }
  return found;
}

namespace {

// The named rows of each list the records stream gives, in order: a newer
// list's rows replace those of an older one still being named.
struct MermaNaming {
  StreamListener<std::vector<NamedMerma>> out;
  std::shared_ptr<ProductRepository> products;
  std::shared_ptr<IngredientRepository> ingredients;
  // Holds the naming tasks that are under way, so that cancelling the subscription can ask them to
  // stop.
  AsyncScope scope;
  // The number of the newest event. A new list, an error and a cancellation each raise it, and a
  // task may publish only while its own number is still equal to it.
  std::uint64_t generation = 0;

  // Static, with the owner and the records passed by value: the coroutine frame keeps both alive
  // across the awaits, even after the stream's callback has returned and its list reference is
  // gone.
  static Task<void> name(std::shared_ptr<MermaNaming> self, std::vector<Merma> records, std::uint64_t generation) {
    try {
      auto readingProducts = self->products->getAll();
      std::vector<Product> products = co_await std::move(readingProducts);
      auto readingIngredients = self->ingredients->getAll();
      std::vector<Ingredient> ingredients = co_await std::move(readingIngredients);
      // Checked after the last await, since a newer list may have come in during either read. If
      // list 1 is still reading when list 2 raises the number to 2, then 1 != 2 and the rows of
      // list 1 are dropped.
      if (generation != self->generation) co_return;
      const auto l10n = currentL10n();
      self->out.onData(nameMermas(*l10n, records, products, ingredients));
    } catch (const OperationCancelled&) {
      // Rethrown so that a stopped task ends as cancelled and does not reach the listener as an
      // error.
      throw;
    } catch (...) {
      // A failure of an overtaken list is swallowed, as it says nothing about the newer one.
      if (generation == self->generation) self->out.onError(std::current_exception());
    }
  }
};

// What the repository is asked: the filter without its search text, so that a
// keystroke searches the rows already named instead of reading them again.
struct MermasQuery {
  std::optional<DateTime> startDate{};
  std::optional<DateTime> endDate{};
  std::optional<MermaReason> reason{};
  std::optional<StockEntityType> entityType{};
  bool operator==(const MermasQuery&) const = default;
  // Combines the same four fields that the equality compares, so equal queries have equal hashes.
  // A field added to the struct joins the equality by itself but has to be added here by hand.
  std::size_t hash() const {
    std::size_t seed = valueHash(startDate);
    hashCombine(seed, valueHash(endDate));
    hashCombine(seed, valueHash(reason));
    hashCombine(seed, valueHash(entityType));
    return seed;
  }
};

// Keeps one stream provider per query, so filters that differ only in their search text share the
// same named rows.
const Family<StreamProvider<std::vector<NamedMerma>>, MermasQuery> namedMermasProvider(
    [](Ref& ref, const MermasQuery& query) -> Stream<std::vector<NamedMerma>> {
      auto products = ref.watch(productRepositoryProvider);
      auto ingredients = ref.watch(ingredientRepositoryProvider);
      Stream<std::vector<Merma>> records = ref.watch(mermaRepositoryProvider)
                                               ->watchAllMermas(MermaFilter{.startDate = query.startDate,
                                                                            .endDate = query.endDate,
                                                                            .reason = query.reason,
                                                                            .entityType = query.entityType});
      // Each subscription gets a naming state of its own, with its own generation count and tasks.
      return Stream<std::vector<NamedMerma>>::fromSubscribe(
          [records, products, ingredients](StreamListener<std::vector<NamedMerma>> out) mutable {
            auto naming = std::make_shared<MermaNaming>();
            naming->out = std::move(out);
            naming->products = products;
            naming->ingredients = ingredients;
            // The callbacks on the records hold the state weakly. It is kept alive by the cancel
            // function returned below and by the tasks still running.
            std::weak_ptr<MermaNaming> weak = naming;
            auto source = std::make_shared<Subscription>(records.listen(
                [weak](const std::vector<Merma>& list) {
                  // The number is raised as the task is made, which outdates the earlier tasks at
                  // once. They are not stopped; they run on until their own check turns them away.
                  if (auto held = weak.lock()) held->scope.spawn(MermaNaming::name(held, list, ++held->generation));
                },
                [weak](std::exception_ptr error) {
                  if (auto held = weak.lock()) {
                    // Outdates a list still being named, so that its rows cannot arrive after this
                    // error and hide it.
                    ++held->generation;
                    held->out.onError(std::move(error));
                  }
                },
                [] {}));
            // Cancels the source first so that no new list starts a task, then raises the number
            // so that a task about to finish publishes nothing, and last asks the running tasks to
            // stop.
            return Subscription([source, naming] {
              source->cancel();
              ++naming->generation;
              naming->scope.requestStop();
            });
          },
          false);
    },
    {.autoDispose = true, .name = "namedMermasProvider"});

}  // namespace

const Provider<AsyncValue<std::vector<NamedMerma>>> filteredMermasWithNamesProvider(
    [](Ref& ref) -> AsyncValue<std::vector<NamedMerma>> {
      using Result = AsyncValue<std::vector<NamedMerma>>;
      const MermasFilterState filter = ref.watch(mermasFilterProvider);
      // A new search text leaves this query equal to the last one, so the same provider answers
      // and only the search below runs again.
      const Result named = ref.watch(namedMermasProvider(MermasQuery{.startDate = filter.startDate,
                                                                     .endDate = filter.endDate,
                                                                     .reason = filter.reason,
                                                                     .entityType = filter.entityType}));
      // Without rows there is nothing to search, so the loading or error state is passed on as it
      // is.
      if (!named.hasValue()) return named;
      return Result::data(searchNamedMermas(*currentL10n(), named.value(), filter.searchQuery));
    },
    {.autoDispose = true, .name = "filteredMermasWithNamesProvider"});

// With a kind and the search "pan" but no reason this gives 1 + 1 + 0 = 2.
int activeMermaFilters(const MermasFilterState& filter) {
  return (filter.entityType ? 1 : 0) + (filter.searchQuery.empty() ? 0 : 1) + (filter.reason ? 1 : 0);
}

// A reason, kind or search that is not set goes in as an empty optional beside its label, while
// the date entry is formatted even when neither date is set.
std::string mermasFilterDescription(const AppLocalizations& l10n, const MermasFilterState& filter) {
  std::optional<std::string> reason;
  if (filter.reason) reason = label(*filter.reason);
  std::optional<std::string> type;
  if (filter.entityType) type = stockEntityTypeLabel(l10n, *filter.entityType);
  std::optional<std::string> search;
  if (!filter.searchQuery.empty()) search = filter.searchQuery;
  return buildFilterDescription(l10n, {{std::string(l10n.sFecha()), formatDateRange(l10n, filter.startDate, filter.endDate)},
                                       {std::string(l10n.sRazon()), reason},
                                       {std::string(l10n.sTipo()), type},
                                       {std::string(l10n.sBusqueda()), search}});
}

std::string mermaQuantityText(double quantity, const std::string& unit) {
  char text[64];
  // Writes at most 63 characters and the terminator, so an enormous quantity is cut short and
  // cannot overrun the buffer. A quantity of 1.5 with the unit "u" becomes "1.50 u".
  std::snprintf(text, sizeof text, "%.2f", quantity);
  return unit.empty() ? std::string(text) : std::string(text) + " " + unit;
}

// The order of the push_back calls is the order of the columns. The functions stored in them
// capture copies of the labels, so none refers to `l10n` after the return.
std::vector<SortableColumn<NamedMerma>> mermasColumns(const AppLocalizations& l10n) {
  using Row = NamedMerma;
  const std::string product = stockEntityTypeLabel(l10n, StockEntityType::product);
  const std::string ingredient = stockEntityTypeLabel(l10n, StockEntityType::ingredient);
  // Shared, so that copies of the reason column's function use one array instead of copying every
  // label.
  auto reasonLabels = std::make_shared<std::array<std::string, EnumTraits<MermaReason>::names.size()>>();
  for (std::size_t i = 0; i < reasonLabels->size(); ++i) (*reasonLabels)[i] = label(static_cast<MermaReason>(i));
  std::vector<SortableColumn<Row>> columns;
  columns.push_back(
      dateColumn<Row>(std::string(l10n.sFecha()), [](const Row& r) { return r.merma.createdAt; }, formatShortDate));
  columns.push_back(idColumn<Row>([](const Row& r) { return r.merma.id; }));
  // Sorts by the translated label, not by the enum's order, so the order of the rows can change
  // with the language.
  columns.push_back({.label = std::string(l10n.sRazon()),
                     .sortValue = [reasonLabels](const Row& r) -> TableSortValue {
                       return (*reasonLabels)[static_cast<std::size_t>(r.merma.reason)];
                     },
                     .minWidth = 120});
  columns.push_back({.label = std::string(l10n.sTipo()),
                     .sortValue = [product, ingredient](const Row& r) -> TableSortValue {
                       return r.merma.entityType == StockEntityType::product ? product : ingredient;
                     },
                     .minWidth = 120});
  columns.push_back({.label = std::string(l10n.sArticulo()),
                     .sortValue = [](const Row& r) -> TableSortValue { return r.entityName; },
                     .minWidth = 120});
  // Sorts by the number and shows the text: 9 comes before 10, whereas as texts "10.00" would come
  // before "9.00".
  columns.push_back({.label = std::string(l10n.sCantidad()),
                     .sortValue = [](const Row& r) -> TableSortValue { return r.merma.quantity; },
                     .displayValue = [](const Row& r) { return mermaQuantityText(r.merma.quantity, r.entityUnit); },
                     .numeric = true,
                     .minWidth = 120});
  // A missing description is shown as "-" but sorts as an empty text, so such rows stay together
  // ahead of the described ones in ascending order.
  columns.push_back({.label = std::string(l10n.productDescriptionLabel()),
                     .sortValue = [](const Row& r) -> TableSortValue { return r.merma.description.value_or(""); },
                     .displayValue = [](const Row& r) { return r.merma.description.value_or("-"); },
                     .minWidth = 120});
  return columns;
}

}  // namespace tarvex
