// SPDX-License-Identifier: MIT
#include "presentation/comandas/kitchen_order_service.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/l10n/app_exception.h"
#include "core/l10n/app_localizations.h"
#include "data/daos/audit_logs_dao.h"
#include "data/daos/comandas_dao.h"
#include "data/database/app_database.h"
#include "data/enums/enum_support.h"
#include "data/providers/auth_provider.h"
#include "data/providers/database_providers.h"
#include "data/tables/areas.h"
#include "data/tables/pre_sales.h"
#include "data/tables/products.h"
#include "data/tables/users.h"
#include "data/tables/working_turns.h"
#include "core/async/spawn.h"
#include "network/sync/sync_interceptor.h"
#include "presentation/auth/auth.h"
#include "repositories/comandas/comandas_providers.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"

namespace tarvex::testing {
namespace {

/// Records the kitchen-order changes a write stored as short texts; `fail`
/// makes each write fail after its first is recorded, as a lost server would.
class KitchenHandOverRecorder final : public SyncInterceptor {
 public:
  using SyncInterceptor::SyncInterceptor;

  // One text per recorded change, in the order of arrival, such as "status <id> listo". The tests
  // compare the whole list, so an extra or misplaced write shows up too.
  std::vector<std::string> calls;
  bool fail = false;

 protected:
  // Throwing from here undoes the write that produced the changes;
  // AFailedHandOverReachesTheCallerAndTakesTheWriteBack rests on that.
  void recordInside(DatabaseSession&, const StoredChanges& changes) override {
    for (const StoredChange& change : changes) {
      // Inserts and other entity types are passed over, so orders created as test data add no
      // entry and do not trip `fail`.
      if (change.entityType != "comanda" || change.kind != OperationType::update) continue;
      const Json& row = *change.row;
      // The reason is looked for before the status: a cancellation changes the status as well, and
      // a row with both keys would otherwise be recorded as a plain status change.
      if (row.contains("cancellationReason")) {
        calls.push_back("cancel " + change.entityId + " " + row["cancellationReason"].get<std::string>());
      } else if (row.contains("status")) {
        calls.push_back("status " + change.entityId + " " + row["status"].get<std::string>());
      } else if (row.contains("priority")) {
        calls.push_back("priority " + change.entityId + " " + std::to_string(row["priority"].get<std::int64_t>()));
      }
      // Thrown after the entry is stored, so a failed write still leaves its text in `calls`.
      if (fail) throw std::runtime_error("server gone");
    }
  }
};

// Runs the kitchen order service against a real database, with the recorder in place of the sync
// interceptor. Tests create orders through the DAO with order(), act through service(), and then
// compare the stored rows from read() with the texts in the recorder. That shows both what was
// written and what was handed over.
class KitchenOrderServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setDefaultLocaleName("en");
    recorder = std::make_shared<KitchenHandOverRecorder>([]() -> std::optional<UserRole> { return std::nullopt; });
    // The last override makes comandaServiceProvider give a KitchenOrderService; the recorder is
    // kept as a member too, so that tests can read its calls.
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        databaseProvider.overrideWithValue(database), syncInterceptorProvider.overrideWithValue(recorder),
        kitchenOrderServiceOverride()});
    // The user is stored before the turn, which names "ana" as its owner.
    runUntilComplete(database->users().insert(UsersCompanion::insert("ana", "secret", {.id = std::string("ana")})));
    runUntilComplete(database->workingTurns().insert(
        WorkingTurnsCompanion::insert("ana", DateTime::now(), 0.0, {.id = std::string("turn")})));
    for (const char* area : {"kitchen", "bar"}) {
      runUntilComplete(database->areas().insert(AreasCompanion::insert(area, {.id = std::string(area)})));
    }
    for (const char* product : {"dish", "drink", "dessert"}) {
      runUntilComplete(database->products().insert(ProductsCompanion::insert(product, {.id = std::string(product)})));
    }
    // order() places its orders on this pre-sale through the id "ps".
    runUntilComplete(database->preSales().insert(PreSalesCompanion::insert(PreSaleStatus::active, {.id = std::string("ps")})));
    // Admin is the starting role, so a test that does not sign in again meets refusals based on an
    // order's state, not on missing rights.
    signIn(UserRole::admin);
  }
  void TearDown() override {
    // The container is dropped while the database is still open, so the service and providers are
    // gone before the close.
    container.reset();
    runUntilComplete(database->close());
    setDefaultLocaleName("es");
  }

  // The user is "ana" for each role, so only the role differs between cases; nullopt signs out.
  void signIn(std::optional<UserRole> role) {
    std::optional<UserViewModel> user;
    if (role) user = UserViewModel{.id = "ana", .name = "Ana", .role = *role};
    container->read(authProvider.notifier())->setSignedInUser(user);
  }
  std::shared_ptr<ComandaService> service() { return container->read(comandaServiceProvider); }
  // `waitsFor` names a product, not an order. The status is chosen separately, so a test that
  // wants a waiting order passes bloqueado together with the product.
  std::string order(const std::string& area, const std::string& product, ComandaStatus status,
                    std::optional<std::string> waitsFor = std::nullopt) {
    return runUntilComplete(database->comandasDao().createComanda(
        area, {ComandaItemInput{.productId = product, .quantity = 1}}, "ps", status, "turn",
        {.dependsOnProductId = std::move(waitsFor)}));
  }
  // Fetches the row again at each call. The result is a snapshot, so after a service call the
  // order must be read anew, and the id must exist.
  Comanda read(const std::string& id) { return *runUntilComplete(database->comandasDao().getComandaById(id)); }
  std::vector<std::string> idsOf(const std::vector<Comanda>& comandas) {
    std::vector<std::string> ids;
    for (const Comanda& comanda : comandas) ids.push_back(comanda.id);
    return ids;
  }
  /// The message of the failure `task` ends with; empty when it succeeds.
  template <class T>
  std::string failureOf(Task<T> task) {
    // The AppException handler stands first so that message() is used; the broader handler covers
    // the rest, such as the recorder's runtime_error or a database error.
    try {
      runUntilComplete(std::move(task));
    } catch (const AppException& error) {
      return error.message();
    } catch (const std::exception& error) {
      return error.what();
    }
    return "";
  }
  std::vector<AuditLog> auditEntries() { return runUntilComplete(database->auditLogsDao().getAllLogs()); }

  // Must stay above the database, which opens a file in this folder; reverse destruction then
  // removes the folder last.
  TemporaryFolder folder;
  std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>(
      AppDatabase::Options{(folder.path() / "kitchen.sqlite").string(), nullptr, false});
  std::shared_ptr<KitchenHandOverRecorder> recorder;
  std::unique_ptr<ProviderContainer> container;
};

