// SPDX-License-Identifier: MIT
// Product categories over a real database file: the local repository's
// writes and hand-overs, the categories stream and the navigator's selection.
#include <gtest/gtest.h>

#include "data/daos/products_dao.h"
#include "repositories/product_categories/product_category_repository_provider.h"
#include "repositories/product_categories/product_category_selection.h"
#include "repositories/support/repository_fixture.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using testing::runUntilComplete;

// Writes categories through the repository and checks the stored rows, the calls the interceptor
// recorded and the lists the stream emits. Products are made directly through their DAO, since
// they only serve to show what a category's deletion does to them. The repository comes from the
// fixture's container, so both work on the same database and interceptor.
class ProductCategoriesTest : public ::testing::Test {
 protected:
  ProductCategory category(std::string id, std::string name) {
    return {.id = std::move(id), .name = std::move(name), .iconCode = 0xe1, .colorValue = 0xff00ff00};
  }
  // The product must exist, as the optional is dereferenced unchecked. An empty answer therefore
  // means a product without a category.
  std::optional<std::string> categoryOf(const std::string& productId) {
    return runUntilComplete(fx.db().productsDao().getProductById(productId))->categoryId;
  }

  testing::RepositoryFixture fx;
  std::shared_ptr<ProductCategoryRepository> repo = fx.read(productCategoryRepositoryProvider);
};

TEST_F(ProductCategoriesTest, CreateAnswersTheIdAndUpdateOfAnUnknownIdInserts) {
  const CommandResult created = runUntilComplete(repo->create(category("c1", "Postres")));
  EXPECT_EQ(created.resultEntityId, "c1");
  // No c2 is stored yet, so this inserts it, but it is still handed over as an update.
  runUntilComplete(repo->update(category("c2", "Bebidas")));
  const auto all = runUntilComplete(repo->getAll());
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].name, "Bebidas");  // by name, whatever the creation times

  ASSERT_EQ(fx.interceptor->methods(), (std::vector<std::string>{"create productCategory", "update productCategory"}));
  EXPECT_EQ(fx.interceptor->calls[1].args["row"]["name"], "Bebidas");

  // A failed write hands nothing over.
  fx.interceptor->clear();
  // The id c3 is new; the name, already taken by c1, is what makes the write fail.
  EXPECT_ANY_THROW(runUntilComplete(repo->create(category("c3", "Postres"))));
  EXPECT_TRUE(fx.interceptor->calls.empty());
}

TEST_F(ProductCategoriesTest, DeleteTakesTheCategoryOffItsProductsAndHandsOnlyTheDeleteOver) {
  runUntilComplete(repo->create(category("c1", "Postres")));
  for (const char* id : {"p1", "p2", "p3"}) {
    runUntilComplete(fx.db().productsDao().createProduct(
        {.id = std::string(id), .name = std::string(id), .categoryId = std::optional<std::string>("c1")}));
  }
  // This one never had a category. With the three that lose theirs it makes the four uncategorized
  // products counted below.
  runUntilComplete(fx.db().productsDao().createProduct({.id = std::string("free"), .name = std::string("Libre")}));
  fx.interceptor->clear();

  runUntilComplete(repo->deleteById("c1"));
  EXPECT_EQ(runUntilComplete(repo->getById("c1")), std::nullopt);
  for (const char* id : {"p1", "p2", "p3"}) EXPECT_EQ(categoryOf(id), std::nullopt);
  // Three product rows change as well, yet no product update is recorded for them.
  EXPECT_EQ(fx.interceptor->methods(), std::vector<std::string>{"delete productCategory"});

  // A navigator on the deleted category shows none; on uncategorized, all four.
  int byDeleted = 0;
  int uncategorized = 0;
  for (const Product& p : runUntilComplete(fx.db().productsDao().getAllProducts())) {
    // The bool adds as 0 or 1, so the sum counts the matching products.
    byDeleted += selects(ProductsByCategory{"c1"}, p);
    uncategorized += selects(UncategorizedProducts{}, p);
    EXPECT_TRUE(selects(AllProductCategories{}, p));
  }
  EXPECT_EQ(byDeleted, 0);
  EXPECT_EQ(uncategorized, 4);
}

TEST_F(ProductCategoriesTest, TheStreamFollowsTheCategories) {
  // Declared before the subscription and so destroyed after it, because the callback writes to it
  // by reference.
  std::vector<std::vector<ProductCategory>> seen;
  Subscription listening = fx.container->listen(productCategoriesStreamProvider,
                                                [&](const AsyncValue<std::vector<ProductCategory>>& value) {
                                                  // States without a value, such as loading, add no
                                                  // entry.
                                                  if (value.hasValue()) seen.push_back(value.value());
                                                });
  testing::runUntil([&] { return !seen.empty(); }, testing::kDefaultTimeout, "the first list");
  EXPECT_TRUE(seen.back().empty());
  runUntilComplete(repo->create(category("c1", "Postres")));
  // Calling back() is valid here only because the first wait ended with a non-empty list.
  testing::runUntil([&] { return seen.back().size() == 1; }, testing::kDefaultTimeout, "the new category");
  EXPECT_EQ(ProductCategorySelection(ProductsByCategory{"c1"}), ProductCategorySelection(ProductsByCategory{"c1"}));
  EXPECT_NE(ProductCategorySelection(ProductsByCategory{"c1"}), ProductCategorySelection(UncategorizedProducts{}));
}

}  // namespace
}  // namespace tarvex
