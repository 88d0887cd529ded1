// SPDX-License-Identifier: MIT
// The users list, the user form and the profile in real windows over a real
// database file, driven as a user would.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include <filesystem>
#include <fstream>
#include <future>

#include "core/l10n/app_localizations.h"
#include "core/platform/file_chooser.h"
#include "core/platform/user_folders.h"
#include "core/providers/provider_container.h"
#include "data/daos/audit_logs_dao.h"
#include "data/daos/users_dao.h"
#include "data/database/app_database.h"
#include "data/providers/auth_provider.h"
#include "data/providers/database_providers.h"
#include "features/common/platform/native_file_chooser.h"
#include "features/common/theme/component_css.h"
#include "features/profile/password_dialogs.h"
#include "features/profile/user_profile_page.h"
#include "features/support/frame_wait.h"
#include "features/support/snackbar_test_clock.h"
#include "features/support/widget_harness.h"
#include "features/users/users_page.h"
#include "presentation/auth/auth.h"
#include "presentation/notifications/notification_notifier.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"
#include "support/steady_database.h"

namespace tarvex {
namespace {

namespace fs = std::filesystem;
using widgettest::clickCentre;
using widgettest::countVisibleByName;
using widgettest::findAs;
using widgettest::findByName;
using widgettest::isShown;
using widgettest::runUntil;
using widgettest::TestWindow;

// Drives the users page, its form and dialogs, and the profile page by clicks and typing, over a
// database file in a temporary folder, and checks both the widgets and the stored rows. Tests add
// users straight through the data layer, sign one in, then open a window with a page. Dialogs are
// layers above the page: top finds widgets in the uppermost one, while searches from the window's
// root tell when a dialog has opened or gone. File choosing is answered by a scripted chooser, so
// no native dialog is needed.
class ScriptedChooser : public FileChooser {
 public:
  // The answer openFile gives, and keeps giving until a test changes it. Left empty, it means that
  // no file was chosen.
  std::optional<fs::path> next;
  Task<std::optional<fs::path>> openFile(OpenFileRequest) override { return readyTask(next); }
  // Saving a file plays no part in these tests, so the answer is always that nothing was chosen.
  Task<std::optional<fs::path>> saveFile(SaveFileRequest) override { return readyTask(std::optional<fs::path>()); }
};

// Holds what the tests share. The order of the members counts: the database file lies in folder,
// so folder is declared first and removed last, after the database object has gone.
class UsersScreensTest : public ::testing::Test {
 protected:
  // The container replaces three providers: the database and the chooser with the fixture's own
  // objects, and the user folders with a path in the temporary folder, so avatars are written
  // there.
  void SetUp() override {
    setDefaultLocaleName("es");
    installAppTheme(ThemeBrightness::light);
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        databaseProvider.overrideWithValue(database),
        userFoldersProvider.overrideWithValue(UserFolders{.applicationSupport = (folder.path() / "support").string()}),
        fileChooserProvider.overrideWithValue(std::shared_ptr<FileChooser>(chooser))});
  }
  // The container goes first, so its providers let go of the database before it is closed. The
  // close is awaited, so it is over before the temporary folder is removed with the fixture.
  void TearDown() override {
    container.reset();
    testing::runUntilComplete(database->close());
    clearDefaultLocaleName();
  }

  // Ids come from the name, so Beto becomes Beto-id and his row can be found as user-row-Beto-id.
  // The password is secret for every user added here, which the password test relies on.
  std::string addUser(const std::string& name, UserRole role, std::vector<TarvexModules> modules = {}) {
    return testing::runUntilComplete(database->usersDao().createUser(
        UsersCompanion{.id = name + "-id", .name = name, .password = std::string("secret"), .role = role}, modules));
  }
  // Puts the same user into both the session and the sign-in state without checking a password. It
  // writes nothing to the database, so the matching row has to be added with addUser.
  void signIn(const std::string& id, const std::string& name, UserRole role, std::vector<TarvexModules> modules = {},
              std::optional<std::string> avatar = std::nullopt) {
    const UserViewModel user{.id = id, .name = name, .role = role, .modules = modules, .avatarPath = avatar};
    container->read(authProvider.notifier())->setSignedInUser(user);
    container->read(signInProvider.notifier())->updateUser(user);
  }
  // Counts visible children and skips hidden ones, so a row that is filtered out does not count
  // even if its widget is still in the list.
  int rows(Gtk::Widget& root) {
    int count = 0;
    for (Gtk::Widget* child : widgettest::childrenOf(*findByName(root, "users-list"))) count += child->get_visible() ? 1 : 0;
    return count;
  }
  // Asks the database and not the page, so it also catches a write that the list does not show
  // yet.
  std::size_t userCount() { return testing::runUntilComplete(database->usersDao().getUsers()).size(); }
  // Call this while a dialog is open: with no layers there is no last one to return.
  Gtk::Widget* top(TestWindow& window) { return window.overlay().layers().back(); }