TEST_F(KitchenOrderServiceTest, EachRoleMayDoWhatItsRightsAllow) {
  // These are the English texts, which match because SetUp sets the locale to "en".
  const std::string manage = "You don't have permission to manage order status";
  const std::string deliver = "You don't have permission to deliver orders";
  const std::string reorder = "You don't have permission to reorder orders";
  struct Case {
    std::optional<UserRole> role;
    bool mayManage, mayDeliver, mayReorder;
  };
  // The flags stand for manage, deliver and reorder. A waiter may only deliver and an area worker
  // may only manage, so these two rows tell the rights apart; the last row is nobody signed in.
  const std::vector<Case> cases{{UserRole::admin, true, true, true},     {UserRole::manager, true, true, true},
                                {UserRole::cashier, true, true, true},   {UserRole::waiter, false, true, false},
                                {UserRole::areaWorker, true, false, false}, {std::nullopt, false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.role ? std::string(enumName(*c.role)) : "nobody");
    signIn(c.role);
    // Each role gets three new orders, as the permitted actions of the previous round have moved
    // its orders on.
    const std::string waiting = order("kitchen", "dish", ComandaStatus::pendiente);
    const std::string ready = order("kitchen", "drink", ComandaStatus::listo);
    const std::string cancellable = order("kitchen", "dessert", ComandaStatus::pendiente);

    EXPECT_EQ(failureOf(service()->advanceStatus(read(waiting), ComandaStatus::enPreparacion)), c.mayManage ? "" : manage);
    EXPECT_EQ(read(waiting).status, c.mayManage ? ComandaStatus::enPreparacion : ComandaStatus::pendiente);
    EXPECT_EQ(failureOf(service()->deliverComanda(read(ready))), c.mayDeliver ? "" : deliver);
    EXPECT_EQ(read(ready).status, c.mayDeliver ? ComandaStatus::entregado : ComandaStatus::listo);
    // A move to entregado asks for the deliver right even through advanceStatus, and the right is
    // checked before the transition. So an area worker gets the deliver refusal, while a waiter
    // passes it and is stopped because pendiente cannot go straight to entregado.
    EXPECT_EQ(failureOf(service()->advanceStatus(read(cancellable), ComandaStatus::entregado)),
              c.mayDeliver ? "Transición de estado no válida: pendiente → entregado" : deliver);
    // The refused move above left this order pendiente, a status that can be cancelled.
    EXPECT_EQ(failureOf(service()->cancelComanda(read(cancellable), "x")), c.mayManage ? "" : manage);
    // For the roles that may manage, the order has just been cancelled; naming it in a reorder is
    // still no error.
    EXPECT_EQ(failureOf(service()->reorderComandasInArea("kitchen", {cancellable})), c.mayReorder ? "" : reorder);
  }
}

