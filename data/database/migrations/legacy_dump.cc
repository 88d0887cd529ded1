// SPDX-License-Identifier: MIT
#include "data/database/migrations/legacy_dump.h"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>

#include "core/l10n/best_effort.h"
#include "core/utils/app_logger.h"
#include "data/database/migrations/schema_ops.h"
#include "data/sqlite/connection.h"
#include "data/sqlite/query_row.h"
#include "data/sqlite/statement.h"
#include "data/tables/all_tables.h"
#include "data/tables/table_info.h"

namespace tarvex::migrations {
namespace {

struct GFreeDeleter {
  void operator()(void* p) const noexcept { g_free(p); }
};
using GString_ = std::unique_ptr<char, GFreeDeleter>;

// Local time without a zone: milliseconds always, microseconds when not zero.
std::string exportedAt() {
  GDateTime* now = g_date_time_new_now_local();
  GString_ base(g_date_time_format(now, "%Y-%m-%dT%H:%M:%S"));
  const int micros = g_date_time_get_microsecond(now);
  g_date_time_unref(now);
  char fraction[16];
  if (micros % 1000 == 0) {
    g_snprintf(fraction, sizeof fraction, ".%03d", micros / 1000);
  } else {
    g_snprintf(fraction, sizeof fraction, ".%06d", micros);
  }
  return std::string(base.get()) + fraction;
}

nlohmann::ordered_json tableRows(sqlite::Connection& db, std::string_view table) {
  sqlite::Statement query(db, "SELECT * FROM \"" + std::string(table) + "\"");
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  for (const sqlite::QueryRow& row : sqlite::QueryRow::readAll(query)) {
    rows.push_back(jsonSafeRow(row));
  }
  return rows;
}

void throwErrno(const std::string& what) {
  throw std::runtime_error(what + ": " + g_strerror(errno));
}

void writeAll(int fd, const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = write(fd, text.data() + written, text.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      throwErrno("write");
    }
    written += static_cast<std::size_t>(n);
  }
}

// "zuvin_legacy_v23_backup.json", then "zuvin_legacy_v23_backup-2.json", …
std::string dumpName(int attempt) {
  std::string name(kLegacyDumpFileName);
  if (attempt == 1) return name;
  const std::size_t dot = name.rfind('.');
  return name.substr(0, dot) + "-" + std::to_string(attempt) + name.substr(dot);
}

std::string dumpPath(const std::string& folder, int attempt) {
  GString_ path(g_build_filename(folder.c_str(), dumpName(attempt).c_str(), nullptr));
  return path.get();
}

// The temporary name of a dump being written: the dump's name, a dot and
// six characters of mkstemp.
bool isTemporaryDumpName(const std::string& name) {
  const std::string prefix = std::string(kLegacyDumpFileName) + ".";
  return name.size() == prefix.size() + 6 && name.starts_with(prefix);
}

// Dumps keep the JSON text of their "tables" as written; a dump's time
// differs at every attempt, its rows only when the data does.
const auto kDumpInvalidUtf8 = nlohmann::ordered_json::error_handler_t::replace;
std::string tablesText(const nlohmann::ordered_json& tables) { return tables.dump(2, ' ', false, kDumpInvalidUtf8); }

// The existing dump whose rows are `tables`, when there is one: a wipe
// interrupted after its dump finds the same data at its next attempt.
std::optional<std::string> dumpOfSameData(const std::string& folder, const std::string& tables) {
  for (int attempt = 1; attempt <= 1000; ++attempt) {
    const std::string path = dumpPath(folder, attempt);
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;  // dumps take the first free name: none further
    const std::string text(std::istreambuf_iterator<char>(in), {});
    const auto dump = nlohmann::ordered_json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (dump.is_object() && dump.contains("formatVersion") && dump["formatVersion"] == 1 && dump.contains("tables") &&
        tablesText(dump["tables"]) == tables) {
      return path;
    }
  }
  return std::nullopt;
}

// Written to a temporary file, flushed, then linked under the first free
// name: the dump is either absent or complete, and an earlier dump is never
// replaced. The temporary file stays locked until its name is gone, so that
// another opening's clean-up (removeStaleDumpFiles) leaves it alone. Returns
// the dump's path.
std::string writePrivateFile(const std::string& folder, const std::string& text) {
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) throwErrno("cannot create " + folder);
  std::string tmpl = dumpPath(folder, 1) + ".XXXXXX";
  const int fd = g_mkstemp_full(tmpl.data(), O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) throwErrno("cannot create " + tmpl);
  std::string path;
  try {
    if (flock(fd, LOCK_EX) != 0) throwErrno("flock");
    writeAll(fd, text);
    if (fsync(fd) != 0) throwErrno("fsync");
    for (int attempt = 1;; ++attempt) {
      const std::string candidate = dumpPath(folder, attempt);
      // link() fails on an existing name where rename() would replace it.
      if (link(tmpl.c_str(), candidate.c_str()) == 0) {
        path = candidate;
        break;
      }
      if (errno != EEXIST || attempt >= 1000) throwErrno("cannot name the dump in " + folder);
    }
  } catch (...) {
    g_unlink(tmpl.c_str());
    close(fd);
    throw;
  }
  g_unlink(tmpl.c_str());
  close(fd);  // the data is on disk already: fsync above
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return path;
}

}  // namespace

