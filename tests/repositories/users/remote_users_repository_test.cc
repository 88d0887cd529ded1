// SPDX-License-Identifier: MIT
// The users of a client terminal, over the real sync server: passwords are
// the server's alone, modules and areas travel as commands, the lists follow
// the server's live query.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/l10n/app_localizations.h"
#include "core/l10n/refusal.h"
#include "data/providers/auth_provider.h"
#include "repositories/support/remote_shop_fixture.h"
#include "support/log_capture.h"
#include "repositories/users/remote_users_repository.h"
#include "repositories/users/user_providers.h"
#include "repositories/users/users_repository_provider.h"

namespace tarvex {
namespace {

using testing::runUntil;
using testing::runUntilComplete;

User person(const std::string& id, const std::string& name, const std::string& password, UserRole role) {
  return User{.id = id,
              .name = name,
              .password = password,
              .role = role,
              .avatarPath = std::nullopt,
              .createdAt = DateTime::now(),
              .updatedAt = DateTime::now()};
}

const UserWithModules* find(const std::vector<UserWithModules>& users, const std::string& name) {
  for (const UserWithModules& entry : users)
    if (entry.user.name == name) return &entry;
  return nullptr;
}

class RemoteUsersRepositoryTest : public testing::RemoteShopFixture {
 protected:
  std::shared_ptr<UsersRepository> users() { return repository(usersRepositoryProvider); }