TEST_F(KitchenOrderServiceTest, ASignInUnderWayGrantsNothing) {
  auto login = container->read(signInProvider.notifier())->login("ana", "wrong");
  // The attempt is loading until its first await returns; the user held
  // before stays on authProvider meanwhile.
  AsyncScope scope;
  // The attempt runs up to its first suspension inside spawn, so the loading state can be checked
  // on the next line without running the loop.
  scope.spawn(std::move(login));
  ASSERT_EQ(container->read(signInProvider).kind, AuthState::Kind::loading);
  // As when a signed-in user signs in again: the user is still held.
  signIn(UserRole::admin);
  // currentUserRole is called on the concrete class, while service() returns the ComandaService
  // interface.
  auto* kitchen = dynamic_cast<KitchenOrderService*>(service().get());
  ASSERT_NE(kitchen, nullptr);
  // The admin is held by authProvider, yet no role is reported: a sign-in that is loading outranks
  // the user still held.
  EXPECT_EQ(kitchen->currentUserRole(), std::nullopt);
  // Lets the attempt finish before TearDown drops the container and closes the database it works
  // on.
  runUntil([&] { return container->read(signInProvider).kind != AuthState::Kind::loading; }, kDefaultTimeout, "the sign-in");
}

TEST_F(KitchenOrderServiceTest, RefusedMovesWriteNothing) {
  // An order being prepared can take none of the three moves below: delivery needs listo, a jump
  // to entregado skips listo, and cancelling is refused from enPreparacion.
  const std::string cooking = order("kitchen", "dish", ComandaStatus::enPreparacion);
  EXPECT_EQ(failureOf(service()->deliverComanda(read(cooking))), "Only ready orders can be delivered");
  EXPECT_EQ(failureOf(service()->advanceStatus(read(cooking), ComandaStatus::entregado)),
            "Transición de estado no válida: enPreparacion → entregado");
  EXPECT_EQ(failureOf(service()->cancelComanda(read(cooking), "x")),
            "No se puede cancelar una comanda en estado enPreparacion");
  EXPECT_EQ(read(cooking).status, ComandaStatus::enPreparacion);
  EXPECT_TRUE(recorder->calls.empty());
}

