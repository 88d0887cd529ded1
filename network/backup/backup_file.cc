// SPDX-License-Identifier: MIT
#include "network/backup/backup_file.h"

#include <algorithm>
#include <exception>
#include <optional>

#include "core/security/password_hasher.h"
#include "core/settings/setting_keys.h"
#include "data/database/app_database.h"
#include "data/enums/inventory_snapshot_type.h"
#include "data/utils/base64.h"
#include "network/backup/backup_gzip.h"
#include "network/sync/backup_table_keys.h"
#include "network/sync/entity_data_reading.h"
#include "network/sync/row_reading.h"

namespace tarvex::backup_file {
namespace {

using namespace entity_data;
using namespace row_reading;

[[noreturn]] void refuse(const std::string& reason) {
  throw BackupFileRefused(BackupFileRefused::Kind::invalid, reason);
}
[[noreturn]] void refuseNewer(const std::string& reason) {
  throw BackupFileRefused(BackupFileRefused::Kind::newerVersion, reason);
}

// The readers are those the apply uses, read as a backup's rows are: a row
// they refuse would fail the apply halfway, so it fails the file first.
using RowCheck = void (*)(const Json& row, const std::string& id, const DateTime& now);

void noFurtherCheck(const Json&, const std::string&, const DateTime&) {}

// A stored password is one of the hasher's forms, or the empty text of a user
// who never signs in; anything else would be a clear password.
void checkUser(const Json& row, const std::string&, const DateTime&) {
  requiredText(row, "name");
  if (holdsValue(row, "password")) {
    const std::string password = requiredText(row, "password");
    if (!password.empty() && PasswordHasher::isPlaintext(password)) refuse("a user row holds a clear password");
  }
  if (holdsValue(row, "avatarPath") && !isSafeAvatarName(requiredText(row, "avatarPath"))) {
    refuse("a user's picture is not a bare file name");
  }
  if (const Json* modules = optionalList(row, "modules"); modules != nullptr) {
    for (const Json& module : *modules) {
      if (!module.is_string()) refuse("a user's modules are not texts");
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

struct TableCheck {
  std::string_view key;
  RowCheck check;
};

// The keys of the database snapshot in its order, then the backup's own.
const TableCheck kTableChecks[] = {
    {"areas", [](const Json& r, const std::string& id, const DateTime& now) { areaValues(r, id, now); }},
    {"products",
     [](const Json& r, const std::string& id, const DateTime& now) { productValues(r, id, serverRowReading(now)); }},
    {"currencies", [](const Json& r, const std::string& id, const DateTime&) { currencyValues(r, id); }},
    {"ingredients",
     [](const Json& r, const std::string& id, const DateTime& now) { ingredientValues(r, id, serverRowReading(now)); }},
    {"users", checkUser},
    {"sales",
     [](const Json& r, const std::string& id, const DateTime& now) { saleValues(r, id, serverRowReading(now)); }},
    {"saleItems",
     [](const Json& r, const std::string& id, const DateTime&) { saleItemValues(r, id, DataOrigin::server); }},
    {"workingTurns",
     [](const Json& r, const std::string& id, const DateTime&) { workingTurnValues(r, id, DataOrigin::server); }},
    {"customers",
     [](const Json& r, const std::string& id, const DateTime& now) { customerValues(r, id, serverRowReading(now)); }},
    {"suppliers", [](const Json& r, const std::string& id, const DateTime& now) { supplierValues(r, id, serverRowReading(now)); }},
    {"expenses",
     [](const Json& r, const std::string& id, const DateTime& now) { expenseValues(r, id, serverRowReading(now)); }},
    {"purchases",
     [](const Json& r, const std::string& id, const DateTime& now) { purchaseValues(r, id, serverRowReading(now)); }},
    {"purchaseItems", [](const Json& r, const std::string& id, const DateTime&) { purchaseItemValues(r, id); }},
    {"saleReturns",
     [](const Json& r, const std::string& id, const DateTime& now) { saleReturnValues(r, id, serverRowReading(now)); }},
    {"saleReturnItems", [](const Json& r, const std::string& id, const DateTime&) { saleReturnItemValues(r, id); }},
    {"stockMovements",
     [](const Json& r, const std::string& id, const DateTime& now) {
       stockMovementValues(r, id, serverRowReading(now));
     }},
    {"mermas", noFurtherCheck},
    {"appSettings", noFurtherCheck},
    {"preSales", noFurtherCheck},
    {"cartInstances", noFurtherCheck},
    {"comandas", noFurtherCheck},
    {"comandaItems", noFurtherCheck},
    {"cartItems", noFurtherCheck},
    {"productIngredients", noFurtherCheck},
    {"userAreas", [](const Json& r, const std::string& id, const DateTime&) { userAreaValues(r, id); }},
    {"auditLogs",
     [](const Json& r, const std::string& id, const DateTime& now) { auditLogValues(r, id, serverRowReading(now)); }},
    {"exchangeRates", [](const Json& r, const std::string& id, const DateTime& now) { exchangeRateValues(r, id, now); }},
    {"expenseCategories",
     [](const Json& r, const std::string& id, const DateTime& now) { expenseCategoryValues(r, id, now); }},
    {"productCategories",
     [](const Json& r, const std::string& id, const DateTime& now) { productCategoryValues(r, id, now); }},
    {"fixedExpenses",
     [](const Json& r, const std::string& id, const DateTime& now) { fixedExpenseValues(r, id, serverRowReading(now)); }},
    {"taxes", [](const Json& r, const std::string& id, const DateTime& now) { taxValues(r, id, serverRowReading(now)); }},
    {"paymentMethods",
     [](const Json& r, const std::string& id, const DateTime& now) { paymentMethodValues(r, id, serverRowReading(now)); }},
    {kInventorySnapshotsTableKey, checkInventorySnapshot},
};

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
    requiredText(row, "value");
    return key;
  }
  if (table == "productIngredients") {
    return requiredText(row, "productId") + "|" + requiredText(row, "ingredientId");
  }
  const std::string id = requiredText(row, "id");
  if (id.empty()) refuse("a row of \"" + std::string(table) + "\" has an empty id");
  return id;
}

void validateTables(const Json& tables) {
  if (!tables.is_object()) refuse("\"tables\" is not an object");
  const DateTime now = DateTime::now();
  for (const auto& [key, rows] : tables.items()) {
    const TableCheck* table = checkOf(key);
    if (table == nullptr) refuse("\"tables\" holds an unknown table \"" + key + "\"");
    if (!rows.is_array()) refuse("\"" + key + "\" is not a list");
    std::size_t index = 0;
    for (const Json& row : rows) {
      if (!row.is_object()) refuse("a row of \"" + key + "\" is not an object");
      try {
        const std::string id = rowIdentity(key, row);
        table->check(row, id, now);
      } catch (const BackupFileRefused&) {
        throw;
      } catch (const std::exception& e) {
        refuse("row " + std::to_string(index) + " of \"" + key + "\" does not read: " + e.what());
      }
      ++index;
    }
  }
}

void validateAvatars(const Json& backup) {
  const auto avatars = backup.find("avatars");
  if (avatars == backup.end() || !avatars->is_object()) return;  // ignored, as the import ignores it
  for (const auto& [name, value] : avatars->items()) {
    if (!isSafeAvatarName(name)) refuse("a picture's name is not a bare file name");
    if (!value.is_string()) refuse("a picture is not base64 text");
    try {
      base64Decode(value.get<std::string>());
    } catch (const std::exception&) {
      refuse("a picture is not base64 text");
    }
  }
}

}  // namespace

const std::vector<std::string_view>& tableKeys() {
  static const std::vector<std::string_view> keys = [] {
    std::vector<std::string_view> out;
    for (const TableCheck& table : kTableChecks) out.push_back(table.key);
    return out;
  }();
  return keys;
}

bool isSafeAvatarName(std::string_view name) {
  return !name.empty() && name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos &&
         name.find("..") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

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
          continue;
        }
      }
      out.append((firstRow ? "" : ",") + row.dump());
      firstRow = false;
      row = nullptr;
    }
    out.append("]");
    rows = nullptr;
  }
  out.append("},\"avatars\":" + (avatars.is_object() ? avatars.dump() : std::string("{}")) + "}");
  return out.finish();
}

