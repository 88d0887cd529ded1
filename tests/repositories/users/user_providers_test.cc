// SPDX-License-Identifier: MIT
// User administration as screens run it, over a real database file: who may
// create, edit, delete and set passwords, the rules that keep an
// administrator, and that a refused step writes and hands over nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/l10n/app_localizations.h"
#include "core/l10n/refusal.h"
#include "repositories/support/repository_fixture.h"
#include "support/log_capture.h"
#include "repositories/users/user_providers.h"
#include "repositories/users/users_repository_provider.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using testing::runUntilComplete;
using M = TarvexModules;

// Ends every operation in one comparable value: run() drives a provider to completion and turns
// success, refusal or error into an optional text. The fixture member `f` carries the state a test
// shares with its operations, namely the container, the database, the signed-in user and the
// interceptor's record of handed-over writes. A test signs a role in, runs an operation, then
// reads the rows back through the repository, so the ending and its effect are checked apart. Live
// lists are watched by a subscription while the main loop runs.
class UserProvidersTest : public ::testing::Test {
 protected:
  // The tests compare with Spanish literals, so the locale is fixed before a test body runs; under
  // another one those comparisons could not hold.
  UserProvidersTest() { setDefaultLocaleName("es"); }

  // How an operation ends: none when it succeeds, a refusal's text, or
  // "error: " and the text of any other error.
  template <class P>
  std::optional<std::string> run(const P& operation) {
    // Handlers are tried in order, so Refusal has to stand ahead of the general one; otherwise a
    // refusal could come back with the "error: " prefix that tells the two apart. The operation's
    // own value is dropped.
    try {
      runUntilComplete(firstResult(*f.container, operation));
    } catch (const Refusal& refusal) {
      return refusal.what();
    } catch (const std::exception& e) {
      return std::string("error: ") + e.what();
    }
    return std::nullopt;
  }
  std::optional<User> user(const std::string& id) {
    return runUntilComplete(f.read(usersRepositoryProvider)->getById(id));
  }
  // Since run() drops what an operation returns, a created user's id is found by its name. The
  // first match wins, so a test should keep its names distinct.
  std::optional<User> userNamed(const std::string& name) {
    for (const User& u : runUntilComplete(f.read(usersRepositoryProvider)->getAll())) {
      if (u.name == name) return u;
    }
    return std::nullopt;
  }
  // Sorting makes the result independent of the order the repository returns, so expected lists
  // must be written in enum order: modules given as {settings, pos} are compared as {pos,
  // settings}.
  std::vector<M> modulesOf(const std::string& id) {
    std::vector<M> modules;
    for (const Permission& p : runUntilComplete(f.read(usersRepositoryProvider)->getModulesForUser(id))) {
      modules.push_back(p.module);
    }
    std::sort(modules.begin(), modules.end());
    return modules;
  }
  std::size_t areaCount(const std::string& id) {
    return runUntilComplete(f.read(usersRepositoryProvider)->getAreasForUser(id)).size();
  }
  void addArea(const std::string& id) {
    runUntilComplete(f.db().areas().insert(AreasCompanion::insert("Área " + id, {.id = id})));
  }

  // Takes the expected text from the refusal itself, so a test names the kind and does not repeat
  // its wording. It has to be called once the locale is set.
  static std::optional<std::string> refused(RefusalKind kind) { return Refusal(kind).what(); }
  // Wraps a literal in the type run() returns, so that a missing text and a wrong one both show up
  // in the same comparison.
  static std::optional<std::string> says(const char* text) { return text; }

  testing::RepositoryFixture f;
};

