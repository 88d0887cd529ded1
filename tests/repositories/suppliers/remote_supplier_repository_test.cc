// SPDX-License-Identifier: MIT
// Suppliers in client mode over the real sync server: plain commands and the
// server's "watchAll:supplier".
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "repositories/suppliers/remote_supplier_repository.h"
#include "repositories/suppliers/supplier_repository_provider.h"
#include "repositories/support/remote_shop_fixture.h"

namespace tarvex {
namespace {

using testing::runUntilComplete;

// Takes one supplier through creation, editing and deletion from a client terminal, checking the
// server's tables after each command and the watched list after each re-run. A single subscription
// stays open throughout, so awaitValue() counts its values from the start: 1 is the empty list, 2
// the creation, 3 the edit and 4 the deletion. Each write must be followed by rerunLiveQueries()
// before the next value is awaited.
std::vector<std::string> namesOf(const std::vector<Supplier>& suppliers) {
  std::vector<std::string> names;
  for (const Supplier& supplier : suppliers) names.push_back(supplier.name);
  return names;
}

class RemoteSupplierRepositoryTest : public testing::RemoteShopFixture {};

TEST_F(RemoteSupplierRepositoryTest, SuppliersAreWrittenByCommandAndReadFromTheServer) {
  auto suppliers = repository(supplierRepositoryProvider);
  ASSERT_NE(std::dynamic_pointer_cast<RemoteSupplierRepository>(suppliers), nullptr);
  auto lists = record(suppliers->watchAll());
  EXPECT_TRUE(awaitValue(lists).empty());

  Supplier mill{.id = "sup-1", .name = "Molinos del Sur", .phone = std::string("555-0101"),
                .createdAt = DateTime::now()};
  ASSERT_TRUE(runUntilComplete(suppliers->create(mill)).success);
  // In SQL, joining text with NULL gives NULL, so this one comparison fails if either column was
  // not stored.
  EXPECT_EQ(text("SELECT name || ' ' || phone FROM suppliers WHERE id = 'sup-1'"), "Molinos del Sur 555-0101");
  rerunLiveQueries();
  EXPECT_EQ(namesOf(awaitValue(lists, 2)), std::vector<std::string>{"Molinos del Sur"});

  mill.name = "Molinos del Norte";
  mill.notes = std::string("entrega los martes");
  // The record was created without notes, so this also covers an update that fills an empty field.
  ASSERT_TRUE(runUntilComplete(suppliers->update(mill)).success);
  EXPECT_EQ(text("SELECT name || ' ' || notes FROM suppliers WHERE id = 'sup-1'"),
            "Molinos del Norte entrega los martes");
  rerunLiveQueries();  // until then a one-shot read shares the open live query's last rows
  EXPECT_EQ(namesOf(awaitValue(lists, 3)), std::vector<std::string>{"Molinos del Norte"});
  EXPECT_EQ(namesOf(runUntilComplete(suppliers->getAll())), std::vector<std::string>{"Molinos del Norte"});

  ASSERT_TRUE(runUntilComplete(suppliers->deleteById("sup-1")).success);
  EXPECT_EQ(count("suppliers"), 0);
  rerunLiveQueries();
  EXPECT_TRUE(awaitValue(lists, 4).empty());
}

}  // namespace
}  // namespace tarvex
