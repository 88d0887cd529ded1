// SPDX-License-Identifier: MIT
#include "data/tables/table_writes.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/session/database_session.h"
#include "data/sqlite/exception.h"
#include "data/tables/row_support.h"
#include "data/validation/write_validation.h"

namespace tarvex {
namespace {

std::string quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

// Null means the column is absent, which differs from a column given with a null value. The
// pointer leads into `values` and is lost when that list changes.
const ColumnAssignment* findGiven(const ColumnValues& values, std::size_t column) {
  for (const ColumnAssignment& assignment : values) {
    if (assignment.column == column) return &assignment;
  }
  return nullptr;
}

// False for every column of a table with an auto-increment key, since its primaryKey is empty.
bool isKey(const TableInfo& table, std::size_t column) {
  for (std::size_t key : table.primaryKey) {
    if (key == column) return true;
  }
  return false;
}

// "col = ?" or "col = <expression>".
void appendAssignment(std::string& sql, const TableInfo& table, const ColumnAssignment& assignment) {
  sql += quoted(table.columns[assignment.column].sqlName);
  sql += " = ";
  // An expression goes into the text as it stands and takes no placeholder. The binding code skips
  // expressions too, and the two must agree or every later value lands on the wrong placeholder.
  if (assignment.isExpression()) {
    sql += assignment.expression;
  } else {
    sql += '?';
  }
}

// insertPlain serves insertRow and insertRows alike. For one row without own columns both build
// the same text, so they can share an entry; larger batches are told apart by their row count.
enum class WriteKind : unsigned char { insertPlain, insertIgnoringConflict, insertUpdatingOnConflict, replace, update, remove };

WriteKind insertKind(InsertMode mode) {
  switch (mode) {
    case InsertMode::ignoreConflict: return WriteKind::insertIgnoringConflict;
    case InsertMode::updateOnConflict: return WriteKind::insertUpdatingOnConflict;
    case InsertMode::plain: break;
  }
  return WriteKind::insertPlain;
}

// @brief The SQL texts of the writes already built on this thread, by shape:
// the table, the kind of write, the given columns (with the expression of
// each one given as an expression) and the caller's WHERE fragment. The text
// is the statement cache's key, so a write of a known shape builds nothing.
class WriteTexts {
 public:
  // `build` is called only when the shape is new. The reference stays valid while entries are
  // added, even across a rehash, but a later call may clear the map, so use the text before asking
  // for another.
  template <class Build>
  const std::string& get(const TableInfo& table, WriteKind kind, const ColumnValues& values, std::string_view where,
                         Build build, std::size_t rows = 1) {
    const std::size_t hash = shapeHash(table, kind, values, where, rows);
    // Different shapes can have equal hashes, so each candidate is compared in full before its
    // text is used.
    auto [first, last] = entries_.equal_range(hash);
    for (auto it = first; it != last; ++it) {
      if (it->second.matches(table, kind, values, where, rows)) return it->second.sql;
    }
    // Shapes come from code, so they are few; a caller building endless
    // WHERE texts only makes this start over.
    if (entries_.size() >= kLimit) entries_.clear();
    // build() runs before anything is stored, so a throw there leaves no half-made entry behind.
    Entry entry{&table, kind, rows, {}, {}, std::string(where), build()};
    entry.columns.reserve(values.size());
    entry.expressions.reserve(values.size());
    for (const ColumnAssignment& assignment : values) {
      entry.columns.push_back(assignment.column);
      entry.expressions.push_back(assignment.expression);
    }
    return entries_.emplace(hash, std::move(entry))->second.sql;
  }

 private:
  static constexpr std::size_t kLimit = 2048;

  // The table is compared by address, which works because each table has one TableInfo constant.
  // Bound values are not part of the shape: the same column set to 5 or to null uses the same
  // text.
  struct Entry {
    const TableInfo* table;
    WriteKind kind;
    std::size_t rows;  // the rows one INSERT writes
    // Parallel to `expressions`: index i of both describes the same assignment. Order counts,
    // since the same columns given in another order produce another text.
    std::vector<std::size_t> columns;
    std::vector<std::string> expressions;  // empty for a bound value
    std::string where;
    std::string sql;