TEST_F(UserProvidersTest, TheFirstAdministratorNeedsNoSignInAndThenOnlyAdministratorsCreate) {
  const CreateUserArgs first{.name = "Jefa", .password = "clave", .role = UserRole::admin,
                             .modules = {M::settings, M::pos}};
  EXPECT_EQ(run(createUserProvider(first)), std::nullopt);
  const std::optional<User> boss = userNamed("Jefa");
  ASSERT_TRUE(boss.has_value());
  EXPECT_EQ(boss->role, UserRole::admin);
  EXPECT_EQ(modulesOf(boss->id), (std::vector<M>{M::pos, M::settings}));

  // Drops whatever the first creation handed over, so the empty check below speaks for the two
  // refused attempts alone.
  f.interceptor->clear();
  const CreateUserArgs second{.name = "Otro", .password = "clave", .role = UserRole::admin};
  EXPECT_EQ(run(createUserProvider(second)), refused(RefusalKind::administratorExists)) << "nobody signed in";
  f.signIn(UserRole::manager, "m1", "Gerente");
  EXPECT_EQ(run(createUserProvider(second)), refused(RefusalKind::administratorExists));
  EXPECT_FALSE(userNamed("Otro").has_value());
  EXPECT_TRUE(f.interceptor->calls.empty());

  // Signs in with the stored id of the administrator created above; the arguments that were
  // refused twice now succeed unchanged, so only the caller made the difference.
  f.signIn(UserRole::admin, boss->id, "Jefa");
  EXPECT_EQ(run(createUserProvider(second)), std::nullopt);
  EXPECT_TRUE(userNamed("Otro").has_value());
  EXPECT_EQ(f.interceptor->methods(), (std::vector<std::string>{"create user"})) << "no areas given, none handed over";
}

TEST_F(UserProvidersTest, PasswordsAreNeverEmptyAndAlwaysHashed) {
  f.signIn(UserRole::admin, f.addUser("boss", UserRole::admin));
  EXPECT_EQ(run(createUserProvider({.name = "Vacía", .password = ""})), says("La contraseña no puede estar vacía"));
  EXPECT_FALSE(userNamed("Vacía").has_value());

  // A text shaped like a stored hash, given as a password. It has to be hashed like any other
  // text: the row then differs from it, "password" does not log in, and the whole text does.
  const std::string looksStored = "pbkdf2:1:salt:120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b";
  EXPECT_EQ(run(createUserProvider({.name = "Ana", .password = looksStored})), std::nullopt);
  const User ana = userNamed("Ana").value();
  EXPECT_NE(ana.password, looksStored);
  auto users = f.read(usersRepositoryProvider);
  EXPECT_FALSE(runUntilComplete(users->login("Ana", "password")).has_value()) << "a planted stored form";
  EXPECT_TRUE(runUntilComplete(users->login("Ana", looksStored)).has_value());

  EXPECT_EQ(run(changePasswordProvider({.userId = ana.id, .newPassword = ""})),
            says("La contraseña no puede estar vacía"));
  // Compares the stored forms, not just whether the old password still works, so any rewrite of
  // the row's password would show.
  EXPECT_EQ(user(ana.id)->password, ana.password);
}

TEST_F(UserProvidersTest, AnotherUsersPasswordNeedsAnAdministrator) {
  f.addUser("boss", UserRole::admin);
  f.addUser("ana", UserRole::cashier);
  // Read before the refused attempts; finding the same stored form after all three proves that
  // none of them wrote.
  const std::string before = user("ana")->password;
  for (UserRole role : {UserRole::manager, UserRole::cashier}) {
    f.signIn(role, "m1");
    EXPECT_EQ(run(changePasswordProvider({.userId = "ana", .newPassword = "nueva"})), refused(RefusalKind::unauthorized));
  }
  f.signOut();
  EXPECT_EQ(run(changePasswordProvider({.userId = "ana", .newPassword = "nueva"})), refused(RefusalKind::unauthorized));
  EXPECT_EQ(user("ana")->password, before);

  f.signIn(UserRole::admin, "boss");
  EXPECT_EQ(run(changePasswordProvider({.userId = "ana", .newPassword = "nueva"})), std::nullopt);
  EXPECT_TRUE(runUntilComplete(f.read(usersRepositoryProvider)->verifyPassword("ana", "nueva")));
}

TEST_F(UserProvidersTest, OwnPasswordNeedsTheCurrentOne) {
  f.addUser("ana", UserRole::cashier);
  // Sets a known current password through the DAO, past the provider and its rules, so the test
  // can then offer a wrong and a right one.
  runUntilComplete(f.db().usersDao().changePassword("ana", "actual"));
  f.signIn(UserRole::cashier, "ana", "ana");
  EXPECT_EQ(run(changeOwnPasswordProvider({.userId = "ana", .currentPassword = "mal", .newPassword = "nueva"})),
            refused(RefusalKind::invalidCredentials));
  auto users = f.read(usersRepositoryProvider);
  EXPECT_TRUE(runUntilComplete(users->verifyPassword("ana", "actual")));
  EXPECT_EQ(run(changeOwnPasswordProvider({.userId = "ana", .currentPassword = "actual", .newPassword = "nueva"})),
            std::nullopt);
  EXPECT_TRUE(runUntilComplete(users->verifyPassword("ana", "nueva")));
  // Checking the old password as well shows that the new one replaced it and was not merely
  // accepted beside it.
  EXPECT_FALSE(runUntilComplete(users->verifyPassword("ana", "actual")));
}

