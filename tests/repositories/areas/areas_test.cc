// SPDX-License-Identifier: MIT
// Areas over a real database file: the local repository's writes and their
// hand-overs, the cached lists and the stream following the repository
// through a change of mode, and the area operations of the areas screen.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/l10n/app_localizations.h"
#include "core/l10n/refusal.h"
#include "network/sync/sync_operation_mode.h"
#include "repositories/areas/area_providers.h"
#include "repositories/areas/areas_repository_provider.h"
#include "repositories/areas/local_areas_repository.h"
#include "repositories/support/repository_fixture.h"
#include "support/failure_of.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using testing::failureOf;
using testing::runUntilComplete;

// Exercises the areas code at two levels over one database: repository calls made directly, and
// createArea, updateArea and deleteArea run over the provider container. Rows a test needs
// beforehand are inserted into the tables, while the calls under test go through the repository,
// which reports each committed write to the fixture's interceptor. Checks then look at the
// recorded calls, the stored row and the lists the providers cache. The repository is read from
// the container on each use, because a change of mode replaces it.
class AreasTest : public ::testing::Test {
 protected:
  // The refusal texts compared below are the Spanish ones, so the locale has to be set before a
  // test provokes one.
  AreasTest() { setDefaultLocaleName("es"); }

  // Not kept in a member: after a change of mode the same call returns the new repository, and in
  // client mode without a server it throws.
  std::shared_ptr<AreasRepository> areas() { return f.read(areasRepositoryProvider); }
  // Goes to the table instead of the repository, so a test can choose the creation time. The
  // default lies in the past, which lets a later update time be told apart from it.
  std::string addArea(const std::string& id, const std::string& name, bool active = true, std::int64_t createdAt = 1'700'000'000) {
    runUntilComplete(f.db().areas().insert(
        AreasCompanion::insert(name, {.id = id, .active = active, .createdAt = DateTime::fromSeconds(createdAt)})));
    return id;
  }
  // A kitchen order that names the area (its other references are not needed here).
  void addComandaFor(const std::string& areaId) {
    runUntilComplete(f.db().customStatement("PRAGMA foreign_keys = OFF"));
    runUntilComplete(f.db().customStatement(
        "INSERT INTO comandas (id, area_id, pre_sale_id, working_turn_id, status, created_at) VALUES "
        "('c1', '" + areaId + "', 'p1', 't1', 'pendiente', 1700000000)"));
    runUntilComplete(f.db().customStatement("PRAGMA foreign_keys = ON"));
  }
  // Keeps the order of the list, so comparing the names checks both the selection and the sorting.
  template <class T>
  std::vector<std::string> namesOf(const std::vector<T>& list) {
    std::vector<std::string> names;
    for (const Area& a : list) names.push_back(a.name);
    return names;
  }
  // The current list of a cached provider, once it has one.
  std::vector<Area> listOf(const FutureProvider<std::vector<Area>>& provider) {
    // An error of the provider comes out of this call as an exception instead of leaving the wait
    // hanging; the client mode checks at the end of the file build on that.
    return runUntilComplete(firstResult(*f.container, provider));
  }
  // Catches a Refusal and nothing else: another exception leaves the helper and fails the test,
  // and a call that succeeds gives nullopt.
  template <class F>
  std::optional<Refusal> refusalOf(F&& call) {
    try {
      call();
    } catch (const Refusal& e) {
      return e;
    }
    return std::nullopt;
  }

  testing::RepositoryFixture f;
};

