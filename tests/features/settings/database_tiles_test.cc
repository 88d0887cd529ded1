// SPDX-License-Identifier: MIT
// The database rows of the settings in a real window over a real database
// file: the import's dialogs driven as a user would, the administrator's
// password checked before any file dialog, a cancelled file dialog writing
// nothing, and the delete row's question and password before the wipe.
#include <gtest/gtest.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/stack.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/l10n/app_localizations.h"
#include "core/platform/file_chooser.h"
#include "core/platform/user_folders.h"
#include "core/providers/provider_container.h"
#include "data/daos/users_dao.h"
#include "data/database/app_database.h"
#include "data/providers/auth_provider.h"
#include "data/providers/database_providers.h"
#include "data/providers/preferences_provider.h"
#include "data/session/database_session.h"
#include "features/common/platform/native_file_chooser.h"
#include "features/common/theme/component_css.h"
#include "features/settings/database_tiles.h"
#include "features/support/frame_wait.h"
#include "features/support/widget_harness.h"
#include "presentation/admin/factory_reset.h"
#include "network/sync/sync_operation_mode.h"
#include "support/file_contents.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"
#include "support/steady_database.h"

namespace tarvex {
namespace {

namespace fs = std::filesystem;
using widgettest::childrenOf;
using widgettest::clickCentre;
using widgettest::findAs;
using widgettest::findByName;
using widgettest::isShown;
using widgettest::runUntil;
using widgettest::TestWindow;

// Every dialog of the desktop cancelled, each request counted.
class CancellingChooser : public FileChooser {
 public:
  // Zero here is the proof that a test stopped before the file dialog, so each request is counted
  // before it is answered.
  int opened = 0;
  int saved = 0;
  // An empty optional in a finished task is what the import gets to see when the user cancels.
  Task<std::optional<fs::path>> openFile(OpenFileRequest) override {
    ++opened;
    return readyTask(std::optional<fs::path>());
  }
  Task<std::optional<fs::path>> saveFile(SaveFileRequest) override {
    ++saved;
    return readyTask(std::optional<fs::path>());
  }
};

// Hidden containers are searched too, but a label counts only if isShown accepts it. The text must
// match as a whole.
bool showsText(Gtk::Widget& root, const std::string& text) {
  if (auto* label = dynamic_cast<Gtk::Label*>(&root); label && label->get_text() == text && isShown(*label)) return true;
  for (Gtk::Widget* child : childrenOf(root)) {
    if (showsText(*child, text)) return true;
  }
  return false;
}

// The database and the chooser exist before SetUp runs, through the member initialisers. SetUp
// does not show the tiles: a test calls showTiles itself, so it can change provider state first,
// as the client mode test does.
class DatabaseTilesTest : public ::testing::Test {
 protected:
  // Spanish is chosen before any text is read, and the tests ask currentL10n for the expected
  // words instead of spelling them out.
  void SetUp() override {
    setDefaultLocaleName("es");
    installAppTheme(ThemeBrightness::light);
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        databaseProvider.overrideWithValue(database),
        userFoldersProvider.overrideWithValue(UserFolders{.applicationSupport = (folder.path() / "support").string()}),
        preferencesStoreProvider.overrideWith([this](Ref) { return PreferencesStore::open(folder.path() / "prefs"); }),
        fileChooserProvider.overrideWithValue(std::shared_ptr<FileChooser>(chooser))});
    // The row in the users table is what the typed password is checked against: "secret" is the
    // right one in all the tests here. Signing in below only sets the session's user and takes no
    // password, so both steps are needed and share the id "ana".
    testing::runUntilComplete(database->usersDao().createUser(
        UsersCompanion{.id = std::string("ana"), .name = std::string("Ana"), .password = std::string("secret"),
                       .role = UserRole::admin},
        {}));
    container->read(authProvider.notifier())
        ->setSignedInUser(UserViewModel{.id = "ana", .name = "Ana", .role = UserRole::admin});
  }
  void TearDown() override {
    // From the user to the used: the window goes first with the tiles it owns, then the container
    // the tiles were built on, and the database is closed last. The raw pointer is cleared because
    // the widget is destroyed with its window.
    tiles = nullptr;
    window.reset();
    container.reset();
    testing::runUntilComplete(database->close());
    clearDefaultLocaleName();
  }