TEST_F(UserProvidersTest, NobodyDeletesHimselfOrTheLastAdministrator) {
  f.addUser("a1", UserRole::admin);
  f.signIn(UserRole::admin, "a1");
  // Here a1 is both the caller and the only administrator, so two rules could refuse. The expected
  // text fixes that the one about deleting oneself answers first.
  EXPECT_EQ(run(deleteUserProvider(DeleteUserArgs{"a1"})), says("No puede eliminar su propio usuario"));
  EXPECT_TRUE(user("a1").has_value());

  // A manager is stopped by the rule before the repository is reached.
  f.signIn(UserRole::manager, "m1");
  EXPECT_EQ(run(deleteUserProvider(DeleteUserArgs{"a1"})), says("Debe existir al menos un administrador"));
  EXPECT_TRUE(user("a1").has_value());
  EXPECT_TRUE(f.interceptor->calls.empty());

  // With a second administrator stored, deleting a2 takes the count from two to one, which the
  // rule allows.
  f.addUser("a2", UserRole::admin);
  f.signIn(UserRole::admin, "a1");
  EXPECT_EQ(run(deleteUserProvider(DeleteUserArgs{"a2"})), std::nullopt);
  EXPECT_FALSE(user("a2").has_value());
  // Nothing was cleared in this test, so the single entry also shows that the refused deletions
  // handed nothing over.
  EXPECT_EQ(f.interceptor->methods(), (std::vector<std::string>{"delete user"}));

  // A manager's deletion is refused by the device's rule for protected records, nothing deleted.
  f.addUser("c1", UserRole::cashier);
  f.signIn(UserRole::manager, "m1");
  EXPECT_EQ(run(deleteUserProvider(DeleteUserArgs{"c1"})), refused(RefusalKind::protectedRecordsAdminOnly));
  EXPECT_TRUE(user("c1").has_value());
}

TEST_F(UserProvidersTest, NobodyDemotesHimselfOrTheLastAdministrator) {
  f.addUser("a1", UserRole::admin);
  addArea("bar");
  runUntilComplete(f.read(usersRepositoryProvider)->replaceModules("a1", {M::settings}));
  // Clears the record after the setup writes, so later checks see only what the updates hand over.
  f.interceptor->clear();

  f.signIn(UserRole::cashier, "c1");
  EXPECT_EQ(run(updateUserProvider({.userId = "a1", .name = "X", .role = UserRole::admin})),
            refused(RefusalKind::unauthorized));

  f.signIn(UserRole::admin, "a1");
  // Changes role, modules and areas at once, so an update that wrote some parts before refusing
  // would show in the checks below. The same arguments are used again at the end of the test.
  const UpdateUserArgs demoteSelf{.userId = "a1", .name = "a1", .role = UserRole::manager, .modules = {M::pos},
                                  .areaIds = {"bar"}};
  EXPECT_EQ(run(updateUserProvider(demoteSelf)), says("No puede demoverse a sí mismo de administrador"));
  // The refused role leaves the modules and areas as they were.
  EXPECT_EQ(user("a1")->role, UserRole::admin);
  EXPECT_EQ(modulesOf("a1"), (std::vector<M>{M::settings}));
  EXPECT_EQ(areaCount("a1"), 0u);
  EXPECT_TRUE(f.interceptor->calls.empty());

  // Another administrator whose row is not stored as one demotes the only one.
  f.signIn(UserRole::admin, "outsider");
  EXPECT_EQ(run(updateUserProvider({.userId = "a1", .name = "a1", .role = UserRole::manager})),
            says("Debe existir al menos un administrador"));
  EXPECT_EQ(user("a1")->role, UserRole::admin);

  f.signIn(UserRole::admin, "a1");
  EXPECT_EQ(run(updateUserProvider({.userId = "a1", .name = "Ana Jefa", .role = UserRole::admin,
                                    .modules = {M::settings, M::pos}, .areaIds = {"bar"}})),
            std::nullopt);
  EXPECT_EQ(user("a1")->name, "Ana Jefa");
  EXPECT_EQ(modulesOf("a1"), (std::vector<M>{M::pos, M::settings}));
  EXPECT_EQ(areaCount("a1"), 1u);
  // The user is handed over before its areas. The new modules appear under no entry of their own.
  EXPECT_EQ(f.interceptor->methods(), (std::vector<std::string>{"update user", "update userArea"}));

  // Empty areas clear them.
  EXPECT_EQ(run(updateUserProvider({.userId = "a1", .name = "Ana Jefa", .role = UserRole::admin,
                                    .modules = {M::settings}})),
            std::nullopt);
  EXPECT_EQ(areaCount("a1"), 0u);

  // An unexpected error is logged as it travels on; a refusal is not.
  testing::LogCapture log;
  // The text carries two prefixes: "error: " comes from run(), while "updateUser: " belongs to the
  // thrown error and so appears in the log line too.
  EXPECT_EQ(run(updateUserProvider({.userId = "nobody", .name = "X", .role = UserRole::cashier})),
            says("error: updateUser: no user has the id nobody"));
  EXPECT_TRUE(log.contains("updateUser failed: updateUser: no user has the id nobody"));
  EXPECT_EQ(run(updateUserProvider(demoteSelf)), says("No puede demoverse a sí mismo de administrador"));
  EXPECT_FALSE(log.contains("updateUser failed: No puede"));
}