nlohmann::ordered_json jsonSafeRow(const sqlite::QueryRow& row) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  for (std::size_t i = 0; i < row.size(); ++i) {
    const std::string& name = row.names()[i];
    const sqlite::SqlValue& value = row.at(i);
    std::visit(
        [&](const auto& cell) {
          using T = std::decay_t<decltype(cell)>;
          if constexpr (std::is_same_v<T, std::nullptr_t>) {
            object[name] = nullptr;
          } else if constexpr (std::is_same_v<T, double>) {
            if (std::isnan(cell)) {
              object[name] = "NaN";
            } else if (std::isinf(cell)) {
              object[name] = cell > 0 ? "Infinity" : "-Infinity";
            } else {
              object[name] = cell;
            }
          } else if constexpr (std::is_same_v<T, Bytes>) {
            GString_ encoded(g_base64_encode(cell.data(), cell.size()));
            object[name] = std::string(encoded.get());
          } else {
            object[name] = cell;
          }
        },
        value);
  }
  return object;
}

void backupLegacyDataBeforeWipe(sqlite::Connection& db, const std::string& folder) {
  try {
    if (folder.empty()) throw std::runtime_error("the application-support folder is unknown");
    nlohmann::ordered_json tables = nlohmann::ordered_json::object();
    for (const TableInfo* table : allTableInfos()) {
      const std::string name(table->sqlName);
      if (!tableExists(db, name)) continue;
      try {
        tables[name] = tableRows(db, name);
      } catch (const std::exception&) {
        logBestEffortFailure("Legacy backup: table " + name + " skipped", LogLevel::warning);
      }
    }
    if (const auto written = dumpOfSameData(folder, tablesText(tables))) {
      AppLogger::info("Legacy pre-v24 backup already written: " + *written);
      return;
    }
    nlohmann::ordered_json dump = nlohmann::ordered_json::object();
    dump["formatVersion"] = 1;
    dump["exportedAt"] = exportedAt();
    dump["tables"] = std::move(tables);
    // Invalid UTF-8 in an old text cell is replaced rather than failing the dump.
    const std::string text = dump.dump(2, ' ', false, kDumpInvalidUtf8);
    const std::string path = writePrivateFile(folder, text);
    AppLogger::info("Legacy pre-v24 backup written: " + path);
  } catch (const std::exception&) {
    logBestEffortFailure("Legacy pre-v24 backup failed (non-blocking)", LogLevel::error);
  }
}

void removeStaleDumpFiles(const std::string& folder) noexcept {
  try {
    if (folder.empty()) return;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      if (!isTemporaryDumpName(entry.path().filename().string())) continue;
      const std::string path = entry.path().string();
      const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
      if (fd < 0) continue;
      // A writer holds the lock until its dump has its name.
      if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        if (g_unlink(path.c_str()) == 0) AppLogger::info("Removed an unfinished legacy dump: " + path);
      }
      close(fd);
    }
  } catch (const std::exception&) {
    logBestEffortFailure("Unfinished legacy dumps not removed", LogLevel::warning);
  }
}

}  // namespace tarvex::migrations