TEST_F(KitchenOrderServiceTest, AWaitingOrderIsReleasedOnlyWhenEveryOrderOfItsProductIsDone) {
  // The drink waits for the product "dish", so it is tied to both orders of that product below,
  // though neither exists yet.
  const std::string drink = order("bar", "drink", ComandaStatus::bloqueado, "dish");
  const std::string firstDish = order("kitchen", "dish", ComandaStatus::enPreparacion);
  const std::string secondDish = order("kitchen", "dish", ComandaStatus::enPreparacion);

  // advanceStatus returns the orders it released. The list is empty here because the second dish
  // is still being prepared.
  EXPECT_TRUE(runUntilComplete(service()->advanceStatus(read(firstDish), ComandaStatus::listo)).empty());
  EXPECT_EQ(read(drink).status, ComandaStatus::bloqueado);

  const std::vector<Comanda> released = runUntilComplete(service()->advanceStatus(read(secondDish), ComandaStatus::listo));
  EXPECT_EQ(idsOf(released), std::vector<std::string>{drink});
  EXPECT_EQ(read(drink).status, ComandaStatus::pendiente);
  // The order's own change is handed over before the release it causes.
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"status " + firstDish + " listo", "status " + secondDish + " listo",
                                                       "status " + drink + " pendiente"}));

  // Delivering the dish later finds nothing more to release.
  EXPECT_TRUE(runUntilComplete(service()->deliverComanda(read(secondDish))).empty());
}

TEST_F(KitchenOrderServiceTest, CancellingTheOnlyOrderOfAProductReleasesWhatWaitsForItAndMirrorsBoth) {
  const std::string drink = order("bar", "drink", ComandaStatus::bloqueado, "dish");
  // Made pendiente, because an order in preparation cannot be cancelled.
  const std::string dish = order("kitchen", "dish", ComandaStatus::pendiente);
  runUntilComplete(service()->cancelComanda(read(dish), "Mesa cerrada"));
  EXPECT_EQ(read(dish).status, ComandaStatus::cancelado);
  EXPECT_EQ(read(dish).cancellationReason, "Mesa cerrada");
  // A cancelled order no longer holds others back: with no dish left to wait for, the drink goes
  // to pendiente just as if the dish were ready.
  EXPECT_EQ(read(drink).status, ComandaStatus::pendiente);
  EXPECT_EQ(recorder->calls,
            (std::vector<std::string>{"cancel " + dish + " Mesa cerrada", "status " + drink + " pendiente"}));
}

// The hand-over is part of each write's job: when it fails, the caller hears
// of it and the orders stay as they were.
TEST_F(KitchenOrderServiceTest, AFailedHandOverReachesTheCallerAndTakesTheWriteBack) {
  const std::string drink = order("bar", "drink", ComandaStatus::bloqueado, "dish");
  const std::string dish = order("kitchen", "dish", ComandaStatus::enPreparacion);
  const std::string other = order("kitchen", "dessert", ComandaStatus::pendiente);
  const std::int64_t otherPosition = read(other).priority;
  // Set only after the orders exist; from here on each order update that reaches the recorder
  // throws.
  recorder->fail = true;
  EXPECT_THROW(runUntilComplete(service()->advanceStatus(read(dish), ComandaStatus::listo)), std::exception);
  EXPECT_EQ(read(dish).status, ComandaStatus::enPreparacion);
  // The release belongs to what is taken back, so the drink is blocked again along with the dish's
  // old status.
  EXPECT_EQ(read(drink).status, ComandaStatus::bloqueado);
  EXPECT_THROW(runUntilComplete(service()->cancelComanda(read(other), "x")), std::exception);
  EXPECT_EQ(read(other).status, ComandaStatus::pendiente);
  // The ids must differ from the present queue order. A reorder that moves nothing writes nothing,
  // and the recorder would have no change to fail on.
  EXPECT_THROW(runUntilComplete(service()->reorderComandasInArea("kitchen", {other, dish})), std::exception);
  EXPECT_EQ(read(other).priority, otherPosition);
}

