// SPDX-License-Identifier: MIT
// The pre-sales of a client terminal against the real sync server.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "repositories/pre_sales/pre_sale_repository_provider.h"
#include "repositories/pre_sales/remote_pre_sale_repository.h"
#include "repositories/support/remote_shop_fixture.h"
#include "support/failure_of.h"

namespace tarvex {
namespace {

using testing::failureOf;
using testing::runUntilComplete;

// Checks the pre-sale repository from two sides: by its own answers and by SQL on the stored rows.
// SetUp lets the base fixture build first and then asks it for the repository. The tests rely on
// rows that are already there, cart c1 with its active pre-sale ps1, so the row count starts at
// one.
class RemotePreSaleRepositoryTest : public testing::RemoteShopFixture {
 protected:
  void SetUp() override {
    RemoteShopFixture::SetUp();
    preSales = repository(preSaleRepositoryProvider);
  }
  std::shared_ptr<PreSaleRepository> preSales;
};

TEST_F(RemotePreSaleRepositoryTest, TheServerKeepsOneActivePreSalePerCart) {
  ASSERT_NE(std::dynamic_pointer_cast<RemotePreSaleRepository>(preSales), nullptr);
  const std::optional<PreSale> ofCart = runUntilComplete(preSales->getByCartInstanceId("c1"));
  ASSERT_TRUE(ofCart.has_value());
  EXPECT_EQ(ofCart->id, "ps1");
  EXPECT_EQ(runUntilComplete(preSales->getById("ps1"))->status, PreSaleStatus::active);
  EXPECT_FALSE(runUntilComplete(preSales->getById("ps-unknown")).has_value());

  // Asking again for a cart that has an active pre-sale answers the existing id and adds no row.
  EXPECT_EQ(runUntilComplete(preSales->createPreSale(std::string("c1"))), "ps1");
  EXPECT_EQ(count("pre_sales"), 1);

  const std::string loose = runUntilComplete(preSales->createPreSale(std::nullopt));
  EXPECT_NE(loose, "ps1");
  // COALESCE is needed because joining a NULL with || makes the whole text NULL in SQL.
  EXPECT_EQ(text("SELECT status || '/' || COALESCE(cart_instance_id, '-') FROM pre_sales WHERE id = '" + loose + "'"),
            "active/-");
}

TEST_F(RemotePreSaleRepositoryTest, APaidPreSaleIsNotTheCartsUntilItIsResetToActive) {
  // The sale goes in first, so that sale_id 's1' names an existing row.
  exec("INSERT INTO sales (id, total, amount_paid, change, working_turn_id) VALUES ('s1', 4, 4, 0, 't1')");
  exec("UPDATE pre_sales SET status = 'paid', sale_id = 's1' WHERE id = 'ps1'");
  EXPECT_FALSE(runUntilComplete(preSales->getByCartInstanceId("c1")).has_value());

  runUntilComplete(preSales->resetToActive("ps1"));
  EXPECT_EQ(text("SELECT status || '/' || COALESCE(sale_id, '-') FROM pre_sales WHERE id = 'ps1'"), "active/-");
  EXPECT_EQ(runUntilComplete(preSales->getByCartInstanceId("c1"))->id, "ps1");
}

TEST_F(RemotePreSaleRepositoryTest, ARefusedWriteRaisesTheServersMessage) {
  const std::string failure = failureOf([&] { runUntilComplete(preSales->createPreSale(std::string("c-unknown"))); });
  // The two inequalities rule out success and the generic text without fixing the server's exact
  // wording.
  EXPECT_NE(failure, "no failure");
  EXPECT_NE(failure, "createPreSale failed") << "the server's own message";
  EXPECT_EQ(count("pre_sales"), 1);
}

}  // namespace
}  // namespace tarvex
