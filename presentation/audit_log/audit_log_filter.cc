// SPDX-License-Identifier: MIT
#include "presentation/audit_log/audit_log_filter.h"

#include <cstdio>
#include <ctime>

#include "core/l10n/app_localizations.h"
#include "data/enums/user_role.h"
#include "presentation/audit_log/audit_log_summary.h"
#include "presentation/filters/filter_description.h"
#include "presentation/icons/icon_codes.h"
#include "repositories/audit_log/audit_log_repository_provider.h"

namespace tarvex {

// Supplies the audit-log screen with its data and its presentation. A change of the filter state
// makes the entries provider open a new repository query, and the entries it delivers are counted,
// given badges and laid out in columns by the functions below. Those functions keep no state of
// their own. Names come from the entry or from a map of users handed in by the caller, and the
// same kind of map serves the filter line of the exports.
void AuditLogViewFilter::setUser(std::optional<std::string> userId) {
  AuditLogSearch next = state();
  next.userId = std::move(userId);
  setState(std::move(next));
}

void AuditLogViewFilter::setAction(std::optional<AuditAction> action) {
  AuditLogSearch next = state();
  next.action = action;
  setState(std::move(next));
}

void AuditLogViewFilter::setSearchQuery(std::string text) {
  AuditLogSearch next = state();
  next.searchQuery = std::move(text);
  setState(std::move(next));
}

void AuditLogViewFilter::setRange(std::optional<DateTime> start, std::optional<DateTime> end) {
  AuditLogSearch next = state();
  next.startDate = start;
  next.endDate = end;
  setState(std::move(next));
}

void AuditLogViewFilter::clearAll() { setState(AuditLogSearch{}); }

const NotifierProvider<AuditLogViewFilter> auditLogFilterProvider(
    [](Ref&) { return std::make_shared<AuditLogViewFilter>(); }, {.autoDispose = false, .name = "auditLogFilterProvider"});

const StreamProvider<std::vector<AuditLog>> filteredAuditLogProvider(
    [](Ref& ref) -> Stream<std::vector<AuditLog>> {
      // Both providers are watched and not merely read, because a plain read would leave the
      // screen on the query of an old filter or an old repository. The filter is a copy of the
      // state, so moving it into the query leaves the state intact.
      AuditLogSearch filter = ref.watch(auditLogFilterProvider);
      return ref.watch(auditLogRepositoryProvider)->watchAllLogs(std::move(filter));
    },
    {.autoDispose = false, .name = "filteredAuditLogProvider"});

int activeAuditLogFilters(const AuditLogSearch& filter) {
  // A user and an action with an empty search text give 1 + 0 + 1 = 2; a date range alone gives 0.
  return (filter.userId ? 1 : 0) + (filter.searchQuery.empty() ? 0 : 1) + (filter.action ? 1 : 0);
}

std::string auditLogUserName(const AuditLog& entry, const UserNames& users) {
  // The stored name wins over the map, so an entry keeps the name it was written with after the
  // user is renamed or deleted.
  if (entry.userName) return *entry.userName;
  // The map is a fallback for entries with an id but no name; an id it doesn't hold falls through
  // to the dash.
  if (entry.userId)
    if (auto found = users.find(*entry.userId); found != users.end()) return found->second;
  return "-";
}

AuditLogCounts auditLogCounts(const std::vector<AuditLog>& entries) {
  AuditLogCounts counts;
  // Counts entries of every action, so the other figures need not add up to it: a create, a login
  // and a sale give all 3, created 1 and sales 1.
  counts.all = static_cast<int>(entries.size());
  for (const AuditLog& entry : entries) {
    switch (entry.action) {
      case AuditAction::create: ++counts.created; break;
      case AuditAction::update: ++counts.updated; break;
      case AuditAction::delete_: ++counts.deleted; break;
      case AuditAction::sale: ++counts.sales; break;
      case AuditAction::return_: ++counts.returns; break;
      // Actions without a figure of their own, such as login or printTicket, are counted in all
      // alone.
      default: break;
    }
  }
  return counts;
}

AuditActionBadgeStyle auditActionBadgeStyle(AuditAction action) {
  using R = ThemeColorRole;
  namespace I = IconCodes;
  // There is no default case, so a compiler that warns about unhandled enumerators points here
  // when an action is added. Deletions, returns and cancellations share the error colour.
  switch (action) {
    case AuditAction::create: return {I::addCircleOutline, R::tertiary};
    case AuditAction::update: return {I::edit, R::primary};
    case AuditAction::delete_: return {I::deleteOutline, R::error};
    case AuditAction::login: return {I::login, R::secondary};
    case AuditAction::logout: return {I::logout, R::secondary};
    case AuditAction::sale: return {I::pointOfSale, R::primary};
    case AuditAction::return_: return {I::undo, R::error};
    case AuditAction::purchase: return {I::shoppingCart, R::secondary};
    case AuditAction::stockAdjustment: return {I::inventory, R::onSurfaceVariant};
    case AuditAction::settingsChange: return {I::settings, R::onSurfaceVariant};
    case AuditAction::openWorkingTurn: return {I::lockOpen, R::tertiary};
    case AuditAction::closeWorkingTurn: return {I::lockClock, R::onSurfaceVariant};
    case AuditAction::comandaCreate: return {I::addCircleOutline, R::tertiary};
    case AuditAction::comandaUpdate: return {I::edit, R::primary};
    case AuditAction::comandaCancel: return {I::cancel, R::error};
    case AuditAction::preSaleCreate: return {I::receipt, R::primary};
    case AuditAction::preSalePay: return {I::payment, R::tertiary};
    case AuditAction::preSaleCancel: return {I::cancel, R::error};
    case AuditAction::assignAreas: return {I::map, R::primary};
    case AuditAction::cartAction: return {I::shoppingCart, R::secondary};
    case AuditAction::exportData: return {I::download, R::onSurfaceVariant};
    case AuditAction::importData: return {I::fileUpload, R::secondary};
    case AuditAction::printTicket: return {I::print, R::onSurfaceVariant};
    case AuditAction::printDocument: return {I::description, R::onSurfaceVariant};
  }
  // Reached only by a value none of the cases names; it gets the struct's defaults, icon 0 and the
  // muted colour.
  return {};
}

// The day comes first, so these texts don't sort by time: "02/01/2026" sorts before "31/12/2025".
// The date column therefore sorts by the moment itself and uses this text for display only.
std::string formatAuditMoment(DateTime moment) {
  const auto seconds = static_cast<std::time_t>(moment.secondsSinceEpoch());
  std::tm parts{};
  // Converts to the process's local time zone. The result goes into a local struct, so unlike
  // localtime no shared buffer is involved.
  localtime_r(&seconds, &parts);
  char text[64];
  // In std::tm months count from 0 and years from 1900: tm_mon 4 and tm_year 126 print as 05 and
  // 2026. A four-digit year makes 19 characters, well within the buffer, and snprintf would cut a
  // longer text short.
  std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", parts.tm_mday, parts.tm_mon + 1,
                parts.tm_year + 1900, parts.tm_hour, parts.tm_min, parts.tm_sec);
  return text;
}