  /// "bea" (password "clave"), a cashier of the kitchen with the point of sale.
  CommandResult createBea() {
    return runUntilComplete(users()->createWithAccess(person("u-bea", "bea", "clave", UserRole::cashier),
                                                      {TarvexModules::pos}, {"cocina"}, UserCreation::any));
  }
};

TEST_F(RemoteUsersRepositoryTest, AUserCreatedOnAClientSignsInOnTheServerAndItsPasswordNeverReachesTheReplica) {
  ASSERT_NE(std::dynamic_pointer_cast<RemoteUsersRepository>(users()), nullptr);

  const CommandResult created = createBea();
  ASSERT_TRUE(created.success) << created.errorMessage.value_or("");
  EXPECT_EQ(created.resultEntityId, "u-bea");
  EXPECT_EQ(text("SELECT role FROM users WHERE id = 'u-bea'"), "cashier");
  EXPECT_NE(text("SELECT password FROM users WHERE id = 'u-bea'"), "clave");  // stored hashed
  EXPECT_EQ(text("SELECT group_concat(module) FROM permissions WHERE user_id = 'u-bea'"), "pos");
  EXPECT_EQ(text("SELECT group_concat(area_id) FROM user_areas WHERE user_id = 'u-bea'"), "cocina");

  // A second terminal signs in as the new user through the server.
  auto other = std::make_unique<testing::SyncClientTerminal>(folder.path() / "other");
  other->signInAndLoad(chosen(), "bea", "clave");
  EXPECT_EQ(other->text("SELECT password FROM users WHERE id = 'u-bea'"), "");

  runUntil([&] { return terminal->text("SELECT name FROM users WHERE id = 'u-bea'") == "bea"; },
           std::chrono::seconds(5), "the new user in the replica");
  EXPECT_EQ(terminal->text("SELECT password FROM users WHERE id = 'u-bea'"), "");
  EXPECT_EQ(terminal->text("SELECT COUNT(*) FROM users WHERE password <> ''"), "0");

  // Read back, the user carries no password either.
  const std::optional<User> read = runUntilComplete(users()->getById("u-bea"));
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->password, "");
  EXPECT_EQ(read->role, UserRole::cashier);
}

TEST_F(RemoteUsersRepositoryTest, TheServersAdministratorIsSeenFromTheClient) {
  createBea();
  EXPECT_TRUE(runUntilComplete(users()->hasAdmin()));
}

TEST_F(RemoteUsersRepositoryTest, PasswordsAreCheckedAndChangedByTheServer) {
  ASSERT_TRUE(createBea().success);
  auto repo = users();

  const std::optional<User> signedIn = runUntilComplete(repo->login("bea", "clave"));
  ASSERT_TRUE(signedIn.has_value());
  EXPECT_EQ(signedIn->id, "u-bea");
  EXPECT_EQ(signedIn->password, "");
  EXPECT_FALSE(runUntilComplete(repo->login("bea", "otra")).has_value());
  EXPECT_FALSE(runUntilComplete(repo->login("Bea", "clave")).has_value());

  EXPECT_TRUE(runUntilComplete(repo->verifyPassword("u-bea", "clave")));
  EXPECT_FALSE(runUntilComplete(repo->verifyPassword("u-bea", "otra")));

  EXPECT_FALSE(runUntilComplete(repo->changeOwnPassword("u-bea", "otra", "nueva")));
  EXPECT_TRUE(runUntilComplete(repo->verifyPassword("u-bea", "clave")));
  EXPECT_TRUE(runUntilComplete(repo->changeOwnPassword("u-bea", "clave", "nueva")));
  EXPECT_TRUE(runUntilComplete(repo->verifyPassword("u-bea", "nueva")));

  runUntilComplete(repo->changePassword("u-bea", "tercera"));
  EXPECT_TRUE(runUntilComplete(repo->login("bea", "tercera")).has_value());
}

TEST_F(RemoteUsersRepositoryTest, ModulesAndAreasAreTheServersAndTheListFollowsThem) {
  ASSERT_TRUE(createBea().success);
  auto repo = users();
  auto lists = record(repo->watchUsersWithModules());
  const UserWithModules* bea = find(awaitValue(lists), "bea");
  ASSERT_NE(bea, nullptr);
  EXPECT_EQ(bea->modules, std::vector<TarvexModules>{TarvexModules::pos});
  EXPECT_EQ(bea->user.password, "");

  runUntilComplete(repo->replaceModules("u-bea", {TarvexModules::pos, TarvexModules::inventory}));
  rerunLiveQueries();
  bea = find(awaitValue(lists, 2), "bea");
  ASSERT_NE(bea, nullptr);
  EXPECT_EQ(bea->modules.size(), 2u);

  const std::vector<Permission> permissions = runUntilComplete(repo->getModulesForUser("u-bea"));
  ASSERT_EQ(permissions.size(), 2u);
  EXPECT_EQ(permissions.front().userId, "u-bea");

  runUntilComplete(repo->replaceUserAreas("u-bea", {"barra"}));
  const std::vector<Area> areas = runUntilComplete(repo->getAreasForUser("u-bea"));
  ASSERT_EQ(areas.size(), 1u);
  EXPECT_EQ(areas.front().id, "barra");
  EXPECT_EQ(areas.front().name, "Barra");

  const std::vector<UserWithModules> all = runUntilComplete(repo->getUsersWithModules());
  ASSERT_NE(find(all, "ana"), nullptr);
  ASSERT_NE(find(all, "bea"), nullptr);
  EXPECT_EQ(find(all, "bea")->modules.size(), 2u);
  const std::optional<UserWithModules> one = runUntilComplete(repo->getUserWithModules("u-bea"));
  ASSERT_TRUE(one.has_value());
  EXPECT_EQ(one->modules.size(), 2u);
  EXPECT_FALSE(runUntilComplete(repo->getUserWithModules("u-nobody")).has_value());

  // An empty area list takes every area away.
  runUntilComplete(repo->replaceUserAreas("u-bea", {}));
  EXPECT_EQ(count("user_areas WHERE user_id = 'u-bea'"), 0);
}

TEST_F(RemoteUsersRepositoryTest, EditsCarryTheirReasonAndRefusalsComeBackAsTheInterfaceSays) {
  ASSERT_TRUE(createBea().success);
  auto repo = users();
  User bea = *runUntilComplete(repo->getById("u-bea"));
  bea.name = "beatriz";

  // An edit of a user is a protected write on the server: it wants a reason.
  const CommandResult unexplained = runUntilComplete(repo->update(bea));
  EXPECT_FALSE(unexplained.success);
  EXPECT_EQ(unexplained.errorMessage, "Motivo obligatorio");
  const CommandResult explained = runUntilComplete(repo->update(bea, "Nombre completo"));
  ASSERT_TRUE(explained.success) << explained.errorMessage.value_or("");
  EXPECT_EQ(text("SELECT name FROM users WHERE id = 'u-bea'"), "beatriz");
  // The password stays: the command carried none.
  EXPECT_TRUE(runUntilComplete(repo->verifyPassword("u-bea", "clave")));

  // A name already taken: a failed result, nothing raised.
  const CommandResult duplicate = runUntilComplete(repo->create(person("u-ana2", "ana", "x1", UserRole::cashier)));
  EXPECT_FALSE(duplicate.success);
  EXPECT_EQ(count("users WHERE name = 'ana'"), 1);

  // On a client only an administrator creates users.
  EXPECT_THROW(runUntilComplete(repo->createWithAccess(person("u-cai", "cai", "x1", UserRole::admin), {}, {},
                                                       UserCreation::whileNoAdministrator)),
               Refusal);
  EXPECT_EQ(count("users WHERE id = 'u-cai'"), 0);

  // The writes without a result of their own raise the server's refusal: an
  // avatar's change is an update of a protected record, and none of the
  // interface's carries a reason.
  try {
    runUntilComplete(repo->updateAvatarPath("u-bea", "bea.png"));
    ADD_FAILURE() << "the avatar's change was not refused";
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "Bad state: Motivo obligatorio");
  }
}

