// SPDX-License-Identifier: MIT
// The kitchen-order card's operations: the order found through the
// repository goes to the service; a missing order is no error; a failure
// comes back as it came.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/l10n/refusal.h"
#include "data/daos/comandas_dao.h"
#include "data/enums/enum_support.h"
#include "data/providers/database_providers.h"
#include "data/tables/areas.h"
#include "data/tables/pre_sales.h"
#include "data/tables/working_turns.h"
#include "repositories/comandas/comanda_service.h"
#include "repositories/comandas/comandas_providers.h"
#include "repositories/support/repository_fixture.h"
#include "support/failure_of.h"
#include "support/main_loop_runner.h"

namespace tarvex::testing {
namespace {

// Runs the card's operations against a service double that notes each call instead of carrying it
// out, so a test sees exactly what reached the service. Delivering and advancing note the call
// first and then throw the stored refusal, if one is set; otherwise they return an empty list. The
// fixture stores one real order, and useService puts the double into a new container over the same
// database. A test that leaves useService out runs without any service.
class RecordingComandaService final : public ComandaService {
 public:
  Task<std::vector<Comanda>> deliverComanda(Comanda comanda) override {
    calls.push_back("deliver " + comanda.id);
    if (failure) throw *failure;
    co_return std::vector<Comanda>{};
  }
  Task<std::vector<Comanda>> advanceStatus(Comanda comanda, ComandaStatus status) override {
    calls.push_back("advance " + comanda.id + " " + std::string(enumName(status)));
    if (failure) throw *failure;
    co_return std::vector<Comanda>{};
  }
  Task<void> cancelComanda(Comanda comanda, std::string) override {
    calls.push_back("cancel " + comanda.id);
    co_return;
  }
  // This call and the reordering are not noted, so they would not show up in a comparison of
  // calls.
  Task<std::vector<Comanda>> releaseBlockedDependents(std::string, Comanda) override { co_return std::vector<Comanda>{}; }
  Task<std::vector<ComandaPriorityChange>> reorderComandasInArea(std::string, std::vector<std::string>) override {
    co_return std::vector<ComandaPriorityChange>{};
  }

  std::vector<std::string> calls;
  std::optional<Refusal> failure;
};

class ComandasProvidersTest : public ::testing::Test {
 protected:
  // Rows go in before those that name them: the user before the turn, and turn, area and pre-sale
  // before the order.
  void SetUp() override {
    f.addUser("ana", UserRole::waiter);
    runUntilComplete(f.db().workingTurns().insert(
        WorkingTurnsCompanion::insert("ana", DateTime::now(), 0.0, {.id = std::string("turn")})));
    runUntilComplete(f.db().areas().insert(AreasCompanion::insert("Cocina", {.id = std::string("kitchen")})));
    runUntilComplete(f.db().preSales().insert(PreSalesCompanion::insert(PreSaleStatus::active, {.id = std::string("ps")})));
    orderId = runUntilComplete(f.db().comandasDao().createComanda("kitchen", {}, "ps", ComandaStatus::listo, "turn"));
  }
  // Replaces the whole container but keeps the database and interceptor, so the order stored by
  // SetUp is still found. Call it before using the container, since values read earlier come from
  // the old one.
  void useService() {
    f.container = std::make_unique<ProviderContainer>(std::vector<Override>{
        databaseProvider.overrideWithValue(f.database),
        syncInterceptorProvider.overrideWithValue(f.interceptor),
        comandaServiceProvider.overrideWithValue(std::shared_ptr<ComandaService>(service)),
    });
  }

  RepositoryFixture f;
  // Kept under its concrete type, so a test can set the failure and read the calls on the same
  // object the container hands out.
  std::shared_ptr<RecordingComandaService> service = std::make_shared<RecordingComandaService>();
  std::string orderId;
};

TEST_F(ComandasProvidersTest, TheFoundOrderGoesToTheServiceAndAMissingOneIsNoError) {
  useService();
  runUntilComplete(deliverComanda(*f.container, orderId));
  runUntilComplete(updateComandaStatus(*f.container, orderId, ComandaStatus::entregado));
  runUntilComplete(deliverComanda(*f.container, "gone"));
  runUntilComplete(updateComandaStatus(*f.container, "gone", ComandaStatus::listo));
  // Four operations leave two entries: those for "gone" end without a throw and without reaching
  // the service.
  EXPECT_EQ(service->calls, (std::vector<std::string>{"deliver " + orderId, "advance " + orderId + " entregado"}));
}

TEST_F(ComandasProvidersTest, TheServicesRefusalComesBackAsItCame) {
  useService();
  // Compared whole below, kind and arguments, so a refusal rebuilt with other arguments would fail
  // the test.
  const Refusal refused(RefusalKind::invalidStatusTransition, {std::string("pendiente"), std::string("entregado")});
  service->failure = refused;
  std::optional<Refusal> caught;
  try {
    runUntilComplete(deliverComanda(*f.container, orderId));
  } catch (const Refusal& e) {
    caught = e;
  }
  // If no refusal arrives, caught stays empty and this comparison fails.
  EXPECT_EQ(caught, refused);
}

TEST_F(ComandasProvidersTest, WithoutTheServiceItsAbsenceComesBack) {
  // useService is left out on purpose: the order exists, so the missing service is what stops the
  // operation.
  EXPECT_EQ(failureOf([&] { runUntilComplete(updateComandaStatus(*f.container, orderId, ComandaStatus::entregado)); }),
            "ComandaService not available");
}

}  // namespace
}  // namespace tarvex::testing
