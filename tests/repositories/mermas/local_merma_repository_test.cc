// SPDX-License-Identifier: MIT
// Waste records through their repository over a real database file:
// recording (anyone), editing and deleting (administrators, with a reason), and the record handed over with its own movement once committed.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/l10n/refusal.h"
#include "data/daos/mermas_dao.h"
#include "data/daos/stock_movements_dao.h"
#include "data/enums/enum_label.h"
#include "data/enums/enum_support.h"
#include "repositories/mermas/local_merma_repository.h"
#include "repositories/mermas/merma_repository_provider.h"
#include "repositories/support/stock_repository_fixture.h"
#include "support/failure_of.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using testing::failureOf;
using testing::runUntilComplete;
using E = StockEntityType;
using R = MermaReason;

// Each write goes to the database first and is then handed to the interceptor as a series of
// calls: the record, the stock changes as deltas, and the movement. A movement shares its record's
// id, which ties the two together through edits and deletes. A refused write stores and hands over
// nothing, and a failed hand-over undoes the stored write. Tests read results back through the
// DAOs, and clear the interceptor after their setup because recording waste also adds calls.
constexpr const char* kAdminOnly = "Solo administrador puede modificar registros protegidos";

// The two users exist in the database because waste records name the user who made them; signing
// in is a separate step that sets the role.
class LocalMermaRepositoryTest : public ::testing::Test, public testing::StockRepositoryFixture {
 protected:
  LocalMermaRepositoryTest() {
    addUser("admin", UserRole::admin);
    addUser("cashier", UserRole::cashier);
  }
  std::shared_ptr<MermaRepository> mermas() { return read(mermaRepositoryProvider); }
  // Records waste as the cashier, with no description and no working turn, and returns the id of
  // the new record.
  std::string waste(E type, const std::string& id, double quantity, R reason = R::damaged) {
    return runUntilComplete(mermas()->createMerma(type, id, reason, quantity, "cashier", std::nullopt, std::nullopt));
  }
  // Reads the record joined with its movement, past the repository; nullopt means the record
  // itself is gone.
  std::optional<MermaWithMovement> stored(const std::string& id) {
    return runUntilComplete(db().mermasDao().getMermaWithMovement(id));
  }
  std::vector<StockMovement> ledger() { return runUntilComplete(db().stockMovementsDao().getAllMovements()); }
};

TEST_F(LocalMermaRepositoryTest, RecordingLowersStockAndHandsOverTheRecordWithItsOwnMovement) {
  signIn(UserRole::cashier, "cashier");  // no role check for recording
  const std::string coffee = product(5.0);
  const std::string id = runUntilComplete(
      mermas()->createMerma(E::product, coffee, R::expired, 2.0, "cashier", std::string("caducado"), std::nullopt));

  EXPECT_EQ(productStock(coffee), 3.0);
  const MermaWithMovement record = stored(id).value();
  ASSERT_TRUE(record.movement.has_value());
  ASSERT_EQ(interceptor->methods(),
            (std::vector<std::string>{"create merma", "update product", "create stockMovement"}));
  const auto& calls = interceptor->calls;
  EXPECT_EQ(calls[0].args["row"]["description"], "caducado");
  // The stock travels as a change of -2.0, not as the resulting 3.0.
  EXPECT_EQ(calls[1].args["row"], (Json{{"id", coffee}, {"stockDelta", -2.0}}));
  const Json& movement = calls[2].args["row"];
  // What is handed over must equal the movement as stored, so both sides hold the same ledger
  // entry.
  EXPECT_EQ(movement, record.movement->toWire());
  EXPECT_EQ(movement["id"], id);
  EXPECT_EQ(movement["movementType"], "out");
  EXPECT_EQ(movement["reason"], "Merma: " + label(R::expired));
}

