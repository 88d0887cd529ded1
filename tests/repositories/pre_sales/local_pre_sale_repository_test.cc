// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "data/daos/cart_dao.h"
#include "data/daos/pre_sales_dao.h"
#include "repositories/pre_sales/pre_sale_repository_provider.h"
#include "repositories/support/repository_fixture.h"
#include "support/main_loop_runner.h"

namespace tarvex::testing {
namespace {

// Exercises the pre-sale repository over a fixture database holding one administrator and one
// cart. SetUp adds the user first, because the cart is created in that user's name, and reads the
// repository last. The tests act through the repository, set the paid status by plain SQL, and
// check the result with the repository's lookups, a raw row count and the interceptor's record.
class PreSaleRepositoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    f.addUser("admin", UserRole::admin);
    cartId = runUntilComplete(f.db().cartDao().createCartInstance("admin", "Caja"));
    preSales = f.read(preSaleRepositoryProvider);
  }

  std::int64_t storedPreSales() {
    // COUNT gives one row even for an empty table, so both at(0) calls hold; std::get throws if
    // the value is not an integer.
    return std::get<std::int64_t>(runUntilComplete(f.db().customSelect("SELECT COUNT(*) FROM pre_sales")).at(0).at(0));
  }

  RepositoryFixture f;
  std::string cartId;
  std::shared_ptr<PreSaleRepository> preSales;
};

TEST_F(PreSaleRepositoryTest, ACartKeepsOneActivePreSaleUntilItIsPaidAndAResetMakesItActiveAgain) {
  const std::string first = runUntilComplete(preSales->createPreSale(cartId));
  EXPECT_EQ(runUntilComplete(preSales->createPreSale(cartId)), first);
  EXPECT_EQ(storedPreSales(), 1);
  EXPECT_EQ(runUntilComplete(preSales->getByCartInstanceId(cartId))->id, first);

  // No WHERE is needed, as the check above found a single row.
  runUntilComplete(f.db().customStatement("UPDATE pre_sales SET status = 'paid'"));
  // The lookup by cart passes over a paid pre-sale, while the lookup by id still finds it.
  EXPECT_EQ(runUntilComplete(preSales->getByCartInstanceId(cartId)), std::nullopt);
  EXPECT_EQ(runUntilComplete(preSales->getById(first))->status, PreSaleStatus::paid);

  runUntilComplete(preSales->resetToActive(first));
  const PreSale reset = runUntilComplete(preSales->getById(first)).value();
  EXPECT_EQ(reset.status, PreSaleStatus::active);
  EXPECT_EQ(reset.saleId, std::nullopt);
  runUntilComplete(preSales->resetToActive("gone"));  // changes nothing, fails nothing
  // The new pre-sale goes to the other terminals once; the one given back again does not.
  ASSERT_EQ(f.interceptor->methods(), std::vector<std::string>{"create preSale"});
  EXPECT_EQ(f.interceptor->calls[0].args["id"], first);
  EXPECT_EQ(f.interceptor->calls[0].args["row"]["cartInstanceId"], cartId);
}

TEST_F(PreSaleRepositoryTest, WithoutACartEachCreateStoresANewPreSaleOfNoCart) {
  const std::string a = runUntilComplete(preSales->createPreSale(std::nullopt));
  const std::string b = runUntilComplete(preSales->createPreSale(std::nullopt));
  // Having no cart in common is not a match: the second call must not return the first pre-sale,
  // as it would for a real cart.
  EXPECT_NE(a, b);
  const PreSale stored = runUntilComplete(preSales->getById(a)).value();
  EXPECT_EQ(stored.cartInstanceId, std::nullopt);
  EXPECT_EQ(stored.status, PreSaleStatus::active);
}

}  // namespace
}  // namespace tarvex::testing
