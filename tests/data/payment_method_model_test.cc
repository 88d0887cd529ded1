// SPDX-License-Identifier: MIT
#include "data/models/payment_method_model.h"

#include <gtest/gtest.h>

#include "core/l10n/app_localizations.h"

namespace tarvex {
namespace {

// A payment method row becomes a model that can be written to a map, copied with changes and shown
// under a translated label. The map and copy tests start from the fully filled row built here,
// while the label tests set only the label and the built-in flag. The label also depends on the
// default locale name, which the fixture sets before and clears after its tests.
PaymentMethod cardRow() {
  PaymentMethod row;
  row.id = "pm-1";
  row.label = "Tarjeta";
  row.iconCode = 61327;
  row.colorValue = 4280391411;
  row.requiresEvidence = true;
  row.isBuiltIn = true;
  row.active = true;
  row.sortOrder = 1;
  row.createdAt = DateTime::fromSeconds(1700000000);
  row.updatedAt = DateTime::fromSeconds(1700000100);
  return row;
}

TEST(PaymentMethodModel, MapCarriesTheEightFieldsInOrderAndNoDates) {
  const PaymentMethodModel model = PaymentMethodModel::fromRow(cardRow());
  // The dump is compared as text, so a changed field order fails too, not just a changed value.
  EXPECT_EQ(model.toMap().dump(),
            R"({"id":"pm-1","label":"Tarjeta","iconCode":61327,"colorValue":4280391411,)"
            R"("requiresEvidence":true,"isBuiltIn":true,"active":true,"sortOrder":1})");
}

TEST(PaymentMethodModel, CopyWithNeverChangesIdOrBuiltIn) {
  const PaymentMethodModel model = PaymentMethodModel::fromRow(cardRow());
  // Fields left out of the braces keep the model's value, as iconCode does below; an empty change
  // gives an equal model.
  const PaymentMethodModel copy = model.copyWith({.label = "Débito", .active = false, .sortOrder = 7});
  EXPECT_EQ(copy.id, "pm-1");
  EXPECT_TRUE(copy.isBuiltIn);
  EXPECT_EQ(copy.label, "Débito");
  EXPECT_FALSE(copy.active);
  EXPECT_EQ(copy.sortOrder, 7);
  EXPECT_EQ(copy.iconCode, model.iconCode);
  EXPECT_EQ(model.copyWith({}), model);
}

// The locale name outlives a single test, so TearDown clears it to keep en_US from reaching tests
// that run later.
class PaymentMethodDisplayLabel : public ::testing::Test {
 protected:
  void SetUp() override { setDefaultLocaleName("en_US"); }
  void TearDown() override { clearDefaultLocaleName(); }

  static std::string shown(const std::string& label, bool builtIn) {
    PaymentMethodModel model;
    model.label = label;
    model.isBuiltIn = builtIn;
    return model.displayLabel();
  }
};

TEST_F(PaymentMethodDisplayLabel, BuiltInLabelsFollowTheLanguage) {
  EXPECT_EQ(shown("Efectivo", true), "Cash");
  EXPECT_EQ(shown("Cash", true), "Cash");
  EXPECT_EQ(shown("Tarjeta", true), "Card");
  EXPECT_EQ(shown("Card", true), "Card");
  EXPECT_EQ(shown("Transferencia", true), "Bank Transfer");
  EXPECT_EQ(shown("Bank Transfer", true), "Bank Transfer");
  // This label has the same text in en_US, whichever of the two stored names the row carries.
  EXPECT_EQ(shown("Cuenta casa", true), "Cuenta casa");
  EXPECT_EQ(shown("House account", true), "Cuenta casa");
}

TEST_F(PaymentMethodDisplayLabel, SpanishShowsTheStoredSpanishNames) {
  setDefaultLocaleName("es");
  EXPECT_EQ(shown("Cash", true), "Efectivo");
  EXPECT_EQ(shown("Bank Transfer", true), "Transferencia");
}

TEST_F(PaymentMethodDisplayLabel, OtherLabelsAreShownAsStored) {
  EXPECT_EQ(shown("Efectivo", false), "Efectivo");  // a user's own method
  EXPECT_EQ(shown("efectivo", true), "efectivo");   // compared exactly
  EXPECT_EQ(shown("Bitcoin", true), "Bitcoin");
}

}  // namespace
}  // namespace tarvex
