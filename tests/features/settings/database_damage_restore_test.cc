// SPDX-License-Identifier: MIT
// The program started over a damaged database file: its message leads to
// the restore of a backup by an administrator of that backup, which builds a
// new file beside the damaged one and swaps it in; the shop then opens with
// the backup's rows, and the damaged file is kept beside it, as it was found.
// A wrong password or a cashier's changes nothing and offers the way back again.
#include <gtest/gtest.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/l10n/app_localizations.h"
#include "core/platform/file_chooser.h"
#include "core/platform/user_folders.h"
#include "core/providers/provider_container.h"
#include "data/daos/users_dao.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "data/tables/users.h"
#include "data/tables/working_turns.h"
#include "features/shell/root_app.h"
#include "features/support/widget_harness.h"
#include "network/backup/backup_service.h"
#include "support/file_contents.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"

namespace tarvex {
namespace {

namespace fs = std::filesystem;
using widgettest::childrenOf;
using widgettest::clickCentre;
using widgettest::findByName;
using widgettest::isShown;
using widgettest::runUntil;
using widgettest::TestWindow;

// The desktop's open dialog answering with one file.
class ChosenBackupFile : public FileChooser {
 public:
  // Each open request gets this same path, so repeated restore attempts all choose the one backup.
  explicit ChosenBackupFile(fs::path file) : file_(std::move(file)) {}
  // Requests so far; the test compares it with its own number of attempts to know that each
  // attempt reached the file dialog once.
  int opened = 0;
  // The task is already complete when returned, so the restore goes on without a desktop dialog to
  // wait for.
  Task<std::optional<fs::path>> openFile(OpenFileRequest) override {
    ++opened;
    return readyTask(std::optional<fs::path>(file_));
  }
  Task<std::optional<fs::path>> saveFile(SaveFileRequest) override { return readyTask(std::optional<fs::path>()); }

