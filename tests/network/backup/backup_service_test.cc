// SPDX-License-Identifier: MIT
// The backup file written from a real shop database and read back into it or
// into another device's database: replace and merge, the refused files
// (database file byte for byte unchanged), a value of another kind in any
// column of any table, the reading's limits, the device's own settings, the
// pictures and the proposed file name.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/async/spawn.h"
#include "core/l10n/refusal.h"
#include "data/daos/sync_logs_dao.h"
#include "data/tables/all_tables.h"
#include "data/utils/base64.h"
#include "network/backup/backup_file.h"
#include "network/backup/backup_gzip.h"
#include "network/backup/backup_row_columns.h"
#include "backup_fixture.h"
#include "support/local_time.h"

namespace tarvex::testing {
namespace {

// Packs any text as a well-formed gzip, so a test can show that the import looks past the packing
// at what is inside. finish() ends the stream and yields the bytes, so nothing can be appended
// after it.
Bytes backupGzipOf(const std::string& text) {
  GzipWriter writer;
  writer.append(text);
  return writer.finish();
}

// The unpacked form of the same text; an import takes either form, and tests that pass this one
// cover the path without gzip.
Bytes backupPlainOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Unpacks under the same size cap name the backup code exports and parses the result. A file that
// is not gzip or not JSON makes this throw, so it suits exported files only, not the damaged ones
// built by hand.
Json backupFileJson(const Bytes& bytes) { return Json::parse(gunzip(bytes, kMaxBackupTextBytes)); }

// Gives a test a shop database, a service over it and, on request, a second device's database, all
// inside one temporary folder. Imports run to their end on the main loop, and a refusal comes back
// as the text a user would read, so a test compares strings instead of catching exceptions.
class BackupServiceTest : public ::testing::Test {
 protected:
  // Expected messages are read from currentL10n() too, so both sides of a comparison must see the
  // same language. The default is process-wide, hence the reset in the destructor.
  BackupServiceTest() { setDefaultLocaleName("es"); }
  // Closing a database is a task and needs the loop to run, so it is done here in the body, while
  // the members still exist. Only tests that asked for a second device have an `other` to close.
  ~BackupServiceTest() override {
    runUntilComplete(shop->close());
    if (other) runUntilComplete(other->close());
    clearDefaultLocaleName();
  }

  // The services share the fixture's clock and report version 1.4.2, but each caller names its own
  // support folder, so pictures restored for one device do not land in another's.
  BackupService serviceOver(std::shared_ptr<AppDatabase> db, const std::filesystem::path& support) {
    return BackupService(std::move(db), BackupServiceOptions{.applicationSupport = support,
                                                             .appVersion = [] { return std::string("1.4.2"); },
                                                             .clock = clock});
  }
  Bytes exportShop() { return runUntilComplete(service.exportBackup()); }
  /// The import's failure as the user reads it; "" when it succeeded.
  std::string importInto(BackupService& into, Bytes bytes, BackupImportMode mode) {
    // Only the two refusal types become text. Another exception passes through and fails the test,
    // so an unexpected error cannot be mistaken for a proper refusal.
    try {
      runUntilComplete(into.importBackup(std::move(bytes), mode));
      return "";
    } catch (const BackupFileRefused& e) {
      return e.message(*currentL10n());
    } catch (const Refusal& refusal) {
      return refusal.message(*currentL10n());
    }
  }
  // Call it once per test: a second call would replace the pointer to a database that is still
  // open, and the destructor closes only the last one. It returns the member itself, so tests go
  // on to use `other` directly.
  std::shared_ptr<AppDatabase>& otherDevice() {
    other = openBackupDatabase(folder.path() / "other.sqlite");
    return other;
  }

