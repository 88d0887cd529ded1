// SPDX-License-Identifier: MIT
// The local users repository over a real database file: signing in, password
// checks, modules and areas, and what reaches the interceptor, in which order,
// only after the write committed.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/security/password_hasher.h"
#include "data/models/user_view_model.h"
#include "data/tables/areas.h"
#include "repositories/support/repository_fixture.h"
#include "repositories/users/local_users_repository.h"
#include "repositories/users/users_repository_provider.h"
#include "support/failure_of.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using testing::failureOf;
using testing::runUntilComplete;
using M = TarvexModules;

// SHA-256("abc"): the older stored form of salt "a" with the password "bc".
constexpr const char* kLegacyStored = "sha256:a:ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

// Each helper runs an asynchronous repository call to its end, so the tests read as plain
// sequences. Nobody is signed in until a test calls signIn, and the interceptor keeps recording
// until it is cleared, which is how a test separates its preparation from the writes it checks.
class LocalUsersRepositoryTest : public ::testing::Test {
 protected:
  // The id is built before the name is moved from, since designated initializers are evaluated in
  // order. "Ana" gets the id "Ana-id", which the tests then use literally.
  User newUser(std::string name, std::string password, UserRole role = UserRole::cashier) {
    return User{.id = name + "-id", .name = std::move(name), .password = std::move(password), .role = role};
  }
  // Throws when the user does not exist, so use it only for users expected to be there.
  User stored(const std::string& id) { return runUntilComplete(users->getById(id)).value(); }
  // Sorted by enum value, so a comparison does not depend on the order of the rows. Expected lists
  // must follow the order of the enum.
  std::vector<M> modulesOf(const std::string& id) {
    std::vector<M> modules;
    for (const Permission& p : runUntilComplete(users->getModulesForUser(id))) modules.push_back(p.module);
    std::sort(modules.begin(), modules.end());
    return modules;
  }
  std::vector<std::string> areasOf(const std::string& id) {
    std::vector<std::string> ids;
    for (const Area& a : runUntilComplete(users->getAreasForUser(id))) ids.push_back(a.id);
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  // Writes to the table directly, bypassing the repository, so the interceptor records nothing for
  // it. Areas must exist before a user can be linked to them.
  void addArea(const std::string& id) {
    runUntilComplete(f.db().areas().insert(AreasCompanion::insert("Área " + id, {.id = id})));
  }
  std::vector<std::string> handedOver() const { return f.interceptor->methods(); }

  testing::RepositoryFixture f;
  // Initialized from f, so it must stay declared after it.
  std::shared_ptr<UsersRepository> users = f.read(usersRepositoryProvider);
};

TEST_F(LocalUsersRepositoryTest, TheProviderGivesTheLocalRepositoryOutsideClientMode) {
  EXPECT_NE(std::dynamic_pointer_cast<LocalUsersRepository>(users), nullptr);
  // A second read gives the same instance.
  EXPECT_EQ(f.read(usersRepositoryProvider), users);
}

TEST_F(LocalUsersRepositoryTest, ACreatedUserIsHashedWithoutModulesAndHandedOverOnce) {
  f.signIn(UserRole::admin);
  const CommandResult result = runUntilComplete(users->create(newUser("Ana", "clave")));
  EXPECT_TRUE(result.success);
  EXPECT_EQ(result.resultEntityId, "Ana-id");
  EXPECT_TRUE(result.commandId.empty());
  EXPECT_TRUE(stored("Ana-id").password.starts_with("pbkdf2:100000:"));
  EXPECT_TRUE(modulesOf("Ana-id").empty());

  ASSERT_EQ(handedOver(), (std::vector<std::string>{"create user"}));
  const Json& args = f.interceptor->calls[0].args;
  EXPECT_EQ(args["row"]["name"], "Ana");
  EXPECT_TRUE(args["row"]["modules"].empty());
  // The row handed over leaves out the password altogether, even in its hashed form.
  EXPECT_FALSE(args["row"].contains("password"));

  // The name is unique: the refused insert hands nothing over.
  f.interceptor->clear();
  EXPECT_NE(failureOf([&] { runUntilComplete(users->create(newUser("Ana", "otra"))); }).find("UNIQUE"),
            std::string::npos);
  EXPECT_TRUE(handedOver().empty());
}

TEST_F(LocalUsersRepositoryTest, LoginNeedsTheExactNameAndRehashesTheOlderForm) {
  runUntilComplete(users->create(newUser("Ana", "clave")));
  EXPECT_TRUE(runUntilComplete(users->login("Ana", "clave")).has_value());
  // Names are compared with case, so "ana" does not find "Ana".
  EXPECT_FALSE(runUntilComplete(users->login("ana", "clave")).has_value());
  EXPECT_FALSE(runUntilComplete(users->login("Ana", "otra")).has_value());
  EXPECT_TRUE(runUntilComplete(users->verifyPassword("Ana-id", "clave")));
  EXPECT_FALSE(runUntilComplete(users->verifyPassword("Ana-id", "otra")));
  // An unknown user gives false, the same answer as a wrong password, and no exception.
  EXPECT_FALSE(runUntilComplete(users->verifyPassword("nobody", "clave")));

  // Stores the password text exactly as given. Going through create would hash the older form
  // itself, and there would be nothing to upgrade.
  runUntilComplete(f.db().usersDao().createUserAsStored(UsersCompanion::insert("Luis", kLegacyStored, {.id = std::string("luis")}), {}));
  ASSERT_TRUE(runUntilComplete(users->login("Luis", "bc")).has_value());
  EXPECT_TRUE(stored("luis").password.starts_with("pbkdf2:100000:"));
  // Shows that the new hash was made from the password typed at login and not from the old stored
  // text.
  EXPECT_TRUE(runUntilComplete(users->verifyPassword("luis", "bc")));
}

TEST_F(LocalUsersRepositoryTest, AnUpdateNeedsAnAdministratorAndKeepsThePassword) {
  runUntilComplete(users->create(newUser("Ana", "clave")));
  runUntilComplete(users->replaceModules("Ana-id", {M::pos}));
  User changed = stored("Ana-id");
  changed.name = "Ana María";
  changed.role = UserRole::manager;
  // Even a password carried by the row is not written by an update.
  changed.password = "plantada";

  f.interceptor->clear();
  // The empty role stands for nobody signed in and has to come first, because the loop never signs
  // out again.
  for (std::optional<UserRole> role : {std::optional<UserRole>(), std::optional<UserRole>(UserRole::manager)}) {
    if (role) f.signIn(*role, "boss");
    EXPECT_EQ(failureOf([&] { runUntilComplete(users->update(changed)); }),
              "Solo administrador puede modificar registros protegidos");
    EXPECT_EQ(failureOf([&] { runUntilComplete(users->deleteById("Ana-id")); }),
              "Solo administrador puede modificar registros protegidos");
    EXPECT_EQ(failureOf([&] { runUntilComplete(users->changePassword("Ana-id", "nueva")); }),
              "Solo administrador puede modificar registros protegidos");
  }
  EXPECT_EQ(stored("Ana-id").name, "Ana");
  EXPECT_TRUE(handedOver().empty());

  f.signIn(UserRole::admin, "boss");
  EXPECT_TRUE(runUntilComplete(users->update(changed)).success);
  EXPECT_EQ(stored("Ana-id").role, UserRole::manager);
  // The old password still works under the new name, so the update left the stored hash alone.
  EXPECT_TRUE(runUntilComplete(users->login("Ana María", "clave")).has_value());
  EXPECT_FALSE(runUntilComplete(users->login("Ana María", "plantada")).has_value());
  EXPECT_EQ(modulesOf("Ana-id"), (std::vector<M>{M::pos}));
  ASSERT_EQ(handedOver(), (std::vector<std::string>{"update user"}));
  // The update was given no modules, yet the row handed over carries the stored ones.
  EXPECT_EQ(f.interceptor->calls[0].args["row"]["modules"], Json::array({"pos"}));

  f.interceptor->clear();
  // A missing user makes the update fail instead of quietly changing no rows.
  changed.id = "nobody";
  EXPECT_EQ(failureOf([&] { runUntilComplete(users->update(changed)); }), "User update failed");
  EXPECT_TRUE(handedOver().empty());
}

TEST_F(LocalUsersRepositoryTest, ModulesAndAreasAreReplacedAndHandedOver) {
  runUntilComplete(users->create(newUser("Ana", "clave")));
  addArea("bar");
  addArea("kitchen");
  f.interceptor->clear();

  // The repeated module is stored once: pos, pos, reports becomes pos, reports.
  runUntilComplete(users->replaceModules("Ana-id", {M::pos, M::pos, M::reports}));
  EXPECT_EQ(modulesOf("Ana-id"), (std::vector<M>{M::pos, M::reports}));
  runUntilComplete(users->replaceUserAreas("Ana-id", {"kitchen", "bar"}));
  EXPECT_EQ(areasOf("Ana-id"), (std::vector<std::string>{"bar", "kitchen"}));
  runUntilComplete(users->replaceModules("Ana-id", {}));
  runUntilComplete(users->replaceUserAreas("Ana-id", {}));
  EXPECT_TRUE(modulesOf("Ana-id").empty());
  EXPECT_TRUE(areasOf("Ana-id").empty());

  EXPECT_EQ(handedOver(),
            (std::vector<std::string>{"update user", "update userArea", "update user", "update userArea"}));
  // Areas are handed over in the order the caller gave, while areasOf sorts them. The calls
  // alternate, so 1 and 3 are the area changes.
  EXPECT_EQ(f.interceptor->calls[1].args["row"]["areaIds"], Json::array({"kitchen", "bar"}));
  // Clearing is handed over as an explicit empty list, which tells it apart from a row that says
  // nothing about areas.
  EXPECT_EQ(f.interceptor->calls[3].args["row"]["areaIds"], Json::array());

  // A user without permissions is listed with an empty module list.
  const auto list = runUntilComplete(users->getUsersWithModules());
  ASSERT_EQ(list.size(), 1u);
  EXPECT_TRUE(list[0].modules.empty());
  EXPECT_FALSE(runUntilComplete(users->getUserWithModules("nobody")).has_value());
}

TEST_F(LocalUsersRepositoryTest, WritesWithAccessCommitFirstAndHandOverInOrder) {
  f.signIn(UserRole::admin, "boss");
  addArea("bar");
  runUntilComplete(users->createWithAccess(newUser("Ana", "clave"), {M::comandas}, {"bar"}, UserCreation::any));
  // The user goes before its areas, so a receiver applying the calls in order knows the user when
  // the links arrive. The modules travel inside the user's row.
  EXPECT_EQ(handedOver(), (std::vector<std::string>{"create user", "update userArea"}));
  EXPECT_EQ(f.interceptor->calls[0].args["row"]["modules"], Json::array({"comandas"}));
  EXPECT_EQ(areasOf("Ana-id"), (std::vector<std::string>{"bar"}));

  // Without areas nothing about areas is handed over.
  f.interceptor->clear();
  runUntilComplete(users->createWithAccess(newUser("Beto", "clave"), {M::pos}, {}, UserCreation::any));
  EXPECT_EQ(handedOver(), (std::vector<std::string>{"create user"}));

  // A failed transaction (an unknown area) writes nothing and hands nothing over.
  f.interceptor->clear();
  User changed = stored("Ana-id");
  changed.name = "Ana B";
  // The new name and modules are valid; the unknown area alone makes the call fail. The checks
  // below then show that name, modules and the new user were all rolled back with it.
  EXPECT_NE(failureOf([&] { runUntilComplete(users->updateWithAccess(changed, {M::pos}, {"no-such-area"})); }),
            "no failure");
  EXPECT_NE(failureOf([&] {
              runUntilComplete(users->createWithAccess(newUser("Cata", "clave"), {M::pos}, {"no-such-area"},
                                                       UserCreation::any));
            }),
            "no failure");
  EXPECT_TRUE(handedOver().empty());
  EXPECT_EQ(stored("Ana-id").name, "Ana");
  EXPECT_EQ(modulesOf("Ana-id"), (std::vector<M>{M::comandas}));
  EXPECT_FALSE(runUntilComplete(users->getById("Cata-id")).has_value());

  // Unlike a creation without areas, an update with an empty list does hand over the areas,
  // because it removes the existing link to "bar".
  runUntilComplete(users->updateWithAccess(changed, {M::pos}, {}));
  EXPECT_EQ(handedOver(), (std::vector<std::string>{"update user", "update userArea"}));
  EXPECT_TRUE(areasOf("Ana-id").empty());

  // A failing hand-over fails the write it belongs to: the user stays.
  f.interceptor->clear();
  // Makes the next hand-over fail. The interceptor still records that call, so "delete user" is
  // listed although the user remains, and its error reaches the caller unchanged.
  f.interceptor->failNext = true;
  EXPECT_EQ(failureOf([&] { runUntilComplete(users->deleteById("Beto-id")); }), "hand-over failed");
  EXPECT_EQ(handedOver(), (std::vector<std::string>{"delete user"}));
  EXPECT_TRUE(runUntilComplete(users->getById("Beto-id")).has_value());
}

TEST_F(LocalUsersRepositoryTest, TheAvatarIsABareFileName) {
  runUntilComplete(users->create(newUser("Ana", "clave")));
  f.interceptor->clear();
  runUntilComplete(users->updateAvatarPath("Ana-id", "ana.png"));
  EXPECT_EQ(stored("Ana-id").avatarPath, "ana.png");
  // A path with directories is refused, both here and on creation, and the earlier file name stays
  // stored.
  EXPECT_NE(failureOf([&] { runUntilComplete(users->updateAvatarPath("Ana-id", "../../etc/passwd")); }), "no failure");
  EXPECT_NE(failureOf([&] { runUntilComplete(users->create(User{.id = "x", .name = "X", .password = "p",
                                                                 .avatarPath = "/tmp/x.png"})); }),
            "no failure");
  EXPECT_EQ(stored("Ana-id").avatarPath, "ana.png");
  // Covers the successful change to "ana.png" too: avatar changes are not handed to the
  // interceptor.
  EXPECT_TRUE(handedOver().empty());
}

// The text form shows neither the password nor its hash. Equality depends on the order of the
// modules, so pos, reports differs from reports, pos, and equal models must give equal hashes.
TEST(UserViewModelTest, FromUserEqualityAndText) {
  const User user{.id = "u1", .name = "Ana", .password = "pbkdf2:secret", .role = UserRole::manager,
                  .avatarPath = "ana.png"};
  const UserViewModel model = UserViewModel::fromUser(user, {M::pos, M::reports});
  EXPECT_TRUE(model.areaIds.empty());
  EXPECT_EQ(model.avatarPath, "ana.png");
  EXPECT_EQ(valueText(model),
            "UserViewModel(id: u1, name: Ana, role: manager, modules: [pos, reports], areaIds: [], avatarPath: ana.png)");
  EXPECT_NE(model, UserViewModel::fromUser(user, {M::reports, M::pos}));
  EXPECT_EQ(model, UserViewModel::fromUser(user, {M::pos, M::reports}));
  EXPECT_EQ(std::hash<UserViewModel>{}(model), std::hash<UserViewModel>{}(UserViewModel::fromUser(user, {M::pos, M::reports})));
}

}  // namespace
}  // namespace tarvex