TEST_F(LocalMermaRepositoryTest, RecordingMoreThanTheStockIsRefusedWithNothingStoredOrHandedOver) {
  const std::string coffee = product(1.0);
  // A try block instead of EXPECT_THROW, because both the kind and the text of the refusal are
  // checked.
  try {
    waste(E::product, coffee, 2.0);
    ADD_FAILURE() << "the waste was not refused";
  } catch (const Refusal& refusal) {
    EXPECT_EQ(refusal.kind(), RefusalKind::insufficientProductStock);
    EXPECT_EQ(std::string(refusal.what()), "Stock insuficiente para el producto " + coffee);
  }
  EXPECT_EQ(productStock(coffee), 1.0);
  EXPECT_TRUE(runUntilComplete(mermas()->getAll()).empty());
  EXPECT_TRUE(ledger().empty());
  EXPECT_TRUE(interceptor->calls.empty());
}

// Two records of the same product and reason written within the same second:
// the edit of one hands over that record's own movement and leaves the other's.
TEST_F(LocalMermaRepositoryTest, EditingMovesStockBetweenEntitiesAndHandsOverOnlyItsOwnMovement) {
  signIn(UserRole::admin);
  const std::string coffee = product(10.0);
  const std::string milk = ingredient(10.0);
  const std::string edited = waste(E::product, coffee, 2.0);
  const std::string other = waste(E::product, coffee, 2.0);
  const Merma before = stored(edited)->record;
  // Drops the six calls made by the two recordings, so the counts below cover the edit alone.
  interceptor->clear();

  Merma changed = before;
  changed.entityType = E::ingredient;
  changed.entityId = milk;
  changed.reason = R::theft;
  changed.quantity = 3.0;
  changed.description = "robo";
  const CommandResult result = runUntilComplete(mermas()->update(changed, "mal registrado"));
  EXPECT_TRUE(result.success);
  // An edit made locally succeeds without a command id.
  EXPECT_EQ(result.commandId, "");

  EXPECT_EQ(productStock(coffee), 8.0);  // the edited record's 2 back, the other's still out
  // The full new quantity is taken from the milk, 10 - 3 = 7, not the difference of 1 between the
  // old and new quantities.
  EXPECT_EQ(ingredientStock(milk), 7.0);
  const MermaWithMovement after = stored(edited).value();
  EXPECT_EQ(after.record.entityId, milk);
  EXPECT_EQ(after.record.description, "robo");
  // An edit keeps the time at which the waste was first recorded.
  EXPECT_EQ(after.record.createdAt, before.createdAt);
  EXPECT_EQ(stored(other)->movement->entityId, coffee);
  EXPECT_EQ(stored(other)->movement->quantity, 2.0);

  // The record as it stands, the old quantity given back, the new one taken out, its rewritten movement.
  ASSERT_EQ(interceptor->methods(), (std::vector<std::string>{"update merma", "update product", "update ingredient",
                                                              "create stockMovement"}));
  const auto& calls = interceptor->calls;
  EXPECT_EQ(calls[0].args["reason"], "mal registrado");
  EXPECT_EQ(calls[0].args["row"]["entityId"], milk);
  // Two separate deltas, +2.0 for the coffee and -3.0 for the milk, since the edit changes the
  // entity as well as the quantity.
  EXPECT_EQ(calls[1].args["row"], (Json{{"id", coffee}, {"stockDelta", 2.0}}));
  EXPECT_EQ(calls[2].args["row"], (Json{{"id", milk}, {"stockDelta", -3.0}}));
  const Json& movement = calls[3].args["row"];
  EXPECT_EQ(movement, after.movement->toWire());
  // The rewritten movement goes out as a create, yet keeps the record's id instead of getting a
  // new one.
  EXPECT_EQ(movement["id"], edited);
  EXPECT_EQ(movement["entityId"], milk);
  EXPECT_EQ(movement["reason"], "Merma: " + label(R::theft));
}

