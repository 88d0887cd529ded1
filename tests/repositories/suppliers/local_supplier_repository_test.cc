// SPDX-License-Identifier: MIT
// Suppliers through their repository over a real database file: every field
// of the caller's record stored, and the stored record handed over after it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/daos/purchases_dao.h"
#include "data/daos/suppliers_dao.h"
#include "repositories/suppliers/local_supplier_repository.h"
#include "repositories/suppliers/supplier_repository_provider.h"
#include "repositories/support/stock_repository_fixture.h"
#include "support/failure_of.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using testing::failureOf;
using testing::runUntilComplete;

// Exercises the supplier repository over a real database file, checking both what is stored and
// what is handed to the interceptor. The helper builds a record with every field filled, so
// whole-record comparisons notice a lost column. Writes go through suppliers(), stored() reads the
// row back through the DAO, and the recording interceptor keeps the changes in order until it is
// cleared. The last test uses a second connection and a forced failure to check how the hand-over
// relates to the transaction.
Supplier supplier(std::string id, std::string name) {
  return Supplier{.id = std::move(id),
                  .name = std::move(name),
                  .contact = std::string("Rosa"),
                  .phone = std::string("555-0101"),
                  .email = std::string("rosa@example.com"),
                  .address = std::string("Calle 1"),
                  .notes = std::string("paga a 30 días"),
                  .createdAt = DateTime::fromSeconds(1'700'000'000),
                  .updatedAt = DateTime::fromSeconds(1'700'000'500)};
}

class LocalSupplierRepositoryTest : public ::testing::Test, public testing::StockRepositoryFixture {
 protected:
  // The purchase created in the deletion test names this user.
  LocalSupplierRepositoryTest() { addUser("admin", UserRole::admin); }
  std::shared_ptr<SupplierRepository> suppliers() { return read(supplierRepositoryProvider); }
  std::optional<Supplier> stored(const std::string& id) {
    return runUntilComplete(db().suppliersDao().getSupplierById(id));
  }
};

TEST_F(LocalSupplierRepositoryTest, CreatingAndEditingStoreEveryFieldOfTheRecordAndHandItOver) {
  const Supplier created = supplier("sup-1", "Lácteos Rosa");
  const CommandResult result = runUntilComplete(suppliers()->create(created));
  EXPECT_TRUE(result.success);
  // The caller supplied the id, and the result doesn't repeat it.
  EXPECT_EQ(result.resultEntityId, std::nullopt);
  EXPECT_EQ(stored("sup-1"), created);

  // The edit changes a value, clears an optional field and moves both dates. Comparing the whole
  // record afterwards shows that an update replaces createdAt and notes too, and doesn't keep the
  // old values.
  Supplier edited = created;
  edited.name = "Lácteos Rosa SA";
  edited.notes = std::nullopt;
  edited.createdAt = DateTime::fromSeconds(1'600'000'000);
  edited.updatedAt = DateTime::fromSeconds(1'700'001'000);
  EXPECT_TRUE(runUntilComplete(suppliers()->update(edited)).success);
  EXPECT_EQ(stored("sup-1"), edited);

  ASSERT_EQ(interceptor->methods(), (std::vector<std::string>{"create supplier", "update supplier"}));
  EXPECT_EQ(interceptor->calls[0].args["row"]["name"], "Lácteos Rosa");
  EXPECT_EQ(interceptor->calls[1].args["row"]["name"], "Lácteos Rosa SA");
  EXPECT_EQ(interceptor->calls[1].args["row"]["notes"], nullptr);
  // The new createdAt is stored in this database, yet the row handed over for an update leaves it
  // out.
  EXPECT_FALSE(interceptor->calls[1].args["row"].contains("createdAt"));
}

TEST_F(LocalSupplierRepositoryTest, ARecordWithoutIdGetsANewOneAndIsHandedOverUnderIt) {
  // An empty id asks the repository to make one. The test learns it from the stored row, then
  // expects the same id in the hand-over, both beside the row and inside it.
  runUntilComplete(suppliers()->create(supplier("", "Sin id")));
  const std::vector<Supplier> all = runUntilComplete(suppliers()->getAll());
  ASSERT_EQ(all.size(), 1u);
  EXPECT_FALSE(all[0].id.empty());
  EXPECT_EQ(interceptor->calls.at(0).args["id"], all[0].id);
  EXPECT_EQ(interceptor->calls.at(0).args["row"]["id"], all[0].id);
}

TEST_F(LocalSupplierRepositoryTest, DeletingLeavesPurchasesTheirSupplierIdAndHandsOverTheId) {
  runUntilComplete(suppliers()->create(supplier("sup-1", "Lácteos Rosa")));
  const std::string purchase = runUntilComplete(
      db().purchasesDao().createPurchase({}, "admin", {.supplierId = std::string("sup-1")}));
  interceptor->clear();
  EXPECT_TRUE(runUntilComplete(suppliers()->deleteById("sup-1")).success);
  EXPECT_EQ(stored("sup-1"), std::nullopt);
  // Deleting a supplier neither removes its purchases nor clears their reference, so a purchase
  // may name a supplier that no longer exists.
  EXPECT_EQ(runUntilComplete(db().purchasesDao().getPurchaseById(purchase))->supplierId, "sup-1");
  ASSERT_EQ(interceptor->methods(), std::vector<std::string>{"delete supplier"});
  EXPECT_EQ(interceptor->calls[0].args["id"], "sup-1");

  interceptor->clear();
  // Deleting or updating a missing supplier still reports success. The update doesn't insert the
  // row either, so success alone doesn't prove that anything was written.
  EXPECT_TRUE(runUntilComplete(suppliers()->deleteById("sup-1")).success);
  EXPECT_TRUE(runUntilComplete(suppliers()->update(supplier("sup-1", "Nadie"))).success);
  EXPECT_EQ(stored("sup-1"), std::nullopt);
  EXPECT_TRUE(interceptor->calls.empty());  // nothing was written, nothing to hand over
}

TEST_F(LocalSupplierRepositoryTest, DataLayerFailuresPassThroughAndHandNothingOver) {
  runUntilComplete(suppliers()->create(supplier("sup-1", "Lácteos Rosa")));
  interceptor->clear();
  // Only the fact of a failure is checked, not its text. The first record must survive the
  // duplicate id unchanged.
  const std::string duplicate = failureOf([&] { runUntilComplete(suppliers()->create(supplier("sup-1", "Otro"))); });
  EXPECT_NE(duplicate, "no failure");
  EXPECT_EQ(stored("sup-1")->name, "Lácteos Rosa");
  EXPECT_TRUE(interceptor->calls.empty());
}

TEST_F(LocalSupplierRepositoryTest, HandOversFollowTheWriteAndAFailedOneTakesItBack) {
  // The probe reads the file through its own connection after each write. It sees "Primero", then
  // "Segundo", then a count of 0; a hand-over made before the commit would find the previous
  // state.
  auto probe = std::make_shared<testing::CommitProbeInterceptor>(*this);
  // The aliasing shared_ptr points at the DAO but shares ownership of the database, so the DAO
  // can't outlive the database that holds it.
  LocalSupplierRepository repository(std::shared_ptr<SuppliersDao>(database, &db().suppliersDao()), probe);
  runUntilComplete(repository.create(supplier("sup-1", "Primero")));
  runUntilComplete(repository.update(supplier("sup-1", "Segundo")));
  runUntilComplete(repository.deleteById("sup-1"));
  EXPECT_EQ(probe->seen,
            (std::vector<std::string>{"create supplier Primero", "update supplier Segundo", "delete supplier 0"}));

  // This arms the fixture's interceptor, which suppliers() uses, not the probe. It throws after
  // the insert but within the transaction, so "sup-2" is rolled back; "sup-1" was already deleted,
  // which leaves the watched list empty.
  interceptor->failNext = true;
  EXPECT_THROW(runUntilComplete(suppliers()->create(supplier("sup-2", "Tercero"))), std::exception);
  EXPECT_FALSE(stored("sup-2").has_value());
  EXPECT_TRUE(testing::waitForEmission(suppliers()->watchAll()).empty());
}

}  // namespace
}  // namespace tarvex