  // The declaration order matters. The folder comes first because the paths below are built from
  // it, and it is destroyed last, after the databases whose files lie in it.
  TemporaryFolder folder;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  std::filesystem::path support = folder.path() / "support";
  std::shared_ptr<AppDatabase> shop = openBackupDatabase(folder.path() / "shop.sqlite");
  std::shared_ptr<AppDatabase> other;
  // Must stay below clock, support and shop: its initializer reads all three, and members are
  // initialized in the order they are declared.
  BackupService service = serviceOver(shop, support);
};

TEST_F(BackupServiceTest, AReplaceImportBringsBackEveryTableAsItWasExported) {
  seedBackupShop(*shop);
  const auto exported = everyBackupTable(*shop);
  // The turn in the fixture leaves one snapshot at its opening and one at its closing. Checking
  // for two keeps the later comparison from passing on two empty lists.
  ASSERT_EQ(exported.at("working_turn_inventory_snapshots").size(), 2u);
  const Bytes file = exportShop();

  // Everything changes afterwards, the device's own theme included.
  execOn(*shop, "DELETE FROM comanda_items");
  // Between them these statements cover a missing row, a changed row and an extra row, so a
  // restore that only adds, or only overwrites, would show up.
  execOn(*shop, "UPDATE products SET name = 'Otro' WHERE id = 'p1'");
  execOn(*shop, "INSERT INTO products (id, name) VALUES ('px', 'Después')");
  execOn(*shop, "UPDATE app_settings SET value = 'light' WHERE key = 'themeMode'");
  execOn(*shop, "DELETE FROM working_turn_inventory_snapshots");
  // These entries give the change log something to clear and a last number to continue from; the
  // check at the end of the test depends on there being three.
  for (int i = 0; i < 3; ++i) {
    auto logging = shop->syncLogsDao().append("update", std::string("p1"), "product", "update", "{}");
    runUntilComplete(std::move(logging));
  }

  EXPECT_EQ(importInto(service, file, BackupImportMode::replace), "");

  auto restored = everyBackupTable(*shop);
  for (const auto& [table, rows] : exported) {
    // Settings are left out here because the import does not bring all of them back: the theme
    // changed above is meant to stay changed. They are compared one by one below.
    if (table != "app_settings") { EXPECT_EQ(restored.at(table), rows) << table; }
  }
  // businessName comes from the file, while themeMode is 'light', the value set after the export,
  // not the 'dark' that was seeded. The printer address and the tolerance survive although the
  // file does not carry them.
  EXPECT_EQ(tableRowsText(*shop, "app_settings", "key, value"),
            (std::vector<std::string>{"key='_expense_icon_repair_v1'; value='true'; ",
                                      "key='businessName'; value='Café Tarvex'; ",
                                      "key='discrepancyTolerance'; value='2,5'; ",
                                      "key='printerUrl'; value='ipp://caja/ticket'; ",
                                      "key='themeMode'; value='light'; "}));
  // The stored hash must come back unaltered. If the import hashed the stored text once more, the
  // clear password would no longer verify.
  auto verifying = shop->usersDao().verifyPassword("u1", "secreta");
  EXPECT_TRUE(runUntilComplete(std::move(verifying)));

  // The change log starts again past a gap: a terminal's old cursor is stale.
  EXPECT_EQ(std::get<std::int64_t>(selectOn(*shop, "SELECT COUNT(*) FROM sync_logs").front().at(0)), 0);
  auto appending = shop->syncLogsDao().append("update", std::string("p1"), "product", "update", "{}");
  // With three entries appended before the import, a log that simply went on would hand out 4.
  // Getting 5 shows the number left out, by which a reader that stopped at 3 can tell that it
  // missed something.
  EXPECT_EQ(runUntilComplete(std::move(appending)), 5);
}

TEST_F(BackupServiceTest, TheFileHoldsItsMembersInOrderWithoutTheDevicesOwnSettings) {
  seedBackupShop(*shop);
  const Json file = backupFileJson(exportShop());

  // The expected order is not alphabetical, so this also relies on Json keeping members in the
  // order of the text. A sorting JSON type would fail here even with a correct file.
  std::vector<std::string> members;
  for (const auto& [key, value] : file.items()) members.push_back(key);
  EXPECT_EQ(members, (std::vector<std::string>{"formatVersion", "schemaVersion", "appVersion", "exportedAt", "tables",
                                               "avatars"}));
  EXPECT_EQ(file["formatVersion"], 1);
  EXPECT_EQ(file["schemaVersion"], 57);
  EXPECT_EQ(file["appVersion"], "1.4.2");
  // The manual clock stands still unless it is advanced, so the time of the export can be compared
  // exactly.
  EXPECT_EQ(file["exportedAt"], DateTime::fromMicroseconds(clock->nowMicroseconds()).toIso8601());
  EXPECT_EQ(file["avatars"], Json::object());  // no avatars folder

  std::vector<std::string> tables;
  for (const auto& [key, value] : file["tables"].items()) tables.push_back(key);
  EXPECT_EQ(tables.size(), 33u);
  EXPECT_EQ(tables.front(), "areas");
  // Index 31 is the last but one of 33 keys. Together with the first and last it pins the order of
  // the tables without listing them all.
  EXPECT_EQ(tables[31], "paymentMethods");
  EXPECT_EQ(tables.back(), "workingTurnInventorySnapshots");

  // The seeded shop holds five settings and only these two are exported. themeMode, printerUrl and
  // discrepancyTolerance belong to the device and stay behind.
  EXPECT_EQ(file["tables"]["appSettings"], Json::parse(R"([{"key": "_expense_icon_repair_v1", "value": "true"},
                                                            {"key": "businessName", "value": "Café Tarvex"}])"));
  // The fixture creates its users with clear passwords, so the prefix shows that the hashed form
  // goes into the file.
  for (const Json& user : file["tables"]["users"]) {
    EXPECT_TRUE(user["password"].get<std::string>().starts_with("pbkdf2:")) << user["name"];
  }

  // Another device keeps its own set-up and takes the business's.
  BackupService onOther = serviceOver(otherDevice(), folder.path() / "other");
  runUntilComplete(other->run({}, [](DatabaseSession& session) { writeSetting(session, "themeMode", "light"); }));
  EXPECT_EQ(importInto(onOther, exportShop(), BackupImportMode::replace), "");
  // The other device had no printer address or tolerance and gains none, its own theme is
  // untouched, and the business name arrives from the file.
  EXPECT_EQ(tableRowsText(*other, "app_settings", "key, value"),
            (std::vector<std::string>{"key='_expense_icon_repair_v1'; value='true'; ",
                                      "key='businessName'; value='Café Tarvex'; ",
                                      "key='themeMode'; value='light'; "}));
}

TEST_F(BackupServiceTest, TheWholeAuditLogGoesIntoTheFileBeyondTheNetworkSnapshotsCap) {
  // A hundred thousand rows each way: under the sanitizers on a busy machine
  // both steps take well over the usual time limit.
  constexpr std::chrono::seconds kLongLog{60};
  // The recursive query counts i from 1 to 100005 and uses it both as the id's number and as
  // created_at, so a100005 is the newest row and a1 the oldest. One statement replaces a hundred
  // thousand calls to the data-access object.
  execOn(*shop,
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100005) "
         "INSERT INTO audit_logs (id, action, entity_type, created_at) SELECT 'a' || i, 'update', 'product', i FROM n",
         kLongLog);
  // Calls the service directly because exportShop() waits only for the default time limit.
  const Bytes file = runUntilComplete(service.exportBackup(), kLongLog);
  const Json entries = backupFileJson(file)["tables"]["auditLogs"];
  ASSERT_EQ(entries.size(), 100005u);
  EXPECT_EQ(entries.front()["id"], "a100005");  // newest first
  EXPECT_EQ(entries.back()["id"], "a1");
}

TEST_F(BackupServiceTest, ARefusedFileLeavesTheDatabaseFileByteForByteAsItWas) {
  seedBackupShop(*shop);
  const Bytes valid = exportShop();
  const Json good = backupFileJson(valid);
  // Works on a fresh copy of the good file each time, so a case contains only the changes it names
  // and the refusal can be put down to them.
  const auto edited = [&](const std::function<void(Json&)>& edit) {
    Json copy = good;
    edit(copy);
    return backupGzipOf(copy.dump());
  };
  const std::string invalid(currentL10n()->sArchivoBackupInvalido());
  const std::string newer(currentL10n()->sBackupVersionMasNueva());

  // `message` is a reference to one of the two strings above, which must therefore outlive the
  // list of cases.
  struct Case {
    const char* name;
    Bytes bytes;
    const std::string& message;
  };
  const std::vector<Case> cases = {
      {"no bytes", Bytes{}, invalid},
      {"truncated gzip", Bytes(valid.begin(), valid.begin() + static_cast<long>(valid.size() / 2)), invalid},
      {"gzip signature only", Bytes{0x1F, 0x8B, 'n', 'o'}, invalid},
      {"foreign gzip", backupGzipOf("just some text"), invalid},
      {"gzip of a list", backupGzipOf("[1, 2]"), invalid},
      {"bad JSON", backupPlainOf(R"({"formatVersion": 1, "tables": )"), invalid},
      {"not UTF-8", backupPlainOf("{\"formatVersion\": 1, \"tables\": {}, \"x\": \"\xFF\"}"), invalid},
      {"formatVersion missing", edited([](Json& f) { f.erase("formatVersion"); }), invalid},
      {"formatVersion 0", edited([](Json& f) { f["formatVersion"] = 0; }), invalid},
      {"formatVersion as text", edited([](Json& f) { f["formatVersion"] = "1"; }), invalid},
      {"formatVersion 2", edited([](Json& f) { f["formatVersion"] = 2; }), newer},
      {"schemaVersion 58", edited([](Json& f) { f["schemaVersion"] = 58; }), newer},
      {"tables missing", edited([](Json& f) { f.erase("tables"); }), invalid},
      {"a table that is no list", edited([](Json& f) { f["tables"]["sales"] = Json::object(); }), invalid},
      {"a row that is no object", edited([](Json& f) { f["tables"]["products"].push_back(3); }), invalid},
      {"an unknown table", edited([](Json& f) { f["tables"]["payrollRuns"] = Json::array(); }), invalid},
      {"a row that does not read", edited([](Json& f) { f["tables"]["sales"][0]["total"] = "cinco"; }), invalid},
      {"a row without id", edited([](Json& f) { f["tables"]["comandas"][0].erase("id"); }), invalid},
      {"a clear password", edited([](Json& f) { f["tables"]["users"][0]["password"] = "secreta"; }), invalid},
      {"a picture path", edited([](Json& f) { f["tables"]["users"][0]["avatarPath"] = "/etc/passwd"; }), invalid},
      {"a picture outside its folder", edited([](Json& f) { f["avatars"]["../user_u1.png"] = "AA=="; }), invalid},
      {"a picture that is no base64", edited([](Json& f) { f["avatars"]["user_u1.png"] = "*"; }), invalid},
      // The versions decide before the rows, wherever they stand in the text.
      {"a newer file with a table of its own",
       edited([](Json& f) {
         // An unknown table alone is answered with `invalid`, as an earlier case shows. Joined
         // with formatVersion 2 the answer must be `newer`, so the reader may not stop at the
         // first thing it does not know.
         f["formatVersion"] = 2;
         f["tables"]["payrollRuns"] = Json::array();
       }),
       newer},
      {"a newer schema with a row of its own kind",
       edited([](Json& f) {
         // The same rule for the schema: 2.75 in a column of whole numbers would be refused as
         // invalid in a file of the present schema, but here the newer version has to be reported
         // instead.
         f["schemaVersion"] = 60;
         f["tables"]["comandaItems"][0]["quantity"] = 2.75;
       }),
       newer},
      {"versions after the tables",
       backupPlainOf(R"({"tables": {"sales": [{"id": "s", "total": "x"}]}, "formatVersion": 2})"), newer},
      {"a bad row before the versions",
       backupPlainOf(R"({"tables": {"sales": [{"id": "s", "total": "x"}]}, "formatVersion": 1})"), invalid},
  };
  // Added after the export, so the file does not know this product. If a replace got as far as
  // deleting rows before it refused, the row would be gone and the bytes would differ.
  execOn(*shop, "INSERT INTO products (id, name) VALUES ('mine', 'Solo aquí')");
  // Taken after the last write of the test. The helper folds the write-ahead log into the file
  // first; without that, a change still lying in the log would escape the comparison.
  const std::string before = databaseFileBytes(*shop);
  // The cases run one after another on the same database, which works only because none of them
  // may change it; `before` therefore holds for the whole loop.
  for (BackupImportMode mode : {BackupImportMode::replace, BackupImportMode::merge}) {
    for (const Case& c : cases) {
      EXPECT_EQ(importInto(service, c.bytes, mode), c.message) << c.name;
      EXPECT_EQ(databaseFileBytes(*shop), before) << c.name;
    }
  }
}

TEST_F(BackupServiceTest, PlainJsonAndAnyNonIntegerSchemaVersionAreAccepted) {
  seedBackupShop(*shop);
  Json file = backupFileJson(exportShop());
  const auto products = [&] { return tableRowsText(*shop, "products", "id"); };
  const auto exportedProducts = products();
  execOn(*shop, "DELETE FROM comanda_items");
  // Makes the shop differ from the export, so the comparison after the import proves that the rows
  // were really written.
  execOn(*shop, "DELETE FROM products WHERE id = 'p2'");

  // A schema version given as text is let through, unlike formatVersion, where "1" as text is
  // refused. The second import leaves the member out altogether, and the two also cover the plain
  // and the packed form.
  file["schemaVersion"] = "57";
  EXPECT_EQ(importInto(service, backupPlainOf(file.dump()), BackupImportMode::replace), "");
  EXPECT_EQ(products(), exportedProducts);
  file.erase("schemaVersion");
  EXPECT_EQ(importInto(service, backupGzipOf(file.dump()), BackupImportMode::replace), "");
}

TEST_F(BackupServiceTest, AnEmptyTablesMapReplacesEverythingButTheDevicesOwnSettingsAndPayroll) {
  seedBackupShop(*shop);
  execOn(*shop, "INSERT INTO users (id, name, password) VALUES ('u9', 'Eva', '')");
  // The row points to a user whom the replace deletes, and the import is still expected to end
  // without a refusal.
  execOn(*shop, "INSERT INTO employee_payroll_config (id, user_id, pay_period) VALUES ('pc1', 'u9', 'monthly')");
  const std::string empty = R"({"formatVersion": 1, "tables": {}})";
  EXPECT_EQ(importInto(service, backupPlainOf(empty), BackupImportMode::replace), "");
  for (const char* table : {"users", "products", "sales", "audit_logs", "working_turn_inventory_snapshots"}) {
    EXPECT_EQ(tableRowsText(*shop, table, "*"), std::vector<std::string>{}) << table;
  }
  // Five settings were seeded. The two that belong to the business are gone, since the empty file
  // holds none, and the three of the device remain.
  EXPECT_EQ(tableRowsText(*shop, "app_settings", "key"),
            (std::vector<std::string>{"key='discrepancyTolerance'; ", "key='printerUrl'; ", "key='themeMode'; "}));
}

TEST_F(BackupServiceTest, AMergeMatchesUsersByNameKeepsTheirPasswordsAndDeletesNothing) {
  seedBackupShop(*shop);
  const Bytes file = exportShop();
  BackupService onOther = serviceOver(otherDevice(), folder.path() / "other");
  // This Beto shares only his name with the file's u2: id, role and password differ, so the checks
  // below can tell which side each value came from.
  auto local = other->usersDao().createUser(
      UsersCompanion{.id = std::string("Y"), .name = std::string("Beto"), .password = std::string("propia"),
                     .role = UserRole::cashier},
      {});
  runUntilComplete(std::move(local));
  execOn(*other, "INSERT INTO products (id, name, code) VALUES ('own', 'Propio', 'OWN-1')");

  EXPECT_EQ(importInto(onOther, file, BackupImportMode::merge), "");
  // Beto keeps his local id Y but takes the role of the file, waiter instead of cashier. Ana has
  // no namesake here and comes in under her own id.
  EXPECT_EQ(tableRowsText(*other, "users", "id, role"),
            (std::vector<std::string>{"id='Y'; role='waiter'; ", "id='u1'; role='admin'; "}));
  // The file says the sale was served by u2. As u2 was matched to Y, the reference has to be
  // rewritten too, or it would point to a user this database does not have.
  EXPECT_EQ(tableRowsText(*other, "sales", "id, served_by_user_id"),
            (std::vector<std::string>{"id='s1'; served_by_user_id='Y'; "}));
  auto own = other->usersDao().verifyPassword("Y", "propia");
  EXPECT_TRUE(runUntilComplete(std::move(own)));
  auto theirs = other->usersDao().verifyPassword("u1", "secreta");
  EXPECT_TRUE(runUntilComplete(std::move(theirs)));
  EXPECT_EQ(tableRowsText(*other, "products", "id"),
            (std::vector<std::string>{"id='own'; ", "id='p1'; ", "id='p2'; "}));
  EXPECT_EQ(tableRowsText(*other, "working_turn_inventory_snapshots", "*"),
            tableRowsText(*shop, "working_turn_inventory_snapshots", "*"));
}

TEST_F(BackupServiceTest, AMergeThatCollidesWithItselfIsRolledBackWithTheMergeMessage) {
  seedBackupShop(*shop);
  Json file = backupFileJson(exportShop());
  // Both new rows are well formed when read one at a time; they clash only through their shared
  // code DUP. That is why the expected message is the one about merging and not the one about an
  // invalid file.
  file["tables"]["ingredients"].push_back(Json{{"id", "i8"}, {"name", "Sal"}, {"code", "DUP"}});
  file["tables"]["ingredients"].push_back(Json{{"id", "i9"}, {"name", "Azúcar"}, {"code", "DUP"}});
  const std::string before = databaseFileBytes(*shop);
  EXPECT_EQ(importInto(service, backupGzipOf(file.dump()), BackupImportMode::merge),
            std::string(currentL10n()->sBackupNoSePudoMezclar()));
  // By the time the clash appears other rows may already have been written, so unchanged bytes
  // mean that the transaction was undone as a whole.
  EXPECT_EQ(databaseFileBytes(*shop), before);
}

TEST_F(BackupServiceTest, PicturesTravelByBareNameAndRewriteOnlyStoredPicturePaths) {
  seedBackupShop(*shop);
  writeFile(support / "avatars" / "user_u1.png", "png-bytes");
  // Neither this file in a subfolder nor the link below may travel: the export is expected to hold
  // just the one regular file lying directly in the avatars folder.
  writeFile(support / "avatars" / "nested" / "user_u2.png", "inside a folder");
  std::filesystem::create_symlink(support / "avatars" / "user_u1.png", support / "avatars" / "link.png");
  const Json pictures = backupFileJson(exportShop())["avatars"];
  EXPECT_EQ(pictures, (Json{{"user_u1.png", base64Encode(backupPlainOf("png-bytes"))}}));

  // The other device restores a newer picture of u1 and one of u2, who has none stored.
  Json file = backupFileJson(exportShop());
  // u1's picture has another extension than the stored path user_u1.png, and u2 has no stored path
  // at all. The two cases separate writing a picture from changing the user's row.
  file["avatars"] = Json{{"user_u1.jpg", base64Encode(backupPlainOf("jpg-bytes"))},
                         {"user_u2.png", base64Encode(backupPlainOf("beto"))}};
  const std::filesystem::path otherSupport = folder.path() / "other";
  writeFile(otherSupport / "image_cache" / "p1_0", "cached");
  BackupService onOther = serviceOver(otherDevice(), otherSupport);
  EXPECT_EQ(importInto(onOther, backupGzipOf(file.dump()), BackupImportMode::replace), "");

  EXPECT_EQ(readFile(otherSupport / "avatars" / "user_u1.jpg"), "jpg-bytes");
  EXPECT_TRUE(std::filesystem::exists(otherSupport / "avatars" / "user_u2.png"));
  // u1's path follows the new extension, from .png to .jpg. u2's stays NULL although his picture
  // was written, because a path is only rewritten where there was one.
  EXPECT_EQ(tableRowsText(*other, "users", "id, avatar_path"),
            (std::vector<std::string>{"id='u1'; avatar_path='user_u1.jpg'; ", "id='u2'; avatar_path=NULL; "}));
  // Cached images were made from the data that has just been replaced, so the import clears the
  // folder.
  EXPECT_FALSE(std::filesystem::exists(otherSupport / "image_cache"));
}

TEST(BackupFileName, IsTheLocalDateAndTimeOnTheTwentyFourHourClock) {
  // Month, day, hour and minute are padded to two digits and seconds are dropped, not rounded:
  // 23:59:59 gives 2359. The year is not padded, so year 999 gives 9990102.
  const struct {
    DateTime at;
    const char* name;
  } cases[] = {
      {localTime(2025, 3, 14, 9, 5), "tarvex_backup_20250314_0905.tarvexbackup"},
      {localTime(2025, 12, 1, 23, 59, 59), "tarvex_backup_20251201_2359.tarvexbackup"},
      {localTime(999, 1, 2, 0, 0), "tarvex_backup_9990102_0000.tarvexbackup"},
  };
  for (const auto& c : cases) EXPECT_EQ(BackupService::buildFileName(c.at), c.name);
}

TEST(BackupGzip, WritesTheGzipHeaderAndReadsBackOnlyWithinItsCap) {
  const Bytes bytes = backupGzipOf(std::string(10000, 'a'));
  ASSERT_GE(bytes.size(), 10u);
  EXPECT_EQ(bytes[0], 0x1F);
  EXPECT_EQ(bytes[1], 0x8B);
  EXPECT_EQ(bytes[2], 8);  // deflate
  // The cap is inclusive: 10000 bytes of text pass a cap of 10000 and fail one of 9999.
  EXPECT_EQ(gunzip(bytes, 10000), std::string(10000, 'a'));
  EXPECT_THROW(gunzip(bytes, 9999), GzipError);
  Bytes trailing = bytes;
  // One byte after the end of the stream is enough for a refusal, so a gzip with something
  // attached does not pass as a good one.
  trailing.push_back(0);
  EXPECT_THROW(gunzip(trailing, 10000), GzipError);
}

// "saleReturnItems" → "sale_return_items": a table key is its table's name in camel case.
std::string tableNameOf(std::string_view key) {
  std::string out;
  for (const char c : key) {
    // The cast is needed because std::isupper and std::tolower are undefined for negative char
    // values. A key must start with a small letter, since a leading capital would give a name
    // starting with an underscore.
    if (std::isupper(static_cast<unsigned char>(c)) != 0) {
      out += '_';
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else {
      out += c;
    }
  }
  return out;
}

// A value to put into a column, with the words that name it when a check fails.
struct WrongValue {
  const char* what;
  Json value;
};

// Values of other kinds than the column's, each one the apply once stored
// bent (truncated, as the import's time, as a fallback member, as a default)
// or failed halfway with a reader's own text.
std::vector<WrongValue> wrongValuesFor(const ColumnInfo& column) {
  // The values are near misses on purpose, ones a lenient conversion would let through, such as
  // "2" or true for a whole number, or 1 for a flag.
  std::vector<WrongValue> values;
  switch (column.kind) {
    case ColumnKind::text:
      values = {{"a number", 5}, {"a list", Json::array({"a"})}};
      break;
    case ColumnKind::integer:
      values = {{"a fraction", 2.75}, {"a numeric text", "2"}, {"a flag", true}};
      break;
    case ColumnKind::real:
      values = {{"a numeric text", "2.5"}, {"a flag", true}};
      break;
    case ColumnKind::boolean:
      values = {{"a number", 1}, {"a text", "true"}};
      break;
    case ColumnKind::dateTime:
      // A double still holds the half at this size, so the fraction really reaches the file and is
      // not rounded away before the reader sees it.
      values = {{"a text that is no time", "ayer"}, {"a flag", true}, {"fractional milliseconds", 1.7e12 + 0.5}};
      break;
    case ColumnKind::enumeration:
      values = {{"a name of no member", "desconocido"}, {"a member's index", 0}, {"a padded name", " x "}};
      break;
    case ColumnKind::taxBreakdown:
      values = {{"a text", "16%"}, {"a list", Json::array()}};
      break;
    case ColumnKind::images:
      values = {{"a text", "foto"}, {"a list of no base64", Json::array({"*"})}};
      break;
    // No wrong value is listed for this kind, so such a column is tried with null alone, and only
    // if it may not be null.
    case ColumnKind::blob:
      break;
  }
  // Null is a proper value for a nullable column, so it counts as wrong only for the others.
  if (!column.nullable) values.push_back({"null", nullptr});
  return values;
}

TEST_F(BackupServiceTest, AValueOfAnotherKindInAnyColumnOfAnyTableRefusesTheFileInBothModes) {
  seedBackupShop(*shop);
  // Exported before the extra product is inserted, so a replace that went through by mistake would
  // remove that product and change the file's bytes.
  const Json good = backupFileJson(exportShop());
  execOn(*shop, "INSERT INTO products (id, name) VALUES ('mine', 'Solo aquí')");
  const std::string before = databaseFileBytes(*shop);
  const std::string invalid(currentL10n()->sArchivoBackupInvalido());

  const auto expectRefused = [&](const Json& file, const std::string& name) {
    for (BackupImportMode mode : {BackupImportMode::replace, BackupImportMode::merge}) {
      EXPECT_EQ(importInto(service, backupGzipOf(file.dump()), mode), invalid) << name;
    }
  };
  std::size_t columnsTried = 0;
  for (const auto& [key, rows] : good["tables"].items()) {
    // Only the first row of a table is altered, so a table without rows would go untested
    // unnoticed. A table added to the backup needs a row in seedBackupShop as well.
    ASSERT_FALSE(rows.empty()) << key << ": the shop has a row in every table";
    const TableInfo* table = findTableInfo(tableNameOf(key));
    ASSERT_NE(table, nullptr) << key;
    for (std::size_t i = 0; i < table->columns.size(); ++i) {
      const ColumnInfo& column = table->columns[i];
      const std::string field(column.fieldName);
      // Columns the export does not write are skipped: a value put there would be an unknown
      // member and not a wrong value of a known one.
      if (!rows[0].contains(field)) continue;
      ++columnsTried;
      std::vector<WrongValue> wrongs = wrongValuesFor(column);
      // Rules and columns are parallel lists, so the index of a column finds its rule.
      const ColumnRule& rule = table->rules[i];
      // One character past the limit: for a limit of 50 the text has 51. The empty text below is
      // tried only where at least one character is demanded, as it is valid elsewhere.
      if (rule.maxLength) wrongs.push_back({"a text past its length", std::string(*rule.maxLength + 1, 'x')});
      if (rule.minLength && *rule.minLength > 0) wrongs.push_back({"a text short of its length", ""});
      for (const WrongValue& wrong : wrongs) {
        Json file = good;
        file["tables"][key][0][field] = wrong.value;
        expectRefused(file, key + "." + field + " as " + wrong.what);
      }
      // Leaving a member out differs from setting it to null, so required text columns are tried
      // that way too.
      if (rule.requiredOnInsert && column.kind == ColumnKind::text) {
        Json file = good;
        file["tables"][key][0].erase(field);
        expectRefused(file, key + "." + field + " left out");
      }
    }
    // Compared once per table and not per value to save time. A change by any refused import would
    // normally still be in the file at this point.
    EXPECT_EQ(databaseFileBytes(*shop), before) << key;
  }
  // Guards the skip above: if field names stopped matching the exported keys, nearly every column
  // would be passed over and the test would succeed without testing.
  EXPECT_GT(columnsTried, 200u);

  // The good file itself still imports, with its fractions and times as they were.
  EXPECT_EQ(importInto(service, backupGzipOf(good.dump()), BackupImportMode::replace), "");
  // The unaltered file must pass, or the refusals above would prove nothing about the values put
  // in. 2.5 and the time in seconds come back exactly as seeded.
  EXPECT_EQ(tableRowsText(*shop, "sales", "id, returned_total, created_at"),
            (std::vector<std::string>{"id='s1'; returned_total=2.500000; created_at=1700000100; "}));
}

TEST(BackupRowColumns, EveryEnumerationColumnOfATableABackupCarriesKnowsItsMemberNames) {
  for (const std::string_view key : backup_file::tableKeys()) {
    const TableInfo* table = findTableInfo(tableNameOf(key));
    ASSERT_NE(table, nullptr) << key;
    for (const ColumnInfo& column : table->columns) {
      // An enumeration column added to a carried table must also be made known to
      // backup_row_columns; this check names the column that was forgotten.
      if (column.kind == ColumnKind::enumeration) {
        EXPECT_TRUE(backup_row_columns::knowsEnumeration(*table, column)) << table->sqlName << "." << column.sqlName;
      }
    }
  }
}

TEST(BackupReadLimits, AFileIsReadWithinItsLimitsAndRefusedPastAnyOfThem) {
  // Small limits keep the cases short: 65536 bytes for the text, 4096 for a value, 8192 for a row
  // and 40 values in a row.
  const BackupReadLimits limits{.maxTextBytes = 64 * 1024, .maxValueBytes = 4096, .maxRowBytes = 8192,
                                .maxRowValues = 40};
  const auto file = [](const std::string& rows) {
    return R"({"formatVersion": 1, "schemaVersion": 57, "tables": {"areas": [)" + rows + "]}}";
  };
  const auto area = [](const std::string& id, const std::string& members) {
    return R"({"id": ")" + id + R"(", "name": "Cocina")" + members + "}";
  };
  std::string manyMembers;
  // With id and name these 40 members make 42 values, past the 40 allowed, while the row stays far
  // below its limit in bytes.
  for (int i = 0; i < 40; ++i) manyMembers += ", \"x" + std::to_string(i) + "\": 0";
  std::string manyRows = area("a0", "");
  // 2000 rows of some 30 bytes with their commas come to about 67000 bytes, past 65536, though
  // each row alone is tiny.
  for (int i = 1; i < 2000; ++i) manyRows += "," + area("a" + std::to_string(i), "");
  // Chosen to fit once under the value limit (4000 of 4096) and twice under the row limit (about
  // 8060 of 8192). Joined into one value it is too long, and as three values it makes the row too
  // long.
  const std::string longText(4000, 'x');

  const struct {
    const char* name;
    std::string text;
    const char* refusal;  // what the log says; null: read
  } cases[] = {
      {"a long value and a long row within their limits",
       file(area("a1", ", \"description\": \"" + longText + "\", \"note\": \"" + longText + "\"")), nullptr},
      {"a value past its limit", file(area("a1", ", \"description\": \"" + longText + longText + "\"")),
       "longer than a backup holds"},
      {"white space past the value limit", file(std::string(5000, ' ') + area("a1", "")), "longer than a backup holds"},
      {"a row past its limit",
       file(area("a1", ", \"p\": \"" + longText + "\", \"q\": \"" + longText + "\", \"r\": \"" + longText + "\"")),
       "longer than a backup holds"},
      {"a row of more values than a row has", file(area("a1", manyMembers)), "more values"},
      {"a text past the whole file's limit", file(manyRows), "beyond its size limit"},
  };
  for (const auto& c : cases) {
    // Runs each case plain and packed, since the limits count the unpacked text: the repeated
    // letters shrink to almost nothing in gzip and must be refused all the same.
    for (const Bytes& bytes : {Bytes(c.text.begin(), c.text.end()), [&] {
           GzipWriter writer;
           writer.append(c.text);
           return writer.finish();
         }()}) {
      try {
        const Json backup = backup_file::read(bytes, limits);
        EXPECT_EQ(c.refusal, nullptr) << c.name;
        EXPECT_EQ(backup["tables"]["areas"][0]["description"], longText) << c.name;
      } catch (const BackupFileRefused& e) {
        // Has to be an ASSERT: it leaves the test before find() below is given a null pointer.
        ASSERT_NE(c.refusal, nullptr) << c.name << ": " << e.what();
        EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << c.name << ": " << e.what();
      }
    }
  }
}


// Nobody can sign in to a damaged file, so its restore names an administrator
// of the backup: only the new file's own users are asked, and any refusal
// leaves the shop's file as it was with nothing beside it.
TEST_F(BackupServiceTest, ARestoreIntoANewFileGoesAheadOnlyForAnAdministratorOfTheBackup) {
  seedBackupShop(*shop);
  // Exported before Lalo is created, so he is an administrator of the running shop but unknown to
  // the backup.
  const Bytes backup = exportShop();
  runUntilComplete(shop->usersDao().createUser(
      UsersCompanion{.id = std::string("late"), .name = std::string("Lalo"), .password = std::string("nueva"),
                     .role = UserRole::admin},
      {}));
  const std::string invalid(currentL10n()->errInvalidCredentials());
  auto besideTheShop = [&] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
      const std::string name = entry.path().filename().string();
      // The -wal and -shm files belong to SQLite while a database is open and come and go by
      // themselves, so they do not count as something left behind.
      if (name.starts_with("shop.") && name != "shop.sqlite" && !name.ends_with("-wal") && !name.ends_with("-shm"))
        names.push_back(name);
    }
    return names;
  };
  auto restoreAs = [&](const std::string& name, const std::string& password) -> std::string {
    try {
      runUntilComplete(service.restoreIntoNewFile(backup, BackupAdministrator{.name = name, .password = password}));
      return "";
    } catch (const Refusal& refusal) {
      return refusal.message(*currentL10n());
    }
  };