// A user, its modules and its areas are one command: a save the server
// refuses or fails leaves neither the user nor its areas half-written, and a
// saved one reaches the other terminals with its areas.
TEST_F(RemoteUsersRepositoryTest, AUserIsSavedWithItsAreasInOneCommandOrNotAtAll) {
  auto repo = users();
  const std::string areasOfBeaSql =
      "SELECT COALESCE(group_concat(area_id), '') FROM user_areas WHERE user_id = 'u-bea'";
  const CommandResult unknownArea = runUntilComplete(repo->createWithAccess(
      person("u-bea", "bea", "clave", UserRole::areaWorker), {TarvexModules::comandas}, {"cocina", "no-such-area"},
      UserCreation::any));
  EXPECT_FALSE(unknownArea.success);
  EXPECT_EQ(count("users WHERE id = 'u-bea'"), 0);
  EXPECT_EQ(count("user_areas WHERE user_id = 'u-bea'"), 0);

  ASSERT_TRUE(createBea().success);
  awaitReplica(areasOfBeaSql, "cocina");

  struct Edit {
    const char* what;
    std::vector<std::string> areaIds;
    std::optional<std::string> reason;
    bool saved;
    const char* roleAfter;
    const char* areasAfter;  // "" for none
  };
  const std::vector<Edit> edits{
      {"without the reason the server wants", {"barra"}, std::nullopt, false, "cashier", "cocina"},
      {"with an area that does not exist", {"barra", "no-such-area"}, "A la barra", false, "cashier", "cocina"},
      {"saved", {"barra"}, "A la barra", true, "areaWorker", "barra"},
      {"with no areas any more", {}, "Sin área", true, "areaWorker", ""},
  };
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.what);
    User bea = *runUntilComplete(repo->getById("u-bea"));
    bea.role = UserRole::areaWorker;
    const CommandResult result =
        runUntilComplete(repo->updateWithAccess(bea, {TarvexModules::comandas}, edit.areaIds, edit.reason));
    EXPECT_EQ(result.success, edit.saved) << result.errorMessage.value_or("");
    EXPECT_EQ(text("SELECT role FROM users WHERE id = 'u-bea'"), edit.roleAfter);
    EXPECT_EQ(text("SELECT group_concat(module) FROM permissions WHERE user_id = 'u-bea'"),
              edit.saved ? "comandas" : "pos");
    EXPECT_EQ(text(areasOfBeaSql), edit.areasAfter);
    // The other terminals follow: the links it lost and gained come with the user.
    awaitReplica(areasOfBeaSql, edit.areasAfter);
  }

  // A frame without areas, as an older terminal sends it, keeps the stored ones.
  ASSERT_TRUE(runUntilComplete(repo->updateWithAccess(*runUntilComplete(repo->getById("u-bea")),
                                                      {TarvexModules::comandas}, {"cocina"}, "A cocina"))
                  .success);
  User renamed = *runUntilComplete(repo->getById("u-bea"));
  renamed.name = "beatriz";
  ASSERT_TRUE(runUntilComplete(repo->update(renamed, "Nombre completo")).success);
  EXPECT_EQ(text("SELECT name FROM users WHERE id = 'u-bea'"), "beatriz");
  EXPECT_EQ(text(areasOfBeaSql), "cocina");
}