std::vector<SortableColumn<AuditLog>> auditLogColumns(const AppLocalizations& l10n, const UserNames& users) {
  using Row = AuditLog;
  // The map is captured by copy because the columns may outlive the reference passed in. The
  // localizations are used only while the columns are built, and their labels are copied into
  // strings.
  auto userName = [users](const Row& row) { return auditLogUserName(row, users); };
  // An entry without a role gives an empty text here, which is what the role column sorts by.
  auto roleLabel = [](const Row& row) { return row.userRole ? label(*row.userRole) : std::string(); };
  std::vector<SortableColumn<Row>> columns;
  // Beside both menus a 1280-pixel window leaves the log about 800 pixels:
  // the id is measured like the other lists' ids, and the user, the role and
  // the details give way (ellipsized, whole in their tooltips) before the
  // log scrolls sideways.
  columns.push_back({.label = std::string(l10n.sFecha()),
                     .sortValue = [](const Row& r) -> TableSortValue { return r.createdAt; },
                     .displayValue = [](const Row& r) { return formatAuditMoment(r.createdAt); }});
  // Sorting uses the whole id, whatever the display function makes of it.
  columns.push_back({.label = "ID",
                     .sortValue = [](const Row& r) -> TableSortValue { return r.id; },
                     .displayValue = [](const Row& r) { return copyableIdWidthText(r.id); }});
  // Sorts by the action's label, so the order is that of the words shown and not that of the enum.
  columns.push_back({.label = std::string(l10n.sAccion()),
                     .sortValue = [](const Row& r) -> TableSortValue { return label(r.action); }});
  columns.push_back({.label = std::string(l10n.sUsuario()),
                     .sortValue = [userName](const Row& r) -> TableSortValue { return userName(r); },
                     .minWidth = 88,
                     .squeezeTo = 88});
  columns.push_back({.label = std::string(l10n.sRol()),
                     .sortValue = [roleLabel](const Row& r) -> TableSortValue { return roleLabel(r); },
                     .displayValue = [roleLabel](const Row& r) {
                       const std::string role = roleLabel(r);
                       // The dash is for display only, so that the cell isn't blank; entries
                       // without a role still sort together as empty text.
                       return role.empty() ? std::string("-") : role;
                     },
                     .minWidth = 70,
                     .squeezeTo = 70});
  // The summary is worked out from the entry whenever the value is asked for; nothing is stored in
  // the column.
  columns.push_back({.label = std::string(l10n.sDetalles()),
                     .sortValue = [](const Row& r) -> TableSortValue { return auditLogSummary(r); },
                     .squeezeTo = 100});
  return columns;
}

std::string auditLogFilterDescription(const AppLocalizations& l10n, const AuditLogSearch& filter,
                                      const std::optional<UserNames>& users) {
  std::optional<std::string> user;
  if (filter.userId) {
    // An unset map and an empty one differ: unset means no names are available, so the id stands
    // in, while an empty map has loaded, matches nobody and leaves the user out of the line.
    if (!users) {
      user = *filter.userId;
    } else if (auto found = users->find(*filter.userId); found != users->end()) {
      user = found->second;
    }
  }
  std::optional<std::string> action;
  if (filter.action) action = label(*filter.action);
  std::optional<std::string> search;
  // An empty search text is the filter's way of saying no search, so it is turned into an unset
  // value here.
  if (!filter.searchQuery.empty()) search = filter.searchQuery;
  // The order of these pairs is the order they are handed over in: dates, action, user, search.
  // The action and search labels come from the localizations, the other two are fixed texts.
  return buildFilterDescription(l10n, {{"Fecha", formatDateRange(l10n, filter.startDate, filter.endDate)},
                                       {std::string(l10n.sAccion()), action},
                                       {"Usuario", user},
                                       {std::string(l10n.sBusqueda()), search}});
}

}  // namespace tarvex
