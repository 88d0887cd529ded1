// SPDX-License-Identifier: MIT
// The purchases, waste and suppliers screens' rules without widgets: the
// merge of purchase lines, the names of stored lines, the field numbers, the
// waste reasons and their ledger texts, the waste search, and the suppliers'
// summary and form checks.
#include <gtest/gtest.h>

#include "core/l10n/app_localizations.h"
#include "data/enums/enum_support.h"
#include "presentation/forms/number_input_rules.h"
#include "presentation/mermas/mermas_filter.h"
#include "presentation/purchases/purchase_draft.h"
#include "presentation/purchases/purchases_filter.h"
#include "presentation/suppliers/suppliers_state.h"

namespace tarvex {
namespace {

using E = StockEntityType;

// The caller owns the object and must keep it alive while it passes *l10n on.
std::unique_ptr<AppLocalizations> english() { return lookupAppLocalizations(Locale("en")); }

TEST(PurchaseLines, AnItemJoinsItsLineOnlyAtExactlyTheSamePrice) {
  // One call of addPurchaseLine; the steps of a case run in order on the same list.
  struct Step {
    E kind;
    const char* id;
    double quantity;
    double price;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> lines;  // "p:<id>" or "i:<id>" quantity@price
  };
  // A line is found by kind, id and price together. Flour 2 at 3 plus flour 1 at 3 gives 3 at 3;
  // at 3.5 it starts a line of its own. Joining adds the quantity in place, so cola stays ahead of
  // tea.
  const std::vector<Case> cases = {
      {"same item, same price: one line", {{E::ingredient, "flour", 2, 3}, {E::ingredient, "flour", 1, 3}}, {"i:flour 3@3"}},
      {"same item, other price: two lines", {{E::ingredient, "flour", 2, 3}, {E::ingredient, "flour", 1, 3.5}},
       {"i:flour 2@3", "i:flour 1@3.5"}},
      {"a product and an ingredient sharing an id stay apart", {{E::product, "x", 1, 2}, {E::ingredient, "x", 1, 2}},
       {"p:x 1@2", "i:x 1@2"}},
      {"the grown line keeps its place", {{E::product, "cola", 1, 1}, {E::product, "tea", 1, 1}, {E::product, "cola", 2, 1}},
       {"p:cola 3@1", "p:tea 1@1"}},
      {"a price that differs in the last cent is another line", {{E::product, "cola", 1, 1.5}, {E::product, "cola", 1, 1.51}},
       {"p:cola 1@1.5", "p:cola 1@1.51"}},
  };
  for (const Case& c : cases) {
    std::vector<PurchaseItemDraft> lines;
    // The list is moved in and replaced by the result. The id also serves as the name, which the
    // shown text leaves out.
    for (const Step& s : c.steps) lines = addPurchaseLine(std::move(lines), s.kind, s.id, s.id, s.quantity, s.price);
    std::vector<std::string> shown;
    for (const PurchaseItemDraft& line : lines) {
      // A stream prints 3.0 as 3 and 3.5 as 3.5, which is why the expected texts carry no padding
      // zeros.
      std::ostringstream text;
      text << (line.ingredientId ? "i:" + *line.ingredientId : "p:" + line.productId.value_or("?")) << " "
           << line.quantity << "@" << line.unitaryPriceBuy;
      shown.push_back(text.str());
    }
    EXPECT_EQ(shown, c.lines) << c.name;
  }
}

TEST(PurchaseLines, StoredLinesAreNamedAndWrittenBackWithTheirIdsAndAnUnroundedTotal) {
  const auto l10n = english();
  const std::map<std::string, std::string> names{{"flour", "Flour"}, {"cola", "Cola"}};
  // One line with a known name, a product and an ingredient missing from names, and a line with
  // neither id.
  const std::vector<PurchaseItem> items = {
      {.id = "a", .ingredientId = "flour", .quantity = 0.1, .unitaryPriceBuy = 0.2},
      {.id = "b", .productId = "gone", .quantity = 2, .unitaryPriceBuy = 1.5},
      {.id = "c", .ingredientId = "lost", .quantity = 1, .unitaryPriceBuy = 1},
      {.id = "d", .quantity = 3, .unitaryPriceBuy = 2},
  };
  const std::vector<PurchaseItemDraft> lines = draftsOfStoredItems(*l10n, items, names);
  // An assertion, because the lines below index the vector up to 3.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].name, "Flour");
  // The fallback for a missing product or ingredient is Spanish even with English localizations,
  // and carries the id. The line without any id gets an English text instead.
  EXPECT_EQ(lines[1].name, "Producto #gone");
  EXPECT_EQ(lines[2].name, "Ingrediente #lost");
  EXPECT_EQ(lines[3].name, "Item deleted");
  const std::vector<PurchaseItemInput> inputs = purchaseInputsOf(lines);
  EXPECT_EQ(inputs[3], (PurchaseItemInput{.quantity = 3, .unitaryPriceBuy = 2})) << "no id: written back without one";
  // Compared exactly, without a tolerance: 0.1 × 0.2 + 3 + 1 + 6, about 10.02, added in line
  // order. Summing in another order could change the last bits.
  EXPECT_EQ(purchaseDraftTotal(lines), 0.1 * 0.2 + 3.0 + 1.0 + 6.0);
  // A whole quantity still shows one decimal, and the text ends in a space so that the price can
  // follow it.
  EXPECT_EQ(quantityTimesText(*l10n, 2), "2.0 × ");
  EXPECT_EQ(priceFieldText(12.5), "12.50");
  EXPECT_EQ(priceFieldText(0), "0.00");
}

// What the quantity and price fields keep of a typed text, and whether the
// add button may take it.
TEST(PurchaseFields, TypedNumbersAreCutToTwoDecimalsAndMustBeAboveZero) {
  // An empty number means that the text may stand in the field but cannot be added.
  struct Case {
    const char* typed;
    const char* kept;
    std::optional<double> number;
  };
  // Extra decimals are cut, not rounded, so 12.345 becomes 12.34. A comma is no decimal sign: 1,5
  // keeps just the 1. A lone point becomes "0.", which is still not a number above zero, and
  // neither is 0.00.
  const std::vector<Case> cases = {
      {"1.234", "1.23", 1.23}, {"12.345", "12.34", 12.34}, {"1,5", "1", 1.0}, {".", "0.", std::nullopt},
      {"0", "0", std::nullopt}, {"0.00", "0.00", std::nullopt}, {"", "", std::nullopt}, {"3", "3", 3.0},
  };
  for (const Case& c : cases) {
    const std::string kept = filterNumberInput("", c.typed).text;
    EXPECT_EQ(kept, c.kept) << c.typed;
    // Reads the kept text, not the typed one, as the field would: after the cut 1,5 counts as 1.
    EXPECT_EQ(positiveFieldNumber(kept), c.number) << c.typed;
  }
}

TEST(PurchasesFilter, TheBadgeCountsUserAndSearchAndTheDescriptionNamesWhatIsSet) {
  const auto l10n = english();
  PurchasesFilterState filter;
  EXPECT_EQ(activePurchaseFilters(filter), 0);
  // The start date stays set through the next two counts, which shows that it adds nothing to
  // them.
  filter.startDate = DateTime::fromSeconds(0);
  EXPECT_EQ(activePurchaseFilters(filter), 0) << "the range alone never counts";
  filter.userId = "u1";
  filter.searchQuery = "abc ";
  EXPECT_EQ(activePurchaseFilters(filter), 2);
  // Cleared so that the descriptions below hold just the user and the search.
  filter.startDate.reset();
  // The search text is shown as typed, with its trailing space.
  EXPECT_EQ(purchasesFilterDescription(*l10n, filter, UserNames{{"u1", "Ana"}}), "User: Ana | Search: abc ");
  // No map at all and a map without the user are different cases: the first falls back to the id
  // as #u1, the second leaves the user out of the description.
  EXPECT_EQ(purchasesFilterDescription(*l10n, filter, std::nullopt), "User: #u1 | Search: abc ");
  EXPECT_EQ(purchasesFilterDescription(*l10n, filter, UserNames{}), "Search: abc ") << "a user no longer there";
}

// The waste reasons in declaration order, their labels and the ledger note a
// record leaves, in two languages.
TEST(WasteReasons, LabelsAndMovementTextsInTwoLanguages) {
  struct Case {
    MermaReason reason;
    const char* english;
    const char* spanish;
  };
  const std::vector<Case> cases = {
      {MermaReason::damaged, "Damaged", "Dañado"},
      {MermaReason::expired, "Expired", "Vencido"},
      {MermaReason::theft, "Loss/Theft", "Pérdida/Robo"},
      {MermaReason::spoilage, "Waste", "Desperdicio"},
      {MermaReason::measurement, "Measurement adjustment", "Ajuste de medición"},
      {MermaReason::transfer, "Waste by transfer", "Merma por traslado"},
      {MermaReason::other, "Other", "Otro"},
  };
  // A reason added to the enum without a row here makes the counts differ, so the table cannot
  // silently fall behind.
  ASSERT_EQ(cases.size(), EnumTraits<MermaReason>::names.size());
  // pick chooses the column of expected texts that belongs to the language: 0 for English, 1 for
  // Spanish.
  for (const auto& [language, pick] : {std::pair{"en", 0}, std::pair{"es", 1}}) {
    // label takes no localizations object, so its language comes from this default name, which has
    // to be set before the labels are read.
    setDefaultLocaleName(language);
    for (const Case& c : cases) {
      const std::string expected = pick == 0 ? c.english : c.spanish;
      EXPECT_EQ(label(c.reason), expected) << language << " " << enumName(c.reason);
      EXPECT_EQ("Merma: " + label(c.reason), "Merma: " + expected);
    }
  }
  // The name is kept outside the test and carries over into later ones in the same process; it is
  // left at es, as WasteRows also leaves it.
  setDefaultLocaleName("es");
}

TEST(WasteRows, NamesUnitsAndTheSearchOverNamedRows) {
  const auto l10n = english();
  // The default name matches the localizations passed in, so labels come out in English whichever
  // of the two they are taken from.
  setDefaultLocaleName("en");
  // For each kind, one record whose item exists below and one whose item does not.
  const std::vector<Merma> records = {
      {.id = "m-1", .entityType = E::product, .entityId = "cola", .reason = MermaReason::spoilage, .quantity = 1},
      {.id = "m-2", .entityType = E::product, .entityId = "gone", .reason = MermaReason::damaged, .quantity = 1},
      {.id = "m-3", .entityType = E::ingredient, .entityId = "milk", .reason = MermaReason::expired, .quantity = 2.5,
       .description = std::string("Caducada")},
      {.id = "m-4", .entityType = E::ingredient, .entityId = "lost", .reason = MermaReason::theft, .quantity = 2.5},
  };
  const std::vector<Product> products = {{.id = "cola", .name = "Cola"}};
  const std::vector<Ingredient> ingredients = {{.id = "milk", .name = "Milk", .unit = UnitType::l}};
  // Rows keep the order of the records, so the indexes below match m-1 to m-4.
  const std::vector<NamedMerma> rows = nameMermas(*l10n, records, products, ingredients);
  EXPECT_EQ(rows[0].entityName + "/" + rows[0].entityUnit, "Cola/u");
  // A product's unit is u even when the product is missing. An ingredient's unit comes from the
  // ingredient itself, so the missing one further down has an empty unit.
  EXPECT_EQ(rows[1].entityName + "/" + rows[1].entityUnit, "Unknown/u");
  EXPECT_EQ(rows[2].entityName + "/" + rows[2].entityUnit, "Milk/L");
  EXPECT_EQ(rows[3].entityName + "/" + rows[3].entityUnit, "Unknown/");
  // Two decimals, and without a unit no space is left at the end.
  EXPECT_EQ(mermaQuantityText(rows[3].merma.quantity, rows[3].entityUnit), "2.50");

  // Joins the ids of the rows found, each followed by a space, so one comparison checks both which
  // rows match and their order.
  auto ids = [&](const std::string& query) {
    std::string found;
    for (const NamedMerma& row : searchNamedMermas(*l10n, rows, query)) found += row.merma.id + " ";
    return found;
  };
  // An empty query filters nothing out.
  EXPECT_EQ(ids(""), "m-1 m-2 m-3 m-4 ");
  EXPECT_EQ(ids("spoil"), "m-1 ") << "the stored reason name, though its label is Waste";
  EXPECT_EQ(ids("WASTE"), "m-1 ");
  // Found in the description Caducada, ignoring case.
  EXPECT_EQ(ids("caduc"), "m-3 ");
  // Found by the kind of the item: the word occurs in no other text of these two records.
  EXPECT_EQ(ids("ingredient"), "m-3 m-4 ");
  EXPECT_EQ(ids("mil"), "m-3 ");
  EXPECT_EQ(ids("col "), "") << "not trimmed";
  EXPECT_EQ(ids("los"), "m-4 ") << "the item id (Loss/Theft too)";
  setDefaultLocaleName("es");
}

TEST(Suppliers, TheSummaryRanksTheThreeLargestSuppliersAndNamesDeletedOnesByTheirId) {
  const std::vector<Supplier> shown = {{.id = "s1", .name = "Harinas"}, {.id = "s2", .name = "Lácteos"},
                                       {.id = "s3", .name = "Frutas"}};
  std::vector<Purchase> purchases;
  // The id is the number of purchases so far, read before the new one is added, which keeps the
  // ids distinct.
  auto buy = [&](std::optional<std::string> supplier, double total) {
    purchases.push_back({.id = std::to_string(purchases.size()), .supplierId = std::move(supplier), .total = total});
  };
  buy("s1", 500);
  buy("s1", 750);
  buy("s2", 100);
  // No supplier in shown has this id, yet its purchase is ranked.
  buy("gone", 2000);
  buy("s3", 50);
  // Without a supplier the purchase still counts towards the six purchases and the total: 500 +
  // 750 + 100 + 2000 + 50 + 10 = 3410.
  buy(std::nullopt, 10);
  const SuppliersSummary summary = summarizeSuppliers(shown, purchases);
  // Counts the suppliers passed in, so the deleted one is not among the three.
  EXPECT_EQ(summary.suppliers, 3);
  EXPECT_EQ(summary.purchases, 6);
  EXPECT_DOUBLE_EQ(summary.total, 3410);
  ASSERT_EQ(summary.top.size(), 3u);
  EXPECT_EQ(summary.top[0], (SupplierRanking{"gone", 2000, 1}));
  // The two purchases of s1 are added up, 500 + 750 = 1250, before ranking. Frutas comes fourth
  // with 50 and drops out.
  EXPECT_EQ(summary.top[1], (SupplierRanking{"Harinas", 1250, 2}));
  EXPECT_EQ(summary.top[2], (SupplierRanking{"Lácteos", 100, 1}));
  EXPECT_EQ(supplierRankingValue(summary.top[1]), "$1,250.00 (2)");
  // ñ takes two bytes in UTF-8, so the initial has to be cut by character and its capital found
  // beyond ASCII. An empty name gives a question mark.
  EXPECT_EQ(supplierInitial("ñandú"), "Ñ");
  EXPECT_EQ(supplierInitial(""), "?");
  // The search ignores case and accents: cafe finds CAFÉ AZUL.
  EXPECT_EQ(suppliersMatching({{.id = "a", .name = "CAFÉ AZUL"}, {.id = "b", .name = "Té", .phone = std::string("600")}},
                              "cafe")
                .size(),
            1u);
  // The phone number is not searched, even on an exact match.
  EXPECT_TRUE(suppliersMatching({{.id = "b", .name = "Té", .phone = std::string("600")}}, "600").empty());
}

TEST(Suppliers, TheFormRefusesABlankNameAnOverLongOneAndAMalformedEmailAndStoresTrimmedValues) {
  const auto l10n = english();
  struct Case {
    std::string name;
    const char* email;
    std::optional<std::string> error;
  };
  // The name is measured after trimming: 255 letters between two spaces pass, 256 letters do not.
  // The email is optional and checked untrimmed, so a leading space is refused, as is a domain
  // without a dot.
  const std::vector<Case> cases = {
      {"   ", "", "The name is required"},
      {"Ana", "", std::nullopt},
      {"Ana", "ana@shop.es", std::nullopt},
      {"Ana", "ana@shop", "Invalid email"},
      {"Ana", "ana @shop.es", "Invalid email"},
      {"Ana", " ana@shop.es", "Invalid email"},
      {std::string(255, 'a'), "", std::nullopt},
      {" " + std::string(255, 'a') + " ", "", std::nullopt},
      {std::string(256, 'a'), "", "At most 255 characters"},
  };
  for (const Case& c : cases) {
    // Prints the length of the name, since the long ones would swamp the message.
    EXPECT_EQ(supplierFormError(*l10n, {.name = c.name, .email = c.email}), c.error) << c.name.size() << "|" << c.email;
  }
  const DateTime now = DateTime::fromSeconds(1000);
  // Without an existing supplier the given id and time are used, and updatedAt stays empty. The
  // blank email is stored as no value, not as an empty text.
  const Supplier created = supplierOfForm({.name = "  Ana  ", .phone = "600"}, std::nullopt, "new", now);
  EXPECT_EQ(created.id, "new");
  EXPECT_EQ(created.name, "Ana");
  EXPECT_EQ(created.email, std::nullopt);
  EXPECT_EQ(created.phone, "600");
  EXPECT_EQ(created.updatedAt, std::nullopt);
  // With an existing supplier its id and createdAt win, so "other" is ignored and the given time
  // goes to updatedAt. The form replaces the other fields: the phone it leaves blank is removed,
  // not kept from before.
  const Supplier edited = supplierOfForm({.name = "Ana B"}, created, "other", DateTime::fromSeconds(2000));
  EXPECT_EQ(edited.id, "new");
  EXPECT_EQ(edited.createdAt, now);
  EXPECT_EQ(edited.updatedAt, DateTime::fromSeconds(2000));
  EXPECT_EQ(edited.phone, std::nullopt);
}

}  // namespace
}  // namespace tarvex
