// SPDX-License-Identifier: MIT
#pragma once
// How the server dashboard writes its figures: sizes, counts, durations and
// how long ago a device was last heard from (a point as decimal separator).
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvex {

class AppLocalizations;
struct ClientInfo;

/// "1023 B", "1.0 KB", "1.5 MB", "2.0 GB".
std::string formatDashboardBytes(std::int64_t bytes);
/// "999", "1.0K", "1.5M".
std::string formatDashboardCount(std::int64_t count);
/// "59s", "1m 1s", "1h 1m 1s".
std::string formatDashboardDuration(std::chrono::seconds duration);
/// "ahora", "hace 59s", "hace 1m", "hace 2h" for the time elapsed since.
std::string formatDashboardTimeAgo(const AppLocalizations& messages, std::chrono::seconds elapsed);

/// A connected device's line: its name, " · " and the signed-in user's when
/// there is one.
std::string connectedClientTitle(const ClientInfo& client);
/// "IP: … · Ping: …ms · Conectado: … · Última actividad: …" as of `now`.
std::string connectedClientSubtitle(const AppLocalizations& messages, const ClientInfo& client,
                                    std::chrono::system_clock::time_point now);

/// The addresses the dashboard names: each non-loopback, non-link-local
/// one, in the system's order; the single text "Desconocida" when there is none.
std::vector<std::string> dashboardAddresses(const AppLocalizations& messages, const std::vector<std::string>& addresses);

}  // namespace tarvex