  testing::TemporaryFolder folder;
  std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>(
      testing::steadyDatabaseOptions((folder.path() / "my_database.sqlite").string()));
  std::shared_ptr<ScriptedChooser> chooser = std::make_shared<ScriptedChooser>();
  std::unique_ptr<ProviderContainer> container;
};

TEST_F(UsersScreensTest, TheListFiltersAsTypedAndTheSummaryCountsWhatIsShown) {
  addUser("admin", UserRole::admin, {TarvexModules::dashboard, TarvexModules::pos});
  // The names are chosen for the search below: JOS matches José Núñez and Josefina, JOSE N matches
  // José Núñez alone once case and accents are ignored, and JOSE Nx matches nobody.
  addUser("José Núñez", UserRole::cashier, {TarvexModules::pos});
  addUser("Josefina", UserRole::waiter);
  addUser("Luis", UserRole::manager);
  signIn("admin-id", "admin", UserRole::admin);
  TestWindow window(1100, 700);
  UsersPage page(*container);
  window.show(page);
  ASSERT_TRUE(runUntil([&] { return rows(page) == 4; }));
  ASSERT_TRUE(runUntil([&] { return isShown(*findByName(page, "users-summary")); })) << "1024 and wider";
  EXPECT_EQ(findAs<Gtk::Label>(page, "users-summary-count")->get_text(), "4");
  widgettest::waitForLayout(window.window());
  widgettest::saveScreenshot(window.window(), "users_list.png");

  auto* search = findAs<Gtk::Entry>(page, "users-search");
  search->grab_focus();
  widgettest::typeText(window.window(), "JOS");
  EXPECT_TRUE(runUntil([&] { return rows(page) == 2; }));
  EXPECT_EQ(findAs<Gtk::Label>(page, "users-summary-count")->get_text(), "2");
  // Typing goes on from the text already there, so the search is now JOSE N.
  widgettest::typeText(window.window(), "E N");
  EXPECT_TRUE(runUntil([&] { return rows(page) == 1; })) << "accents ignored";
  widgettest::typeText(window.window(), "x");
  EXPECT_TRUE(runUntil([&] { return isShown(*findByName(page, "users-empty")); }));

  // The clear icon at the field's end, as its release reaches the entry.
  GdkEvent* release = gdk_event_new(GDK_BUTTON_RELEASE);
  release->button.button = 1;
  // The signal is emitted directly, so the test does not depend on where the theme draws the icon.
  g_signal_emit_by_name(search->gobj(), "icon-release", GTK_ENTRY_ICON_SECONDARY, release);
  // The event was created here, so it is freed here once the handlers have run.
  gdk_event_free(release);
  EXPECT_EQ(search->get_text(), "");
  EXPECT_TRUE(runUntil([&] { return rows(page) == 4; }));

  // From 1100 to 1000 crosses the 1024 limit, and the open page has to react without being
  // rebuilt.
  window.resize(1000, 700);
  EXPECT_TRUE(runUntil([&] { return !isShown(*findByName(page, "users-summary")); })) << "narrower than 1024";
}