// One's own password changes in one command that carries the current one;
// setting it without the current one is an administrator's act, and neither
// password is logged, echoed or kept by the server.
TEST_F(RemoteUsersRepositoryTest, OnesOwnPasswordIsCheckedAndChangedInOneCommandAndAnothersNeedsAnAdministrator) {
  ASSERT_TRUE(createBea().success);
  testing::LogCapture log;
  auto cashier = std::make_unique<testing::SyncClientTerminal>(folder.path() / "cashier");
  cashier->signInAndLoad(chosen(), "bea", "clave");
  cashier->container->read(syncModeProvider.notifier())->setClientMode();
  std::shared_ptr<UsersRepository> asBea = cashier->container->read(usersRepositoryProvider);
  std::shared_ptr<UsersRepository> asAna = users();
  const auto signsIn = [&](const std::string& name, const std::string& password) {
    return runUntilComplete(asAna->login(name, password)).has_value();
  };

  // A wrong current password: false, as on a device of its own, and nothing stored.
  EXPECT_FALSE(runUntilComplete(asBea->changeOwnPassword("u-bea", "otra-clave", "nueva-clave")));
  EXPECT_TRUE(signsIn("bea", "clave"));
  // Without the current password, or for another user, a cashier is refused.
  EXPECT_THROW(runUntilComplete(asBea->changePassword("u-bea", "nueva-clave")), std::runtime_error);
  EXPECT_THROW(runUntilComplete(asBea->changeOwnPassword("u-ana", "secret", "nueva-clave")), std::runtime_error);
  EXPECT_TRUE(signsIn("bea", "clave"));
  EXPECT_TRUE(signsIn("ana", "secret"));

  EXPECT_TRUE(runUntilComplete(asBea->changeOwnPassword("u-bea", "clave", "nueva-clave")));
  EXPECT_TRUE(signsIn("bea", "nueva-clave"));
  EXPECT_FALSE(signsIn("bea", "clave"));

  // An administrator sets another's without it, and checks their own with it.
  runUntilComplete(asAna->changePassword("u-bea", "tercera-clave"));
  EXPECT_TRUE(signsIn("bea", "tercera-clave"));
  EXPECT_FALSE(runUntilComplete(asAna->changeOwnPassword("u-ana", "otra-clave", "cuarta-clave")));
  EXPECT_TRUE(signsIn("ana", "secret"));

  for (const char* secret : {"otra-clave", "nueva-clave", "tercera-clave", "cuarta-clave", "currentPassword"}) {
    SCOPED_TRACE(secret);
    EXPECT_FALSE(log.contains(secret));
    const std::string like = "'%" + std::string(secret) + "%'";
    EXPECT_EQ(count("sync_logs WHERE payload LIKE " + like), 0);
    EXPECT_EQ(count("protected_mutation_receipts WHERE result_data LIKE " + like), 0);
  }
}

class RemoteUserProvidersTest : public RemoteUsersRepositoryTest {
 protected:
  void SetUp() override {
    RemoteUsersRepositoryTest::SetUp();
    setDefaultLocaleName("es");
  }
  void signIn(UserRole role) {
    terminal->container->read(authProvider.notifier())
        ->setSignedInUser(UserViewModel::fromUser(person("u-ana", "ana", "", role), {}));
  }
  // How an operation ends: none when it succeeds, else the error's text (a
  // refusal's in Spanish).
  template <class P>
  std::optional<std::string> run(const P& operation) {
    try {
      runUntilComplete(firstResult(*terminal->container, operation));
    } catch (const std::exception& e) {
      return e.what();
    }
    return std::nullopt;
  }
};