  const std::string before = databaseFileBytes(*shop);
  const struct {
    const char* name;
    const char* password;
    const char* why;
  } refused[] = {
      {"Ana", "wrong", "an administrator's wrong password"},
      {"Beto", "clave", "a waiter's own password"},
      {"Lalo", "nueva", "an administrator the backup does not hold"},
      {"", "", "no name"},
  };
  for (const auto& attempt : refused) {
    // The four attempts fail for different reasons and get the same message, so the answer does
    // not tell which part was wrong.
    EXPECT_EQ(restoreAs(attempt.name, attempt.password), invalid) << attempt.why;
    EXPECT_EQ(databaseFileBytes(*shop), before) << attempt.why;
    EXPECT_TRUE(besideTheShop().empty()) << attempt.why << ": the new file was left";
  }

  EXPECT_EQ(restoreAs("Ana", "secreta"), "");
  // Asked through the same database object, which must therefore work on the restored file
  // afterwards. Lalo is gone because he was created after the export.
  EXPECT_FALSE(runUntilComplete(shop->usersDao().getUserById("late")).has_value()) << "the backup's users only";
  const std::vector<std::string> kept = besideTheShop();
  // Exactly one extra file is expected after a restore that succeeded, against none after a
  // refused one.
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_TRUE(kept.front().starts_with("shop.damaged-")) << kept.front();
}

