// SPDX-License-Identifier: MIT
// The users screen's logic over a real database file: the search as typed,
// the form's rules and its save, and the refusals of the user operations as
// the screens meet them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/async/spawn.h"
#include "core/l10n/app_localizations.h"
#include "data/daos/users_dao.h"
#include "presentation/errors/friendly_error_message.h"
#include "presentation/profile/password_change.h"
#include "presentation/users/user_form_model.h"
#include "presentation/users/users_search.h"
#include "repositories/users/user_providers.h"
#include "support/main_loop_runner.h"
#include "presentation/users/users_presentation_fixture.h"

namespace tarvex {
namespace {

using testing::runUntil;
using testing::runUntilComplete;
using M = TarvexModules;
using namespace std::chrono_literals;

// The operations as the screens run them, coroutines of their own so that
// no closure must outlive its call.
Task<void> updateAsAdministered(ProviderContainer& c, std::string id, UserRole role) {
  // The user is renamed to its id and keeps only the pos module. The cases that use this look at
  // the role and at who is acting.
  auto t = firstResult(c, updateUserProvider(UpdateUserArgs{.userId = id, .name = id, .role = role, .modules = {M::pos}}));
  co_await std::move(t);
}
Task<void> deleteAsAdministered(ProviderContainer& c, std::string id) {
  auto t = firstResult(c, deleteUserProvider(DeleteUserArgs{.userId = id}));
  co_await std::move(t);
}
Task<void> createAsAdministered(ProviderContainer& c) {
  auto t = firstResult(c, createUserProvider(CreateUserArgs{.name = "Nuevo", .password = "x", .role = UserRole::cashier,
                                                            .modules = {M::pos}}));
  co_await std::move(t);
}

// Lets a test spawn a save and watch the form while it runs: `result` stays empty until the task
// has ended. It is held by reference, so it must outlive the scope the task is spawned into.
Task<void> recordInto(Task<bool> task, std::optional<bool>& result) { result = co_await std::move(task); }

// Each test gets a fixture of its own, with its own container and database, so users and sign-ins
// do not carry over from one to the next.
class UserAdministrationTest : public ::testing::Test {
 protected:
  // The message a screen shows for the failure `run` ends with; none on success.
  std::optional<std::string> refusalOf(const std::function<Task<void>()>& run) {
    // Whatever exception leaves the task is turned into text by the function that serves the
    // screens, so the tests compare what a user would read.
    try {
      runUntilComplete(run());
    } catch (...) {
      return friendlyErrorMessage(*currentL10n(), std::current_exception());
    }
    return std::nullopt;
  }
  std::vector<std::string> searchedNames() {
    std::vector<std::string> names;
    const auto value = f.container->read(usersSearchProvider);
    // A provider that has no value yet gives an empty list, the same as a search without a match.
    if (!value.hasValue()) return names;
    for (const UserViewModel& user : value.value()) names.push_back(user.name);
    // Users made within one second have no order among themselves.
    std::sort(names.begin(), names.end());
    return names;
  }
  std::vector<M> modulesOf(const std::string& id) {
    std::vector<M> modules;
    for (const Permission& p : runUntilComplete(f.database->usersDao().getModulesForUser(id))) modules.push_back(p.module);
    return modules;
  }

