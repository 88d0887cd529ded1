// SPDX-License-Identifier: MIT
#include "network/backup/backup_file.h"

#include <algorithm>
#include <exception>
#include <istream>
#include <optional>

#include "core/l10n/app_localizations.h"
#include "core/security/password_hasher.h"
#include "core/settings/setting_keys.h"
#include "data/database/app_database.h"
#include "data/enums/inventory_snapshot_type.h"
#include "data/tables/all_tables.h"
#include "data/utils/base64.h"
#include "network/backup/backup_gzip.h"
#include "network/backup/backup_row_columns.h"
#include "network/backup/backup_text_buffer.h"
#include "network/sync/backup_table_keys.h"
#include "network/sync/entity_data_reading.h"
#include "network/sync/row_reading.h"

namespace tarvex {

// The kind alone picks the text: newerVersion gets the message about a newer version, and any
// other kind the one about an invalid file. The reason stays in what().
std::string BackupFileRefused::message(const AppLocalizations& l10n) const {
  return std::string(kind_ == Kind::newerVersion ? l10n.sBackupVersionMasNueva() : l10n.sArchivoBackupInvalido());
}

}  // namespace tarvex

namespace tarvex::backup_file {
namespace {

using namespace entity_data;
using namespace row_reading;

// Being noreturn, it lets callers go on without an else: checkRowAt uses the table pointer right
// after refusing a null one.
[[noreturn]] void refuse(const std::string& reason) {
  throw BackupFileRefused(BackupFileRefused::Kind::invalid, reason);
}
[[noreturn]] void refuseNewer(const std::string& reason) {
  throw BackupFileRefused(BackupFileRefused::Kind::newerVersion, reason);
}

// The readers are those the apply uses, read as a backup's rows are: a row
// they refuse would fail the apply halfway, so it fails the file first.
using RowCheck = void (*)(const Json& row, const std::string& id, const DateTime& now);

// Stands in the table below for rows without an entity reader here. Such rows still pass the
// column check and rowIdentity in checkRowAt.
void noFurtherCheck(const Json&, const std::string&, const DateTime&) {}

// A stored password is one of the hasher's forms, or the empty text of a user
// who never signs in; anything else would be a clear password.
void checkUser(const Json& row, const std::string&, const DateTime&) {
  requiredText(row, "name");
  if (holdsValue(row, "password")) {
    const std::string password = requiredText(row, "password");
    if (!password.empty() && PasswordHasher::isPlaintext(password)) refuse("a user row holds a clear password");
  }
  // This is the rule the names in "avatars" must pass too, so a row naming "a/b.png" is refused
  // just as a picture of that name would be.
  if (holdsValue(row, "avatarPath") && !isSafeAvatarName(requiredText(row, "avatarPath"))) {
    refuse("a user's picture is not a bare file name");
  }
  if (const Json* modules = optionalList(row, "modules"); modules != nullptr) {
    for (const Json& module : *modules) {
      // The is_string test must come first, because get_ref throws on a value of another type.
      if (!module.is_string() || !backup_row_columns::isModuleName(module.get_ref<const std::string&>())) {
        refuse("a user's modules are not names of modules");
      }
    }
  }
}

void checkInventorySnapshot(const Json& row, const std::string&, const DateTime&) {
  requiredText(row, "workingTurnId");
  if (!enumByName<InventorySnapshotType>(requiredText(row, "snapshotType"))) {
    refuse("an inventory snapshot has an unknown type");
  }
  optionalText(row, "snapshotData");
  optionalSyncDate(row, "createdAt");
}

// Ties a key of the JSON to the SQL table whose columns its rows must match, such as "saleItems"
// to "sale_items". The views own no text, so what they point to must live as long as the program.
struct TableCheck {
  std::string_view key;
  std::string_view table;  // the SQL table its rows go to
  RowCheck check;
};

// The keys of the database snapshot in its order, then the backup's own.
const TableCheck kTableChecks[] = {
    {"areas", "areas",
     [](const Json& r, const std::string& id, const DateTime& now) { areaValues(r, id, serverRowReading(now)); }},
    {"products", "products",
     [](const Json& r, const std::string& id, const DateTime& now) { productValues(r, id, serverRowReading(now)); }},
    {"currencies", "currencies",
     [](const Json& r, const std::string& id, const DateTime& now) { currencyValues(r, id, serverRowReading(now)); }},
    {"ingredients", "ingredients",
     [](const Json& r, const std::string& id, const DateTime& now) { ingredientValues(r, id, serverRowReading(now)); }},
    {"users", "users", checkUser},
    {"sales", "sales",
     [](const Json& r, const std::string& id, const DateTime& now) { saleValues(r, id, serverRowReading(now)); }},
    {"saleItems", "sale_items",
     [](const Json& r, const std::string& id, const DateTime&) { saleItemValues(r, id, DataOrigin::server); }},
    {"workingTurns", "working_turns",
     [](const Json& r, const std::string& id, const DateTime& now) {
       workingTurnValues(r, id, serverRowReading(now));
     }},
    {"customers", "customers",
     [](const Json& r, const std::string& id, const DateTime& now) { customerValues(r, id, serverRowReading(now)); }},
    {"suppliers", "suppliers",
     [](const Json& r, const std::string& id, const DateTime& now) { supplierValues(r, id, serverRowReading(now)); }},
    {"expenses", "expenses",
     [](const Json& r, const std::string& id, const DateTime& now) { expenseValues(r, id, serverRowReading(now)); }},
    {"purchases", "purchases",
     [](const Json& r, const std::string& id, const DateTime& now) { purchaseValues(r, id, serverRowReading(now)); }},
    {"purchaseItems", "purchase_items",
     [](const Json& r, const std::string& id, const DateTime& now) {
       purchaseItemValues(r, id, serverRowReading(now));
     }},
    {"saleReturns", "sale_returns",
     [](const Json& r, const std::string& id, const DateTime& now) { saleReturnValues(r, id, serverRowReading(now)); }},
    {"saleReturnItems", "sale_return_items",
     [](const Json& r, const std::string& id, const DateTime& now) {
       saleReturnItemValues(r, id, serverRowReading(now));
     }},
    {"stockMovements", "stock_movements",
     [](const Json& r, const std::string& id, const DateTime& now) {
       stockMovementValues(r, id, serverRowReading(now));
     }},
    {"mermas", "mermas", noFurtherCheck},
    {"appSettings", "app_settings", noFurtherCheck},
    {"preSales", "pre_sales", noFurtherCheck},
    {"cartInstances", "cart_instances", noFurtherCheck},
    {"comandas", "comandas", noFurtherCheck},
    {"comandaItems", "comanda_items", noFurtherCheck},
    {"cartItems", "cart_items", noFurtherCheck},
    {"productIngredients", "product_ingredients", noFurtherCheck},
    {"userAreas", "user_areas",
     [](const Json& r, const std::string& id, const DateTime& now) {
       userAreaValues(r, id, serverRowReading(now));
     }},
    {"auditLogs", "audit_logs",
     [](const Json& r, const std::string& id, const DateTime& now) { auditLogValues(r, id, serverRowReading(now)); }},
    {"exchangeRates", "exchange_rates",
     [](const Json& r, const std::string& id, const DateTime& now) {
       exchangeRateValues(r, id, serverRowReading(now));
     }},
    {"expenseCategories", "expense_categories",
     [](const Json& r, const std::string& id, const DateTime& now) {
       expenseCategoryValues(r, id, serverRowReading(now));
     }},
    {"productCategories", "product_categories",
     [](const Json& r, const std::string& id, const DateTime& now) {
       productCategoryValues(r, id, serverRowReading(now));
     }},
    {"fixedExpenses", "fixed_expenses",
     [](const Json& r, const std::string& id, const DateTime& now) {
       fixedExpenseValues(r, id, serverRowReading(now));
     }},
    {"taxes", "taxes",
     [](const Json& r, const std::string& id, const DateTime& now) { taxValues(r, id, serverRowReading(now)); }},
    {"paymentMethods", "payment_methods",
     [](const Json& r, const std::string& id, const DateTime& now) {
       paymentMethodValues(r, id, serverRowReading(now));
     }},
    {kInventorySnapshotsTableKey, "working_turn_inventory_snapshots", checkInventorySnapshot},
};

// An exact, case-sensitive search that answers null for an unknown key. The pointer goes into a
// constant array and stays valid. Both the scan's key test and checkRowAt use it, so a table added
// to the list is known to both at once.
const TableCheck* checkOf(std::string_view key) {
  for (const TableCheck& table : kTableChecks) {
    if (table.key == key) return &table;
  }
  return nullptr;
}

// The text of the key that names a row: a setting's key, a recipe line's
// product and ingredient, every other row's id.
std::string rowIdentity(std::string_view table, const Json& row) {
  if (table == "appSettings") {
    const std::string key = requiredText(row, "key");
    if (key.empty()) refuse("a setting has an empty key");
    // The value is no part of the identity. It is read here because appSettings has no further
    // check that would demand it as text.
    requiredText(row, "value");
    return key;
  }
  if (table == "productIngredients") {
    // Product "p1" with ingredient "i2" gives "p1|i2". The check for this table ignores the
    // identity, so the point of the call is that both fields must read as text.
    return requiredText(row, "productId") + "|" + requiredText(row, "ingredientId");
  }
  const std::string id = requiredText(row, "id");
  if (id.empty()) refuse("a row of \"" + std::string(table) + "\" has an empty id");
  return id;
}

// Goes from coarse to fine: known table, object, columns, identity, then the table's own check,
// which receives the identity as its id. The later steps count on the earlier ones, since they
// look up members of an object.
void checkRowAt(std::string_view key, const Json& row, const DateTime& now) {
  const TableCheck* table = checkOf(key);
  if (table == nullptr) refuse("\"tables\" holds an unknown table \"" + std::string(key) + "\"");
  if (!row.is_object()) refuse("a row of \"" + std::string(key) + "\" is not an object");
  const TableInfo* info = findTableInfo(table->table);
  // A table listed above without a description is a mistake in the program, so this is thrown
  // outside the try. checkRow passes it on as a logic_error, while during a scan finishRow turns
  // it into a refusal like any other exception.
  if (info == nullptr) throw std::logic_error("No table description for \"" + std::string(table->table) + "\"");
  try {
    backup_row_columns::check(*info, row);
    const std::string id = rowIdentity(key, row);
    table->check(row, id, now);
  } catch (const BackupFileRefused&) {
    // This handler has to stand before the general one: BackupFileRefused is itself a
    // std::exception, and would otherwise be wrapped again with its reason nested in a second one.
    throw;
  } catch (const std::exception& e) {
    refuse("a row of \"" + std::string(key) + "\" does not read: " + e.what());
  }
}

void checkAvatar(const std::string& name, const Json& value) {
  if (!isSafeAvatarName(name)) refuse("a picture's name is not a bare file name");
  if (!value.is_string()) refuse("a picture is not base64 text");
  try {
    // The decoded bytes are dropped; decoding only shows that the text can be decoded. It is done
    // for each picture until something in the file is refused.
    base64Decode(value.get<std::string>());
  } catch (const std::exception&) {
    refuse("a picture is not base64 text");
  }
}

// An integer too large for 64 bits counts as the largest.
std::int64_t clampedInteger(const Json& value) {
  // Expects an integer, which judge tests first. Without the clamp 18446744073709551615 would
  // convert to -1 and be refused as below 1; as INT64_MAX it counts as a newer version.
  if (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
    return INT64_MAX;
  }
  return value.get<std::int64_t>();
}

// In the order the messages are decided: the format's version, the
// schema's, then the tables.
void judge(const BackupScan& scan) {
  // An unreadable text comes before the versions, because what the scan gathered up to that point
  // may be incomplete.
  if (scan.unreadable) refuse(*scan.unreadable);
  const Json& format = scan.formatVersion;
  if (!format.is_number_integer()) refuse("\"formatVersion\" is missing or not an integer");
  const std::int64_t formatVersion = clampedInteger(format);
  if (formatVersion < 1) refuse("\"formatVersion\" is below 1");
  // With a format version of 1 here, a file saying 2 ends as newerVersion even when the scan also
  // refused one of its rows.
  if (formatVersion > kBackupFormatVersion) refuseNewer("\"formatVersion\" " + format.dump());
  const Json& schema = scan.schemaVersion;
  // A schema version that is missing or not an integer is let through; only an integer above this
  // build's refuses the file.
  if (schema.is_number_integer() && clampedInteger(schema) > AppDatabase::schemaVersion) {
    refuseNewer("\"schemaVersion\" " + schema.dump());
  }
  if (!scan.hasTables) refuse("\"tables\" is missing");
  // Comes last so that a file of a newer version, which may well hold a table unknown here, is
  // reported as newer and not as invalid.
  if (scan.refused) refuse(*scan.refused);
}

}  // namespace

// Built once, on the first call, in the order of kTableChecks; later calls answer the same vector.
const std::vector<std::string_view>& tableKeys() {
  static const std::vector<std::string_view> keys = [] {
    std::vector<std::string_view> out;
    for (const TableCheck& table : kTableChecks) out.push_back(table.key);
    return out;
  }();
  return keys;
}

// Two dots are refused anywhere in the name, so "photo..png" fails as well as "../photo.png".
bool isSafeAvatarName(std::string_view name) {
  return !name.empty() && name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos &&
         name.find("..") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// Takes the tables by value because it empties them while writing; a caller that moves them in
// lets their memory go row by row. The keys are not compared with kTableChecks here, so a table
// missing from that list yields a file that read refuses.
Bytes encode(Json tables, const Json& avatars, const std::string& appVersion, const std::string& exportedAt) {
  GzipWriter out;
  out.append("{\"formatVersion\":" + std::to_string(kBackupFormatVersion) +
             ",\"schemaVersion\":" + std::to_string(AppDatabase::schemaVersion) +
             ",\"appVersion\":" + Json(appVersion).dump() + ",\"exportedAt\":" + Json(exportedAt).dump() +
             ",\"tables\":{");
  bool firstTable = true;
  for (auto& [key, rows] : tables.items()) {
    out.append((firstTable ? "" : ",") + Json(key).dump() + ":[");
    firstTable = false;
    bool firstRow = true;
    for (Json& row : rows) {
      if (key == "appSettings" && row.is_object()) {
        const auto settingKey = row.find("key");
        if (settingKey != row.end() && settingKey->is_string() &&
            isDeviceLocalSettingKey(settingKey->get<std::string>())) {
          // Skips before the comma is written and before firstRow changes, so leaving out the
          // first setting does not leave a comma at the start of the list.
          continue;
        }
      }
      if (!firstRow) out.append(",");
      out.append(row.dump());
      firstRow = false;
      // Frees the row as soon as its text is in the compressor, so memory falls while the
      // compressed output grows.
      row = nullptr;
    }
    out.append("]");
    rows = nullptr;
  }
  // Anything but an object, null included, is written as an empty object. Unlike the tables, the
  // pictures are turned into text in one piece.
  out.append("},\"avatars\":" + (avatars.is_object() ? avatars.dump() : std::string("{}")) + "}");
  return out.finish();
}

// Two passes over the same bytes: the scan checks and keeps almost nothing, judge throws if the
// file fails, and only then is the whole object built. Building first would hold a file of up to
// maxTextBytes before knowing whether it is acceptable.
Json read(const Bytes& bytes, const BackupReadLimits& limits) {
  if (bytes.empty()) refuse("the file is empty");
  // Taken once, so all rows of the file are read against the same moment. The row check holds it
  // by reference, so it must outlive the scan.
  const DateTime now = DateTime::now();
  const BackupScanChecks checks{
      .isTableKey = [](std::string_view key) { return checkOf(key) != nullptr; },
      .row = [&now](std::string_view key, const Json& row) { checkRowAt(key, row, now); },
      .avatar = checkAvatar,
  };
  judge(scanBackupText(bytes, limits, checks));

  // Every row passed: now the object is built, its text still never held.
  BackupTextBuffer text(bytes, limits.maxTextBytes);
  // A fresh buffer starts again at the first byte, as the scan used up its own. It has the limit
  // for the whole text but not the scan's limits for a value or a row.
  std::istream in(&text);
  Json backup;
  try {
    backup = Json::parse(in);
  } catch (const BackupTextEnded& e) {
    // Failures of the second pass become refusals too, so callers see the same exception type
    // whichever pass met the problem.
    refuse(e.what());
  } catch (const Json::exception& e) {
    refuse(std::string("the text is not JSON: ") + e.what());
  }
  return backup;
}

// Reads the clock on each call, whereas read shares one moment among all rows.
void checkRow(std::string_view key, const Json& row) { checkRowAt(key, row, DateTime::now()); }

}  // namespace tarvex::backup_file