TEST_F(UserProvidersTest, TheUsersListHasModulesAndAreasButNoPicturesAndFollowsWrites) {
  f.signIn(UserRole::admin, f.addUser("boss", UserRole::admin));
  addArea("bar");
  auto users = f.read(usersRepositoryProvider);
  runUntilComplete(users->replaceModules("boss", {M::settings}));
  runUntilComplete(users->replaceUserAreas("boss", {"bar"}));
  // Stores a picture so the comparison below means something: the expected view model names none,
  // and a list that carried it would not be equal.
  runUntilComplete(users->updateAvatarPath("boss", "boss.png"));

  std::vector<UserViewModel> seen;
  // `seen` is declared first and therefore outlives the subscription whose callback writes to it.
  // States without a value are skipped, so the last list stays in place during a reload.
  Subscription listening = f.container->listen(getUsersProvider, [&](const AsyncValue<std::vector<UserViewModel>>& v) {
    if (v.hasValue()) seen = v.value();
  });
  testing::runUntil([&] { return seen.size() == 1; }, testing::kDefaultTimeout, "the users list");
  EXPECT_EQ(seen[0], (UserViewModel{.id = "boss", .name = "boss", .role = UserRole::admin,
                                    .modules = {M::settings}, .areaIds = {"bar"}}));

  EXPECT_EQ(run(createUserProvider({.name = "Ana", .password = "clave"})), std::nullopt);
  // The list grows from one to two under the same subscription; nothing is read again by hand.
  testing::runUntil([&] { return seen.size() == 2; }, testing::kDefaultTimeout, "the list after a create");
}

TEST_F(UserProvidersTest, EqualArgumentsShareOneOperationProvider) {
  const UpdateUserArgs a{.userId = "u", .name = "Ana", .role = UserRole::cashier, .modules = {M::pos}};
  // A separate copy, so equal keys can only come from comparing the values. If a field such as the
  // modules were left out of the key, two different updates would count as the same operation.
  UpdateUserArgs b = a;
  EXPECT_TRUE(updateUserProvider(a).key() == updateUserProvider(b).key());
  b.modules = {M::reports};
  EXPECT_FALSE(updateUserProvider(a).key() == updateUserProvider(b).key());
}

TEST_F(UserProvidersTest, TheUsersStreamFollowsTheTable) {
  // Holds one list per emission, so its size counts emissions and not users.
  std::vector<std::vector<User>> seen;
  Subscription listening = f.container->listen(usersStreamProvider, [&](const AsyncValue<std::vector<User>>& v) {
    if (v.hasValue()) seen.push_back(v.value());
  });
  // The first emission must arrive before the insert; otherwise the new user could already be in
  // it and the wait for a second one might run out.
  testing::runUntil([&] { return seen.size() == 1; }, testing::kDefaultTimeout, "the first users");
  f.addUser("ana", UserRole::cashier);
  testing::runUntil([&] { return seen.size() == 2; }, testing::kDefaultTimeout, "the users after an insert");
  EXPECT_EQ(seen[1].at(0).id, "ana");
}

}  // namespace
}  // namespace tarvex
