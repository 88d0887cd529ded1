// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/box.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/async/spawn.h"
#include "core/providers/async_value.h"
#include "core/streams/subscription.h"
#include "data/enums/audit_action.h"
#include "data/tables/audit_logs.h"
#include "data/tables/users.h"
#include "features/common/table/table_fwd.h"
#include "presentation/audit_log/audit_log_filter.h"
#include "presentation/table/sortable_column.h"

namespace tarvex {

class ProviderContainer;

/// @brief An action as a chip: its icon and label in the action's colour,
/// over that colour at 15 per cent.
class AuditActionBadge : public Gtk::Box {
 public:
  explicit AuditActionBadge(AuditAction action);
};

/// @brief The six figures over the listed entries: all, create, update,
/// delete, sale and return. Widget names "audit-log-kpi-<n>" (1 to 6) with
/// their "-value".
Gtk::Widget* auditLogKpiRow(const std::vector<AuditLog>& entries);

/// @brief The audit log: the filter bar (date range; search, action and
/// user behind the toggle), the figures and a sortable table of the filter's
/// entries (date, id, action, user, role, summary) that exports as "auditoria"
/// with the filter line as subtitle. Reads only; its rows have no actions.
///
/// Widget names: "audit-log", "audit-log-content" (its faces "-loading",
/// "-error", "-empty"), "audit-log-kpis", "audit-log-table", the filter bar's
/// ("audit-log-search", "audit-log-filter-toggle", "audit-log-action",
/// "audit-log-user", "audit-log-clear-filters", …).
class AuditLogView : public Gtk::Box {
 public:
  explicit AuditLogView(ProviderContainer& container);
  ~AuditLogView() override;

  SortableDataTable<AuditLog>* table() const;

 private:
  void render();
  SortableDataTable<AuditLog>* buildTable(const std::vector<AuditLog>& entries,
                                          std::vector<SortableColumn<AuditLog>> columns, const std::string& description);
  void showFilter(const AuditLogSearch& filter);

  ProviderContainer& container_;
  AsyncValue<std::vector<AuditLog>> entries_;
  std::optional<std::vector<User>> users_;
  bool usersFailed_ = false;
  RecordFilterBar* filters_ = nullptr;
  Gtk::Box* kpis_ = nullptr;
  std::unique_ptr<RecordTableFrame<AuditLog>> frame_;
  SubscriptionBag subscriptions_;
};

}  // namespace tarvex
