// SPDX-License-Identifier: MIT
// A shop whose file cannot be used: read-only (file, folder, mount), on a
// full disk, truncated, its header overwritten, a page of its sales overwritten. Each
// is named to the cashier by its own sentence at the opening, and the
// opening writes nothing into it; a damage met after the opening stops
// every write from then on.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/l10n/app_localizations.h"
#include "data/database/app_database.h"
#include "data/sqlite/storage_fault.h"
#include "data/tables/users.h"
#include "data/tables/working_turns.h"
#include "presentation/errors/friendly_error_message.h"
#include "support/file_contents.h"
#include "support/main_loop_runner.h"
#include "support/small_filesystem.h"
#include "support/temporary_folder.h"

namespace tarvex::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kSales = 400;

AppDatabase::Options optionsFor(const fs::path& file, std::chrono::milliseconds budget = std::chrono::seconds(2)) {
  return AppDatabase::Options{.path = file.string(), .hooks = nullptr, .setTemporaryDirectory = false,
                              .quickCheckBudget = budget};
}

struct Shop {
  std::int64_t salesRoot = 0;
  std::int64_t pageSize = 0;
};

// A shop with a user, a turn and enough sales for the table to span pages,
// closed so that everything is in the main file.
Shop buildShop(const fs::path& file) {
  AppDatabase db(optionsFor(file));
  runUntilComplete(db.users().insert(UsersCompanion::insert("ana", "secret", {.id = std::string("ana")})));
  runUntilComplete(db.workingTurns().insert(WorkingTurnsCompanion::insert("ana", DateTime::now(), 0.0,
                                                                          {.id = std::string("turn")})));
  runUntilComplete(db.customStatement(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kSales) +
      ") INSERT INTO sales (id, total, amount_paid, change, working_turn_id) "
      "SELECT 'sale-' || i || '-' || hex(randomblob(40)), i, i, 0, 'turn' FROM n"));
  const auto root = runUntilComplete(db.customSelect("SELECT rootpage FROM sqlite_schema WHERE name = 'sales'"));
  const auto size = runUntilComplete(db.customSelect("PRAGMA page_size"));
  runUntilComplete(db.close());
  return Shop{.salesRoot = std::get<std::int64_t>(root.front().at(0)),
              .pageSize = std::get<std::int64_t>(size.front().at(0))};
}

void overwrite(const fs::path& file, std::int64_t offset, std::int64_t length) {
  std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
  out.seekp(offset);
  const std::string garbage(static_cast<std::size_t>(length), '\xA5');
  out.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
}

std::exception_ptr failureOf(Task<std::vector<sqlite::QueryRow>> task) {
  try {
    runUntilComplete(std::move(task));
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

struct Opened {
  std::string message;
  bool damaged = false;
  bool listenerTold = false;
};

// Opens the file as its ordinary owner would and reads from it.
Opened openAndRead(const fs::path& file) {
  std::unique_ptr<AppDatabase> db;
  {
    OrdinaryFileAccess asUser;  // the worker starts with the user's access
    db = std::make_unique<AppDatabase>(optionsFor(file));
  }
  Opened opened;
  db->setDamageListener([&] { opened.listenerTold = true; });
  const std::exception_ptr failure = failureOf(db->customSelect("SELECT COUNT(*) FROM sales"));
  opened.message = failure ? friendlyErrorMessage(AppLocalizationsEn(), failure) : "opened";
  opened.damaged = db->isDamaged();
  if (opened.damaged) runUntil([&] { return opened.listenerTold; }, kDefaultTimeout, "the damage was not told");
  runUntilComplete(db->close());
  return opened;
}

// What the opening may have left: the file as it was, and a write-ahead log
// with no page in it.
void expectNothingWritten(const fs::path& file, const std::string& before) {
  EXPECT_EQ(readFile(file), before) << "the database file changed";
  const fs::path wal = file.string() + "-wal";
  if (fs::exists(wal)) {
    EXPECT_EQ(fs::file_size(wal), 0u) << "the opening wrote into the write-ahead log";
  }
}

TEST(StorageFaultsAtOpening, EachFaultIsNamedAndTheFileLeftAsItWas) {
  const AppLocalizationsEn en;
  const std::string readOnly(en.errDatabaseReadOnly());
  const std::string damaged(en.errDatabaseDamaged());
  struct Case {
    const char* what;
    std::function<void(const fs::path& folder, const fs::path& file, const Shop&)> spoil;
    std::string message;
    bool damaged;
  };
  const std::vector<Case> cases{
      {"a read-only file", [](const fs::path&, const fs::path& file, const Shop&) { fs::permissions(file, fs::perms(0444)); },
       readOnly, false},
      {"a read-only folder",
       [](const fs::path& folder, const fs::path&, const Shop&) { fs::permissions(folder, fs::perms(0555)); },
       readOnly, false},
      {"a truncated file",
       [](const fs::path&, const fs::path& file, const Shop&) { fs::resize_file(file, fs::file_size(file) / 2); },
       damaged, true},
      {"a garbage header", [](const fs::path&, const fs::path& file, const Shop&) { overwrite(file, 0, 100); }, damaged,
       true},
      {"an overwritten page of the sales",
       [](const fs::path&, const fs::path& file, const Shop& shop) {
         overwrite(file, (shop.salesRoot - 1) * shop.pageSize, shop.pageSize);
       },
       damaged, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TemporaryFolder scratch;
    const fs::path folder = scratch.path() / "shop";
    fs::create_directories(folder);
    // The user who opens it reaches the folder.
    fs::permissions(scratch.path(), fs::perms(0755));
    fs::permissions(folder, fs::perms(0755));
    const fs::path file = folder / "my_database.sqlite";
    const Shop shop = buildShop(file);
    // The folder and the file are the opening user's own.
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
      ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    }
    c.spoil(folder, file, shop);
    const std::string before = readFile(file);

    const Opened opened = openAndRead(file);
    EXPECT_EQ(opened.message, c.message);
    EXPECT_EQ(opened.damaged, c.damaged);
    expectNothingWritten(file, before);
    fs::permissions(folder, fs::perms(0755));
  }
}

// A shop on a small filesystem of its own, the mount and the file the
// opening user's own.
class StorageFaultsOnASmallDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string whyNot;
    disk = SmallFilesystem::mount(4096, whyNot);
    if (!disk) GTEST_SKIP() << whyNot;
    file = disk->path() / "my_database.sqlite";
    buildShop(file);
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown(disk->path().c_str(), 65534, 65534), 0);
      ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    }
  }

  std::unique_ptr<SmallFilesystem> disk;
  fs::path file;
};