// Every refused edit or delete writes nothing and hands nothing over: the
// administrator check first, then the reason, then the data layer's rules.
TEST_F(LocalMermaRepositoryTest, RefusedEditsAndDeletesWriteNothing) {
  const std::string coffee = product(3.0);
  const std::string milk = ingredient(1.0);
  const std::string id = waste(E::product, coffee, 1.0);
  const MermaWithMovement before = stored(id).value();
  interceptor->clear();
  Merma tooMuch = before.record;
  // Recording 1 left 2 of the 3 coffees. Even with that 1 given back there would be 3, so 4 is
  // refused.
  tooMuch.quantity = 4.0;
  Merma toMilk = before.record;
  toMilk.entityType = E::ingredient;
  toMilk.entityId = milk;
  // The milk has only 1 in stock, and the coffee given back by the edit does not count towards it.
  toMilk.quantity = 2.0;
  Merma gone = before.record;
  // An id that does not exist, used to tell the reason check from the lookup of the record.
  gone.id = "gone";

  struct Case {
    std::optional<UserRole> role;
    Merma record;
    std::string reason;
    std::string failure;
  };
  // Several rows break two rules at once, and the message shows which is checked first: a manager
  // with a blank reason is told about the role, an administrator with a blank reason and an
  // unknown id about the reason.
  const std::vector<Case> cases = {
      {std::nullopt, before.record, "motivo", kAdminOnly},
      {UserRole::cashier, before.record, "motivo", kAdminOnly},
      {UserRole::manager, before.record, "   ", kAdminOnly},
      {UserRole::admin, gone, " \t\n", "Motivo obligatorio"},  // before the record is looked for
      {UserRole::admin, gone, "motivo", "Merma no encontrada: gone"},
      {UserRole::admin, tooMuch, "motivo", "Stock insuficiente para el producto " + coffee},
      {UserRole::admin, toMilk, "motivo", "Stock insuficiente para el ingrediente " + milk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failure + " / " + (c.role ? std::string(enumName(*c.role)) : "nobody"));
    // The role is set anew for each case, so no case inherits the sign-in of the one before.
    if (c.role) signIn(*c.role); else signOut();
    EXPECT_EQ(failureOf([&] { runUntilComplete(mermas()->update(c.record, c.reason)); }), c.failure);
  }
  for (const std::optional<UserRole> role : {std::optional<UserRole>(), std::optional(UserRole::cashier)}) {
    if (role) signIn(*role); else signOut();
    EXPECT_EQ(failureOf([&] { runUntilComplete(mermas()->deleteById(id, "motivo")); }), kAdminOnly);
  }
  signIn(UserRole::admin);
  EXPECT_EQ(failureOf([&] { runUntilComplete(mermas()->deleteById(id, "  ")); }), "Motivo obligatorio");

  // Checked once after all the refusals, so a partial write by any of them would show here: 3 - 1
  // = 2 coffees, untouched milk and the single original movement.
  EXPECT_EQ(stored(id), before);
  EXPECT_EQ(productStock(coffee), 2.0);
  EXPECT_EQ(ingredientStock(milk), 1.0);
  EXPECT_EQ(ledger().size(), 1u);
  EXPECT_TRUE(interceptor->calls.empty());
}

TEST_F(LocalMermaRepositoryTest, DeletingGivesTheStockBackDropsTheMovementAndHandsOverTheRecordWithTheReason) {
  signIn(UserRole::admin);
  const std::string coffee = product(5.0);
  const std::string id = waste(E::product, coffee, 2.0, R::spoilage);
  const Merma record = stored(id)->record;
  interceptor->clear();

  // The spaces around the reason are deliberate; it is handed over trimmed.
  EXPECT_TRUE(runUntilComplete(mermas()->deleteById(id, " contado dos veces ")).success);
  EXPECT_EQ(productStock(coffee), 5.0);
  EXPECT_EQ(stored(id), std::nullopt);
  EXPECT_TRUE(ledger().empty());
  // A delete is one call. The returned stock and the dropped movement get no calls of their own,
  // unlike in an edit.
  ASSERT_EQ(interceptor->methods(), std::vector<std::string>{"delete merma"});
  EXPECT_EQ(interceptor->calls[0].args["id"], record.id);
  EXPECT_EQ(interceptor->calls[0].args["reason"], "contado dos veces");
  // The audit text names the reason label and the quantity, which can no longer be read from the
  // deleted record.
  EXPECT_EQ(interceptor->calls[0].args["audit"]["details"], label(R::spoilage) + ": 2.0");

  interceptor->clear();  // already gone: nothing to give back, nothing handed over
  // Deleting again still reports success, but the stock stays at 5 and does not rise to 7.
  EXPECT_TRUE(runUntilComplete(mermas()->deleteById(id, "otra vez")).success);
  EXPECT_EQ(productStock(coffee), 5.0);
  EXPECT_TRUE(interceptor->calls.empty());
}