TEST_F(UsersScreensTest, TheFormValidatesSavesOnEnterOnceWhileTheSaveRunsAndClosesAfterwards) {
  addUser("admin", UserRole::admin);
  signIn("admin-id", "admin", UserRole::admin);
  TestWindow window(1100, 760);
  UsersPage page(*container);
  window.show(page);
  clickCentre(*findByName(page, "users_create"));
  ASSERT_TRUE(runUntil([&] { return findByName(window.window(), "user-form") != nullptr; }));
  widgettest::waitForLayout(window.window());
  // Looks the button up again on each call, in whichever layer is on top, so it is meant for the
  // time the form is open.
  auto save = [&] { return findByName(*top(window), "user-form-save"); };
  EXPECT_FALSE(save()->is_sensitive()) << "nothing given yet";

  findAs<Gtk::Entry>(*top(window), "user-form-name")->grab_focus();
  widgettest::typeText(window.window(), "Rosa");
  findAs<Gtk::Entry>(*top(window), "user-form-password")->grab_focus();
  widgettest::typeText(window.window(), "clave");
  EXPECT_FALSE(save()->is_sensitive()) << "no role chosen";
  // Chooses by id, so the test does not depend on the translated role name. It is the last missing
  // value, and the button wakes up.
  findAs<Gtk::ComboBoxText>(*top(window), "user-form-role")->set_active_id("cashier");
  ASSERT_TRUE(runUntil([&] { return save()->is_sensitive(); }));
  widgettest::waitForLayout(window.window());
  widgettest::saveScreenshot(window.window(), "user_form.png");

  // The database is busy: the save waits, and its button with it.
  std::promise<void> release;
  // The job takes a copy of this future, while the promise stays here for the test to fulfil.
  std::shared_future<void> released = release.get_future().share();
  // This job blocks until release is set. The form's save has to wait behind it, which keeps the
  // saving state open long enough to try a second save.
  auto busy = database->run({}, [released](DatabaseSession&) { released.wait(); });
  bool busyDone = false;
  AsyncScope scope;
  // The lambda captures nothing on purpose. Parameters are kept in the coroutine's own frame,
  // while captures would die with the temporary lambda at the end of this statement, before the
  // job is done.
  scope.spawn([](Task<void> job, bool& done) -> Task<void> {
    co_await std::move(job);
    done = true;
  }(std::move(busy), busyDone));
  // Enter in the last field saves, as the button does.
  findAs<Gtk::Entry>(*top(window), "user-form-password")->grab_focus();
  widgettest::pressKey(window.window(), GDK_KEY_Return);
  EXPECT_TRUE(runUntil([&] { return !save()->is_sensitive(); })) << "disabled while saving";
  // A click and another Enter while the first save is waiting: neither may queue a second save.
  clickCentre(*save());
  widgettest::pressKey(window.window(), GDK_KEY_Return);
  // Comes after both repeated attempts, since the first save can finish from here on.
  release.set_value();
  ASSERT_TRUE(runUntil([&] { return findByName(window.window(), "user-form") == nullptr; }));
  // The coroutine writes to busyDone, a local variable, so the test waits for that write before it
  // ends.
  EXPECT_TRUE(runUntil([&] { return busyDone; }));
  // The two are admin and Rosa; a repeated save would show up as a third row or an error.
  EXPECT_EQ(userCount(), 2u) << "one user, saved once";
  EXPECT_EQ(countVisibleByName(window.window(), "discard-confirm"), 0) << "a saved form closes without asking";
  EXPECT_TRUE(runUntil([&] { return rows(page) == 2; }));
}

TEST_F(UsersScreensTest, ANameOverTheColumnsLimitShowsTheFieldsMessageAndCannotBeSaved) {
  addUser("admin", UserRole::admin);
  signIn("admin-id", "admin", UserRole::admin);
  TestWindow window(1100, 760);
  UsersPage page(*container);
  window.show(page);
  clickCentre(*findByName(page, "users_create"));
  ASSERT_TRUE(runUntil([&] { return findByName(window.window(), "user-form") != nullptr; }));
  // The pointer can be kept because the form stays open for the whole test.
  auto* name = findAs<Gtk::Entry>(*top(window), "user-form-name");
  findAs<Gtk::Entry>(*top(window), "user-form-password")->set_text("clave");
  findAs<Gtk::ComboBoxText>(*top(window), "user-form-role")->set_active_id("cashier");
  name->grab_focus();
  // Typing and then leaving the field is what lets its message appear; setting the text alone
  // would not count as the user having been there.
  widgettest::typeText(window.window(), "R");
  findAs<Gtk::Entry>(*top(window), "user-form-password")->grab_focus();  // the name is touched

  // Each emoji takes two UTF-16 code units, so 127 of them make 254. One more letter gives 255 and
  // fits, two give 256 and do not. In bytes the fitting text is 127 * 4 + 1 = 509, so a limit
  // counted in bytes would wrongly refuse it, and one counted in characters would accept both.
  std::string emoji255;  // 127 emoji and a letter: 255 code units as the database counts them
  for (int i = 0; i < 127; ++i) emoji255 += "\xF0\x9F\x8D\x95";
  struct Case {
    std::string text;
    bool fits;
  } cases[] = {{std::string(255, 'a'), true},
               {std::string(256, 'a'), false},
               {emoji255 + "a", true},
               {emoji255 + "ab", false}};
  const std::string limit = currentL10n()->validationMaxLength(255);
  // The same field goes through fitting and too long texts in turn, so the message has to
  // disappear again as well as appear.
  for (const Case& c : cases) {
    name->set_text(c.text);
    widgettest::waitForLayout(window.window());
    // Exactly one label: the message belongs to the name field and is not repeated elsewhere in
    // the form.
    const bool message = widgettest::countVisibleLabels(*top(window), limit) == 1;
    EXPECT_EQ(message, !c.fits) << c.text.size() << " bytes";
    EXPECT_EQ(findByName(*top(window), "user-form-save")->is_sensitive(), c.fits) << c.text.size() << " bytes";
  }
  // The last case left 256 code units in the field, so the button is disabled and the click must
  // do nothing; the one user counted is admin.
  clickCentre(*findByName(*top(window), "user-form-save"));
  EXPECT_EQ(userCount(), 1u) << "nothing written";
  EXPECT_EQ(countVisibleByName(window.window(), "snackbar-card"), 0);
}