 private:
  fs::path file_;
};

// Depth-first search for a label whose whole text equals the given one; a part of a longer text
// does not match. A hidden widget ends the search below it, so a label inside a hidden parent does
// not count even if its own flag says visible.
bool windowShowsText(Gtk::Widget& root, const std::string& text) {
  if (!root.get_visible()) return false;
  if (auto* label = dynamic_cast<Gtk::Label*>(&root); label && label->get_text() == text) return true;
  for (Gtk::Widget* child : childrenOf(root)) {
    if (windowShowsText(*child, text)) return true;
  }
  return false;
}

// The ids come sorted, so the list read before the backup and the one read after the restore can
// be compared with a plain equality. The first column has to be text, since std::get throws on
// another type.
std::vector<std::string> storedSaleIds(AppDatabase& db) {
  std::vector<std::string> ids;
  for (const auto& row : testing::runUntilComplete(db.customSelect("SELECT id FROM sales ORDER BY id"))) {
    ids.push_back(std::get<std::string>(row.at(0)));
  }
  return ids;
}

// The recursive query counts from 1 to count and makes one sale of each number: with "backed-up"
// and 3 the ids begin backed-up-0001, -0002 and -0003, each followed by 80 hex digits from 40
// random bytes. The first row is selected without a condition, so a count of 0 would still insert
// one. The prefix goes into the SQL as it is and must hold no quote. Each sale names the working
// turn 'turn', which has to be inserted earlier.
void addNumberedSales(AppDatabase& db, const std::string& prefix, int count) {
  testing::runUntilComplete(db.customStatement(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(count) +
      ") INSERT INTO sales (id, total, amount_paid, change, working_turn_id) "
      "SELECT '" + prefix + "-' || printf('%04d', i) || '-' || hex(randomblob(40)), i, i, 0, 'turn' FROM n"));
}

// What the test compares with at the end: the sale ids as they stood when the backup was made, and
// the file's bytes after the damage.
struct DamagedShop {
  std::vector<std::string> backupSales;
  std::string damagedBytes;
};

// A shop with three sales in its backup and four hundred more made after
// it, then a page of its sales overwritten.
DamagedShop damagedShopWithBackup(const fs::path& support, const fs::path& file, const fs::path& backupFile) {
  DamagedShop made;
  auto shop = std::make_shared<AppDatabase>(AppDatabase::Options{file.string(), nullptr, false});
  // Both users are created before the export, so the backup holds them too: the restore is tried
  // with the passwords given here.
  testing::runUntilComplete(shop->usersDao().createUser(
      UsersCompanion{.id = std::string("ana"), .name = std::string("Ana"), .password = std::string("secret"),
                     .role = UserRole::admin},
      {}));
  testing::runUntilComplete(shop->usersDao().createUser(
      UsersCompanion{.id = std::string("beto"), .name = std::string("Beto"), .password = std::string("cashier"),
                     .role = UserRole::cashier},
      {}));
  // The turn belongs to ana and is the one that addNumberedSales writes into each sale, so it
  // comes after the user and before the sales.
  testing::runUntilComplete(
      shop->workingTurns().insert(WorkingTurnsCompanion::insert("ana", DateTime::now(), 0.0, {.id = std::string("turn")})));
  addNumberedSales(*shop, "backed-up", 3);
  // Read before the later sales are added; read after them, the list would hold 403 ids and no
  // longer describe the backup.
  made.backupSales = storedSaleIds(*shop);
  {
    // The inner block ends the service before the database is closed further down.
    BackupService service(shop, BackupServiceOptions{.applicationSupport = support});
    const Bytes bytes = testing::runUntilComplete(service.exportBackup());
    testing::writeFile(backupFile, std::string(bytes.begin(), bytes.end()));
  }
  // These rows are in the damaged file but not in the backup, so a final list equal to backupSales
  // shows that the rows came from the restore. At 91 characters or so an id, 400 of them hold
  // about 36 KB, far more than one page of 4096 bytes.
  addNumberedSales(*shop, "later", 400);
  // The number of the page where the table's b-tree starts. It and the page size must be asked
  // while the database is still open and whole.
  const auto root = testing::runUntilComplete(shop->customSelect("SELECT rootpage FROM sqlite_schema WHERE name = 'sales'"));
  const auto size = testing::runUntilComplete(shop->customSelect("PRAGMA page_size"));
  // Closed before the raw write, so that this connection cannot write its own pages over the
  // garbage afterwards.
  testing::runUntilComplete(shop->close());
  const std::int64_t pageSize = std::get<std::int64_t>(size.front().at(0));
  {
    // Opened for reading and writing together, which keeps the existing content; with out alone
    // the stream would empty the file.
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    // SQLite numbers its pages from 1, hence the minus one: with pages of 4096 bytes, page 5
    // starts at 4 * 4096 = 16384.
    out.seekp((std::get<std::int64_t>(root.front().at(0)) - 1) * pageSize);
    // Exactly one page is replaced, header included. 0xA5 is not a b-tree page type, so SQLite
    // reports the table as corrupt when it reads the page. Page 1, with the file header and the
    // schema, stays whole, as a table's root is a later page.
    const std::string garbage(static_cast<std::size_t>(pageSize), '\xA5');
    out.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
  }
  // Read after the stream's block has closed and flushed it, so the bytes include the garbage.
  made.damagedBytes = testing::readFile(file);
  return made;
}

// Looks at the folder itself, not below it. The shop's own my_database.sqlite is not matched, as
// it lacks the "damaged-" part; what stands between that and the ending is left open.
std::vector<fs::path> keptDamagedFiles(const fs::path& folder) {
  std::vector<fs::path> kept;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("my_database.damaged-") && name.ends_with(".sqlite")) kept.push_back(entry.path());
  }
  return kept;
}

