// SPDX-License-Identifier: MIT
// The preparation areas of a client terminal, over the real sync server.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "repositories/areas/areas_repository_provider.h"
#include "repositories/areas/remote_areas_repository.h"
#include "repositories/support/remote_shop_fixture.h"

namespace tarvex {
namespace {

using testing::runUntilComplete;

// Runs the areas repository of a client terminal against the server and checks both ends: results
// and watched lists on the client, and the stored rows by SQL on the server. The fixture's shop
// starts with two active areas, barra and cocina, and the tests add to or act on these. After a
// server write, the live queries have to be run again before the next value of a watched list is
// awaited.
Area area(const std::string& id, const std::string& name, bool active) {
  Area row;
  row.id = id;
  row.name = name;
  row.description = "Postres fríos";
  row.iconCode = 57;
  row.active = active;
  row.createdAt = DateTime::now();
  row.updatedAt = DateTime::now();
  return row;
}

std::vector<std::string> idsOf(const std::vector<Area>& areas) {
  std::vector<std::string> ids;
  for (const Area& row : areas) ids.push_back(row.id);
  return ids;
}

class RemoteAreasRepositoryTest : public testing::RemoteShopFixture {};

TEST_F(RemoteAreasRepositoryTest, AreasRoundTripThroughTheServer) {
  auto areas = repository(areasRepositoryProvider);
  ASSERT_NE(std::dynamic_pointer_cast<RemoteAreasRepository>(areas), nullptr);
  auto lists = record(areas->watchAll());
  // These are the fixture's two areas. Taking this value first makes the next one the effect of
  // the create.
  EXPECT_EQ(awaitValue(lists).size(), 2u);

  const CommandResult created = runUntilComplete(areas->create(area("postres", "Postres", false)));
  ASSERT_TRUE(created.success) << created.errorMessage.value_or("");
  // Joining the columns checks four at once. In SQL a null in any of them would make the whole
  // text null, so a lost field fails the comparison.
  EXPECT_EQ(text("SELECT name || ' ' || description || ' ' || icon_code || ' ' || active FROM areas WHERE id = 'postres'"),
            "Postres Postres fríos 57 0");
  rerunLiveQueries();
  // The second value recorded, not a second list: two areas from the shop plus the new one.
  EXPECT_EQ(awaitValue(lists, 2).size(), 3u);

  // Only the active ones, by name; every one by getAll.
  EXPECT_EQ(idsOf(runUntilComplete(areas->getActiveAreas())), (std::vector<std::string>{"barra", "cocina"}));
  EXPECT_EQ(runUntilComplete(areas->getAll()).size(), 3u);

  // Reading the row back keeps the fields the edit does not touch; the query after the update
  // shows the description still in place.
  Area edited = *runUntilComplete(areas->getById("postres"));
  edited.active = true;
  ASSERT_TRUE(runUntilComplete(areas->update(edited)).success);
  EXPECT_EQ(text("SELECT active || ' ' || description FROM areas WHERE id = 'postres'"), "1 Postres fríos");
  // Before the edit, postres was left out of this list; with its flag on it takes its place by
  // name.
  EXPECT_EQ(idsOf(runUntilComplete(areas->getActiveAreas())),
            (std::vector<std::string>{"barra", "cocina", "postres"}));

  ASSERT_TRUE(runUntilComplete(areas->deleteById("postres")).success);
  EXPECT_EQ(count("areas WHERE id = 'postres'"), 0);
  EXPECT_FALSE(runUntilComplete(areas->getById("postres")).has_value());
  rerunLiveQueries();
  EXPECT_EQ(awaitValue(lists, 3).size(), 2u);  // the edit and the delete: one re-run
}

TEST_F(RemoteAreasRepositoryTest, RefusalsAreFailedResults) {
  auto areas = repository(areasRepositoryProvider);
  // The server's refusal arrives as a result with success false. The local repository throws in
  // the same case, so callers have to handle both forms.
  const CommandResult unnamed = runUntilComplete(areas->create(area("sin-nombre", "", true)));
  EXPECT_FALSE(unnamed.success);
  EXPECT_EQ(count("areas WHERE id = 'sin-nombre'"), 0);

  // The kitchen still has an order: the area stays.
  exec("INSERT INTO comandas (id, area_id, pre_sale_id, working_turn_id, status) "
       "VALUES ('k1', 'cocina', 'ps1', 't1', 'pendiente')");
  // The refusal must leave the row on the server, which the count confirms.
  const CommandResult busy = runUntilComplete(areas->deleteById("cocina"));
  EXPECT_FALSE(busy.success);
  EXPECT_EQ(count("areas WHERE id = 'cocina'"), 1);
}

}  // namespace
}  // namespace tarvex
