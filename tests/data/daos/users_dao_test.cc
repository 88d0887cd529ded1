// SPDX-License-Identifier: MIT
// Users over a real database file: signing in and password checks, creation
// and updates with their modules in one transaction, areas, the joined and
// searched reads, deletion. Users that need no real hash are inserted with a
// stored text directly, so only the cases about hashing pay for PBKDF2.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/security/password_hasher.h"
#include "data/daos/users_dao.h"
#include "data/database/app_database.h"
#include "data/database/database_fixture.h"
#include "data/tables/areas.h"
#include "data/tables/users.h"
#include "data/tables/working_turns.h"
#include "support/failure_of.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using testing::failureOf;
using testing::runUntilComplete;
using M = TarvexModules;

// SHA-256("abc"): the older stored form of salt "a" with the password "bc".
constexpr const char* kLegacyStored = "sha256:a:ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

// Exercises the users DAO on a database opened for each test, with helpers that wait for each
// result. Rows are seeded through the table objects or the DAO, changed through the DAO, and read
// back through it or a COUNT query, so a refused write can be shown to leave users, permissions
// and areas as they were. Refusals are compared as text from failureOf, where "no failure" means
// the call did not throw. Seeded users share one stored password, whose clear text is "bc", unless
// a test gives another.
class UsersDaoTest : public ::testing::Test {
 protected:
  // A user with a stored password text as given (no hashing), created at `createdAt` seconds.
  std::string addUser(const std::string& id, const std::string& name, UserRole role = UserRole::cashier,
                      std::int64_t createdAt = 1'700'000'000, const std::string& stored = kLegacyStored) {
    // Goes to the table directly, past the DAO's hashing and password checks. Names are unique in
    // the table, so each user of a test needs its own.
    runUntilComplete(db->users().insert(UsersCompanion::insert(
        name, stored, {.id = id, .role = role, .createdAt = DateTime::fromSeconds(createdAt)})));
    return id;
  }

  std::string addArea(const std::string& id, const std::string& name) {
    runUntilComplete(db->areas().insert(AreasCompanion::insert(name, {.id = id})));
    return id;
  }

  std::int64_t count(const std::string& sql, std::vector<sqlite::SqlValue> args = {}) {
    // Takes the first column of the first row and throws unless it holds an integer. That suits
    // COUNT(*), which yields one row even over an empty table.
    return std::get<std::int64_t>(runUntilComplete(db->customSelect(sql, std::move(args))).at(0).at(0));
  }

  // Keeps the order in which the DAO returns the modules, so a caller that compares without
  // sorting also checks that order.
  std::vector<M> modulesOf(const std::string& userId) {
    std::vector<M> modules;
    for (const Permission& p : runUntilComplete(users().getModulesForUser(userId))) modules.push_back(p.module);
    return modules;
  }

  std::vector<std::string> areaIdsOf(const std::string& userId) {
    std::vector<std::string> ids;
    for (const Area& area : runUntilComplete(users().getAreasForUser(userId))) ids.push_back(area.id);
    return ids;
  }

  // Throws for an unknown id, so a test that expects the user fails at once. Cases where the user
  // may be missing call getUserById themselves.
  User user(const std::string& id) { return runUntilComplete(users().getUserById(id)).value(); }

  std::optional<User> login(const std::string& name, const std::string& password) {
    return runUntilComplete(users().login(name, password));
  }

  // From here on each insert into the table fails for the rest of the test, so rows it needs must
  // be seeded first. ABORT undoes only the failing statement; earlier writes of the same job
  // disappear only if the DAO's transaction rolls back.
  void refuse(const std::string& table) {
    runUntilComplete(db->customStatement("CREATE TRIGGER refuse_" + table + " BEFORE INSERT ON " + table +
                                         " BEGIN SELECT RAISE(ABORT, 'disk says no'); END"));
  }

  UsersDao& users() { return db->usersDao(); }

  // Declared before db so that the database is destroyed first.
  testing::DatabaseFixture fixture;
  std::unique_ptr<AppDatabase> db = fixture.open();
};