TEST_F(UsersScreensTest, ClosingADirtyFormAsksAndAnUntouchedOneCloses) {
  addUser("admin", UserRole::admin);
  signIn("admin-id", "admin", UserRole::admin);
  TestWindow window(1100, 760);
  UsersPage page(*container);
  window.show(page);
  ASSERT_TRUE(runUntil([&] { return rows(page) == 1; }));

  // Opened for editing and left as it was, the form has nothing to lose, so its close button must
  // not ask.
  clickCentre(*findByName(page, "user-edit-admin-id"));
  ASSERT_TRUE(runUntil([&] { return findByName(window.window(), "user-form") != nullptr; }));
  widgettest::waitForLayout(window.window());
  clickCentre(*findByName(*top(window), "dialog-close"));
  EXPECT_TRUE(runUntil([&] { return findByName(window.window(), "user-form") == nullptr; }))
      << window.overlay().layers().size() << " layers";
  // Checked once the form has gone, so it shows that no question took its place.
  EXPECT_EQ(countVisibleByName(window.window(), "discard-confirm"), 0);

  clickCentre(*findByName(page, "users_create"));
  ASSERT_TRUE(runUntil([&] { return findByName(window.window(), "user-form") != nullptr; }));
  widgettest::waitForLayout(window.window());
  findAs<Gtk::Entry>(*top(window), "user-form-name")->grab_focus();
  widgettest::typeText(window.window(), "Eva");
  clickCentre(*findByName(*top(window), "user-form-cancel"));
  // The form stays beneath while the question is up, so the question's button is then looked for
  // in the top layer.
  ASSERT_TRUE(runUntil([&] { return countVisibleByName(window.window(), "discard-confirm") == 1; }));
  widgettest::waitForLayout(window.window());
  clickCentre(*findByName(*top(window), "discard-confirm"));
  // Accepting the question closes both it and the form.
  EXPECT_TRUE(runUntil([&] { return findByName(window.window(), "user-form") == nullptr; }));
  // Eva was typed but not saved, so admin is still alone.
  EXPECT_EQ(userCount(), 1u);
}