TEST_F(StorageFaultsOnASmallDisk, AReadOnlyMountIsNamedAndLeftAsItWas) {
  disk->setReadOnly(true);
  const std::string before = readFile(file);

  const Opened opened = openAndRead(file);
  EXPECT_EQ(opened.message, std::string(AppLocalizationsEn().errDatabaseReadOnly()));
  EXPECT_FALSE(opened.damaged);
  expectNothingWritten(file, before);
}

TEST_F(StorageFaultsOnASmallDisk, ADiskFullBeforeTheOpeningIsNamedAndTheFileLeftAsItWas) {
  disk->fillLeaving(0);
  const std::string before = readFile(file);

  const Opened opened = openAndRead(file);
  EXPECT_EQ(opened.message, std::string(AppLocalizationsEn().errDiskFull()));
  EXPECT_FALSE(opened.damaged);
  EXPECT_EQ(readFile(file), before);
}

TEST(StorageFaultsAtOpening, ADamageMetAfterAnUncheckedOpeningStopsEveryWrite) {
  TemporaryFolder folder;
  const fs::path file = folder.path() / "my_database.sqlite";
  const Shop shop = buildShop(file);
  overwrite(file, (shop.salesRoot - 1) * shop.pageSize, shop.pageSize);
  const std::string before = readFile(file);

  // No time for the check: the file opens unchecked and the damage is met
  // by the first read of the sales.
  AppDatabase db(optionsFor(file, std::chrono::milliseconds(0)));
  bool told = false;
  db.setDamageListener([&] { told = true; });
  EXPECT_EQ(runUntilComplete(db.customSelect("SELECT COUNT(*) FROM users")).size(), 1u);
  EXPECT_FALSE(db.isDamaged());
  const std::exception_ptr reading = failureOf(db.customSelect("SELECT SUM(amount_paid) FROM sales"));
  ASSERT_TRUE(reading);
  EXPECT_EQ(sqlite::storageFaultOf(reading), RefusalKind::databaseDamaged);
  EXPECT_TRUE(db.isDamaged());
  runUntil([&] { return told; }, kDefaultTimeout, "the damage was not told");

  // Declared writes, raw ones and reads of what is still whole: only the
  // writes are refused, each as the damage.
  std::exception_ptr declared;
  try {
    runUntilComplete(db.users().insert(UsersCompanion::insert("leo", "secret", {.id = std::string("leo")})));
  } catch (...) {
    declared = std::current_exception();
  }
  EXPECT_EQ(sqlite::storageFaultOf(declared), RefusalKind::databaseDamaged);
  const std::exception_ptr raw = failureOf(db.customSelect("DELETE FROM users RETURNING id"));
  EXPECT_EQ(sqlite::storageFaultOf(raw), RefusalKind::databaseDamaged);
  EXPECT_EQ(runUntilComplete(db.customSelect("SELECT id FROM users")).size(), 1u);
  runUntilComplete(db.close());
  EXPECT_EQ(readFile(file), before);
}

}  // namespace
}  // namespace tarvex::testing