TEST_F(UsersDaoTest, LoginNeedsTheExactNameAndTheRightPassword) {
  const std::string id = runUntilComplete(users().createUser(UsersCompanion::insert("Ana", "clave-1"), {}));
  const std::string stored = user(id).password;
  EXPECT_TRUE(stored.starts_with("pbkdf2:100000:")) << "a clear password is never stored";
  EXPECT_TRUE(PasswordHasher::verify("clave-1", stored));

  const std::optional<User> signedIn = login("Ana", "clave-1");
  ASSERT_TRUE(signedIn.has_value());
  EXPECT_EQ(signedIn->id, id);
  EXPECT_EQ(signedIn->password, stored);

  // The password is right in the next four attempts, so only the difference in case or the outer
  // space can turn them away.
  EXPECT_FALSE(login("ana", "clave-1"));
  EXPECT_FALSE(login("ANA", "clave-1"));
  EXPECT_FALSE(login("Ana ", "clave-1"));
  EXPECT_FALSE(login(" Ana", "clave-1"));
  EXPECT_FALSE(login("Nadie", "clave-1"));
  EXPECT_FALSE(login("Ana", "clave-2"));

  EXPECT_FALSE(runUntilComplete(users().verifyPassword(id, "clave-2")));
  // An unknown id answers false like a wrong password, without throwing.
  EXPECT_FALSE(runUntilComplete(users().verifyPassword("unknown", "clave-1")));
}

TEST_F(UsersDaoTest, TheOlderSha256FormStillSignsIn) {
  const std::string id = addUser("legacy", "Luis");
  // The salt goes in front of the password before hashing: "a" and "bc" give "abc", the hashed
  // text. Typing "abc" would hash "aabc" and fail.
  EXPECT_TRUE(login("Luis", "bc").has_value());
  EXPECT_FALSE(login("Luis", "abc").has_value());
  EXPECT_TRUE(runUntilComplete(users().verifyPassword(id, "bc")));
}

TEST_F(UsersDaoTest, SigningInWithTheOlderFormRehashesThePassword) {
  const std::string id = addUser("legacy-2", "Lola");
  EXPECT_FALSE(login("Lola", "wrong").has_value());
  EXPECT_EQ(user(id).password, kLegacyStored) << "a failed sign-in writes nothing";

  std::vector<std::vector<User>> seen;
  Subscription watching = users().watchUsers().listen([&](const std::vector<User>& v) { seen.push_back(v); });
  // Waits for the initial list before signing in, so that the next emission can be put down to the
  // rehash.
  testing::runUntil([&] { return seen.size() == 1; }, testing::kDefaultTimeout, "first users");

  const std::optional<User> signedIn = login("Lola", "bc");
  ASSERT_TRUE(signedIn.has_value());
  const std::string stored = user(id).password;
  EXPECT_TRUE(stored.starts_with("pbkdf2:100000:"));
  // The returned user carries the new hash, not the older text that was read to check the
  // password.
  EXPECT_EQ(signedIn->password, stored);
  EXPECT_TRUE(login("Lola", "bc").has_value());
  EXPECT_EQ(user(id).password, stored) << "the current form is not hashed again";
  // The rehash is a write to the users table, so watchers receive a second list from a mere
  // sign-in.
  testing::runUntil([&] { return seen.size() == 2; }, testing::kDefaultTimeout, "users after the rehash");
}

TEST_F(UsersDaoTest, OwnPasswordChangeChecksTheCurrentOneInTheSameJob) {
  const std::string id = addUser("ana", "Ana");
  // A wrong current password and an unknown id both answer false, while an empty new password
  // throws. Callers have to handle both kinds of refusal.
  EXPECT_FALSE(runUntilComplete(users().changeOwnPassword(id, "mal", "nueva")));
  EXPECT_FALSE(runUntilComplete(users().changeOwnPassword("nobody", "bc", "nueva")));
  EXPECT_EQ(user(id).password, kLegacyStored);
  EXPECT_EQ(failureOf([&] { runUntilComplete(users().changeOwnPassword(id, "bc", "")); }),
            "La contraseña no puede estar vacía");
  EXPECT_TRUE(runUntilComplete(users().changeOwnPassword(id, "bc", "nueva")));
  EXPECT_TRUE(login("Ana", "nueva"));
  EXPECT_FALSE(login("Ana", "bc"));
}