TEST_F(UsersScreensTest, TheProfileShowsThePictureTheModulesAndTheUsersOwnAuditEntries) {
  widgettest::SnackbarTestClock snackbars;  // the avatar's notice stays until the screenshot
  const std::string id = addUser("Ana", UserRole::cashier, {TarvexModules::dashboard, TarvexModules::pos});
  addUser("Otro", UserRole::cashier);
  signIn(id, "Ana", UserRole::cashier, {TarvexModules::dashboard, TarvexModules::pos});
  // Two entries written under Ana's id, each finished before the next starts.
  for (const char* details : {"Abrió caja", "Cerró caja"})
    testing::runUntilComplete(database->auditLogsDao().log(AuditAction::update, "working_turn", std::nullopt,
                                                           std::string(details), id, std::string("Ana"),
                                                           UserRole::cashier));
  // This entry belongs to another user and is there to be left out of Ana's list.
  testing::runUntilComplete(database->auditLogsDao().log(AuditAction::update, "product", std::nullopt,
                                                         std::string("otro"), std::string("Otro-id"),
                                                         std::string("Otro"), UserRole::cashier));
  const fs::path picked = folder.path() / "foto.png";
  // Copies a real picture, since the page has to be able to show the file as an avatar.
  fs::copy_file(fs::path(TARVEX_BUNDLE_DATA_DIR) / "icons" / "tarvex_logo.png", picked);

  TestWindow window(1100, 760);
  UserProfilePage page(*container);
  window.show(page);
  // Ana was signed in without an avatar path, so her initials stand in for the picture at first.
  ASSERT_TRUE(runUntil([&] { return findByName(page, "user-avatar-initials") != nullptr; }));
  EXPECT_EQ(findAs<Gtk::Label>(page, "profile-module-count")->get_text(), "2 módulos");
  EXPECT_NE(findByName(page, "profile-module-pos"), nullptr);
  EXPECT_TRUE(runUntil([&] { return countVisibleByName(page, "profile-audit-row") == 2; })) << "only the user's own";

  // Set before the click, because the chooser answers with this value as soon as it is asked.
  chooser->next = picked;
  clickCentre(*findByName(page, "profile-avatar"));
  ASSERT_TRUE(runUntil([&] { return findByName(page, "user-avatar-picture") != nullptr; }));
  // The picture is copied into the support folder under a name made from the user's id, so it does
  // not depend on the file that was picked.
  EXPECT_TRUE(fs::exists(folder.path() / "support" / "avatars" / "user_Ana-id.png"));
  // The two entries from above plus one that the avatar change itself has written.
  EXPECT_TRUE(runUntil([&] { return countVisibleByName(page, "profile-audit-row") == 3; })) << "the change is audited";
  widgettest::waitForLayout(window.window());
  widgettest::saveScreenshot(window.window(), "profile.png");
}

}  // namespace
}  // namespace tarvex

namespace tarvex {
namespace {

TEST_F(UsersScreensTest, DeletingAsksFirstAndARefusalShowsWhyAndKeepsTheRow) {
  addUser("admin", UserRole::admin, {TarvexModules::dashboard});
  addUser("Beto", UserRole::cashier, {TarvexModules::pos});
  signIn("admin-id", "admin", UserRole::admin);
  TestWindow window(1100, 760);
  UsersPage page(*container);
  window.show(page);
  ASSERT_TRUE(runUntil([&] { return rows(page) == 2; }));

  // A tap on the row shows the details, not the form.
  clickCentre(*findByName(page, "user-row-Beto-id"));
  ASSERT_TRUE(runUntil([&] { return findByName(window.window(), "user-details") != nullptr; }));
  EXPECT_EQ(findByName(window.window(), "user-form"), nullptr);
  widgettest::waitForLayout(window.window());
  clickCentre(*findByName(*top(window), "dialog-close"));
  // Waits for every layer to go, so that top means the next dialog and not the one being closed.
  ASSERT_TRUE(runUntil([&] { return window.overlay().layers().empty(); }));

  // One's own account: the refusal is shown and the row stays.
  clickCentre(*findByName(page, "user-delete-admin-id"));
  ASSERT_TRUE(runUntil([&] { return countVisibleByName(window.window(), "binary-positive") == 1; }));
  widgettest::waitForLayout(window.window());
  clickCentre(*findByName(*top(window), "binary-positive"));
  // Polled from before the notice exists. The cast gives null for a missing widget, so early
  // rounds just count as not yet.
  EXPECT_TRUE(runUntil([&] {
    auto* message = findByName(window.window(), "snackbar-message");
    auto* label = dynamic_cast<Gtk::Label*>(message);
    return label != nullptr && label->get_text() == "No puede eliminar su propio usuario";
  }));
  // The user was told why, and the account is still in the database.
  EXPECT_EQ(userCount(), 2u);

  // Cancel keeps the user; accept deletes it and the row goes.
  clickCentre(*findByName(page, "user-delete-Beto-id"));
  ASSERT_TRUE(runUntil([&] { return countVisibleByName(window.window(), "binary-negative") == 1; }));
  widgettest::waitForLayout(window.window());
  clickCentre(*findByName(*top(window), "binary-negative"));
  // The first question has to be gone before the second click, or its buttons could be taken for
  // those of the new question.
  ASSERT_TRUE(runUntil([&] { return countVisibleByName(window.window(), "binary-negative") == 0; }));
  EXPECT_EQ(userCount(), 2u);
  clickCentre(*findByName(page, "user-delete-Beto-id"));
  ASSERT_TRUE(runUntil([&] { return countVisibleByName(window.window(), "binary-positive") == 1; }));
  widgettest::waitForLayout(window.window());
  clickCentre(*findByName(*top(window), "binary-positive"));
  // The list updates by itself after the deletion; the page is not opened again.
  EXPECT_TRUE(runUntil([&] { return rows(page) == 1; }));
  EXPECT_EQ(userCount(), 1u);
}

}  // namespace
}  // namespace tarvex