Json decode(const Bytes& bytes, std::size_t maxTextBytes) {
  if (bytes.empty()) refuse("the file is empty");
  std::string text;
  if (looksGzipped(bytes)) {
    try {
      text = gunzip(bytes, maxTextBytes);
    } catch (const GzipError& e) {
      refuse(e.what());
    }
  } else {
    if (bytes.size() > maxTextBytes) refuse("the file is larger than a backup may be");
    text.assign(bytes.begin(), bytes.end());
  }
  Json backup;
  try {
    // The parser refuses malformed UTF-8 inside strings; outside them any
    // byte that is not JSON is a syntax error.
    backup = Json::parse(text);
  } catch (const Json::exception& e) {
    refuse(std::string("the text is not JSON: ") + e.what());
  }
  if (!backup.is_object()) refuse("the JSON value is not an object");
  return backup;
}

void validate(const Json& backup) {
  const auto format = backup.find("formatVersion");
  if (format == backup.end() || !format->is_number_integer()) refuse("\"formatVersion\" is missing or not an integer");
  const std::int64_t formatVersion = format->get<std::int64_t>();
  if (formatVersion < 1) refuse("\"formatVersion\" is below 1");
  if (formatVersion > kBackupFormatVersion) refuseNewer("\"formatVersion\" " + std::to_string(formatVersion));

  const auto schema = backup.find("schemaVersion");
  if (schema != backup.end() && schema->is_number_integer() && schema->get<std::int64_t>() > AppDatabase::schemaVersion) {
    refuseNewer("\"schemaVersion\" " + std::to_string(schema->get<std::int64_t>()));
  }

  const auto tables = backup.find("tables");
  if (tables == backup.end()) refuse("\"tables\" is missing");
  validateTables(*tables);
  validateAvatars(backup);
}

}  // namespace tarvex::backup_file