TEST_F(AreasTest, LocalWritesHandOverPlainOperationsAfterTheyCommit) {
  auto repository = areas();
  EXPECT_NE(std::dynamic_pointer_cast<LocalAreasRepository>(repository), nullptr);
  const Area bar{.id = "bar", .name = "Barra", .description = "Bebidas", .iconCode = 7, .colorValue = 255};
  const CommandResult created = runUntilComplete(repository->create(bar));
  EXPECT_TRUE(created.success);
  // The caller chose the id itself, and the local result does not repeat it.
  EXPECT_FALSE(created.resultEntityId.has_value());
  // Fatal on a mismatch, because the next lines index the first recorded call.
  ASSERT_EQ(f.interceptor->methods(), (std::vector<std::string>{"create area"}));
  EXPECT_EQ(f.interceptor->calls[0].args["id"], "bar");
  // The whole object is compared, so an additional key would fail too: the row carries no creation
  // or update time. It says inactive because bar never sets the flag.
  EXPECT_EQ(f.interceptor->calls[0].args["row"], (Json{{"id", "bar"}, {"name", "Barra"}, {"description", "Bebidas"},
                                                       {"iconCode", 7}, {"colorValue", 255}, {"active", false}}));
  EXPECT_EQ(f.interceptor->calls[0].args["audit"]["details"], "Barra");

  // The update takes a complete row, so the stored one is read back and a single field changed.
  Area stored = runUntilComplete(repository->getById("bar")).value();
  stored.active = true;
  runUntilComplete(repository->update(stored));
  EXPECT_EQ(f.interceptor->calls[1].method, "update area");
  EXPECT_EQ(f.interceptor->calls[1].args["row"]["active"], true);

  // An id without a row: nothing written, nothing handed over, no error.
  stored.id = "gone";
  EXPECT_TRUE(runUntilComplete(repository->update(stored)).success);
  EXPECT_EQ(f.interceptor->calls.size(), 2u);

  // Refused writes hand nothing over.
  EXPECT_NE(failureOf([&] { runUntilComplete(repository->create(Area{.id = "x", .name = ""})); }), "no failure");
  addComandaFor("bar");
  // The order added above refers to bar. The local repository throws here instead of returning a
  // failed result.
  EXPECT_EQ(failureOf([&] { runUntilComplete(repository->deleteById("bar")); }),
            "No se puede eliminar el área porque tiene comandas asociadas. Considere desactivarla en su lugar.");
  EXPECT_EQ(f.interceptor->calls.size(), 2u);

  // No order refers to this area, so its delete goes through; the operation handed over names the
  // id and has no row.
  addArea("grill", "Parrilla");
  runUntilComplete(repository->deleteById("grill"));
  EXPECT_EQ(f.interceptor->calls.back().method, "delete area");
  EXPECT_EQ(f.interceptor->calls.back().args["id"], "grill");
  EXPECT_EQ(f.interceptor->calls.back().args["row"], nullptr);
}

