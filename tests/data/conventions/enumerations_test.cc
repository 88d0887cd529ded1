// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "core/l10n/app_localizations.h"
#include "data/enums/audit_action.h"
#include "data/enums/comanda_status.h"
#include "data/enums/discount_type.h"
#include "data/enums/entity_type.h"
#include "data/enums/fixed_expense_frequency.h"
#include "data/enums/inventory_snapshot_type.h"
#include "data/enums/merma_reason.h"
#include "data/enums/movement_type.h"
#include "data/enums/return_reason.h"
#include "data/enums/send_strategy.h"
#include "data/enums/stock_entity_type.h"
#include "data/enums/tarvex_modules.h"
#include "data/enums/user_role.h"

namespace tarvex {
namespace {

// Pins how the data enums map to stored names, parsed values, label keys, translated labels and
// theme colour roles. Stored names are matched exactly, while the per-enum parse functions differ
// in how they treat an unknown text: some fall back to a member, some return nullopt and some
// throw. Labels depend on the process's default locale, so the test that changes it restores it at
// the end.
TEST(Enumerations, NamesKeepTheirTrailingUnderscore) {
  EXPECT_EQ(enumName(MovementType::in_), "in_");
  EXPECT_EQ(enumName(AuditAction::return_), "return_");
  EXPECT_EQ(enumName(InventorySnapshotType::final_), "final_");
  EXPECT_EQ(enumName(AuditAction::delete_), "delete");  // C++ keyword: the stored name is the member's
  EXPECT_EQ(enumToString(AuditAction::return_), "AuditAction.return_");
  EXPECT_EQ(enumToString(TarvexModules::pos), "TarvexModules.pos");
  // A column reads the exact name only.
  EXPECT_EQ(enumFromName<MovementType>("in_"), MovementType::in_);
  EXPECT_THROW(
      {
        try {
          // The inner catch checks the message and rethrows, so that EXPECT_THROW still sees the
          // exception and verifies its type.
          enumFromName<MovementType>("in");
        } catch (const std::invalid_argument& e) {
          EXPECT_STREQ(e.what(), "No enum value with that name");
          throw;
        }
      },
      std::invalid_argument);
  // Adding or removing a member changes these counts, so the change has to be made here too.
  EXPECT_EQ(enumCount<AuditAction>(), 24u);
  EXPECT_EQ(enumCount<EntityType>(), 35u);
}

TEST(Enumerations, ParseFunctionsFallBackAsSpecified) {
  EXPECT_EQ(movementTypeFromDbValue("in"), MovementType::in_);
  EXPECT_EQ(movementTypeFromDbValue("adjustment"), MovementType::adjustment);
  // The audit parser knows only the member's own spelling, so "return" falls back to create,
  // though the movement parser above does accept "in" for in_.
  EXPECT_EQ(auditActionFromDbValue("return"), AuditAction::create);
  EXPECT_EQ(auditActionFromDbValue("return_"), AuditAction::return_);
  // Matching is case-sensitive, and a capital letter is enough to land on the fallback.
  EXPECT_EQ(returnReasonFromDbValue("Damaged"), ReturnReason::other);
  EXPECT_EQ(returnReasonFromDbValue("damaged"), ReturnReason::damaged);
  EXPECT_EQ(mermaReasonFromDbValue("Damaged"), MermaReason::other);
  EXPECT_EQ(sendStrategyFromString(std::nullopt), SendStrategy::notSent);
  EXPECT_EQ(sendStrategyFromString("later"), SendStrategy::notSent);
  EXPECT_EQ(sendStrategyFromString("immediate"), SendStrategy::immediate);
  // Discount types have no fallback member: an unknown text and an absent one both give nullopt.
  EXPECT_EQ(discountTypeFromString("percent"), std::nullopt);
  EXPECT_EQ(discountTypeFromString(std::nullopt), std::nullopt);
  EXPECT_EQ(discountTypeFromString("fixed"), DiscountType::fixed);
}

TEST(Enumerations, FailingParsesCarryTheText) {
  struct Case {
    std::function<void()> parse;
    std::string message;
  };
  const Case cases[] = {
      {[] { movementTypeFromDbValue("inn"); }, "Unknown movement type: inn"},
      {[] { stockEntityTypeFromDbValue("Product"); }, "Unknown stock entity type: Product"},
      {[] { entityTypeFromName("Widget"); }, "Unknown entity type: Widget"},
      {[] { entityTypeFromName("return_"); }, "Unknown entity type: return_"},
  };
  // Each message must end with the text exactly as it was passed in, which is why the rows use
  // near misses such as "inn" and "Product".
  for (const Case& c : cases) {
    try {
      c.parse();
      ADD_FAILURE() << "no failure for " << c.message;
    } catch (const UnsupportedOperation& e) {
      EXPECT_EQ(e.what(), c.message);
    }
  }
}

TEST(Enumerations, EntityTypeIgnoresCaseAndReadsReturnAsSaleReturn) {
  EXPECT_EQ(entityTypeFromName("SALE"), EntityType::sale);
  EXPECT_EQ(entityTypeFromName("sAlEiTeM"), EntityType::saleItem);
  // "Return" is an alias for saleReturn beside the member's own name. The alias has no underscore,
  // so "return_" fails in the test above.
  EXPECT_EQ(entityTypeFromName("Return"), EntityType::saleReturn);
  EXPECT_EQ(entityTypeFromName("salereturn"), EntityType::saleReturn);
  // The OrNull form reports the same unknown name as nullopt where entityTypeFromName throws.
  EXPECT_EQ(entityTypeFromNameOrNull("Widget"), std::nullopt);
}

TEST(Enumerations, RolesProposeTheirModules) {
  const auto manager = defaultModules(UserRole::manager);
  // The size is asserted before manager[2] is read, since indexing past the end would be
  // undefined. The position is checked as well, so the order of the proposed modules counts.
  ASSERT_EQ(manager.size(), 6u);
  EXPECT_EQ(manager[2], TarvexModules::comandas);
  for (TarvexModules m : manager) EXPECT_NE(m, TarvexModules::settings);
  EXPECT_EQ(defaultModules(UserRole::admin).size(), 7u);
  ASSERT_EQ(defaultModules(UserRole::areaWorker).size(), 1u);
}

TEST(Enumerations, LabelsUseTheCatalogueKeys) {
  EXPECT_EQ(labelKey(ReturnReason::damaged), "sProductoDanado");
  EXPECT_EQ(labelKey(AuditAction::create), "commonCreate");
  EXPECT_EQ(labelKey(AuditAction::delete_), "commonDelete");
  EXPECT_EQ(labelKey(UserRole::areaWorker), "sTrabajadorDeArea");
  EXPECT_EQ(actionLabelKey(ComandaStatus::pendiente), "sIniciarPreparacion");
  // A delivered order has no next step, so its action text is empty.
  EXPECT_EQ(actionLabel(ComandaStatus::entregado), "");
  EXPECT_EQ(colorRoleFor(ComandaStatus::cancelado), ThemeColorRole::error);
}

TEST(Enumerations, StatusAndFrequencyColoursNameTheirThemeRoles) {
  using R = ThemeColorRole;
  using S = ComandaStatus;
  using F = FixedExpenseFrequency;
  const std::pair<S, R> statuses[] = {
      {S::bloqueado, R::onSurfaceVariant}, {S::pendiente, R::tertiary}, {S::enPreparacion, R::primary},
      {S::listo, R::secondary},            {S::entregado, R::onSurfaceVariant}, {S::cancelado, R::error},
  };
  // Comparing the table's size with the enum's count makes a newly added status fail here until it
  // gets a row, instead of going untested.
  ASSERT_EQ(std::size(statuses), enumCount<S>());
  for (const auto& [status, role] : statuses) EXPECT_EQ(colorRoleFor(status), role) << enumToString(status);
  const std::pair<F, R> frequencies[] = {
      {F::daily, R::tertiary}, {F::weekly, R::primary}, {F::monthly, R::secondary}, {F::annual, R::onSurfaceVariant}};
  // The same guard for frequencies: four rows for four members.
  ASSERT_EQ(std::size(frequencies), enumCount<F>());
  for (const auto& [frequency, role] : frequencies) EXPECT_EQ(colorRoleFor(frequency), role) << enumToString(frequency);
}

// Labels follow the default locale; a language the catalogue lacks gives Spanish.
TEST(Enumerations, LabelsFollowTheCurrentLanguage) {
  // The default locale outlives this test, so a destructor clears it even if an exception leaves
  // the body early; otherwise later tests would inherit "en_US".
  struct Restore {
    ~Restore() { clearDefaultLocaleName(); }
  } restore;
  // Swedish is the language the catalogue lacks, so the three labels below must come out in
  // Spanish.
  setDefaultLocaleName("sv_SE");
  EXPECT_EQ(label(MovementType::in_), "Entrada");
  EXPECT_EQ(label(UserRole::areaWorker), "Trabajador de \u00c1rea");
  EXPECT_EQ(actionLabel(ComandaStatus::pendiente), "Iniciar preparaci\u00f3n");
  setDefaultLocaleName("es");
  EXPECT_EQ(label(AuditAction::delete_), "Eliminar");
  setDefaultLocaleName("en_US");
  // Only a difference from the Spanish label is required, so rewording the English one does not
  // break the test.
  EXPECT_NE(label(ReturnReason::other), "Otro");
}

}  // namespace
}  // namespace tarvex