// Guesses at the restore are slowed down as at a sign-in: past five failures
// the next attempt, even the right one, is checked only once the clock has
// moved on.
TEST_F(BackupServiceTest, ARestoresAdministratorIsCheckedOnlyAfterTheWaitOfEarlierWrongGuesses) {
  seedBackupShop(*shop);
  const Bytes backup = exportShop();
  for (int i = 0; i < 5; ++i) {
    EXPECT_THROW(runUntilComplete(service.restoreIntoNewFile(backup, BackupAdministrator{"Ana", "guess"})), Refusal);
  }
  // On the manual clock a wait shows as a pending timer, so zero means that no attempt so far was
  // held back.
  EXPECT_EQ(clock->pendingTimers(), 0u) << "the first five guesses wait for nothing";

  std::optional<std::string> outcome;
  // The task and the pointer are passed as parameters and not captured: the lambda is a temporary
  // that is gone after this statement, while a coroutine keeps its parameters until it ends.
  // `outcome` must outlive the coroutine, so the test waits for it below.
  spawn([](Task<std::filesystem::path> task, std::optional<std::string>* outcome) -> Task<void> {
    try {
      co_await std::move(task);
      *outcome = "restored";
    } catch (const std::exception& e) {
      *outcome = e.what();
    }
  }(service.restoreIntoNewFile(backup, BackupAdministrator{"Ana", "secreta"}), &outcome));
  // The clock may move only after the timer is set; advanced earlier, it would leave the later
  // timer waiting for a second that has already gone by.
  runUntil([&] { return clock->pendingTimers() > 0; }, kDefaultTimeout, "the check to wait");
  EXPECT_FALSE(outcome.has_value()) << "checked before its wait";
  clock->advance(std::chrono::seconds(1));
  runUntil([&] { return outcome.has_value(); }, kDefaultTimeout, "the restore to end");
  // The right password succeeds once the wait is over, so earlier failures delay the check but do
  // not lock the administrator out.
  EXPECT_EQ(outcome, "restored");
}

}  // namespace
}  // namespace tarvex::testing