TEST_F(LocalMermaRepositoryTest, AFailedHandOverTakesTheWriteWithIt) {
  signIn(UserRole::admin);
  const std::string coffee = product(5.0);
  // Only the next hand-over fails; the same waste goes through when it is repeated below.
  interceptor->failNext = true;
  EXPECT_THROW(waste(E::product, coffee, 1.0), std::exception);
  EXPECT_EQ(productStock(coffee), 5.0);
  const std::string id = waste(E::product, coffee, 1.0);
  Merma changed = stored(id)->record;
  changed.quantity = 2.0;
  interceptor->failNext = true;
  EXPECT_THROW(runUntilComplete(mermas()->update(changed, "motivo")), std::exception);
  // The edit to 2 is undone in both places: the record is back at 1 and the stock at 5 - 1 = 4.
  EXPECT_EQ(stored(id)->record.quantity, 1.0);
  EXPECT_EQ(productStock(coffee), 4.0);
  // Failed hand-overs are listed too: three calls for the failed recording, three for the repeated
  // one and four for the failed edit. That edit stays on one product, so giving back 1 and taking
  // 2 are two product updates.
  EXPECT_EQ(interceptor->methods(), (std::vector<std::string>{"create merma", "update product", "create stockMovement", "create merma",
                                      "update product", "create stockMovement", "update merma", "update product",
                                      "update product", "create stockMovement"}));
}

TEST_F(LocalMermaRepositoryTest, EachHandOverFindsItsWriteAlreadyCommitted) {
  auto probe = std::make_shared<testing::CommitProbeInterceptor>(*this);
  // The pointer to the DAO shares ownership of the database, so the database stays alive as long
  // as the repository holds the DAO.
  LocalMermaRepository repository(std::shared_ptr<MermasDao>(database, &db().mermasDao()), probe);
  const std::string coffee = product(5.0);
  const std::string id =
      runUntilComplete(repository.createMerma(E::product, coffee, R::other, 1.0, "admin", std::nullopt, std::nullopt));
  Merma changed = stored(id)->record;
  changed.quantity = 2.0;
  // This test signs nobody in, and the edit still goes through on a repository built directly
  // instead of read from the provider.
  runUntilComplete(repository.update(changed, "motivo"));
  // One entry for each write, with the quantity that write stored.
  EXPECT_EQ(probe->seen, (std::vector<std::string>{"create merma 1.0", "update merma 2.0"}));
}

TEST_F(LocalMermaRepositoryTest, ReadsPassThroughTheDataLayer) {
  const std::string coffee = product(5.0);
  const std::string milk = ingredient(5.0);
  waste(E::product, coffee, 1.0, R::theft);
  const std::string spoiled = waste(E::ingredient, milk, 1.0, R::expired);
  EXPECT_EQ(runUntilComplete(mermas()->getAll()).size(), 2u);
  // The two records differ in both reason and entity type, so only the spoiled milk passes the
  // combined filter.
  const std::vector<Merma> found =
      testing::waitForEmission(mermas()->watchAllMermas({.reason = R::expired, .entityType = E::ingredient}));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].id, spoiled);
}

}  // namespace
}  // namespace tarvex