    bool matches(const TableInfo& t, WriteKind k, const ColumnValues& values, std::string_view w,
                 std::size_t n) const {
      // The size comparison must come before the loop, which indexes the stored lists by the
      // positions of `values`.
      if (table != &t || kind != k || rows != n || columns.size() != values.size() || where != w) return false;
      for (std::size_t i = 0; i < values.size(); ++i) {
        if (columns[i] != values[i].column || expressions[i] != values[i].expression) return false;
      }
      return true;
    }
  };

  static std::size_t shapeHash(const TableInfo& table, WriteKind kind, const ColumnValues& values,
                               std::string_view where, std::size_t rows) {
    std::size_t hash = std::hash<const void*>{}(&table) ^ (static_cast<std::size_t>(kind) << 1);
    // Each step folds in the hash so far, so order matters: columns 1, 2 and columns 2, 1 normally
    // end up with different hashes.
    const auto mix = [&hash](std::size_t value) { hash ^= value + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2); };
    // Single-row writes skip this step. That costs no correctness, because matches() compares the
    // row count anyway.
    if (rows != 1) mix(rows);
    for (const ColumnAssignment& assignment : values) {
      mix(assignment.column);
      if (assignment.isExpression()) mix(std::hash<std::string_view>{}(assignment.expression));
    }
    if (!where.empty()) mix(std::hash<std::string_view>{}(where));
    return hash;
  }

  // A multimap, because shapes whose hashes collide must be kept side by side.
  std::unordered_multimap<std::size_t, Entry> entries_;
};

// One per worker thread: each database's worker builds its own.
thread_local WriteTexts writeTexts;

// Binds the given plain values in order from `index`; returns the next index.
int bindGiven(sqlite::Statement& statement, const ColumnValues& values, int index = 1) {
  // SQLite numbers placeholders from 1. With a bound value, an expression and another bound value,
  // starting at 1, the two values go to 1 and 2 and the result is 3, where a WHERE argument or the
  // next row continues.
  for (const ColumnAssignment& assignment : values) {
    if (!assignment.isExpression()) statement.bind(index++, assignment.value);
  }
  return index;
}

// `index` is the first placeholder after those already bound, as returned by bindGiven.
void bindFrom(sqlite::Statement& statement, std::span<const sqlite::SqlValue> args, int index) {
  for (const sqlite::SqlValue& value : args) statement.bind(index++, value);
}

// Runs a write. When it gives a secret column, a failure names the statement
// with its placeholders only: the expanded SQL would carry the secret into
// every log line and error report that shows the error.
int runWrite(sqlite::Statement& statement, const TableInfo& table, const ColumnValues& values) {
  try {
    return statement.run();
  } catch (const sqlite::Exception& error) {
    // Only the columns matter here, not their values, so insertRows can pass the shape of its
    // first row for the whole batch.
    for (const ColumnAssignment& assignment : values) {
      if (table.columns[assignment.column].secret) {
        throw sqlite::Exception(error.message(), error.code(), error.extendedCode(), std::string(statement.sql()));
      }
    }
    // Rethrows the caught exception itself, so a failure that involves no secret column keeps its
    // full detail.
    throw;
  }
}

}  // namespace

// Turns the assignments into what the rules need to know: absent, expression, null, text or some
// other value. A refusal leaves as an exception from ensureWritable, before any SQL is built.
void checkIntegrity(const TableInfo& table, const ColumnValues& values, bool inserting,
                    const std::function<std::string()>& valuesText) {
  // The rules come in column order: each lookup tries the column after the
  // last one first. One captured pointer keeps the lookup off the heap.
  struct Lookup {
    const TableInfo& table;
    const ColumnValues& values;
    std::size_t nextColumn = 0;

    std::optional<GivenValue> operator()(std::string_view sqlName) {
      std::size_t index = nextColumn;
      // After column 2 was looked up, column 3 is tried with a single comparison. Only a rule out
      // of step, or an index past the end, costs the full search.
      if (index >= table.columns.size() || table.columns[index].sqlName != sqlName) {
        const int found = table.columnIndex(sqlName);
        // A name the table does not have counts as absent, and the expected position stays where
        // it was.
        if (found < 0) return std::nullopt;
        index = static_cast<std::size_t>(found);
      }
      // Moves on before the value is looked up, so absent columns do not break the run of quick
      // hits.
      nextColumn = index + 1;
      const ColumnAssignment* given = findGiven(values, index);
      if (given == nullptr) return std::nullopt;
      // Must come before the null test: an assignment that carries an expression can hold a null
      // value, as the fallback in replaceRow does, and would be taken for a null.
      if (given->isExpression()) return GivenValue::expression();
      if (sqlite::isNull(given->value)) return GivenValue::null();
      if (const auto* text = std::get_if<std::string>(&given->value)) return GivenValue::ofText(*text);
      return GivenValue::other();
    }
  } lookup{table, values};
  ensureWritable(
      table.rules, [&lookup](std::string_view sqlName) { return lookup(sqlName); }, inserting, valuesText);
}