namespace tarvex {
namespace {

TEST_F(UsersScreensTest, OwnPasswordNeedsTheCurrentOneAndAnotherUsersIsStoredTrimmed) {
  const std::string ana = addUser("Ana", UserRole::admin);
  const std::string beto = addUser("Beto", UserRole::cashier);
  signIn(ana, "Ana", UserRole::admin);
  std::vector<std::string> notices;
  // The listener collects messages as they come, so a notice that has already left the screen can
  // still be checked. It is declared after notices, which its callback writes to, so it goes
  // first.
  Subscription notifications = container->listen(notificationProvider, [&](const std::optional<AppNotification>& n) {
    // An empty value means there is no notification at present and is skipped.
    if (n) notices.push_back(n->exception.message());
  });
  TestWindow window(1100, 760);
  UserProfilePage page(*container);
  window.show(page);
  ASSERT_TRUE(runUntil([&] { return findByName(page, "profile-change-password") != nullptr; }));
  widgettest::waitForLayout(window.window());

  clickCentre(*findByName(page, "profile-change-password"));
  ASSERT_TRUE(runUntil([&] { return findByName(window.window(), "own-password") != nullptr; }));
  widgettest::waitForLayout(window.window());
  // Finds the field in the top dialog and types into it as a user would, so it needs a dialog to
  // be open.
  auto type = [&](const char* field, const std::string& text) {
    findAs<Gtk::Entry>(*top(window), field)->grab_focus();
    widgettest::typeText(window.window(), text);
  };
  // One letter more than the stored password, secret, so this first attempt has to be refused.
  type("password-current", "secreto");
  type("password-new", "nueva");
  type("password-confirm", "nueva");
  clickCentre(*findByName(*top(window), "password-save"));
  ASSERT_TRUE(runUntil([&] { return !notices.empty(); }));
  EXPECT_EQ(notices.front(), "Credenciales inválidas");
  EXPECT_NE(findByName(window.window(), "own-password"), nullptr) << "the dialog stays with the typed texts";
  // The old password still works, so the refused attempt changed nothing.
  EXPECT_TRUE(testing::runUntilComplete(database->usersDao().verifyPassword(ana, "secret")));

  // Just the current password is replaced; the new one and its confirmation are still there from
  // the first attempt, and the save depends on that.
  findAs<Gtk::Entry>(*top(window), "password-current")->set_text("secret");
  clickCentre(*findByName(*top(window), "password-save"));
  ASSERT_TRUE(runUntil([&] { return findByName(window.window(), "own-password") == nullptr; }));
  EXPECT_TRUE(testing::runUntilComplete(database->usersDao().verifyPassword(ana, "nueva")));

  // An administrator sets another user's password: blanks around it go.
  showChangePasswordView(page, *container, beto);
  ASSERT_TRUE(runUntil([&] { return findByName(window.window(), "other-password") != nullptr; }));
  widgettest::waitForLayout(window.window());
  // The two fields differ by their blanks alone, so the save succeeds only if the blanks are
  // ignored when they are compared, too.
  type("password-new", "  otra ");
  type("password-confirm", "otra");
  clickCentre(*findByName(*top(window), "password-save"));
  ASSERT_TRUE(runUntil([&] { return findByName(window.window(), "other-password") == nullptr; }));
  // Checked without the blanks: the stored password is the trimmed text, not what was typed.
  EXPECT_TRUE(testing::runUntilComplete(database->usersDao().verifyPassword(beto, "otra")));
}

}  // namespace
}  // namespace tarvex