  testing::UsersPresentationFixture f;
};

TEST_F(UserAdministrationTest, TheSearchFiltersByNameAsTypedIgnoringCaseAndAccentsAndFollowsRenames) {
  f.addUser("u1", UserRole::cashier, "José Núñez");
  f.addUser("u2", UserRole::waiter, "Ana  Pérez");
  f.addUser("u3", UserRole::admin, "Luis");
  Subscription listening = f.container->listen(usersSearchProvider, [](const auto&) {});
  auto query = f.container->read(usersSearchQueryProvider.notifier());

  struct Case {
    std::string query;
    std::vector<std::string> names;
  };
  // The expected names are in sorted order because searchedNames() sorts them. The query is taken
  // as typed, so two blanks match only the name that has two in a row.
  const std::vector<Case> cases{
      {"", {"Ana  Pérez", "José Núñez", "Luis"}},
      {"JOSE", {"José Núñez"}},
      {"núñ", {"José Núñez"}},
      {"  ", {"Ana  Pérez"}},  // not trimmed: two blanks in a row
      {"zz", {}},
  };
  for (const Case& c : cases) {
    // The list follows the query with a delay, so each case waits for its names rather than
    // comparing at once.
    query->set(c.query);
    runUntil([&] { return searchedNames() == c.names; }, 5s, "the users matching \"" + c.query + "\"");
  }

  query->set("jos");
  runUntil([&] { return searchedNames() == std::vector<std::string>{"José Núñez"}; }, 5s, "José alone");
  // Written directly through the DAO, past the user operations, so the filtered list has to learn
  // of it from the database.
  runUntilComplete(f.database->usersDao().updateUser(UsersCompanion{.id = "u1", .name = std::string("Pedro")}, {}));
  runUntil([&] { return searchedNames().empty(); }, 5s, "the renamed user gone from the filtered list");
  // clear() hands back the new query, which is the empty text.
  EXPECT_EQ(query->clear(), "");
  runUntil([&] { return searchedNames().size() == 3; }, 5s, "everyone after clearing");
}

TEST_F(UserAdministrationTest, ANewAccountNeedsNameTrimmedPasswordAndRoleAndGetsTheRolesModules) {
  f.addUser("boss", UserRole::admin);
  // Creating a user is refused to anyone but an administrator, so one is signed in before the form
  // is used.
  f.signIn("boss", UserRole::admin);
  f.addUser("kitchen", UserRole::cashier);
  // The area needs a row before the form can link a user to it; a save with an unknown area id
  // fails.
  runUntilComplete(f.database->areas().insert(AreasCompanion::insert("Cocina", {.id = "area-1"})));

  UserFormNotifier form(*f.container, std::nullopt);
  EXPECT_FALSE(form.state().valid);
  EXPECT_FALSE(form.tracker()->isDirty()) << "the set-up is not a change";
  // Password and role are filled in as well, so the blank name is the only thing that keeps the
  // form invalid.
  form.name()->setValue("  ");
  form.password()->setValue("clave");
  form.chooseRole(UserRole::areaWorker);
  EXPECT_FALSE(form.state().valid) << "a name of blanks is no name";
  EXPECT_TRUE(form.state().showsAreas);
  EXPECT_TRUE(form.state().noAreaChosen);
  form.name()->setValue(" Rosa ");
  // Valid although no area is chosen yet: noAreaChosen is shown to the user but does not block the
  // save.
  EXPECT_TRUE(form.state().valid);
  EXPECT_TRUE(form.tracker()->isDirty());
  form.toggleArea("area-1", true);
  EXPECT_FALSE(form.state().noAreaChosen);

  // Declared before the scope, so it outlives the task that writes to it.
  std::optional<bool> saved;
  AsyncScope scope;
  // The save runs up to its first wait inside spawn(), which is why `saving` is already true on
  // the next line.
  scope.spawn(recordInto(form.save(), saved));
  EXPECT_TRUE(form.state().saving) << "the save action is disabled while saving";
  EXPECT_FALSE(runUntilComplete(form.save())) << "a second save is refused while the first runs";
  runUntil([&] { return saved.has_value(); }, 5s, "the save");
  EXPECT_EQ(saved, true);
  EXPECT_FALSE(form.state().saving);
  // A finished save makes the saved values the new starting point, so the form no longer counts as
  // changed.
  EXPECT_FALSE(form.tracker()->isDirty());

  std::optional<User> rosa;
  for (const User& u : f.users()) {
    // The name is trimmed only to check that it is not blank; the blanks around it are stored.
    if (u.name == " Rosa ") rosa = u;
  }
  ASSERT_TRUE(rosa.has_value()) << "saved as typed";
  EXPECT_EQ(rosa->role, UserRole::areaWorker);
  // The form was given no modules; they come from the chosen role alone.
  EXPECT_EQ(modulesOf(rosa->id), std::vector<M>{M::comandas});
  EXPECT_EQ(runUntilComplete(f.database->usersDao().getAreasForUser(rosa->id)).size(), 1u);
}

TEST_F(UserAdministrationTest, AnEditSavesTheRolesDefaultsAndDropsAreasOfAFormerAreaWorker) {
  f.addUser("boss", UserRole::admin);
  f.signIn("boss", UserRole::admin);
  runUntilComplete(f.database->areas().insert(AreasCompanion::insert("Barra", {.id = "area-1"})));
  // Eva is created through the form itself, so that there is a linked area for the edit to remove.
  auto created = UserFormNotifier(*f.container, std::nullopt);
  created.name()->setValue("Eva");
  created.password()->setValue("x");
  created.chooseRole(UserRole::areaWorker);
  created.toggleArea("area-1", true);
  ASSERT_TRUE(runUntilComplete(created.save()));
  std::string evaId;
  for (const User& u : f.users()) {
    if (u.name == "Eva") evaId = u.id;
  }

  // The pos module here differs from the stored comandas. It only makes the form valid on opening,
  // as the save below writes the defaults of the manager role whatever this list says.
  UserViewModel eva{.id = evaId, .name = "Eva", .role = UserRole::areaWorker, .modules = {M::pos},
                    .areaIds = {"area-1"}};
  UserFormNotifier edit(*f.container, UpsertUserParam::fromUserViewModel(eva));
  // An edit is valid without a password, unlike a new account.
  EXPECT_TRUE(edit.state().valid);
  EXPECT_TRUE(edit.state().showsAreas);
  EXPECT_FALSE(edit.tracker()->isDirty());
  edit.chooseRole(UserRole::manager);
  ASSERT_TRUE(runUntilComplete(edit.save()));
  EXPECT_EQ(f.user(evaId)->role, UserRole::manager);
  EXPECT_EQ(modulesOf(evaId),
            (std::vector<M>{M::dashboard, M::pos, M::comandas, M::inventory, M::reports, M::management}));
  // Only an area worker has areas, so the change of role must remove the stored link too, though
  // the form was opened with it.
  EXPECT_TRUE(runUntilComplete(f.database->usersDao().getAreasForUser(evaId)).empty());
  EXPECT_EQ(runUntilComplete(f.database->usersDao().verifyPassword(evaId, "x")), true) << "editing keeps the password";

  // The role is filled in, yet without modules it does not count as chosen. Choosing the same role
  // again brings its modules and makes the form valid.
  UserViewModel noModules{.id = evaId, .name = "Eva", .role = UserRole::manager, .modules = {}};
  UserFormNotifier empty(*f.container, UpsertUserParam::fromUserViewModel(noModules));
  EXPECT_FALSE(empty.state().valid) << "no module: a role must be chosen again";
  empty.chooseRole(UserRole::manager);
  EXPECT_TRUE(empty.state().valid);
}

TEST_F(UserAdministrationTest, AFailedCreateLeavesNoHalfUser) {
  f.addUser("boss", UserRole::admin);
  f.signIn("boss", UserRole::admin);
  UserFormNotifier form(*f.container, std::nullopt);
  form.name()->setValue("Zoe");
  form.password()->setValue("x");
  form.chooseRole(UserRole::areaWorker);
  // The form does not check that the area exists, so this passes its rules and fails only in the
  // save.
  form.toggleArea("no-such-area", true);
  // The lambda is itself a coroutine that refers to `form`. refusalOf() runs it to its end before
  // returning, so the closure is still alive whenever it resumes.
  EXPECT_TRUE(refusalOf([&]() -> Task<void> {
                auto saving = form.save();
                co_await std::move(saving);
              }).has_value());
  // The one user left is the administrator added above.
  EXPECT_EQ(f.users().size(), 1u) << "neither the user nor its modules were written";
  EXPECT_FALSE(form.state().saving);
  EXPECT_TRUE(form.tracker()->isDirty()) << "the typed values stay";
}

// Each refused operation names its reason and writes nothing.
TEST_F(UserAdministrationTest, TheRefusalsOfTheUserOperations) {
  // There is exactly one administrator, which the case about deleting the last one relies on.
  f.addUser("a1", UserRole::admin);
  f.addUser("m1", UserRole::manager);
  f.addUser("c1", UserRole::cashier);
  const std::string unauthorized = "No autorizado";
  const std::string protectedRecords = "Solo administrador puede modificar registros protegidos";
  struct Case {
    const char* what;
    std::string actor;
    UserRole actorRole;
    std::function<Task<void>(ProviderContainer&)> run;
    std::vector<std::string> allowed;  // acceptable messages
  };
  auto update = [](std::string id, UserRole role) {
    // The id and role are captured by value because the returned function runs long after update()
    // has returned.
    return [id, role](ProviderContainer& c) { return updateAsAdministered(c, id, role); };
  };
  auto remove = [](std::string id) { return [id](ProviderContainer& c) { return deleteAsAdministered(c, id); }; };
  auto create = [](ProviderContainer& c) { return createAsAdministered(c); };
  // The order of the checks shows in the messages. a1 is also the last administrator, yet deleting
  // itself names the own-user rule. The manager m1 deleting a1 is told about the last
  // administrator, while for c1 the reason is the missing administrator role. The blank after
  // "secret" makes the current password wrong, since it is not trimmed.
  const std::vector<Case> cases{
      {"self-delete", "a1", UserRole::admin, remove("a1"), {"No puede eliminar su propio usuario"}},
      {"self-demote", "a1", UserRole::admin, update("a1", UserRole::cashier),
       {"No puede demoverse a sí mismo de administrador"}},
      {"last administrator deleted", "m1", UserRole::manager, remove("a1"), {"Debe existir al menos un administrador"}},
      {"non-admin deletes", "m1", UserRole::manager, remove("c1"), {protectedRecords}},
      {"non-admin edits", "m1", UserRole::manager, update("c1", UserRole::waiter), {unauthorized}},
      {"non-admin creates", "m1", UserRole::manager, create, {unauthorized}},
      {"another's password without admin", "m1", UserRole::manager,
       [](ProviderContainer& c) { return changeOtherUsersPassword(c, "c1", "nueva"); }, {unauthorized}},
      {"own password, wrong current one", "c1", UserRole::cashier,
       [](ProviderContainer& c) { return changeOwnPassword(c, "c1", "secret ", "nueva"); }, {"Credenciales inválidas"}},
  };
  for (const Case& c : cases) {
    // Each case signs in its own actor, replacing the one before.
    f.signIn(c.actor, c.actorRole);
    const std::optional<std::string> refusal = refusalOf([&] { return c.run(*f.container); });
    ASSERT_TRUE(refusal.has_value()) << c.what;
    EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), *refusal), c.allowed.end()) << c.what << ": " << *refusal;
    // The users, the roles of a1 and c1 and the password of c1 must be as before, which also lets
    // the next case start from the same data.
    EXPECT_EQ(f.users().size(), 3u) << c.what;
    EXPECT_EQ(f.user("a1")->role, UserRole::admin) << c.what;
    EXPECT_EQ(f.user("c1")->role, UserRole::cashier) << c.what;
    EXPECT_TRUE(runUntilComplete(f.database->usersDao().verifyPassword("c1", "secret"))) << c.what;
  }

  // The same operations pass for the right actor.
  f.signIn("c1", UserRole::cashier);
  // A single blank is a valid new password for one's own account, as it is neither trimmed nor
  // refused.
  EXPECT_EQ(refusalOf([&] { return changeOwnPassword(*f.container, "c1", "secret", " "); }), std::nullopt);
  EXPECT_TRUE(runUntilComplete(f.database->usersDao().verifyPassword("c1", " "))) << "stored as typed";
  f.signIn("a1", UserRole::admin);
  EXPECT_EQ(refusalOf([&] { return changeOtherUsersPassword(*f.container, "c1", "otra"); }), std::nullopt);
  // Deletion comes last because the password changes before it need c1 to exist.
  EXPECT_EQ(refusalOf([&] { return deleteAsAdministered(*f.container, "c1"); }), std::nullopt);
  EXPECT_FALSE(f.user("c1").has_value());
}