void addClientDefaults(const TableInfo& table, ColumnValues& values, const RowStamps& stamps, InsertMode mode) {
  // In an upsert, a time added here would count as a given column and enter the DO UPDATE list, so
  // an existing row would get a new date. Left absent, the column is dated by the table's own
  // default, and only when a row is really inserted.
  const bool datesNewRows = mode != InsertMode::updateOnConflict;
  // Read at most once, so all time columns filled for one row hold the same moment, and not read
  // at all when none needs it.
  std::optional<sqlite::SqlValue> now;
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    const ColumnInfo& column = table.columns[i];
    const bool id = column.clientDefaultUuid;
    const bool time = datesNewRows && column.defaultsToNow;
    // A column given as null counts as given and gets no default.
    if ((!id && !time) || findGiven(values, i) != nullptr) continue;
    if (time && !now) now = sqlValue(stamps.now());
    // Keep column order: insert before the first later column.
    auto at = values.begin();
    while (at != values.end() && at->column < i) ++at;
    // Relies on `values` being in column order already. With columns 1 and 3 given, column 2 goes
    // in before 3. The position is searched anew for each column because an insert invalidates
    // iterators.
    values.insert(at, ColumnAssignment{i, id ? sqlite::SqlValue(stamps.newId()) : *now, {}});
  }
}

// `ownColumns` are extra columns named directly in SQL rather than by an index into the table's
// columns. Their values are always bound, never expressions.
std::int64_t insertRow(DatabaseSession& session, const TableInfo& table, const ColumnValues& values,
                       InsertMode mode, std::span<const OwnColumnValue> ownColumns) {
  // An insert has no WHERE: the names of its own columns take that place in
  // the shape's key.
  std::string ownNames;
  // Built on every call, even for a known shape, because the names are part of the key that finds
  // the text.
  for (const OwnColumnValue& own : ownColumns) {
    if (!ownNames.empty()) ownNames += ", ";
    ownNames += quoted(own.sqlName);
  }
  const std::string& sql = writeTexts.get(table, insertKind(mode), values, ownNames, [&] {
    std::string text = mode == InsertMode::ignoreConflict ? "INSERT OR IGNORE INTO " : "INSERT INTO ";
    text += quoted(table.sqlName);
    // An empty column list with empty VALUES is not valid SQLite, whereas DEFAULT VALUES inserts a
    // row made of the defaults alone.
    if (values.empty() && ownColumns.empty()) {
      text += " DEFAULT VALUES";
    } else {
      std::string names;
      std::string placeholders;
      for (const ColumnAssignment& assignment : values) {
        if (!names.empty()) {
          names += ", ";
          placeholders += ", ";
        }
        names += quoted(table.columns[assignment.column].sqlName);
        placeholders += assignment.isExpression() ? assignment.expression : std::string("?");
      }
      // Own columns come after the given ones, and the binding below follows the same order.
      for (const OwnColumnValue& own : ownColumns) {
        if (!names.empty()) {
          names += ", ";
          placeholders += ", ";
        }
        names += quoted(own.sqlName);
        placeholders += '?';
      }
      text += " (" + names + ") VALUES (" + placeholders + ")";
    }
    if (mode == InsertMode::updateOnConflict) {
      std::string target;
      for (std::size_t key : table.primaryKey) {
        if (!target.empty()) target += ", ";
        target += quoted(table.columns[key].sqlName);
      }
      std::string updates;
      for (const ColumnAssignment& assignment : values) {
        // The conflict was found on the key, so the existing row already has these key values and
        // need not be assigned them.
        if (isKey(table, assignment.column)) continue;
        if (!updates.empty()) updates += ", ";
        const std::string name = quoted(table.columns[assignment.column].sqlName);
        // "excluded" is SQLite's name for the row the insert tried to write, so the update reuses
        // the values bound for the insert and needs no further placeholders.
        updates += name + " = excluded." + name;
      }
      for (const OwnColumnValue& own : ownColumns) {
        if (!updates.empty()) updates += ", ";
        const std::string name = quoted(own.sqlName);
        updates += name + " = excluded." + name;
      }
      // When only key columns are given the update list is empty, and DO UPDATE SET with nothing
      // after it would not parse.
      text += " ON CONFLICT(" + target + ")" + (updates.empty() ? " DO NOTHING" : " DO UPDATE SET " + updates);
    }
    return text;
  });
  sqlite::Statement& statement = session.prepare(sql);
  // Made before the first bind, so that it also covers a bind or a run that throws.
  const sqlite::ResetOnExit reset(statement);
  int index = bindGiven(statement, values);
  for (const OwnColumnValue& own : ownColumns) statement.bind(index++, own.value);
  runWrite(statement, table, values);
  // An ignored insert changes no row and leaves SQLite's last row id at that of an earlier insert.
  // The change count tells this apart, and 0 is returned instead of a stale id.
  return session.connection().changes() > 0 ? session.connection().lastInsertRowid() : 0;
}

