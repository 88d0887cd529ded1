// SPDX-License-Identifier: MIT
#include "presentation/sync/server_dashboard_format.h"

#include <cstdio>

#include "core/l10n/app_localizations.h"
#include "network/sync/client_info.h"

namespace tarvex {
namespace {

// Turns the dashboard's raw figures into short display text. Sizes and counts choose their unit by
// thresholds and share one helper for the decimal. A client's subtitle measures its connection and
// its last activity against the same given moment and passes the two spans to the duration and
// time-ago writers. The functions keep no state between calls.
std::string oneDecimal(double value, const char* unit) {
  char text[48];
  std::snprintf(text, sizeof text, "%.1f%s", value, unit);  // the C locale: a point
  return text;
}

}  // namespace

// Units step by 1024: 1536 bytes give 1536 / 1024, "1.5 KB". The cast comes before the division,
// which would otherwise drop the fraction.
std::string formatDashboardBytes(std::int64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " B";
  if (bytes < 1048576) return oneDecimal(static_cast<double>(bytes) / 1024, " KB");
  if (bytes < 1073741824) return oneDecimal(static_cast<double>(bytes) / 1048576, " MB");
  return oneDecimal(static_cast<double>(bytes) / 1073741824, " GB");
}

// Units step by 1000 here, not 1024: 1500 gives "1.5K".
std::string formatDashboardCount(std::int64_t count) {
  if (count < 1000) return std::to_string(count);
  if (count < 1000000) return oneDecimal(static_cast<double>(count) / 1000, "K");
  return oneDecimal(static_cast<double>(count) / 1000000, "M");
}

// A negative span counts as 0 and gives "0s". Once a larger unit shows, the smaller ones stay even
// at zero: 3605 seconds give "1h 0m 5s".
std::string formatDashboardDuration(std::chrono::seconds duration) {
  const std::int64_t total = duration.count() < 0 ? 0 : duration.count();
  const std::int64_t hours = total / 3600, minutes = total % 3600 / 60, seconds = total % 60;
  if (hours >= 1)
    return std::to_string(hours) + "h " + std::to_string(minutes) + "m " + std::to_string(seconds) + "s";
  if (minutes >= 1) return std::to_string(minutes) + "m " + std::to_string(seconds) + "s";
  return std::to_string(seconds) + "s";
}

std::string formatDashboardTimeAgo(const AppLocalizations& messages, std::chrono::seconds elapsed) {
  const std::int64_t seconds = elapsed.count();
  // Negative values land here too, so a moment slightly ahead of the clock reads as now.
  if (seconds < 5) return std::string(messages.syncTimeAgoNow());
  if (seconds < 60) return messages.syncTimeAgoSeconds(seconds);
  // Part units are dropped: 3599 seconds are 59 minutes, 3600 are 1 hour. Hours are the largest
  // unit, so two days read as 48 hours.
  if (seconds / 60 < 60) return messages.syncTimeAgoMinutes(seconds / 60);
  return messages.syncTimeAgoHours(seconds / 3600);
}

std::string connectedClientTitle(const ClientInfo& client) {
  if (client.userName && !client.userName->empty()) return client.deviceName + " · " + *client.userName;
  return client.deviceName;
}

std::string connectedClientSubtitle(const AppLocalizations& messages, const ClientInfo& client,
                                    std::chrono::system_clock::time_point now) {
  const std::int64_t nowMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  const auto since = [nowMs](const DateTime& moment) {
    // Division drops the part second: 1999 ms count as 1 second.
    return std::chrono::seconds((nowMs - moment.millisecondsSinceEpoch()) / 1000);
  };
  const std::string latency = client.latencyMs ? std::to_string(*client.latencyMs) + "ms" : "—";
  return messages.syncClientInfo(formatDashboardDuration(since(client.connectedAt)), client.remoteAddress,
                                 formatDashboardTimeAgo(messages, since(client.lastSeen)), latency);
}

std::vector<std::string> dashboardAddresses(const AppLocalizations& messages,
                                            const std::vector<std::string>& addresses) {
  std::vector<std::string> shown;
  for (const std::string& address : addresses)
    if (!address.empty()) shown.push_back(address);
  // The result therefore holds at least one text, and callers need no case for an empty list.
  if (shown.empty()) shown.emplace_back(messages.sDesconocida());
  return shown;
}

}  // namespace tarvex