  void showTiles() {
    // A managed widget belongs to the parent it is put in, here the window, so nothing in the
    // fixture deletes it.
    tiles = Gtk::make_managed<DatabaseTiles>(*container);
    window = std::make_unique<TestWindow>(900, 700);
    window->show(*tiles);
  }
  // Lookups start here and not at the tiles, so that they find the dialogs shown above the row as
  // well.
  Gtk::Widget& overlay() { return window->overlay(); }
  Gtk::Widget* shown(const std::string& name) {
    Gtk::Widget* widget = findByName(overlay(), name);
    return widget && isShown(*widget) ? widget : nullptr;
  }
  // Waits until the widget is there, lets the layout settle and looks it up again for the click. A
  // failing ASSERT ends press alone, and the calling test goes on.
  void press(const std::string& name) {
    ASSERT_TRUE(runUntil([&] { return shown(name) != nullptr; })) << name;
    widgettest::waitForLayout(window->window());
    clickCentre(*shown(name));
  }
  /// Chooses the mode, then types the password and confirms it; the
  /// password dialog says that a backup holds the password hashes.
  void importWith(const std::string& mode, const std::string& password, const char* screenshot = nullptr) {
    // The order is fixed by the dialogs: the row's button opens the choice of mode, and the mode
    // opens the password dialog. It returns after confirming, without waiting for the outcome, so
    // the tests wait for that themselves.
    press("backup-import-button");
    press(mode);
    ASSERT_TRUE(runUntil([&] { return shown("backup-admin-password") != nullptr; }));
    EXPECT_NE(shown("backup-hashes-warning"), nullptr);
    EXPECT_TRUE(showsText(overlay(), std::string(currentL10n()->settingsBackupHoldsPasswordHashes())));
    if (screenshot) {
      widgettest::waitForLayout(window->window());
      widgettest::saveScreenshot(window->window(), screenshot);
    }
    findAs<Gtk::Entry>(overlay(), "backup-admin-password")->set_text(password);
    press("backup-admin-confirm");
  }
  // In write-ahead mode new rows may still sit in the log beside the database. The checkpoint
  // moves them into the main file and empties the log, so comparing that one file is enough;
  // without it a write could go unnoticed.
  std::string databaseBytes() {
    testing::runUntilComplete(
        database->run({}, [](DatabaseSession& session) { session.select("PRAGMA wal_checkpoint(TRUNCATE)"); }));
    return testing::readFile(database->path());
  }

  // Declared first, because the database's path is built from it and the folder has to outlive
  // everything that has files in it.
  testing::TemporaryFolder folder;
  std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>(
      testing::steadyDatabaseOptions((folder.path() / "my_database.sqlite").string()));
  // Held by its own type so that the tests can read the counters; the container gets it as a
  // FileChooser.
  std::shared_ptr<CancellingChooser> chooser = std::make_shared<CancellingChooser>();
  std::unique_ptr<ProviderContainer> container;
  std::unique_ptr<TestWindow> window;
  // Not owned: it points into the window and is null before showTiles and after TearDown.
  DatabaseTiles* tiles = nullptr;
};

TEST_F(DatabaseTilesTest, AWrongAdministratorPasswordIsRefusedBeforeAnyFileDialog) {
  showTiles();
  EXPECT_TRUE(showsText(overlay(), std::string(currentL10n()->sCrearBackup())));
  importWith("backup-import-replace", "not-the-password", "backup_import_dialog.png");
  EXPECT_TRUE(runUntil([&] { return showsText(overlay(), std::string(currentL10n()->sContrasenaIncorrecta())); }));
  // The refusal alone could also come after a file was chosen; the count of zero settles that the
  // password was checked first.
  EXPECT_EQ(chooser->opened, 0);
}

TEST_F(DatabaseTilesTest, ACancelledOpenDialogWritesNothingAndShowsNothing) {
  showTiles();
  // Taken after the tiles are shown, so anything written by showing them is in both readings.
  const std::string before = databaseBytes();
  // The right password, so that the import gets as far as the file dialog.
  importWith("backup-import-merge", "secret");
  ASSERT_TRUE(runUntil([&] { return chooser->opened == 1; }));
  // Lets what is still pending run after the cancelled dialog, since a late write or message would
  // otherwise be missed by the checks below.
  widgettest::pump();
  EXPECT_EQ(databaseBytes(), before);
  EXPECT_FALSE(showsText(overlay(), std::string(currentL10n()->sErrorImportandoBackup())));
  EXPECT_FALSE(showsText(overlay(), std::string(currentL10n()->sBackupRestauradoExitosamente())));
  EXPECT_NE(shown("backup-import-button"), nullptr) << "the row keeps its button";
}