TEST(PasswordInputTest, OwnTextsAreTakenAsTypedAnotherUsersTrimmed) {
  // An empty new password is reported before the mismatch with its repetition. A blank counts as a
  // character, so " " is accepted and "b" differs from "b ".
  EXPECT_EQ(checkOwnPasswordInput("a", "", "x"), PasswordInputProblem::empty);
  EXPECT_EQ(checkOwnPasswordInput("a", " ", " "), PasswordInputProblem::none);
  EXPECT_EQ(checkOwnPasswordInput("a", "b", "b "), PasswordInputProblem::mismatch);

  // Here both texts are trimmed first, so three blanks count as empty, and "  abc " agrees with
  // "abc". The result carries the trimmed password along with the problem.
  EXPECT_EQ(checkOtherPasswordInput("   ", "   ").problem, PasswordInputProblem::empty);
  EXPECT_EQ(checkOtherPasswordInput("abc", "").problem, PasswordInputProblem::mismatch);
  const OtherPasswordInput trimmed = checkOtherPasswordInput("  abc ", "abc");
  EXPECT_EQ(trimmed.problem, PasswordInputProblem::none);
  EXPECT_EQ(trimmed.password, "abc");
}

TEST(ReasonRuleTest, AReasonIsNotBlankAndAtMost500Characters) {
  EXPECT_FALSE(isAcceptableReason(""));
  EXPECT_FALSE(isAcceptableReason("   "));
  EXPECT_TRUE(isAcceptableReason("Cambio de turno"));
  // The limit is inclusive: 500 characters pass and 501 do not.
  EXPECT_TRUE(isAcceptableReason(std::string(500, 'a')));
  EXPECT_FALSE(isAcceptableReason(std::string(501, 'a')));
}

}  // namespace
}  // namespace tarvex