namespace {

// The most rows one INSERT of insertRows writes. The counts it runs are
// powers of two up to this, so a table's row shape has a handful of
// statements in the cache whatever the number of rows.
constexpr std::size_t kRowsPerInsert = 64;

// Compares only what reaches the SQL text. Bound values may differ from row to row, but an
// expression must be the same in both.
bool sameShape(const ColumnValues& a, const ColumnValues& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].column != b[i].column || a[i].expression != b[i].expression) return false;
  }
  return true;
}

}  // namespace

std::int64_t insertRows(DatabaseSession& session, const TableInfo& table, std::span<const ColumnValues> rows) {
  if (rows.empty()) return 0;
  const ColumnValues& shape = rows.front();
  const std::string name(table.sqlName);
  // DEFAULT VALUES can write just one row, so a batch without columns has no multi-row form.
  if (shape.empty()) throw std::invalid_argument("insertRows: a row gives no column of " + name);
  // Every row is checked before the first statement runs, so a mismatch in a late row is reported
  // with nothing written.
  for (const ColumnValues& row : rows) {
    if (!sameShape(row, shape)) throw std::invalid_argument("insertRows: rows of different columns for " + name);
  }
  std::int64_t last = 0;
  for (std::size_t done = 0; done < rows.size();) {
    // Takes the largest power of two that still fits. For 100 rows the statements write 64, 32 and
    // 4; halving reaches 1 at the latest, so each pass makes progress and the loop ends.
    std::size_t count = kRowsPerInsert;
    while (count > rows.size() - done) count /= 2;
    const std::string& sql = writeTexts.get(
        table, WriteKind::insertPlain, shape, {},
        [&] {
          std::string names;
          std::string placeholders;
          for (const ColumnAssignment& assignment : shape) {
            if (!names.empty()) {
              names += ", ";
              placeholders += ", ";
            }
            names += quoted(table.columns[assignment.column].sqlName);
            placeholders += assignment.isExpression() ? assignment.expression : std::string("?");
          }
          std::string text = "INSERT INTO " + quoted(table.sqlName) + " (" + names + ") VALUES ";
          // Repeats the same group for each row: two columns and a count of 2 give (?, ?), (?, ?).
          for (std::size_t i = 0; i < count; ++i) text += (i == 0 ? "(" : ", (") + placeholders + ")";
          return text;
        },
        count);
    sqlite::Statement& statement = session.prepare(sql);
    const sqlite::ResetOnExit reset(statement);
    int index = 1;
    // The index runs on across rows: with three bound columns, the second row starts at
    // placeholder 4. Expressions take none in any row.
    for (std::size_t i = done; i < done + count; ++i) index = bindGiven(statement, rows[i], index);
    runWrite(statement, table, shape);
    // Overwritten by each statement, so the result is the row id after the final one.
    last = session.connection().lastInsertRowid();
    done += count;
  }
  return last;
}

