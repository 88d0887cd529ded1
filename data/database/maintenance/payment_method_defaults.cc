// SPDX-License-Identifier: MIT
#include "data/database/maintenance/payment_method_defaults.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "core/utils/uuid.h"
#include "data/sqlite/connection.h"
#include "data/sqlite/statement.h"

namespace tarvex {
namespace {

// Fills payment_methods with a fixed set of built-in methods and merges rows that carry the same
// label. Both operations work from a snapshot read by allMethods, and both compare labels as exact
// text, so a difference in case or spacing makes a separate method. Seeding only inserts, while
// merging rewrites sales before it deletes rows. The statements run one by one, so the caller's
// transaction decides whether they take effect together.
struct BuiltInMethod {
  const char* label;
  std::int64_t iconCode;
  std::int64_t colorValue;
  bool requiresEvidence;
  std::int64_t sortOrder;
};

constexpr BuiltInMethod kBuiltIn[] = {
    {"Efectivo", 62054, 4283215696, false, 0},
    {"Tarjeta", 61327, 4280391411, true, 1},
    {"Transferencia", 60978, 4294940672, true, 2},
    {"Cuenta casa", 58136, 4286141768, false, 3},
};

struct StoredMethod {
  std::string id;
  std::string label;
  std::int64_t sortOrder;
  std::int64_t createdAt;
};

// Every row, in the order the methods are listed: by sort order.
std::vector<StoredMethod> allMethods(sqlite::Connection& db) {
  // The rowid breaks ties, so equal sort orders come back in a repeatable sequence; the column
  // order must match the indexes read below.
  sqlite::Statement query(
      db, "SELECT id, label, sort_order, created_at FROM payment_methods ORDER BY sort_order, rowid");
  std::vector<StoredMethod> methods;
  while (query.step()) {
    methods.push_back({query.columnText(0), query.columnText(1), query.columnInt64(2),
                       query.columnInt64(3)});
  }
  return methods;
}

}  // namespace

void seedDefaultPaymentMethods(sqlite::Connection& db) {
  std::set<std::string> labels;
  // One read before the loop is enough, because the built-in labels differ from each other.
  for (const StoredMethod& method : allMethods(db)) labels.insert(method.label);
  for (const BuiltInMethod& method : kBuiltIn) {
    if (labels.count(method.label) > 0) continue;
    sqlite::Statement insert(
        db,
        "INSERT INTO payment_methods (id, label, icon_code, color_value, requires_evidence, "
        "is_built_in, active, sort_order, created_at) VALUES (?, ?, ?, ?, ?, 1, 1, ?, ?)");
    insert.bind(1, generateUuid());
    insert.bind(2, method.label);
    insert.bind(3, method.iconCode);
    insert.bind(4, method.colorValue);
    insert.bind(5, method.requiresEvidence);
    insert.bind(6, method.sortOrder);
    insert.bind(7, static_cast<std::int64_t>(std::time(nullptr)));
    insert.run();
  }
}

void deduplicatePaymentMethodsByLabel(sqlite::Connection& db) {
  const std::vector<StoredMethod> methods = allMethods(db);
  std::vector<std::string> labelOrder;
  for (const StoredMethod& method : methods) {
    // Each label is noted at its first appearance, so the groups are handled in listing order.
    if (std::find(labelOrder.begin(), labelOrder.end(), method.label) == labelOrder.end()) {
      labelOrder.push_back(method.label);
    }
  }
  for (const std::string& label : labelOrder) {
    std::vector<StoredMethod> group;
    for (const StoredMethod& method : methods) {
      if (method.label == label) group.push_back(method);
    }
    if (group.size() < 2) continue;
    // Rows given as (sortOrder, createdAt) of (1, 50), (0, 90), (0, 70) become (0, 70), (0, 90),
    // (1, 50), and the first is kept. Full ties stay in rowid order.
    std::stable_sort(group.begin(), group.end(), [](const StoredMethod& a, const StoredMethod& b) {
      if (a.sortOrder != b.sortOrder) return a.sortOrder < b.sortOrder;
      return a.createdAt < b.createdAt;
    });
    const std::string& kept = group.front().id;
    for (std::size_t i = 1; i < group.size(); ++i) {
      // Sales move to the kept id before the row goes, so no sale is left naming a deleted method.
      sqlite::Statement repoint(db, "UPDATE sales SET payment_method = ? WHERE payment_method = ?");
      repoint.bind(1, kept);
      repoint.bind(2, group[i].id);
      repoint.run();
      sqlite::Statement remove(db, "DELETE FROM payment_methods WHERE id = ?");
      remove.bind(1, group[i].id);
      remove.run();
    }
  }
}

}  // namespace tarvex
