// SPDX-License-Identifier: MIT
// Expense categories on a client terminal, over the real sync server.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "repositories/expense_categories/expense_category_repository_provider.h"
#include "repositories/expense_categories/remote_expense_category_repository.h"
#include "repositories/support/remote_shop_fixture.h"

namespace tarvex {
namespace {

using testing::runUntilComplete;

// Takes an expense category through create, rename and delete on a client terminal, checking
// stored rows with SQL and the client's view with watched and fetched lists. The database starts
// with categories of its own, so sizes are compared with the count taken at the start and not with
// fixed numbers.
class RemoteExpenseCategoryRepositoryTest : public testing::RemoteShopFixture {};

TEST_F(RemoteExpenseCategoryRepositoryTest, CategoriesRoundTripThroughTheServer) {
  auto categories = repository(expenseCategoryRepositoryProvider);
  ASSERT_NE(std::dynamic_pointer_cast<RemoteExpenseCategoryRepository>(categories), nullptr);
  auto lists = record(categories->watchAll());
  const std::size_t seeded = awaitValue(lists).size();  // the database's own categories

  const ExpenseCategory rent{.id = "ec1", .name = "Renta", .iconCode = 12, .colorValue = 255, .createdAt = DateTime::now()};
  ASSERT_TRUE(runUntilComplete(categories->create(rent)).success);
  // A different id with the name "Renta" again, so only the repeated name can cause the refusal.
  const ExpenseCategory taken{.id = "ec2", .name = "Renta", .iconCode = std::nullopt, .colorValue = std::nullopt,
                              .createdAt = DateTime::now()};
  EXPECT_FALSE(runUntilComplete(categories->create(taken)).success);
  rerunLiveQueries();
  const std::vector<ExpenseCategory>& listed = awaitValue(lists, 2);
  // One more than at the start: "ec1" was added and the refused "ec2" was not.
  ASSERT_EQ(listed.size(), seeded + 1);
  const auto found = std::find_if(listed.begin(), listed.end(), [](const ExpenseCategory& c) { return c.id == "ec1"; });
  // Has to be fatal, since the next line dereferences the iterator.
  ASSERT_NE(found, listed.end());
  EXPECT_EQ(found->colorValue, 255);

  ExpenseCategory renamed = rent;
  renamed.name = "Alquiler";
  ASSERT_TRUE(runUntilComplete(categories->update(renamed)).success);
  EXPECT_EQ(text("SELECT name FROM expense_categories WHERE id = 'ec1'"), "Alquiler");
  ASSERT_TRUE(runUntilComplete(categories->deleteById("ec1")).success);
  // Back to the starting count, so the delete removed "ec1" and left the database's own categories
  // in place.
  EXPECT_EQ(runUntilComplete(categories->getAll()).size(), seeded);
}

}  // namespace
}  // namespace tarvex
