// SPDX-License-Identifier: MIT
#pragma once
// The one line the audit-log table shows (and sorts by) for an entry: read
// from its action, entity type, entity id and the short free texts the audit
// writers store. A change set (JSON) or an embedded picture is never shown.
#include <optional>
#include <string>

#include "data/tables/audit_logs.h"

namespace tarvex {

/// The entry's summary in the process's current language; never empty.
std::string auditLogSummary(const AuditLog& entry);

/// A settings change: the key's label with the readable value, the value
/// alone, or "<label> actualizado" for a value too long to show.
std::string auditSettingSummary(const std::optional<std::string>& key, const std::optional<std::string>& value);

/// The readable form of a setting's value ("dark" → "Dark"), or none.
std::optional<std::string> auditSettingValueLabel(const std::optional<std::string>& key, const std::string& value);

}  // namespace tarvex
