// SPDX-License-Identifier: MIT
#include "presentation/payment_methods/payment_methods_operations.h"

#include <gtest/gtest.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "repositories/payment_methods/payment_method_repository_provider.h"
#include "support/failure_of.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"

namespace tarvex {
namespace {

using testing::failureOf;
using testing::runUntilComplete;

// Tests payment methods from the pure list functions up to the stored rows. movedPaymentMethods
// gives the new order, reorderWrites reduces it to the rows whose sort order must change, and
// listedPaymentMethods drops what users should not see. The fixture then runs the same steps
// through a provider container over a database file, reading the rows back after the writes. This
// helper builds a model in which only id, order, label and the built-in flag matter.
PaymentMethodModel method(std::string id, std::int64_t sortOrder, std::string label = "", bool builtIn = false) {
  return {.id = id, .label = label.empty() ? id : label, .iconCode = 1, .colorValue = 2, .isBuiltIn = builtIn,
          .active = true, .sortOrder = sortOrder};
}

// Joins id and sort order, as in "b:1", so that one comparison covers which rows are there, their
// sequence and their new positions.
std::vector<std::string> idsOf(const std::vector<PaymentMethodModel>& methods) {
  std::vector<std::string> ids;
  for (const auto& m : methods) ids.push_back(m.id + ":" + std::to_string(m.sortOrder));
  return ids;
}

TEST(PaymentMethodReorderTest, OnlyTheMethodsWhosePositionChangedAreWritten) {
  const std::vector<PaymentMethodModel> four = {method("a", 0), method("b", 1), method("c", 2), method("d", 3)};
  struct Case {
    const char* name;
    std::size_t from;
    std::size_t to;
    std::vector<std::string> writes;
  };
  // The target is a gap in the list as it was before the move, not a final index. Moving b from 1
  // to 2 therefore changes nothing, while 1 to 3 puts it after c: a, c, b, d, where only c and b
  // no longer match their sort order. The end of the list is 4, one past the last index.
  const std::vector<Case> cases = {
      {"onto its own place", 1, 1, {}},
      {"just after itself", 1, 2, {}},
      {"the last to the top", 3, 0, {"d:0", "a:1", "b:2", "c:3"}},
      {"one place down", 1, 3, {"c:1", "b:2"}},
      {"to the end", 0, 4, {"b:0", "c:1", "d:2", "a:3"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(idsOf(reorderWrites(movedPaymentMethods(four, c.from, c.to))), c.writes) << c.name;
  // Sort orders with gaps are closed up by the first reorder.
  EXPECT_EQ(idsOf(reorderWrites({method("a", 0), method("b", 5)})), std::vector<std::string>{"b:1"});
}

TEST(PaymentMethodListTest, TheHouseAccountAndLaterNamesakesAreNotListed) {
  // Labels are compared without regard to case or outer spaces, so "  zelle " counts as a second
  // "Zelle" and the earlier row stays. "mine" has the label of the hidden house account but is not
  // built in; it is listed, so a hidden row does not use up its name.
  setDefaultLocaleName("en");
  const std::vector<PaymentMethodModel> all = {method("cash", 0, "Efectivo", true), method("house", 1, "Cuenta casa", true),
                                               method("zelle", 2, "Zelle"), method("zelle2", 3, "  zelle "),
                                               method("mine", 4, "Cuenta casa")};
  EXPECT_EQ(idsOf(listedPaymentMethods(all)), (std::vector<std::string>{"cash:0", "zelle:2", "mine:4"}));
  clearDefaultLocaleName();
}

class PaymentMethodWritesTest : public ::testing::Test {
 protected:
  PaymentMethodWritesTest() {
    setDefaultLocaleName("en");
    // Providers read from this container get the test's own database, so the operations and
    // stored() work on the same file.
    container = std::make_unique<ProviderContainer>(std::vector<Override>{databaseProvider.overrideWithValue(database)});
  }
  ~PaymentMethodWritesTest() override {
    // The container goes first because its providers use the database, which is then closed while
    // its folder still exists.
    container.reset();
    runUntilComplete(database->close());
    clearDefaultLocaleName();
  }
  std::vector<PaymentMethodModel> stored() {
    return runUntilComplete(container->read(paymentMethodRepositoryProvider)->getAll());
  }

  testing::TemporaryFolder folder;
  // Built from folder's path, so folder must stay declared above it; that order also removes the
  // folder only after the database object is gone.
  std::shared_ptr<AppDatabase> database =
      std::make_shared<AppDatabase>(AppDatabase::Options{(folder.path() / "db.sqlite").string(), nullptr, false});
  std::unique_ptr<ProviderContainer> container;
};

TEST_F(PaymentMethodWritesTest, CreateUpdateReorderAndDeleteGoThroughTheRepository) {
  // Counted and not written as a number, so the test holds however many methods a new database
  // starts with.
  const std::size_t seeded = stored().size();
  runUntilComplete(createPaymentMethod(*container, {.label = "Zelle", .iconCode = 61578, .colorValue = 0xFF1976D2,
                                                    .sortOrder = static_cast<std::int64_t>(seeded)}));
  std::vector<PaymentMethodModel> all = stored();
  ASSERT_EQ(all.size(), seeded + 1);
  const PaymentMethodModel zelle = all.back();
  EXPECT_EQ(zelle.label, "Zelle");
  EXPECT_FALSE(zelle.isBuiltIn);

  // The sort order is passed on unchanged, which keeps the method last, where all.back() looks for
  // it.
  runUntilComplete(updatePaymentMethod(*container, zelle.id,
                                       {.label = "Zelle US", .iconCode = 5, .colorValue = 6, .requiresEvidence = true,
                                        .active = false, .sortOrder = zelle.sortOrder}));
  all = stored();
  EXPECT_EQ(all.back().label, "Zelle US");
  EXPECT_TRUE(all.back().requiresEvidence);
  EXPECT_FALSE(all.back().active);

  // The new one to the top.
  runUntilComplete(reorderPaymentMethods(*container, movedPaymentMethods(all, all.size() - 1, 0)));
  EXPECT_EQ(stored().front().id, zelle.id);

  runUntilComplete(deletePaymentMethod(*container, zelle.id));
  EXPECT_EQ(stored().size(), seeded);
  // Updating a method that is gone is an error, whereas deleting an id that was never stored
  // passes quietly below.
  EXPECT_EQ(failureOf([&] { runUntilComplete(updatePaymentMethod(*container, zelle.id, {.label = "x"})); }),
            "Payment method not found");
  runUntilComplete(deletePaymentMethod(*container, "never-stored"));
}

}  // namespace
}  // namespace tarvex