// An UPDATE by key and not SQLite's REPLACE: it never inserts, and a key that matches no row gives
// false.
bool replaceRow(DatabaseSession& session, const TableInfo& table, const ColumnValues& values) {
  const std::string& sql = writeTexts.get(table, WriteKind::replace, values, {}, [&] {
    std::string text = "UPDATE " + quoted(table.sqlName) + " SET ";
    bool first = true;
    // The SET list follows the table's column order, not that of `values`. The binding loop
    // further down walks the columns in the same way, so the two must change together.
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
      if (isKey(table, i)) continue;
      const ColumnAssignment* given = findGiven(values, i);
      ColumnAssignment fallback;
      if (given == nullptr) {
        // An absent column with an SQL default is written as that default.
        if (!table.columns[i].hasSqlDefault()) continue;
        // Passed as an expression, the default is written into the text and takes no placeholder;
        // the binding loop skips it because the column is still absent from `values`. A column
        // with neither a value nor a default keeps what is stored.
        fallback = ColumnAssignment{i, nullptr, std::string(table.columns[i].sqlDefault)};
        given = &fallback;
      }
      if (!first) text += ", ";
      first = false;
      appendAssignment(text, table, *given);
    }
    // The empty text is stored like any other, so later calls of this shape return false without
    // building it again.
    if (first) return std::string();  // nothing to write
    text += " WHERE ";
    for (std::size_t k = 0; k < table.primaryKey.size(); ++k) {
      if (k > 0) text += " AND ";
      text += quoted(table.columns[table.primaryKey[k]].sqlName) + " = ?";
    }
    return text;
  });
  if (sql.empty()) return false;
  // Each key column has a "?" in the WHERE clause, so it needs a plain value: an expression is
  // refused like an absent key. The binding below dereferences the lookup without a test and
  // relies on this loop having run.
  for (std::size_t key : table.primaryKey) {
    const ColumnAssignment* given = findGiven(values, key);
    if (given == nullptr || given->isExpression()) {
      throw std::invalid_argument("A replace of " + std::string(table.sqlName) + " needs its key " +
                                  std::string(table.columns[key].fieldName));
    }
  }
  sqlite::Statement& statement = session.prepare(sql);
  const sqlite::ResetOnExit reset(statement);
  // The placeholders: the given non-key columns in column order, then the key.
  int index = 1;
  // With key id and columns a, b and c, where b is an expression, a binds to 1, c to 2 and id to
  // 3.
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    if (isKey(table, i)) continue;
    const ColumnAssignment* given = findGiven(values, i);
    if (given != nullptr && !given->isExpression()) statement.bind(index++, given->value);
  }
  for (std::size_t key : table.primaryKey) statement.bind(index++, findGiven(values, key)->value);
  // Key values are unique in the table, so the count is 0 or 1 and says whether the row was there.
  return runWrite(statement, table, values) > 0;
}

int updateRows(DatabaseSession& session, const TableInfo& table, const ColumnValues& values, std::string_view where,
               std::span<const sqlite::SqlValue> whereArgs) {
  // Without assignments the SET clause would be empty and the statement would not parse.
  if (values.empty()) return 0;
  const std::string& sql = writeTexts.get(table, WriteKind::update, values, where, [&] {
    std::string text = "UPDATE " + quoted(table.sqlName) + " SET ";
    // The order of `values` is used here, unlike in replaceRow, which is why bindGiven can supply
    // the placeholders directly.
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i > 0) text += ", ";
      appendAssignment(text, table, values[i]);
    }
    // An empty fragment leaves the clause out, and the update reaches every row.
    if (!where.empty()) {
      text += " WHERE ";
      text += where;
    }
    return text;
  });
  sqlite::Statement& statement = session.prepare(sql);
  const sqlite::ResetOnExit reset(statement);
  // The inner call binds the SET values first and returns the next free index. With two bound
  // values, the first WHERE argument goes to placeholder 3.
  bindFrom(statement, whereArgs, bindGiven(statement, values));
  return runWrite(statement, table, values);
}

int deleteRows(DatabaseSession& session, const TableInfo& table, std::string_view where,
               std::span<const sqlite::SqlValue> whereArgs) {
  // No columns are given, so the table and the WHERE fragment alone identify the text. The
  // arguments are not part of it, and deletes that differ only in them share one statement.
  const std::string& sql = writeTexts.get(table, WriteKind::remove, {}, where, [&] {
    std::string text = "DELETE FROM " + quoted(table.sqlName);
    if (!where.empty()) {
      text += " WHERE ";
      text += where;
    }
    return text;
  });
  return session.execute(sql, whereArgs);
}

}  // namespace tarvex
