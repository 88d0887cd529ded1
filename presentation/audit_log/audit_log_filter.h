// SPDX-License-Identifier: MIT
#pragma once
// The audit-log viewer without its widgets: the one filter, which lives as
// long as the process, the entries it selects (a watched query, at most the
// 100 newest), the figures over them, the action badges, the table's columns
// and the exports' filter line.
#include <optional>
#include <string>
#include <vector>

#include "core/providers/provider.h"
#include "core/theme/theme_color_role.h"
#include "data/enums/audit_action.h"
#include "data/tables/audit_logs.h"
#include "presentation/filters/list_filter.h"
#include "presentation/purchases/purchases_filter.h"
#include "presentation/table/sortable_column.h"
#include "repositories/audit_log/audit_log_repository.h"

namespace tarvex {

class AppLocalizations;

/// @brief The audit viewer's filter; never validates: a start after the
/// end, or a user that no longer exists, is kept as given.
class AuditLogViewFilter : public ListFilter<AuditLogSearch> {
 public:
  void setUser(std::optional<std::string> userId) { setField(&AuditLogSearch::userId, std::move(userId)); }
  void setAction(std::optional<AuditAction> action) { setField(&AuditLogSearch::action, action); }
  void setRange(std::optional<DateTime> start, std::optional<DateTime> end) { setDates(start, end); }
};

extern const NotifierProvider<AuditLogViewFilter> auditLogFilterProvider;
/// The filter's entries, newest first, again on every change of the filter,
/// of the repository (the operation mode) or of the log.
extern const StreamProvider<std::vector<AuditLog>> filteredAuditLogProvider;

/// A chosen user, a search text and a chosen action count one each (the
/// dates do not).
int activeAuditLogFilters(const AuditLogSearch& filter);

/// The entry's stored user name; else the name its user id has now; else "-".
std::string auditLogUserName(const AuditLog& entry, const UserNames& users);

/// The figures row: all entries, then create, update, delete, sale, return.
struct AuditLogCounts {
  int all = 0, created = 0, updated = 0, deleted = 0, sales = 0, returns = 0;
  bool operator==(const AuditLogCounts&) const = default;
};
AuditLogCounts auditLogCounts(const std::vector<AuditLog>& entries);

/// How an action's badge is drawn: a code point of the icon font and a role of
/// the colour scheme (the muted ones are on-surface-variant).
struct AuditActionBadgeStyle {
  int icon = 0;
  ThemeColorRole color = ThemeColorRole::onSurfaceVariant;
};
AuditActionBadgeStyle auditActionBadgeStyle(AuditAction action);

/// Local "dd/MM/yyyy HH:mm:ss".
std::string formatAuditMoment(DateTime moment);

/// Date, id, action, user, role and details (the summary); each sorts by what
/// it shows, and exports write those values.
std::vector<SortableColumn<AuditLog>> auditLogColumns(const AppLocalizations& l10n, const UserNames& users);

/// "Fecha: … | Action: … | Usuario: … | Search: …" of what is set. With the
/// users loaded the chosen user's name (left out when none matches); while
/// they load or after they failed, the user id itself.
std::string auditLogFilterDescription(const AppLocalizations& l10n, const AuditLogSearch& filter,
                                      const std::optional<UserNames>& users);

}  // namespace tarvex
