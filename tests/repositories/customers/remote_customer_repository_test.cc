// SPDX-License-Identifier: MIT
// The customers of a client terminal, over the real sync server.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "repositories/customers/customer_repository_provider.h"
#include "repositories/customers/remote_customer_repository.h"
#include "repositories/support/remote_shop_fixture.h"

namespace tarvex {
namespace {

using testing::runUntilComplete;

// Drives a client terminal's customer repository through create, edit and delete, and checks the
// outcome from two sides: SQL on the stored rows, and the lists and lookups the client gets back.
// A watched list is recorded from the start, and awaitValue is given the number of the emission to
// wait for. After a write, rerunLiveQueries has to run before the next list is awaited.
Customer customer(const std::string& id, const std::string& name) {
  Customer row;
  row.id = id;
  row.name = name;
  row.phone = "555-0101";
  row.defaultDiscountType = "percentage";
  row.defaultDiscountValue = 10;
  row.createdAt = DateTime::now();
  return row;
}

class RemoteCustomerRepositoryTest : public testing::RemoteShopFixture {};

TEST_F(RemoteCustomerRepositoryTest, CustomersRoundTripThroughTheServer) {
  auto customers = repository(customerRepositoryProvider);
  // Confirms that the provider chose the remote implementation; otherwise the rest could pass
  // without going through the server.
  ASSERT_NE(std::dynamic_pointer_cast<RemoteCustomerRepository>(customers), nullptr);
  auto lists = record(customers->watchAll());
  EXPECT_TRUE(awaitValue(lists).empty());

  ASSERT_TRUE(runUntilComplete(customers->create(customer("cu1", "Lucía"))).success);
  // The discount is stored as a floating-point number, so joining it to text gives "10.0" and not
  // "10".
  EXPECT_EQ(text("SELECT name || ' ' || phone || ' ' || default_discount_type || ' ' || default_discount_value "
                 "FROM customers WHERE id = 'cu1'"),
            "Lucía 555-0101 percentage 10.0");
  rerunLiveQueries();
  // The first emission was the empty list, so the list holding the new customer is the second.
  ASSERT_EQ(awaitValue(lists, 2).size(), 1u);
  EXPECT_EQ(lists->back().front().name, "Lucía");

  const std::optional<Customer> found = runUntilComplete(customers->getCustomerById("cu1"));
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->defaultDiscountValue, 10);
  EXPECT_FALSE(runUntilComplete(customers->getCustomerById("cu-nobody")).has_value());

  Customer edited = *found;
  edited.name = "Lucía Pérez";
  edited.defaultDiscountType = std::nullopt;
  edited.defaultDiscountValue = 0;
  edited.updatedAt = DateTime::now();
  ASSERT_TRUE(runUntilComplete(customers->update(edited)).success);
  // In SQL, joining text with NULL gives NULL, so IFNULL is needed to see the cleared discount
  // type as "-".
  EXPECT_EQ(text("SELECT name || ' ' || IFNULL(default_discount_type, '-') FROM customers WHERE id = 'cu1'"),
            "Lucía Pérez -");
  rerunLiveQueries();
  EXPECT_EQ(awaitValue(lists, 3).front().name, "Lucía Pérez");

  ASSERT_TRUE(runUntilComplete(customers->deleteById("cu1")).success);
  EXPECT_EQ(count("customers"), 0);
  EXPECT_TRUE(runUntilComplete(customers->getAll()).empty());
}

TEST_F(RemoteCustomerRepositoryTest, ARefusedWriteIsAFailedResult) {
  auto customers = repository(customerRepositoryProvider);
  // A refusal comes back as a result with success false, so no exception has to be caught here.
  const CommandResult unnamed = runUntilComplete(customers->create(customer("cu2", "")));
  EXPECT_FALSE(unnamed.success);
  EXPECT_EQ(count("customers"), 0);
}

}  // namespace
}  // namespace tarvex
