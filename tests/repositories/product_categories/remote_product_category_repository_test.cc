// SPDX-License-Identifier: MIT
// The product categories of a client terminal, on the real sync server.
#include "repositories/product_categories/remote_product_category_repository.h"

#include <gtest/gtest.h>

#include "repositories/product_categories/product_category_repository_provider.h"
#include "repositories/support/remote_shop_fixture.h"

namespace tarvex {
namespace {

using testing::runUntil;
using testing::runUntilComplete;
using testing::TestSyncSocket;

ProductCategory category(const std::string& id, const std::string& name) {
  ProductCategory row;
  row.id = id;
  row.name = name;
  row.iconCode = 0xe532;
  row.colorValue = 0xff2196f3;
  row.createdAt = DateTime::now();
  return row;
}

std::vector<std::string> namesOf(const std::vector<ProductCategory>& categories) {
  std::vector<std::string> names;
  for (const ProductCategory& row : categories) names.push_back(row.name);
  return names;
}

class RemoteProductCategoryRepositoryTest : public testing::RemoteShopFixture {};

TEST_F(RemoteProductCategoryRepositoryTest, WritesReachTheServerAndTheListFollowsByName) {
  auto repo = repository(productCategoryRepositoryProvider);
  ASSERT_NE(std::dynamic_pointer_cast<RemoteProductCategoryRepository>(repo), nullptr);
  auto lists = std::make_shared<std::vector<std::vector<ProductCategory>>>();
  subscriptions.push_back(terminal->container->listen(
      productCategoriesStreamProvider, [lists](const AsyncValue<std::vector<ProductCategory>>& value) {
        if (value.hasValue()) lists->push_back(value.value());
      }));
  EXPECT_TRUE(awaitValue(lists).empty());

  const CommandResult created = runUntilComplete(repo->create(category("pc-postres", "Postres")));
  ASSERT_TRUE(created.success) << created.errorMessage.value_or("");
  EXPECT_EQ(created.resultEntityId, "pc-postres");  // the form reads the new category back by it
  ASSERT_TRUE(runUntilComplete(repo->create(category("pc-bebidas", "Bebidas"))).success);
  EXPECT_EQ(text("SELECT icon_code || ' ' || color_value FROM product_categories WHERE id = 'pc-bebidas'"),
            std::to_string(0xe532) + " " + std::to_string(0xff2196f3));
  rerunLiveQueries();
  runUntil([&] { return !lists->empty() && lists->back().size() == 2; }, std::chrono::seconds(5), "both categories");
  EXPECT_EQ(namesOf(lists->back()), (std::vector<std::string>{"Bebidas", "Postres"}));

  // An update of an id the server does not have inserts it.
  ASSERT_TRUE(runUntilComplete(repo->update(category("pc-panes", "Panes"))).success);
  EXPECT_EQ(count("product_categories"), 3);
  rerunLiveQueries();
  const std::optional<ProductCategory> found = runUntilComplete(repo->getById("pc-panes"));
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->iconCode, 0xe532);
  EXPECT_EQ(namesOf(runUntilComplete(repo->getAll())), (std::vector<std::string>{"Bebidas", "Panes", "Postres"}));

  // Deleting a category in use leaves its products without one.
  exec("UPDATE products SET category_id = 'pc-bebidas'");
  ASSERT_TRUE(runUntilComplete(repo->deleteById("pc-bebidas")).success);
  EXPECT_EQ(text("SELECT COUNT(*) FROM products WHERE category_id IS NOT NULL"), "0");
  EXPECT_EQ(count("product_categories"), 2);

  // A second category of the same name is refused as a failed result.
  EXPECT_FALSE(runUntilComplete(repo->create(category("pc-otra", "Postres"))).success);
}

}  // namespace
}  // namespace tarvex
