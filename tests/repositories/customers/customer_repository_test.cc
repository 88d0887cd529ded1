// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "repositories/customers/customer_repository_provider.h"
#include "repositories/customers/local_customer_repository.h"
#include "repositories/support/repository_fixture.h"
#include "support/failure_of.h"
#include "support/main_loop_runner.h"

namespace tarvex::testing {
namespace {

// Runs customer writes and reads through the repository that the fixture supplies, and checks two
// results: what a later read returns, and what the fixture's interceptor recorded as handed over.
// Futures are driven with runUntilComplete and a watched list with waitForEmission. The repository
// is read from the fixture during member initialisation, so the fixture has to stay declared
// first. Some tests clear the interceptor after their set-up writes, so that the recorded calls
// belong to the step being checked.
class CustomerRepositoryTest : public ::testing::Test {
 protected:
  RepositoryFixture fixture;
  std::shared_ptr<CustomerRepository> customers = fixture.read(customerRepositoryProvider);
};

TEST_F(CustomerRepositoryTest, CreateStoresTheCallersCustomerAndHandsItOverWithoutAnId) {
  const Customer ana{.id = "c1", .name = "Ana", .defaultDiscountValue = 0, .createdAt = DateTime::fromSeconds(1000)};
  const CommandResult created = runUntilComplete(customers->create(ana));
  EXPECT_TRUE(created.success);
  // The result carries no id even on success, because the customer is stored under the id the
  // caller chose, "c1".
  EXPECT_EQ(created.resultEntityId, std::nullopt);

  const Customer stored = *runUntilComplete(customers->getCustomerById("c1"));
  EXPECT_EQ(stored.createdAt, DateTime::fromSeconds(1000));
  EXPECT_EQ(stored.defaultDiscountType, std::nullopt);
  EXPECT_EQ(stored.updatedAt, std::nullopt);
  // A fatal assertion, because the next line indexes calls[0] and would read past the end if
  // nothing had been recorded.
  ASSERT_EQ(fixture.interceptor->methods(), std::vector<std::string>{"create customer"});
  const Json& handed = fixture.interceptor->calls[0].args;
  EXPECT_EQ(handed["id"], "c1");
  EXPECT_EQ(handed["row"]["name"], "Ana");
  // The stored row has its creation time (1000 s), but the handed row leaves that key out.
  EXPECT_FALSE(handed["row"].contains("createdAt"));
  EXPECT_EQ(handed["audit"]["details"], "Ana");
  // An unknown id is an empty optional, not a failure.
  EXPECT_EQ(runUntilComplete(customers->getCustomerById("nobody")), std::nullopt);
}

TEST_F(CustomerRepositoryTest, AnEditWritesContactDiscountAndTheCallersUpdateTimeButKeepsTheCreation) {
  runUntilComplete(customers->create({.id = "c1", .name = "Ana", .createdAt = DateTime::fromSeconds(1000)}));
  fixture.interceptor->clear();
  // The creation time of 7777 differs from the stored 1000 on purpose: if an edit overwrote it,
  // the comparison below would fail.
  const Customer edited{.id = "c1",
                        .name = "Ana María",
                        .phone = "555",
                        .email = "ana@example.com",
                        .address = "Calle 1",
                        .notes = "frecuente",
                        .defaultDiscountType = "percentage",
                        .defaultDiscountValue = 10,
                        .createdAt = DateTime::fromSeconds(7777),
                        .updatedAt = DateTime::fromSeconds(2000)};
  runUntilComplete(customers->update(edited));

  Customer expected = edited;
  // Only this field is put back, so comparing whole customers also proves that all the other
  // edited fields were written as given.
  expected.createdAt = DateTime::fromSeconds(1000);
  EXPECT_EQ(*runUntilComplete(customers->getCustomerById("c1")), expected);
  ASSERT_EQ(fixture.interceptor->methods(), std::vector<std::string>{"update customer"});
  EXPECT_EQ(fixture.interceptor->calls[0].args["row"]["name"], "Ana María");
}

TEST_F(CustomerRepositoryTest, ListsAreNewestFirstAndDeletesAreHandedOver) {
  runUntilComplete(customers->create({.id = "old", .name = "Ana", .createdAt = DateTime::fromSeconds(1000)}));
  runUntilComplete(customers->create({.id = "new", .name = "Beto", .createdAt = DateTime::fromSeconds(2000)}));
  // "old" is inserted first, so a list in insertion order would fail here and in the watched list
  // below.
  EXPECT_EQ(runUntilComplete(customers->getAll())[0].id, "new");
  EXPECT_EQ(waitForEmission(customers->watchAll())[1].id, "old");
  fixture.interceptor->clear();

  runUntilComplete(customers->deleteById("old"));
  EXPECT_EQ(runUntilComplete(customers->getAll()).size(), 1u);
  EXPECT_EQ(fixture.interceptor->methods(), std::vector<std::string>{"delete customer"});
}

TEST_F(CustomerRepositoryTest, ARefusedNameHandsNothingOver) {
  // The names are 0 and 256 characters long, giving the ids "c0" and "c256", so neither create can
  // be refused for a repeated id.
  for (std::string name : {std::string(), std::string(256, 'x')}) {
    EXPECT_NE(failureOf([&] {
                runUntilComplete(customers->create({.id = "c" + std::to_string(name.size()), .name = name}));
              }),
              "no failure");
  }
  EXPECT_TRUE(fixture.interceptor->calls.empty());
}

TEST_F(CustomerRepositoryTest, ADefaultDiscountOutOfRangeIsRefusedAndHandsNothingOver) {
  runUntilComplete(customers->create({.id = "c1", .name = "Ana"}));
  fixture.interceptor->clear();
  struct Case {
    std::optional<std::string> type;
    double value;
    std::string refused;
  };
  const std::string notValid = "El descuento debe ser un número igual o mayor que 0";
  // NaN makes every ordered comparison false, so a plain "below 0" test would let it through.
  // 1e300 is finite and positive but is still refused, with the same text as -5, while 150 as a
  // percentage gets its own message.
  const std::vector<Case> cases{
      {std::string("fixed"), 1e300, notValid},
      {std::string("fixed"), -5, notValid},
      {std::string("percentage"), std::numeric_limits<double>::quiet_NaN(), notValid},
      {std::string("percentage"), 150, "El descuento no puede exceder 100%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const Customer customer{.id = "c1", .name = "Ana", .defaultDiscountType = c.type, .defaultDiscountValue = c.value};
    EXPECT_EQ(failureOf([&] { runUntilComplete(customers->update(customer)); }), c.refused);
    // The same values go through create under an unused id, so both ways of writing have to refuse
    // with the same text.
    Customer fresh = customer;
    fresh.id = "c2";
    EXPECT_EQ(failureOf([&] { runUntilComplete(customers->create(fresh)); }), c.refused);
  }
  // Still 0 from the first create, which shows that none of the refused updates touched the row.
  EXPECT_EQ(runUntilComplete(customers->getCustomerById("c1"))->defaultDiscountValue, 0);
  EXPECT_EQ(runUntilComplete(customers->getCustomerById("c2")), std::nullopt);
  EXPECT_TRUE(fixture.interceptor->calls.empty());
}

}  // namespace
}  // namespace tarvex::testing