// One run through the whole path: the shop is made and damaged, the app opens over it, two
// attempts are refused and a third succeeds. Each attempt starts from the message that the step
// before left on the screen.
TEST(DatabaseDamageRestore, TheDamagedFilesMessageRestoresTheBackupForItsAdministratorOnlyAndKeepsTheDamagedFileBesideIt) {
  setDefaultLocaleName("en");
  testing::TemporaryFolder folder;
  const fs::path support = folder.path() / "support";
  fs::create_directories(support);
  const fs::path file = support / "my_database.sqlite";
  const fs::path backupFile = folder.path() / "shop.tarvexbackup";
  const DamagedShop shop = damagedShopWithBackup(support, file, backupFile);

  // A second object over the same path, made after the first was closed. It is declared outside
  // the block below because the same object is queried again once the app and its window are gone.
  auto database = std::make_shared<AppDatabase>(AppDatabase::Options{file.string(), nullptr, false});
  auto chooser = std::make_shared<ChosenBackupFile>(backupFile);
  {
    // The overrides point the app at the temporary folder and at the chooser above, so nothing
    // outside the test's folder is used. The window is declared after the app and therefore
    // destroyed before it.
    RootApp app(RootAppOptions{.overrides = {
                                   databaseProvider.overrideWithValue(database),
                                   userFoldersProvider.overrideWithValue(UserFolders{.applicationSupport = support.string()}),
                                   fileChooserProvider.overrideWithValue(std::shared_ptr<FileChooser>(chooser)),
                               }});
    TestWindow window(1280, 720);
    window.show(app.widget());
    const auto l10n = currentL10n();
    // Looks the widget up afresh at each call, as dialogs come and go, and gives null both for a
    // missing widget and for a hidden one.
    auto shown = [&](const std::string& name) {
      Gtk::Widget* widget = findByName(window.window(), name);
      return widget != nullptr && isShown(*widget) ? widget : nullptr;
    };

    // The opening found the damage and says so, with the way back.
    ASSERT_TRUE(runUntil([&] { return shown("binary-positive") != nullptr; })) << "no damaged-file message";
    EXPECT_TRUE(database->isDamaged());
    EXPECT_TRUE(windowShowsText(window.window(), std::string(l10n->errDatabaseDamaged())));
    EXPECT_TRUE(windowShowsText(window.window(), std::string(l10n->errDatabaseDamagedRestore())));
    widgettest::waitForLayout(window.window());
    widgettest::saveScreenshot(window.window(), "database_damaged.png");
    EXPECT_EQ(testing::readFile(file), shop.damagedBytes) << "the opening wrote into the damaged file";

    // The restore names an administrator of the backup before anything is swapped.
    auto restoreAs = [&](const std::string& name, const std::string& password, bool screenshot = false) {
      // Needs the damage message on screen, since the button is dereferenced without a check. A
      // failing ASSERT in here leaves the lambda and not the test; the caller's next wait then
      // reports the missing result.
      clickCentre(*shown("binary-positive"));
      ASSERT_TRUE(runUntil([&] { return shown("restore-admin-user") != nullptr; })) << "no credentials asked";
      widgettest::typeInto(window.window(), "restore-admin-user", name);
      widgettest::typeInto(window.window(), "restore-admin-password", password);
      if (screenshot) {
        widgettest::waitForLayout(window.window());
        widgettest::saveScreenshot(window.window(), "database_damaged_restore_administrator.png");
      }
      clickCentre(*shown("restore-admin-confirm"));
    };
    const std::string refused(l10n->errInvalidCredentials());
    // Ana is an administrator with a wrong password; Beto's password is right but his role is
    // cashier. Both are expected to end in the same message.
    const struct {
      const char* name;
      const char* password;
      const char* why;
    } refusals[] = {{"Ana", "wrong", "the administrator's wrong password"}, {"Beto", "cashier", "a cashier's own"}};
    int attempts = 0;
    for (const auto& refusal : refusals) {
      restoreAs(refusal.name, refusal.password, attempts == 0);
      ++attempts;
      // After the first round the refusal text may still be on screen, so the text alone would not
      // prove the second refusal; the chooser's count must have reached this attempt as well. The
      // count of one button means that a single message offers the way back, not two stacked ones.
      ASSERT_TRUE(runUntil([&] {
        return chooser->opened == attempts && windowShowsText(window.window(), refused) &&
               shown("restore-admin-user") == nullptr &&
               widgettest::countVisibleByName(window.window(), "binary-positive") == 1;
      })) << refusal.why << ": not refused with the sign-in's message and the way back again";
      // After each refusal nothing may have moved: the database still counts as damaged, its bytes
      // are the same, no copy was set aside and no half-built file remains.
      EXPECT_TRUE(database->isDamaged()) << refusal.why;
      EXPECT_EQ(testing::readFile(file), shop.damagedBytes) << refusal.why;
      EXPECT_TRUE(keptDamagedFiles(support).empty()) << refusal.why;
      EXPECT_FALSE(fs::exists(file.string() + ".restoring")) << refusal.why << ": the new file was left";
    }

    restoreAs("Ana", "secret");
    ASSERT_TRUE(runUntil([&] {
      return windowShowsText(window.window(), std::string(l10n->sBackupRestauradoExitosamente()));
    })) << "the restore did not finish";
    // Two refused attempts and the accepted one.
    EXPECT_EQ(chooser->opened, 3);
    EXPECT_FALSE(database->isDamaged());
    // The shop opens again at its start.
    EXPECT_TRUE(runUntil([&] { return shown("startup-server-card") != nullptr; }));
  }

  // Exactly the backup's rows, in the file at the shop's own path.
  EXPECT_EQ(storedSaleIds(*database), shop.backupSales);
  const auto users = testing::runUntilComplete(database->customSelect("SELECT id FROM users ORDER BY id"));
  ASSERT_EQ(users.size(), 2u);
  EXPECT_EQ(std::get<std::string>(users.front().at(0)), "ana");
  testing::runUntilComplete(database->close());

  const std::vector<fs::path> kept = keptDamagedFiles(support);
  // An ASSERT, because front() below needs an entry. Exactly one copy also shows that the two
  // refusals left none behind.
  ASSERT_EQ(kept.size(), 1u) << "the damaged file was not kept beside the shop";
  EXPECT_EQ(testing::readFile(kept.front()), shop.damagedBytes);
  EXPECT_FALSE(fs::exists(file.string() + ".restoring"));
  clearDefaultLocaleName();
}

}  // namespace
}  // namespace tarvex