TEST_F(UsersDaoTest, TheFirstAdministratorIsCreatedOnlyWhileThereIsNone) {
  using C = UsersDao::Creation;
  // A manager already exists, which shows that the condition looks for administrators and not for
  // users in general.
  addUser("m", "Gerente", UserRole::manager);
  const std::string first = runUntilComplete(users().createUser(
      UsersCompanion::insert("Jefa", "clave", {.role = UserRole::admin}), {M::settings}, {}, C::whileNoAdministrator));
  EXPECT_EQ(user(first).role, UserRole::admin);
  EXPECT_EQ(failureOf([&] {
              runUntilComplete(users().createUser(UsersCompanion::insert("Otra", "clave", {.role = UserRole::admin}),
                                                  {M::settings}, {}, C::whileNoAdministrator));
            }),
            "No autorizado");
  // The manager and the first administrator remain, with the single module of the latter. The
  // refused creation added neither a user nor a permission.
  EXPECT_EQ(count("SELECT COUNT(*) FROM users"), 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM permissions"), 1);
}

TEST_F(UsersDaoTest, NoWriteLeavesTheShopWithoutAnAdministrator) {
  const std::string admin = addUser("a", "Jefa", UserRole::admin);
  // Gives the administrator a module that differs from the one in the refused update, so a partial
  // replacement would be visible afterwards.
  runUntilComplete(users().replaceModules(admin, {M::settings}));
  EXPECT_EQ(failureOf([&] {
              runUntilComplete(users().updateUserWithAreas(UsersCompanion{.id = admin, .role = UserRole::manager},
                                                           {M::pos}, {}));
            }),
            "Debe existir al menos un administrador");
  EXPECT_EQ(failureOf([&] { runUntilComplete(users().deleteUser(admin)); }), "Debe existir al menos un administrador");
  EXPECT_EQ(user(admin).role, UserRole::admin);
  EXPECT_EQ(modulesOf(admin), (std::vector<M>{M::settings})) << "a refused role change replaces no module";

  // With a second administrator the same role change goes through. The first user is then a
  // manager, so deleting it no longer touches the last administrator.
  addUser("b", "Segunda", UserRole::admin);
  runUntilComplete(users().updateUser(UsersCompanion{.id = admin, .role = UserRole::manager}, {M::pos}));
  EXPECT_EQ(user(admin).role, UserRole::manager);
  EXPECT_EQ(runUntilComplete(users().deleteUser(admin)), 1);
}

TEST_F(UsersDaoTest, AnUpdateWithAreasIsAllOrNothing) {
  const std::string id = addUser("ana", "Ana");
  addArea("bar", "Barra");
  addArea("kitchen", "Cocina");
  runUntilComplete(users().replaceModules(id, {M::pos}));
  runUntilComplete(users().replaceUserAreas(id, {"bar"}));

  EXPECT_NE(failureOf([&] {
              // The name, the module and "kitchen" are all valid; the unknown area alone has to
              // undo the whole update, including the parts that could have been written before it.
              runUntilComplete(users().updateUserWithAreas(UsersCompanion{.id = id, .name = std::string("Ana B")},
                                                           {M::comandas}, {"kitchen", "no-such-area"}));
            }),
            "no failure");
  EXPECT_EQ(user(id).name, "Ana");
  EXPECT_EQ(modulesOf(id), (std::vector<M>{M::pos}));
  EXPECT_EQ(areaIdsOf(id), (std::vector<std::string>{"bar"}));

  // The repeated area is stored once instead of failing the update.
  runUntilComplete(users().updateUserWithAreas(UsersCompanion{.id = id, .name = std::string("Ana B")}, {M::comandas},
                                               {"kitchen", "kitchen"}));
  EXPECT_EQ(user(id).name, "Ana B");
  EXPECT_EQ(modulesOf(id), (std::vector<M>{M::comandas}));
  EXPECT_EQ(areaIdsOf(id), (std::vector<std::string>{"kitchen"}));
}

TEST_F(UsersDaoTest, SyncCreationStoresThePasswordAsGivenAndAUserWithoutOneNeverSignsIn) {
  const std::string none = runUntilComplete(
      users().createUserAsStored(UsersCompanion{.id = std::string("remote-1"), .name = std::string("Remoto")}, {M::pos}));
  EXPECT_EQ(none, "remote-1");
  EXPECT_EQ(user(none).password, "");
  // An empty stored password matches nothing, not even an empty input. Otherwise a user synced
  // without a password could be entered by leaving the field blank.
  EXPECT_FALSE(login("Remoto", ""));
  EXPECT_FALSE(runUntilComplete(users().verifyPassword(none, "")));
  EXPECT_EQ(modulesOf(none), (std::vector<M>{M::pos}));

  // A hash that arrives through sync is kept unchanged, so the user can sign in with the original
  // password.
  const std::string hashed = runUntilComplete(users().createUserAsStored(UsersCompanion::insert("Hash", kLegacyStored), {}));
  EXPECT_EQ(user(hashed).password, kLegacyStored);
  EXPECT_TRUE(login("Hash", "bc"));

  // A clear text from sync is stored as it came; it is no stored form, so it never verifies.
  const std::string clear = runUntilComplete(users().createUserAsStored(UsersCompanion::insert("Claro", "abierta"), {}));
  EXPECT_EQ(user(clear).password, "abierta");
  EXPECT_FALSE(login("Claro", "abierta"));
}

TEST_F(UsersDaoTest, CreationKeepsTheGivenIdOrDrawsOneAndStoresEachModuleOnceInOrder) {
  const std::string given = runUntilComplete(users().createUserAsStored(
      UsersCompanion::insert("Dada", kLegacyStored, {.id = std::string("given-id")}), {M::pos, M::pos, M::dashboard}));
  EXPECT_EQ(given, "given-id");
  EXPECT_EQ(modulesOf(given), (std::vector<M>{M::pos, M::dashboard}));

  const std::string drawn = runUntilComplete(users().createUserAsStored(UsersCompanion::insert("Nueva", ""), {}));
  // The drawn id has the form of a version 4 UUID: 36 characters with the version digit at index
  // 14, after 8 digits, a hyphen, 4 digits and another hyphen.
  EXPECT_EQ(drawn.size(), 36u);
  EXPECT_EQ(drawn[14], '4');
  const User stored = user(drawn);
  // Role and creation time were left out, so these are the defaults: cashier, and the current time
  // instead of zero or a fixed date.
  EXPECT_EQ(stored.role, UserRole::cashier);
  EXPECT_LE(stored.createdAt.secondsSinceEpoch(), DateTime::now().secondsSinceEpoch());
  EXPECT_GT(stored.createdAt.secondsSinceEpoch(), 1'700'000'000);
  EXPECT_TRUE(modulesOf(drawn).empty());
}

TEST_F(UsersDaoTest, CreationFailuresLeaveNothingAndNeverShowThePassword) {
  // Takes the name for the unique case below and is the one user still counted at the end.
  addUser("ana", "Ana");
  // No password: refused before any statement.
  EXPECT_NE(failureOf([&] { runUntilComplete(users().createUser(UsersCompanion{.name = std::string("Sin")}, {M::pos})); }),
            "no failure");
  // A name that breaks the column rules: refused before any hashing.
  EXPECT_NE(failureOf([&] { runUntilComplete(users().createUser(UsersCompanion::insert("", "x"), {M::pos})); }),
            "no failure");
  // A taken name fails on the unique constraint, without the password or its hash in the text.
  const std::string taken = failureOf(
      [&] { runUntilComplete(users().createUser(UsersCompanion::insert("Ana", "muy-secreta"), {M::pos})); });
  // SQLite names the broken constraint in its message. Finding that word shows that the insert
  // really reached the table, so the missing password and hash in the text mean something.
  EXPECT_NE(taken.find("UNIQUE"), std::string::npos) << taken;
  EXPECT_EQ(taken.find("muy-secreta"), std::string::npos) << taken;
  EXPECT_EQ(taken.find("pbkdf2"), std::string::npos) << taken;
  // A permission that cannot be stored takes the new user with it.
  refuse("permissions");
  // The user row can be inserted and only the permission after it fails, so the final count of one
  // user proves that both belong to one transaction.
  EXPECT_NE(failureOf([&] {
              runUntilComplete(users().createUserAsStored(UsersCompanion::insert("Berta", kLegacyStored), {M::pos}));
            }).find("disk says no"),
            std::string::npos);

  EXPECT_EQ(count("SELECT COUNT(*) FROM users"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM permissions"), 0);
}

TEST_F(UsersDaoTest, AGivenPasswordIsAlwaysHashedEvenWhenItLooksStored) {
  const std::string id = runUntilComplete(users().createUser(UsersCompanion::insert("Ana", "vieja"), {M::pos}));
  // Kept to compare the stored text after an update that gives no password.
  const User before = user(id);

  // Without a password the stored one stays.
  runUntilComplete(users().updateUser(
      UsersCompanion{.id = id, .name = std::string("Ana María"), .role = UserRole::manager}, {M::pos, M::reports}));
  User after = user(id);
  EXPECT_EQ(after.password, before.password);
  EXPECT_EQ(after.role, UserRole::manager);
  EXPECT_FALSE(after.updatedAt.has_value()) << "updated_at is written only when given";
  EXPECT_TRUE(login("Ana María", "vieja"));

  // A text in a stored form is a password like any other: whoever knows a
  // stored text must not be able to plant it.
  for (const std::string& looksStored : {before.password, std::string(kLegacyStored)}) {
    // Each pass hands over a text that is already in a stored form. If it were written as it came,
    // the clear password behind it would open the account; hashed, only the text itself does.
    runUntilComplete(users().updateUser(UsersCompanion{.id = id, .password = looksStored}, {M::pos}));
    EXPECT_NE(user(id).password, looksStored);
    EXPECT_TRUE(runUntilComplete(users().verifyPassword(id, looksStored)));
  }
  const std::string created =
      runUntilComplete(users().createUser(UsersCompanion::insert("Plantado", kLegacyStored), {}));
  EXPECT_TRUE(user(created).password.starts_with("pbkdf2:100000:"));
  // "bc" is the password behind the planted text. It must not work, because that text was hashed
  // once more as an ordinary password.
  EXPECT_FALSE(login("Plantado", "bc"));
  EXPECT_TRUE(login("Plantado", kLegacyStored));
}

TEST_F(UsersDaoTest, EmptyPasswordsAndAvatarsOutsideTheirFolderAreRefused) {
  const std::string id = addUser("ana", "Ana");
  const std::string before = user(id).password;
  EXPECT_EQ(failureOf([&] { runUntilComplete(users().createUser(UsersCompanion::insert("Vacia", ""), {})); }),
            "La contraseña no puede estar vacía");
  EXPECT_EQ(failureOf([&] {
              runUntilComplete(users().updateUser(UsersCompanion{.id = id, .password = std::string()}, {}));
            }),
            "La contraseña no puede estar vacía");
  EXPECT_EQ(failureOf([&] { runUntilComplete(users().changePassword(id, "")); }),
            "La contraseña no puede estar vacía");
  EXPECT_EQ(user(id).password, before);

  // The length is given because a plain literal would end at the zero byte and leave just "a". The
  // seven characters are a, the zero byte, b, the dot and png.
  const std::string nul("a\0b.png", 7);
  // The list covers an absolute path, a step to the parent, a subfolder, the two dot names, an
  // empty name and an embedded zero byte. Removing an avatar takes nullopt, not an empty string.
  for (const std::string& bad : {std::string("/etc/passwd"), std::string("../ana.png"), std::string("a/b.png"),
                                 std::string(".."), std::string("."), std::string(), nul}) {
    EXPECT_NE(failureOf([&] { runUntilComplete(users().updateAvatarPath(id, bad)); }), "no failure") << bad;
    // The general update can write the same column, so it has to apply the same rule as the
    // dedicated method.
    EXPECT_NE(failureOf([&] {
                runUntilComplete(users().updateUser(UsersCompanion{.id = id, .avatarPath = bad}, {}));
              }),
              "no failure")
        << bad;
  }
  EXPECT_FALSE(user(id).avatarPath.has_value());
  runUntilComplete(users().updateAvatarPath(id, "ana.png"));
  EXPECT_EQ(user(id).avatarPath, "ana.png");
}

TEST_F(UsersDaoTest, SyncUpdateWritesThePasswordAsGiven) {
  const std::string id = addUser("ana", "Ana");
  // The counterpart of updateUser for sync: the password is written without hashing, so the caller
  // must pass a text that is already in its stored form.
  runUntilComplete(users().updateUserAsStored(UsersCompanion{.id = id, .password = std::string("tal-cual")}, {}));
  EXPECT_EQ(user(id).password, "tal-cual");
}

TEST_F(UsersDaoTest, UpdateReplacesTheModulesEvenWhenOnlyTheIdIsGiven) {
  const std::string id = addUser("ana", "Ana");
  const std::string other = addUser("bruno", "Bruno");
  runUntilComplete(users().replaceModules(other, {M::settings}));
  runUntilComplete(users().replaceModules(id, {M::pos, M::dashboard}));

  // With only the id there is no user column to write, yet the module list is still replaced, and
  // the repeated module is stored once.
  runUntilComplete(users().updateUser(UsersCompanion{.id = id}, {M::inventory, M::inventory, M::comandas}));
  EXPECT_EQ(modulesOf(id), (std::vector<M>{M::inventory, M::comandas}));

  // An empty list means no modules, not "leave them alone". A caller that changes just the name
  // has to pass the current modules again or the user loses them.
  runUntilComplete(users().updateUser(UsersCompanion{.id = id, .name = std::string("Ana")}, {}));
  EXPECT_TRUE(modulesOf(id).empty());
  EXPECT_EQ(modulesOf(other), (std::vector<M>{M::settings}));
}

TEST_F(UsersDaoTest, AFailedUpdateLeavesTheUserAndItsModulesAsTheyWere) {
  const std::string id = addUser("ana", "Ana");
  addUser("bruno", "Bruno");
  runUntilComplete(users().replaceModules(id, {M::pos}));
  // One refused update; failure is a part of the expected message, searched for instead of
  // compared whole.
  struct Case {
    const char* what;
    UsersCompanion values;
    std::string failure;
  };
  // The case with only an id matters because no column update would reveal the missing row. The
  // DAO has to notice the absent user all the same, before storing modules for it.
  const std::vector<Case> cases = {
      {"missing id", UsersCompanion{.id = std::string("nobody"), .name = std::string("X")}, "User update failed"},
      {"missing id, id only", UsersCompanion{.id = std::string("nobody")}, "User update failed"},
      {"taken name", UsersCompanion{.id = id, .name = std::string("Bruno")}, "UNIQUE"},
  };
  for (const Case& c : cases) {
    const std::string failure = failureOf([&] { runUntilComplete(users().updateUser(c.values, {M::settings})); });
    EXPECT_NE(failure.find(c.failure), std::string::npos) << c.what << ": " << failure;
  }
  EXPECT_NE(failureOf([&] { runUntilComplete(users().updateUser(UsersCompanion{.name = std::string("X")}, {})); }),
            "no failure");

  // Set only after the user received its first module, since that insert would be refused as well.
  refuse("permissions");
  EXPECT_NE(failureOf([&] {
              runUntilComplete(users().updateUserAsStored(UsersCompanion{.id = id, .name = std::string("Ana B")},
                                                          {M::settings}));
            }).find("disk says no"),
            std::string::npos);

  // The new name was acceptable and the trigger guards only permissions, so the old name and
  // module are here because the whole job was rolled back.
  EXPECT_EQ(user(id).name, "Ana");
  EXPECT_EQ(modulesOf(id), (std::vector<M>{M::pos}));
  EXPECT_EQ(count("SELECT COUNT(*) FROM users"), 2);
}

TEST_F(UsersDaoTest, ChangingThePasswordStoresItsHashAndStampsTheUpdate) {
  const std::string id = addUser("ana", "Ana");
  // Taken in whole seconds before the change, so a stamp from the same second still passes the
  // comparison.
  const std::int64_t before = DateTime::now().secondsSinceEpoch();
  runUntilComplete(users().changePassword(id, "otra"));
  const User changed = user(id);
  EXPECT_TRUE(changed.password.starts_with("pbkdf2:100000:"));
  ASSERT_TRUE(changed.updatedAt.has_value());
  EXPECT_GE(changed.updatedAt->secondsSinceEpoch(), before);
  EXPECT_EQ(changed.name, "Ana");
  EXPECT_TRUE(login("Ana", "otra"));
  EXPECT_FALSE(login("Ana", "bc"));

  // An unknown id is passed over silently and creates no user, whereas updateUser fails for one.
  runUntilComplete(users().changePassword("nobody", "x"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM users"), 1);
}

TEST_F(UsersDaoTest, TheAvatarPathIsSetAndClearedWithTheUpdateTime) {
  const std::string id = addUser("ana", "Ana");
  runUntilComplete(users().updateAvatarPath(id, "ana-1.png"));
  EXPECT_EQ(user(id).avatarPath, "ana-1.png");
  // The seeded user has no update time, so a value here can only come from setting the avatar.
  EXPECT_TRUE(user(id).updatedAt.has_value());
  runUntilComplete(users().updateAvatarPath(id, std::nullopt));
  EXPECT_FALSE(user(id).avatarPath.has_value());
}

TEST_F(UsersDaoTest, AreasAreReplacedOnceEachAndAnUnknownAreaKeepsTheOldOnes) {
  const std::string id = addUser("ana", "Ana");
  const std::string other = addUser("bruno", "Bruno");
  addArea("bar", "Barra");
  addArea("kitchen", "Cocina");
  addArea("grill", "Parrilla");
  runUntilComplete(users().replaceUserAreas(other, {"grill"}));

  runUntilComplete(users().replaceUserAreas(id, {"kitchen", "bar", "kitchen"}));
  // Three names were given with "kitchen" twice, so two rows are stored. The count looks at the
  // link table itself, where a duplicate could hide from a joined read.
  EXPECT_EQ(count("SELECT COUNT(*) FROM user_areas WHERE user_id = ?", {id}), 2);
  auto ids = areaIdsOf(id);
  // The order of the areas is not part of what is checked, so both sides are compared sorted.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::string>{"bar", "kitchen"}));

  // "grill" exists and could be linked, but the unknown area fails the call. The old links must
  // survive even though replacing means removing them.
  EXPECT_NE(failureOf([&] { runUntilComplete(users().replaceUserAreas(id, {"grill", "no-such-area"})); }), "no failure");
  ids = areaIdsOf(id);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::string>{"bar", "kitchen"}));

  runUntilComplete(users().replaceUserAreas(id, {}));
  EXPECT_TRUE(areaIdsOf(id).empty());
  // Replacing, even with an empty list, is limited to the given user.
  EXPECT_EQ(areaIdsOf(other), (std::vector<std::string>{"grill"}));
}

TEST_F(UsersDaoTest, UsersWithModulesListEachUserOnceNewestFirst) {
  // The creation times lie 100 seconds apart, so newest first has one possible answer, opposite to
  // the order of insertion.
  addUser("old", "Antiguo", UserRole::cashier, 1'700'000'000);
  addUser("new", "Nuevo", UserRole::manager, 1'700'000'100);
  runUntilComplete(users().replaceModules("old", {M::pos, M::reports, M::comandas}));

  const auto list = runUntilComplete(users().getUsersWithModules());
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].user.id, "new");
  // A user without permissions still appears, with an empty list, so the joined read must not drop
  // users that have no matching row.
  EXPECT_TRUE(list[0].modules.empty());
  EXPECT_EQ(list[1].user.id, "old");
  auto modules = list[1].modules;
  // Sorts by the order of the enum values, so the expected list below has to be written in that
  // same order.
  std::sort(modules.begin(), modules.end());
  EXPECT_EQ(modules, (std::vector<M>{M::pos, M::reports, M::comandas}));

  const auto one = runUntilComplete(users().getUserWithModules("old"));
  ASSERT_TRUE(one.has_value());
  EXPECT_EQ(one->user.name, "Antiguo");
  EXPECT_EQ(one->modules.size(), 3u);
  // No value means that the user does not exist; an existing user without modules would come back
  // with an empty list.
  EXPECT_FALSE(runUntilComplete(users().getUserWithModules("nobody")).has_value());

  const auto all = runUntilComplete(users().getUsers());
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].id, "new");
}

TEST_F(UsersDaoTest, TheWatchedListsFollowUsersAndPermissions) {
  addUser("ana", "Ana");
  auto stream = users().watchUsersWithModules();
  std::vector<std::vector<UserWithModules>> seen;
  Subscription subscription = stream.listen([&](const std::vector<UserWithModules>& v) { seen.push_back(v); });
  // Each step waits for its emission before the next write, because two quick changes could
  // otherwise be hard to tell apart by counting.
  testing::runUntil([&] { return seen.size() == 1; }, testing::kDefaultTimeout, "first list");
  EXPECT_TRUE(seen[0].at(0).modules.empty());

  // Changes permissions only and leaves the users table alone, so the new list shows that the
  // joined stream watches both tables.
  runUntilComplete(users().replaceModules("ana", {M::pos}));
  testing::runUntil([&] { return seen.size() == 2; }, testing::kDefaultTimeout, "list after the modules changed");
  EXPECT_EQ(seen[1].at(0).modules, (std::vector<M>{M::pos}));

  std::vector<std::vector<User>> plain;
  Subscription plainSubscription = users().watchUsers().listen([&](const std::vector<User>& v) { plain.push_back(v); });
  testing::runUntil([&] { return plain.size() == 1; }, testing::kDefaultTimeout, "first users");
  EXPECT_EQ(runUntilComplete(users().deleteUser("ana")), 1);
  // Both streams report the one deletion, so the test waits until each has reached its expected
  // count before looking at the lists.
  testing::runUntil([&] { return plain.size() == 2 && seen.size() == 3; }, testing::kDefaultTimeout,
                    "lists after the delete");
  EXPECT_TRUE(plain[1].empty());
  EXPECT_TRUE(seen[2].empty());
}

TEST_F(UsersDaoTest, SearchFoldsAsciiCaseAnywhereInTheName) {
  addUser("1", "María José", UserRole::cashier, 1'700'000'000);
  addUser("2", "JOSEFINA", UserRole::cashier, 1'700'000'100);
  addUser("3", "ÁLVARO", UserRole::cashier, 1'700'000'200);
  addUser("4", "Pedro", UserRole::cashier, 1'700'000'300);
  // One search text with the ids it should find.
  struct Case {
    std::string text;
    std::vector<std::string> ids;  // newest first
  };
  // "p_dro" and "m%é" would match Pedro and María José if the signs worked as wildcards, so
  // finding nothing shows that they are taken literally. Stored names fold only their ASCII
  // letters: "lvaro" finds ÁLVARO, the accented spellings do not. An empty text lists everyone.
  const std::vector<Case> cases = {
      {"jos", {"2", "1"}},   {"JOS", {"2", "1"}},  {"fina", {"2"}},      {"lvaro", {"3"}},
      {"álvaro", {}},         {"ÁLVARO", {}},        {"p_dro", {}},         {"m%é", {}},
      {"", {"4", "3", "2", "1"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> ids;
    for (const User& u : runUntilComplete(users().searchByName(c.text))) ids.push_back(u.id);
    EXPECT_EQ(ids, c.ids) << c.text;
  }
}

TEST_F(UsersDaoTest, HasUsersAndHasAdmin) {
  EXPECT_FALSE(runUntilComplete(users().hasUsers()));
  EXPECT_FALSE(runUntilComplete(users().hasAdmin()));
  // Adds both roles below administrator, so hasUsers turns true while hasAdmin has to stay false.
  addUser("m", "Gerente", UserRole::manager);
  addUser("c", "Cajero", UserRole::cashier);
  EXPECT_TRUE(runUntilComplete(users().hasUsers()));
  EXPECT_FALSE(runUntilComplete(users().hasAdmin()));
  addUser("a", "Jefa", UserRole::admin);
  EXPECT_TRUE(runUntilComplete(users().hasAdmin()));
}

TEST_F(UsersDaoTest, DeletionCascadesToPermissionsAndAreasButNotToOtherReferences) {
  const std::string id = addUser("ana", "Ana");
  const std::string opener = addUser("bruno", "Bruno");
  addArea("bar", "Barra");
  runUntilComplete(users().replaceModules(id, {M::pos}));
  runUntilComplete(users().replaceUserAreas(id, {"bar"}));
  // The open turn refers to its user without a cascade, which makes this user the one that cannot
  // be deleted later.
  runUntilComplete(db->workingTurns().insert(WorkingTurnsCompanion::insert(opener, DateTime::now(), 0.0)));

  // The answer is the number of users removed: 1 here, and 0 when the same id is deleted again,
  // without an error.
  EXPECT_EQ(runUntilComplete(users().deleteUser(id)), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM permissions"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM user_areas"), 0);
  EXPECT_EQ(runUntilComplete(users().deleteUser(id)), 0);

  // The database itself refuses while the turn refers to the user. This needs foreign keys
  // switched on for the connection, which SQLite by default leaves off; without them the delete
  // would pass and the turn would point to nobody.
  EXPECT_NE(failureOf([&] { runUntilComplete(users().deleteUser(opener)); }).find("FOREIGN KEY"), std::string::npos);
  EXPECT_TRUE(runUntilComplete(users().getUserById(opener)).has_value());
}

}  // namespace
}  // namespace tarvex