TEST_F(DatabaseTilesTest, CancellingTheModeChoiceAsksNothingMoreAndAClientIsWarned) {
  // Set before the tiles are built, so the dialog opens with the mode already in force.
  container->read(syncModeProvider.notifier())->setClientMode();
  showTiles();
  press("backup-import-button");
  ASSERT_TRUE(runUntil([&] { return shown("backup-client-warning") != nullptr; }));
  widgettest::waitForLayout(window->window());
  widgettest::saveScreenshot(window->window(), "backup_import_dialog_client.png");
  press("backup-import-cancel");
  // First the choice must be gone, then the pump gives a wrongly opened password dialog the time
  // to appear before its absence is checked.
  ASSERT_TRUE(runUntil([&] { return shown("backup-import-merge") == nullptr; }));
  widgettest::pump();
  EXPECT_EQ(shown("backup-admin-password"), nullptr);
  EXPECT_EQ(chooser->opened, 0);
}

TEST_F(DatabaseTilesTest, DeletingEverythingAsksTwiceThenWipesTheDevice) {
  // A second user besides ana, so the count of 2 after the wrong password shows that neither was
  // removed.
  testing::runUntilComplete(database->usersDao().createUser(
      UsersCompanion{.id = std::string("beto"), .name = std::string("Beto"), .password = std::string("clave")}, {}));
  showTiles();
  EXPECT_TRUE(showsText(overlay(), std::string(currentL10n()->sEliminaTodosLosDatosDelDispositivo())));

  // Cancelling the question asks nothing more.
  press("delete-database-button");
  ASSERT_TRUE(runUntil([&] { return showsText(overlay(), std::string(currentL10n()->sEstasSeguroEstaAccionEliminaraTodosLosDatos())); }));
  widgettest::waitForLayout(window->window());
  widgettest::saveScreenshot(window->window(), "delete_database_question.png");
  press("binary-negative");
  // Waits for the question to close; the pump then lets any follow-up dialog show itself before
  // the check that there is none.
  ASSERT_TRUE(runUntil([&] { return shown("binary-negative") == nullptr; }));
  widgettest::pump();
  EXPECT_EQ(shown("delete-admin-password"), nullptr);

  // A wrong password deletes nothing.
  press("delete-database-button");
  press("binary-positive");
  ASSERT_TRUE(runUntil([&] { return shown("delete-admin-password") != nullptr; }));
  // The warning about password hashes belongs to the backup's dialog and must not appear in this
  // one.
  EXPECT_EQ(shown("backup-hashes-warning"), nullptr);
  findAs<Gtk::Entry>(overlay(), "delete-admin-password")->set_text("wrong");
  press("delete-admin-confirm");
  EXPECT_TRUE(runUntil([&] { return showsText(overlay(), std::string(currentL10n()->sContrasenaIncorrecta())); }));
  // Read from the table itself, as the message says nothing about the rows.
  EXPECT_EQ(testing::runUntilComplete(database->usersDao().getUsers()).size(), 2u);

  press("delete-database-button");
  press("binary-positive");
  ASSERT_TRUE(runUntil([&] { return shown("delete-admin-password") != nullptr; }));
  findAs<Gtk::Entry>(overlay(), "delete-admin-password")->set_text("secret");
  press("delete-admin-confirm");
  // The success message is waited for first; the checks after it read the finished state: no
  // users, nobody signed in and the reset in its done phase.
  EXPECT_TRUE(runUntil([&] { return showsText(overlay(), std::string(currentL10n()->sDataEliminadaExitosamente())); }));
  EXPECT_TRUE(testing::runUntilComplete(database->usersDao().getUsers()).empty());
  EXPECT_FALSE(container->read(authProvider).has_value());
  EXPECT_EQ(container->read(factoryResetProvider).phase, FactoryResetState::Phase::done);
  // The row is still there after the wipe, even though no user is signed in any more.
  EXPECT_NE(shown("delete-database-button"), nullptr);
}

// The same tiles stay on screen while the signed-in user changes from administrator to manager and
// back, so the row has to follow the session and not just the user it was built with.
TEST_F(DatabaseTilesTest, TheDiagnosticsRowIsOfferedToAnAdministratorOnly) {
  showTiles();
  ASSERT_TRUE(runUntil([&] { return shown("admin-debug-button") != nullptr; })) << "an administrator's row";
  container->read(authProvider.notifier())
      ->setSignedInUser(UserViewModel{.id = "sol", .name = "Sol", .role = UserRole::manager});
  EXPECT_TRUE(runUntil([&] { return shown("admin-debug-tile") == nullptr; })) << "hidden from a manager";
  // The delete row stays for the manager, which shows that the diagnostics row alone was hidden
  // and not the whole section.
  EXPECT_NE(shown("delete-database-tile"), nullptr);
  container->read(authProvider.notifier())
      ->setSignedInUser(UserViewModel{.id = "ana", .name = "Ana", .role = UserRole::admin});
  EXPECT_TRUE(runUntil([&] { return shown("admin-debug-tile") != nullptr; }));
}

}  // namespace
}  // namespace tarvex
