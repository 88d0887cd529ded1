// SPDX-License-Identifier: MIT
#pragma once
// The desktop notification of a kitchen order that has become ready: shown
// once per order on every terminal where someone is signed in.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "core/async/task.h"
#include "core/l10n/app_localizations.h"
#include "core/platform/desktop_notifications.h"
#include "core/providers/provider.h"

namespace tarvex {

/// The notification id of an order: h = h × 31 + u over the UTF-16 code units
/// of the id, kept in 31 bits ("abc" gives 96354).
std::uint32_t comandaNotificationIdFor(std::string_view comandaId);

/// "Area: <name> · <n> items · Go pick it up" in the catalogue's language.
std::string comandaReadyNotificationBody(const std::string& areaName, int itemCount, const AppLocalizations& l10n);

/// @brief Shows the ready notifications and remembers the orders already
/// announced (or already ready when watching began), for the life of the
/// process: the set survives sign-out and sign-in.
class ComandaNotificationService {
 public:
  explicit ComandaNotificationService(std::shared_ptr<DesktopNotifications> notifications);

  /// Marks the facility ready once; a failure leaves it unmarked, so the next
  /// call tries again.
  Task<void> initialize();
  /// Shows the notification of a ready order unless it was announced; the
  /// order counts as announced only once the desktop accepted it.
  Task<void> notifyComandaReady(std::string areaName, std::string comandaId, std::string displayId, int itemCount,
                                std::shared_ptr<const AppLocalizations> l10n);

  bool isAnnounced(const std::string& comandaId) const { return announced_.count(comandaId) > 0; }
  void markAnnounced(const std::string& comandaId) { announced_.insert(comandaId); }
  /// Forgets every order not in `ready` (delivered, cancelled or gone).
  void keepOnly(const std::set<std::string>& ready);

 private:
  std::shared_ptr<DesktopNotifications> notifications_;
  bool initialized_ = false;
  std::set<std::string> announced_;
};

/// One service for the life of the state container.
extern const Provider<std::shared_ptr<ComandaNotificationService>> comandaNotificationServiceProvider;

/// Follows the active orders of every area while someone is signed in and
/// announces each order that becomes ready once; built again on every change
/// of the sign-in. Each event is the number of lists handled so far; it ends
/// (after one event) when nobody is signed in or there is no area, and ends
/// with the error when anything on the way fails. Read once by the root app;
/// never disposed.
extern const StreamProvider<int> comandaReadyNotificationWatcherProvider;

}  // namespace tarvex