TEST_F(AreasTest, ListsAreActiveByNameOrAllNewestFirst) {
  addArea("a", "Cocina", true, 1'700'000'000);
  addArea("b", "Barra", false, 1'700'000'100);
  addArea("c", "Almacén", true, 1'700'000'200);
  // Barra is inactive, so it is missing here and present in the full list below.
  EXPECT_EQ(namesOf(listOf(getActiveAreasProvider)), (std::vector<std::string>{"Almacén", "Cocina"}));
  EXPECT_EQ(namesOf(listOf(getAreasProvider)), (std::vector<std::string>{"Almacén", "Barra", "Cocina"}));
}

TEST_F(AreasTest, OperationsKeepTheCreationTimeAndRefreshTheLists) {
  addArea("a", "Cocina", true, 1'700'000'000);
  // Reading the list first puts a one-area result in the cache. Without it the read after the
  // create would build the list for the first time and prove nothing about invalidation.
  EXPECT_EQ(listOf(getAreasProvider).size(), 1u);

  runUntilComplete(createArea(*f.container, {.name = "Barra", .iconCode = 3}));
  const std::vector<Area> all = listOf(getAreasProvider);
  ASSERT_EQ(all.size(), 2u) << "the list is invalidated by the create";
  EXPECT_EQ(all[0].name, "Barra");

  // The call passes no creation time: the one already stored must survive, while the update time
  // is set anew and so lies after 1'700'000'000.
  runUntilComplete(updateArea(*f.container, "a", {.name = "Cocina", .description = "Caliente", .active = false}));
  const Area edited = runUntilComplete(areas()->getById("a")).value();
  EXPECT_EQ(edited.createdAt, DateTime::fromSeconds(1'700'000'000));
  ASSERT_TRUE(edited.updatedAt.has_value());
  EXPECT_GT(edited.updatedAt->secondsSinceEpoch(), 1'700'000'000);
  EXPECT_FALSE(edited.active);
  // Cocina was just switched off. Barra is listed although its create did not mention the flag, so
  // areas made by createArea start out active.
  EXPECT_EQ(namesOf(listOf(getActiveAreasProvider)), (std::vector<std::string>{"Barra"}));

  // An id without a row must end quietly, with the number of recorded operations unchanged.
  const std::size_t handedOver = f.interceptor->calls.size();
  runUntilComplete(updateArea(*f.container, "gone", {.name = "Nada"}));
  EXPECT_EQ(f.interceptor->calls.size(), handedOver);
}

TEST_F(AreasTest, ARefusedDeleteLeavesTheAreaTheListsAndTheCarts) {
  addArea("a", "Cocina");
  addArea("b", "Barra");
  addComandaFor("a");
  // Builds the list once, so the count taken next has a cached result to be compared with.
  EXPECT_EQ(listOf(getAreasProvider).size(), 2u);
  const int builds = f.container->buildCount(getAreasProvider);
  std::vector<std::string> cleared;
  // Stands in for the carts and notes the ids it is asked to clear, which shows whether and for
  // which area the delete reached that step.
  auto clearFromCarts = [&](const std::string& id) { cleared.push_back(id); };

  const std::optional<Refusal> refused =
      refusalOf([&] { runUntilComplete(deleteArea(*f.container, "a", clearFromCarts)); });
  EXPECT_EQ(refused, Refusal(RefusalKind::areaInUse));
  EXPECT_TRUE(cleared.empty());
  // An equal build count means the refusal did not make the list load again.
  EXPECT_EQ(f.container->buildCount(getAreasProvider), builds);
  EXPECT_TRUE(runUntilComplete(areas()->getById("a")).has_value());

  // Area b has no order. Its delete clears the carts for exactly that id, and the list then read
  // no longer has it.
  runUntilComplete(deleteArea(*f.container, "b", clearFromCarts));
  EXPECT_EQ(cleared, (std::vector<std::string>{"b"}));
  EXPECT_EQ(namesOf(listOf(getAreasProvider)), (std::vector<std::string>{"Cocina"}));
}

TEST_F(AreasTest, TheListsAndTheStreamFollowAChangeOfMode) {
  addArea("a", "Cocina");
  std::vector<std::size_t> streamed;
  // Only states holding a value are counted, so loading or error states during a change of mode
  // leave the tally alone.
  Subscription watching = f.container->listen(watchAreasProvider, [&](const AsyncValue<std::vector<Area>>& v) {
    if (v.hasValue()) streamed.push_back(v.value().size());
  });
  // The first list must have arrived before the mode changes, or the second entry could not be put
  // down to the new repository.
  testing::runUntil([&] { return streamed.size() == 1; }, testing::kDefaultTimeout, "the first areas");
  EXPECT_EQ(listOf(getAreasProvider).size(), 1u);
  // Holding the old repository keeps its address taken, so the pointer comparison below cannot be
  // fooled by a new object at the same place.
  const auto localRepository = areas();
  const int builds = f.container->buildCount(getAreasProvider);

  f.read(syncModeProvider.notifier())->setServerMode();
  EXPECT_NE(areas(), localRepository) << "server mode builds a new local repository";
  // The repository is new but the database is the same, so the one area is still found by a list
  // that was built again.
  EXPECT_EQ(listOf(getAreasProvider).size(), 1u);
  EXPECT_GT(f.container->buildCount(getAreasProvider), builds);
  testing::runUntil([&] { return streamed.size() == 2; }, testing::kDefaultTimeout, "the areas of the new repository");

  f.read(syncModeProvider.notifier())->setClientMode();
  // Client mode needs a connection that this fixture does not have. Reading the repository fails
  // at once, and the list provider passes the same message on.
  EXPECT_EQ(failureOf([&] { areas(); }), "RemoteQueryManager not available: not connected to server");
  EXPECT_EQ(failureOf([&] { runUntilComplete(firstResult(*f.container, getAreasProvider)); }),
            "RemoteQueryManager not available: not connected to server");
  f.read(syncModeProvider.notifier())->setLocalMode();
  EXPECT_EQ(listOf(getActiveAreasProvider).size(), 1u);
}

}  // namespace
}  // namespace tarvex