TEST_F(RemoteUserProvidersTest, AnAdministratorCreatesUsersFromAClientAndNobodyElseDoes) {
  const CreateUserArgs bea{.name = "bea", .password = "clave", .role = UserRole::cashier,
                           .modules = {TarvexModules::pos}, .areaIds = {"barra"}};
  signIn(UserRole::manager);
  EXPECT_EQ(run(createUserProvider(bea)), Refusal(RefusalKind::administratorExists).what());
  EXPECT_EQ(count("users WHERE name = 'bea'"), 0);

  signIn(UserRole::admin);
  EXPECT_EQ(run(createUserProvider(bea)), std::nullopt);
  EXPECT_EQ(text("SELECT group_concat(module) FROM permissions JOIN users ON users.id = user_id WHERE name = 'bea'"),
            "pos");
  EXPECT_EQ(text("SELECT group_concat(area_id) FROM user_areas JOIN users ON users.id = user_id WHERE name = 'bea'"),
            "barra");

  // One's own password: a wrong current one is refused by the server.
  const std::string id = text("SELECT id FROM users WHERE name = 'bea'");
  EXPECT_EQ(run(changeOwnPasswordProvider({.userId = id, .currentPassword = "otra", .newPassword = "nueva"})),
            Refusal(RefusalKind::invalidCredentials).what());
  EXPECT_EQ(run(changeOwnPasswordProvider({.userId = id, .currentPassword = "clave", .newPassword = "nueva"})),
            std::nullopt);
  EXPECT_TRUE(runUntilComplete(users()->login("bea", "nueva")).has_value());
}

}  // namespace
}  // namespace tarvex

namespace tarvex {
namespace {

// A client's edit or deletion of a user goes with the justification the
// server asks for; without one the server's refusal stops the operation
// before the areas are replaced, and says why.
TEST_F(RemoteUserProvidersTest, EditsAndDeletionsFromAClientNeedAReasonAndARefusalStopsThem) {
  signIn(UserRole::admin);
  ASSERT_EQ(run(createUserProvider({.name = "bea", .password = "clave", .role = UserRole::areaWorker,
                                    .modules = {TarvexModules::comandas}, .areaIds = {"barra"}})),
            std::nullopt);
  const std::string id = text("SELECT id FROM users WHERE name = 'bea'");
  UpdateUserArgs edit{.userId = id, .name = "bea", .role = UserRole::cashier,
                      .modules = {TarvexModules::dashboard, TarvexModules::pos, TarvexModules::comandas}};

  EXPECT_EQ(run(updateUserProvider(edit)), "Motivo obligatorio");
  EXPECT_EQ(text("SELECT role FROM users WHERE id = '" + id + "'"), "areaWorker");
  EXPECT_EQ(text("SELECT group_concat(area_id) FROM user_areas WHERE user_id = '" + id + "'"), "barra")
      << "nothing after the refused command was sent";

  edit.reason = "Pasa a caja";
  EXPECT_EQ(run(updateUserProvider(edit)), std::nullopt);
  EXPECT_EQ(text("SELECT role FROM users WHERE id = '" + id + "'"), "cashier");
  EXPECT_EQ(count("user_areas WHERE user_id = '" + id + "'"), 0);

  EXPECT_EQ(run(deleteUserProvider(DeleteUserArgs{.userId = id})), "Motivo obligatorio");
  EXPECT_EQ(count("users WHERE id = '" + id + "'"), 1);
  EXPECT_EQ(run(deleteUserProvider(DeleteUserArgs{.userId = id, .reason = "Ya no trabaja aquí"})), std::nullopt);
  EXPECT_EQ(count("users WHERE id = '" + id + "'"), 0);
}

}  // namespace
}  // namespace tarvex
