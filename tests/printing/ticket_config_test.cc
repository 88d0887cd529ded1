// SPDX-License-Identifier: MIT
#include "core/printing/ticket_config.h"

#include <gtest/gtest.h>

#include "core/l10n/app_localizations.h"

namespace tarvex {
namespace {

using E = TicketElement;

// Covers the ticket layout from its stored JSON text to the lookups the printed ticket depends on.
// A layout goes out through toJson and comes back through fromJson, which falls back to the
// default layout for unusable text and completes a partial element order. Variants are made with
// copyWith, where a field left unset keeps its value, so each expected layout names only what
// differs from the default. Label and thank-you texts depend on the default locale, which has to
// be set before they are asked for and cleared afterwards.
TEST(TicketConfigTest, TheDefaultIsStoredWithEveryKeyInOrder) {
  EXPECT_EQ(TicketConfig().toJson(),
            R"({"formatVersion":2,"order":["logo","businessName","businessAddress","businessPhone","businessTaxId",)"
            R"("ticketNumber","date","paymentMethod","items","subtotal","taxes","total","received","change",)"
            R"("thankYouMessage"],"disabled":[],"visibleTaxIds":[],"thankYouMessage":"","paperWidth":"w80"})");
  // The constructor keeps what it is given: the order stays at two elements, and the disabled
  // elements and tax ids are written in the order they were passed. An element may be both ordered
  // and disabled, as the logo is here.
  const TicketConfig edited(std::vector<E>{E::total, E::logo}, {E::date, E::logo}, {"iva", "ieps"}, "¡Vuelva pronto!",
                            TicketPaperWidth::w58);
  EXPECT_EQ(edited.toJson(),
            R"({"formatVersion":2,"order":["total","logo"],"disabled":["date","logo"],"visibleTaxIds":["iva","ieps"],)"
            R"("thankYouMessage":"¡Vuelva pronto!","paperWidth":"w58"})");
}

TEST(TicketConfigTest, AStoredLayoutReadsBackEqual) {
  // The reversed order still names every element. A partial one would not read back equal, because
  // fromJson appends the missing elements. The last message has quotes, a line break and an
  // accented letter to exercise the escaping.
  const TicketConfig layouts[] = {
      TicketConfig(),
      TicketConfig().copyWith({.disabled = std::vector<E>{E::logo, E::received},
                               .visibleTaxIds = std::vector<std::string>{"b", "a"},
                               .thankYouMessage = " ",
                               .paperWidth = TicketPaperWidth::w58}),
      TicketConfig().copyWith({.order = std::vector<E>(kTicketElements.rbegin(), kTicketElements.rend()),
                               .thankYouMessage = "Gracias \"amigo\"\n\u00e9"}),
  };
  for (const TicketConfig& config : layouts) {
    const TicketConfig read = TicketConfig::fromJson(config.toJson());
    EXPECT_EQ(read, config) << config.toString();
    // Equal layouts must have equal hashes, or a hashed container would treat them as different
    // keys.
    EXPECT_EQ(read.hash(), config.hash());
  }
}

TEST(TicketConfigTest, UnusableTextGivesTheDefaultAndUsableTextIsMerged) {
  // What a stored order of total and logo becomes: those two first, then the other thirteen in
  // their default order.
  std::vector<E> totalFirst{E::total, E::logo};
  for (E element : kTicketElements)
    if (element != E::total && element != E::logo) totalFirst.push_back(element);
  // A stored value of nullopt stands for no text at all, which is a separate input from the empty
  // string.
  struct Case {
    std::optional<std::string> stored;
    TicketConfig expected;
  };
  // Unknown names and wrong types are treated differently. In "disabled", the strings "Date" and
  // "receipt" are skipped and date is kept, but a number inside "order" discards the whole text,
  // so the valid "w58" beside it is lost too. Only "visibleTaxIds" drops entries of another type
  // one by one: "a", 5, "b", null gives a and b. Repeated elements in "order" count once, and null
  // fields read as absent.
  const Case cases[] = {
      {std::nullopt, TicketConfig()},
      {"", TicketConfig()},
      {"[]", TicketConfig()},
      {"{}", TicketConfig()},
      {"not json", TicketConfig()},
      {"{\"order\": [\"total\"", TicketConfig()},  // cut off
      {R"({"order": ["total", "logo"]})", TicketConfig().copyWith({.order = totalFirst})},
      {R"({"order": ["total", "logo", "total"]})", TicketConfig().copyWith({.order = totalFirst})},
      {R"({"order": ["logo", 5], "paperWidth": "w58"})", TicketConfig()},  // one bad entry abandons it all
      {R"({"order": ["receipt"]})", TicketConfig()},
      {R"({"order": "logo"})", TicketConfig()},
      {R"({"order": null, "disabled": null, "visibleTaxIds": null, "thankYouMessage": null, "paperWidth": null})",
       TicketConfig()},
      {R"({"disabled": ["date", "Date", "receipt"]})", TicketConfig().copyWith({.disabled = std::vector<E>{E::date}})},
      {R"({"disabled": [true]})", TicketConfig()},
      {R"({"visibleTaxIds": ["a", 5, "b", null]})",
       TicketConfig().copyWith({.visibleTaxIds = std::vector<std::string>{"a", "b"}})},
      {R"({"visibleTaxIds": "a"})", TicketConfig()},
      {R"({"thankYouMessage": 7})", TicketConfig()},
      {R"({"paperWidth": "w57"})", TicketConfig()},
      {R"({"paperWidth": "w58", "formatVersion": "anything", "extra": 1})",
       TicketConfig().copyWith({.paperWidth = TicketPaperWidth::w58})},
      {R"({"paperWidth": 58, "disabled": ["logo"]})", TicketConfig()},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TicketConfig::fromJson(c.stored), c.expected) << c.stored.value_or("(none)");
}

TEST(TicketConfigTest, TaxesAreSwitchedByTheVisibleTaxesAlone) {
  const TicketConfig none = TicketConfig().copyWith({.disabled = std::vector<E>{E::logo}});
  // Taxes are not in the disabled list here; they are off because no tax id is visible.
  EXPECT_FALSE(none.isEnabled(E::taxes));
  EXPECT_FALSE(none.isEnabled(E::logo));
  EXPECT_TRUE(none.isEnabled(E::total));
  const TicketConfig oneVisible =
      TicketConfig().copyWith({.disabled = std::vector<E>{E::taxes}, .visibleTaxIds = std::vector<std::string>{"iva"}});
  // The reverse case: taxes are listed as disabled, yet one visible tax id switches them on.
  EXPECT_TRUE(oneVisible.isEnabled(E::taxes));
  EXPECT_TRUE(oneVisible.isTaxVisible("iva"));
  // Tax ids are matched with their exact letter case.
  EXPECT_FALSE(oneVisible.isTaxVisible("IVA"));
}

TEST(TicketConfigTest, SetsCompareWithoutOrderAndTheThankYouTextFallsBackOnlyWhenEmpty) {
  const TicketConfig ab = TicketConfig().copyWith({.visibleTaxIds = std::vector<std::string>{"a", "b", "a"}});
  const TicketConfig ba = TicketConfig().copyWith({.visibleTaxIds = std::vector<std::string>{"b", "a"}});
  EXPECT_EQ(ab, ba);
  // Because the ids compare as a set, the hash must not depend on their order either.
  EXPECT_EQ(ab.hash(), ba.hash());
  // Duplicates are dropped and the first occurrence keeps its place, so a, b, a is held as a, b.
  EXPECT_EQ(ab.visibleTaxIds(), (std::vector<std::string>{"a", "b"}));
  EXPECT_NE(TicketConfig().copyWith({.order = std::vector<E>{E::logo}}), TicketConfig());

  // effectiveThankYouMessage and ticketElementLabel are given no messages object, so the default
  // locale decides their language.
  setDefaultLocaleName("en");
  EXPECT_EQ(TicketConfig().effectiveThankYouMessage(), "Thank you for your purchase!");
  // A single blank counts as a message of its own; only an empty text is replaced by the localized
  // one.
  EXPECT_EQ(TicketConfig().copyWith({.thankYouMessage = " "}).effectiveThankYouMessage(), " ");
  EXPECT_EQ(ticketElementLabel(E::businessTaxId), "Tax ID");
  // The locale name is global, so it is cleared before it can affect later tests.
  clearDefaultLocaleName();
  EXPECT_EQ(TicketConfig().copyWith({.disabled = std::vector<E>{E::date}}).toString(),
            "TicketConfig(order: [TicketElement.logo, TicketElement.businessName, TicketElement.businessAddress, "
            "TicketElement.businessPhone, TicketElement.businessTaxId, TicketElement.ticketNumber, "
            "TicketElement.date, TicketElement.paymentMethod, TicketElement.items, TicketElement.subtotal, "
            "TicketElement.taxes, TicketElement.total, TicketElement.received, TicketElement.change, "
            "TicketElement.thankYouMessage], disabled: {TicketElement.date}, visibleTaxIds: {}, "
            "thankYouMessage: , paperWidth: TicketPaperWidth.w80)");
}

TEST(TicketPaperTest, EachRollHasItsMetrics) {
  EXPECT_EQ(ticketPaperWidthFromName("w58"), TicketPaperWidth::w58);
  // No name, an unknown name, a different letter case and an empty name all give the wide roll.
  for (std::optional<std::string_view> other : {std::optional<std::string_view>{}, {"w57"}, {"W58"}, {""}})
    EXPECT_EQ(ticketPaperWidthFromName(other), TicketPaperWidth::w80);
  const PageFormat narrow = ticketPageFormat(TicketPaperWidth::w58);
  // At 72 points to 25.4 mm, 161.57 points is 57 mm, the 14.17 margin is 5 mm and the 226.77 below
  // is 80 mm.
  EXPECT_NEAR(narrow.width, 161.57, 0.01);
  EXPECT_NEAR(narrow.margin, 14.17, 0.01);
  // A roll has no fixed height, which leaves the page free to follow the content.
  EXPECT_FALSE(narrow.height.has_value());
  EXPECT_NEAR(ticketPageFormat(TicketPaperWidth::w80).width, 226.77, 0.01);
  // The narrow roll has the longer separator, 40 against 31. The generator tests spell out the
  // same two lengths.
  EXPECT_EQ(ticketPaperMetrics(TicketPaperWidth::w58).separatorLength, 40);
  EXPECT_EQ(ticketPaperMetrics(TicketPaperWidth::w80).separatorLength, 31);
  // Runs parallel to kTicketElements: five header elements, three for the sale, one for the items
  // and six totals. A new element needs its entry at the same position, since the loop below
  // indexes this list by the element's position.
  const std::vector<TicketElementGroup> groups = {
      TicketElementGroup::header,   TicketElementGroup::header, TicketElementGroup::header,
      TicketElementGroup::header,   TicketElementGroup::header, TicketElementGroup::saleInfo,
      TicketElementGroup::saleInfo, TicketElementGroup::saleInfo, TicketElementGroup::items,
      TicketElementGroup::totals,   TicketElementGroup::totals, TicketElementGroup::totals,
      TicketElementGroup::totals,   TicketElementGroup::totals, TicketElementGroup::totals};
  for (std::size_t i = 0; i < kTicketElements.size(); ++i) {
    EXPECT_EQ(ticketElementGroup(kTicketElements[i]), groups[i]) << i;
    // Stored layouts hold element names, so each name has to lead back to its own element.
    EXPECT_EQ(ticketElementFromName(ticketElementName(kTicketElements[i])), kTicketElements[i]);
  }
  EXPECT_EQ(ticketElementFromName("Logo"), std::nullopt);
}

}  // namespace
}  // namespace tarvex