// The counterpart of the failed hand-over: here the release itself fails, and the status change
// that came before it stays.
TEST_F(KitchenOrderServiceTest, AFailedReleaseKeepsTheStatusChangeReachesTheCallerAndHandsNothingOver) {
  const std::string drink = order("bar", "drink", ComandaStatus::bloqueado, "dish");
  const std::string dish = order("kitchen", "dish", ComandaStatus::enPreparacion);
  // The trigger aborts only updates that set the status to pendiente. The dish's move to listo
  // gets through and the drink's release does not.
  runUntilComplete(database->customStatement(
      "CREATE TRIGGER kitchen_release_off BEFORE UPDATE OF status ON comandas WHEN NEW.status = 'pendiente' "
      "BEGIN SELECT RAISE(ABORT, 'release refused'); END"));
  EXPECT_NE(failureOf(service()->advanceStatus(read(dish), ComandaStatus::listo)).find("release refused"),
            std::string::npos);
  // The caller gets an error although the dish did change, so a failure from advanceStatus does
  // not prove that the order is as it was.
  EXPECT_EQ(read(dish).status, ComandaStatus::listo);
  EXPECT_EQ(read(drink).status, ComandaStatus::bloqueado);
  // Not even the dish's stored change is handed over once the release has failed.
  EXPECT_TRUE(recorder->calls.empty());
}

TEST_F(KitchenOrderServiceTest, ReorderWritesAndReportsOnlyTheChangedPositions) {
  const std::string first = order("kitchen", "dish", ComandaStatus::pendiente);
  const std::string second = order("kitchen", "drink", ComandaStatus::pendiente);
  const std::string third = order("kitchen", "dessert", ComandaStatus::pendiente);
  // New orders join the end of their area's queue: 0, 1 and 2 here.
  ASSERT_EQ(read(first).priority, 0);
  ASSERT_EQ(read(third).priority, 2);

  // The ids are already in this order, so no position changes: the result is empty, and nothing is
  // recorded or audited.
  EXPECT_TRUE(runUntilComplete(service()->reorderComandasInArea("kitchen", {first, second, third})).empty());
  EXPECT_TRUE(recorder->calls.empty());
  EXPECT_TRUE(auditEntries().empty());

  // An id of another area is passed over; the area's others follow in queue order.
  const std::string elsewhere = order("bar", "drink", ComandaStatus::pendiente);
  const std::vector<ComandaPriorityChange> changes =
      runUntilComplete(service()->reorderComandasInArea("kitchen", {third, elsewhere}));
  // The named order comes first and the rest keep their sequence: third goes from 2 to 0, first
  // from 0 to 1, second from 1 to 2. All three moved, so all three are reported.
  EXPECT_EQ(changes, (std::vector<ComandaPriorityChange>{{third, 0}, {first, 1}, {second, 2}}));
  // Positions are counted per area, so the bar's only order holds 0 and keeps it.
  EXPECT_EQ(read(elsewhere).priority, 0);
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"priority " + third + " 0", "priority " + first + " 1",
                                                       "priority " + second + " 2"}));
  const std::vector<AuditLog> audit = auditEntries();
  // A reorder leaves one audit entry for the whole call, not one per order; its text carries the
  // number of changed positions, 3.
  ASSERT_EQ(audit.size(), 1u);
  EXPECT_EQ(audit[0].action, AuditAction::comandaUpdate);
  EXPECT_EQ(audit[0].entityType, "comanda");
  EXPECT_EQ(audit[0].details, "Área: kitchen - Comandas reordenadas: 3");
}

TEST_F(KitchenOrderServiceTest, TheCardsProvidersReachTheServiceThroughTheOverride) {
  const std::string cooking = order("kitchen", "dish", ComandaStatus::enPreparacion);
  // This function takes the container and an order id, not a loaded order, and finds the service
  // through the container.
  runUntilComplete(updateComandaStatus(*container, cooking, ComandaStatus::listo));
  EXPECT_EQ(read(cooking).status, ComandaStatus::listo);
  // The order is listo by now, so its state would allow delivery and only the missing right can
  // stop it.
  signIn(UserRole::areaWorker);
  try {
    runUntilComplete(deliverComanda(*container, cooking));
    // Reached only if no exception came; without it, a delivery that went through would skip the
    // handler and its check.
    ADD_FAILURE() << "an area worker delivered";
  } catch (const AppException& error) {
    // The expected text is taken from the current localisation, so this check holds in whatever
    // language is set.
    EXPECT_EQ(error.message(), currentL10n()->sNoTienePermisosParaEntregarComandas()) << "the refusal reaches the card";
  }
  EXPECT_EQ(read(cooking).status, ComandaStatus::listo);
}

}  // namespace
}  // namespace tarvex::testing
