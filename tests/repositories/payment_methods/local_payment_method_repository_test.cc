// SPDX-License-Identifier: MIT
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "data/daos/payment_methods_dao.h"
#include "repositories/payment_methods/payment_method_repository_provider.h"
#include "repositories/support/repository_fixture.h"
#include "support/failure_of.h"
#include "support/main_loop_runner.h"

namespace tarvex::testing {
namespace {

// Writes payment methods through the repository, then compares the database row with what the
// interceptor received. A stored write is handed over as one plain operation with the id and the
// model's map, while one that the database refuses is not handed over. The fixture's database
// already holds the built-in methods, so list checks compare against those instead of expecting an
// empty table.
class PaymentMethodRepositoryTest : public ::testing::Test {
 protected:
  void SetUp() override { methods = f.read(paymentMethodRepositoryProvider); }

  static PaymentMethodModel voucher() {
    return {.id = "voucher", .label = "Vale", .iconCode = 7, .colorValue = 9, .requiresEvidence = true,
            .isBuiltIn = false, .active = true, .sortOrder = 10};
  }

  // Reads the row past the repository, because the tests also need its creation time.
  std::optional<PaymentMethod> row(const std::string& id) {
    return runUntilComplete(f.db().paymentMethodsDao().getPaymentMethodById(id));
  }

  RepositoryFixture f;
  // Declared after the fixture, so it is destroyed first, while the container and database still
  // exist.
  std::shared_ptr<PaymentMethodRepository> methods;
};

TEST_F(PaymentMethodRepositoryTest, EachWriteIsHandedOverAsAPlainOperationWithTheModelsMap) {
  f.signIn(UserRole::cashier, "caja", "Caja");  // no role is required
  const CommandResult created = runUntilComplete(methods->create(voucher()));
  EXPECT_TRUE(created.success);
  EXPECT_EQ(created.resultEntityId, "voucher");
  EXPECT_EQ(runUntilComplete(methods->getById("voucher")), voucher());
  const DateTime createdAt = row("voucher")->createdAt;

  PaymentMethodModel changed = voucher();
  changed.label = "Vale regalo";
  changed.active = false;
  runUntilComplete(methods->update(changed));
  EXPECT_EQ(runUntilComplete(methods->getById("voucher")), changed);
  // The model carries no creation time, so the update must leave the stored one as it was.
  EXPECT_EQ(row("voucher")->createdAt, createdAt);

  runUntilComplete(methods->deleteById("voucher"));
  EXPECT_EQ(row("voucher"), std::nullopt);

  ASSERT_EQ(f.interceptor->calls.size(), 3u);
  // A delete has no row to send, so null is expected in its place.
  const std::vector<std::pair<std::string, Json>> expected{
      {"create paymentMethod", voucher().toMap()}, {"update paymentMethod", changed.toMap()}, {"delete paymentMethod", nullptr}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(f.interceptor->calls[i].method, expected[i].first);
    EXPECT_EQ(f.interceptor->calls[i].args["id"], "voucher");
    EXPECT_EQ(f.interceptor->calls[i].args["row"], expected[i].second);
  }
}

TEST_F(PaymentMethodRepositoryTest, AnUnknownIdIsUpdatedNowhereButStillHandedOverAndBuiltInMethodsMayGo) {
  // Nothing was created before, so the update matches no row. It neither inserts one nor fails,
  // and it is still handed over.
  runUntilComplete(methods->update(voucher()));
  EXPECT_EQ(row("voucher"), std::nullopt);
  ASSERT_EQ(f.interceptor->calls.size(), 1u);
  EXPECT_EQ(f.interceptor->calls[0].method, "update paymentMethod");

  // The built-in methods are seeded when the database opens.
  const std::vector<PaymentMethodModel> all = runUntilComplete(methods->getAll());
  // Found by its label, since the test does not know the id given at seeding.
  const auto house = std::find_if(all.begin(), all.end(), [](const auto& m) { return m.label == "Cuenta casa"; });
  // Must stop the test when nothing is found, because the iterator is dereferenced next.
  ASSERT_NE(house, all.end());
  runUntilComplete(methods->deleteById(house->id));
  EXPECT_EQ(row(house->id), std::nullopt);
}

TEST_F(PaymentMethodRepositoryTest, AWriteTheDatabaseRefusesHandsNothingOver) {
  PaymentMethodModel unnamed = voucher();
  unnamed.label = "";
  // failureOf answers "no failure" when nothing is thrown, so any other text means the empty label
  // was refused.
  EXPECT_NE(failureOf([&] { runUntilComplete(methods->create(unnamed)); }), "no failure");
  EXPECT_EQ(row("voucher"), std::nullopt);
  EXPECT_TRUE(f.interceptor->calls.empty());
}

TEST_F(PaymentMethodRepositoryTest, WatchActiveLeavesInactiveMethodsOut) {
  PaymentMethodModel off = voucher();
  off.id = "off";
  off.active = false;
  runUntilComplete(methods->create(off));
  const auto ids = [](const std::vector<PaymentMethodModel>& models) {
    std::vector<std::string> out;
    for (const PaymentMethodModel& model : models) out.push_back(model.id);
    return out;
  };
  const std::vector<PaymentMethodModel> all = waitForEmission(methods->watchAll());
  // Methods with equal sort order may stand in any order; only a falling order fails.
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.sortOrder < b.sortOrder; }));
  EXPECT_THAT(ids(all), ::testing::Contains("off"));
  const std::vector<PaymentMethodModel> active = waitForEmission(methods->watchActive());
  // Exactly one fewer: "off" is the only inactive method, so the seeded ones must all be listed.
  EXPECT_EQ(active.size(), all.size() - 1);
  EXPECT_THAT(ids(active), ::testing::Not(::testing::Contains("off")));
}

}  // namespace
}  // namespace tarvex::testing
