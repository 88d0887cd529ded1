// SPDX-License-Identifier: MIT
// The ingredients of a client terminal, read and written on the real sync server.
#include "repositories/ingredients/remote_ingredient_repository.h"

#include <gtest/gtest.h>

#include "data/utils/base64.h"
#include "network/providers/remote_image_providers.h"
#include "repositories/ingredients/ingredient_repository_provider.h"
#include "repositories/support/remote_shop_fixture.h"

namespace tarvex {
namespace {

using testing::runUntil;
using testing::runUntilComplete;
using testing::TestSyncSocket;

// Takes one ingredient through create, update, stock check and delete on a client terminal, and
// compares the server's rows by SQL along the way. The terminal's replica catches up separately,
// so the test waits for it before rerunning the live queries that feed the recorded list. The
// steps depend on each other: the shop starts with the single ingredient i1, and later list
// positions and counts assume the earlier writes.
Ingredient milk() {
  Ingredient ingredient;
  ingredient.id = "i-leche";
  ingredient.name = "Leche";
  ingredient.unitaryPriceBuy = 1.2;
  ingredient.stock = 0;
  ingredient.stockMin = 2.5;
  ingredient.unit = UnitType::l;
  ingredient.createdAt = DateTime::now();
  return ingredient;
}

class RemoteIngredientRepositoryTest : public testing::RemoteShopFixture {};

TEST_F(RemoteIngredientRepositoryTest, WritesReachTheServerAndReadsRecordImageCounts) {
  auto repo = repository(ingredientRepositoryProvider);
  ASSERT_NE(std::dynamic_pointer_cast<RemoteIngredientRepository>(repo), nullptr);
  auto lists = record(repo->watchAll());
  ASSERT_EQ(awaitValue(lists).size(), 1u);

  Ingredient created = milk();
  // Two raw bytes stand for one picture; the server column must hold a JSON array with their
  // base64 text.
  created.images = ImageList(std::vector<Bytes>{{9, 8}});
  ASSERT_TRUE(runUntilComplete(repo->create(created)).success);
  EXPECT_EQ(text("SELECT name || ' ' || unit || ' ' || stock_min FROM ingredients WHERE id = 'i-leche'"),
            "Leche l 2.5");
  EXPECT_EQ(text("SELECT images FROM ingredients WHERE id = 'i-leche'"), "[\"" + base64Encode({9, 8}) + "\"]");

  awaitReplica("SELECT COUNT(*) FROM ingredients WHERE id = 'i-leche'", "1");
  rerunLiveQueries();
  // The second recorded list holds i1 and the new ingredient.
  EXPECT_EQ(awaitValue(lists, 2).size(), 2u);
  auto index = terminal->container->read(remoteImageIndexProvider);
  EXPECT_EQ(index->countOf(EntityType::ingredient, "i-leche"), 1);
  // i1 has no pictures, so its count is 0.
  EXPECT_EQ(index->countOf(EntityType::ingredient, "i1"), 0);

  Ingredient kilos = milk();
  kilos.unit = UnitType::kg;
  kilos.images = ImageList();  // an empty list removes the pictures
  ASSERT_TRUE(runUntilComplete(repo->update(kilos)).success);
  EXPECT_EQ(text("SELECT unit || ' ' || json_array_length(images) FROM ingredients WHERE id = 'i-leche'"), "kg 0");
  awaitReplica("SELECT unit FROM ingredients WHERE id = 'i-leche'", "kg");
  const std::optional<Ingredient> found = runUntilComplete(repo->getById("i-leche"));
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->unit, UnitType::kg);
  EXPECT_EQ(index->countOf(EntityType::ingredient, "i-leche"), 0);

  // Stock exactly 0 counts as non-negative; an unknown id too, on a client.
  EXPECT_TRUE(runUntilComplete(repo->isStockNonNegative("i-leche")));
  EXPECT_TRUE(runUntilComplete(repo->isStockNonNegative("i-unknown")));
  // Changes the row directly by SQL, past the repository, so that the next check meets a negative
  // stock.
  exec("UPDATE ingredients SET stock = -0.5 WHERE id = 'i1'");
  EXPECT_FALSE(runUntilComplete(repo->isStockNonNegative("i1")));

  ASSERT_TRUE(runUntilComplete(repo->deleteById("i-leche")).success);
  // Only i1 is left on the server.
  EXPECT_EQ(count("ingredients"), 1);
  rerunLiveQueries();
  EXPECT_EQ(awaitValue(lists, 3).size(), 1u);

  Ingredient bread = milk();
  bread.id = "i1";  // taken
  // A taken id comes back as an unsuccessful result, not as an exception.
  EXPECT_FALSE(runUntilComplete(repo->create(bread)).success);
}

}  // namespace
}  // namespace tarvex
