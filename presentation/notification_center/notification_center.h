// SPDX-License-Identifier: MIT
#pragma once
// The in-app inbox behind the bell: notices kept in memory for the life of
// the process, newest first. Its one source is the update state: each newly
// available version adds one notice ("update:<version>"), once per process.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/async/clock.h"
#include "core/providers/notifier.h"
#include "core/providers/provider.h"
#include "core/streams/stream.h"
#include "core/streams/subscription.h"
#include "network/update/update_manifest.h"

namespace tarvex {

struct UpdateState;

/// The looks of a notice, in this order; only `update` is ever made.
enum class NotificationType { info, success, warning, error, update };

struct NotificationItem {
  std::string id;
  std::string title;
  std::string body;
  Clock::TimePoint createdAt;
  NotificationType type = NotificationType::info;
  bool read = false;

  bool operator==(const NotificationItem&) const = default;
};

/// The badge's text for `unread` notices: none at 0, the count below 100, "99+" from 100.
std::optional<std::string> notificationBadgeText(std::size_t unread);

/// A notice's age: "ahora" under a minute, then "5m", "3h", "2d" (units cut toward zero).
std::string notificationAge(Clock::TimePoint createdAt, Clock::TimePoint now);

class NotificationCenter : public Notifier<std::vector<NotificationItem>> {
 public:
  /// Follows `updates` from now on (its current value is not registered).
  NotificationCenter(Stream<UpdateState> updates, std::shared_ptr<Clock> clock);

  void add(NotificationItem item);
  void markRead(const std::string& id);
  void markAllRead();
  std::size_t unreadCount() const;
  const std::shared_ptr<Clock>& clock() const { return clock_; }

 private:
  void registerUpdate(const UpdateManifest& manifest);

  std::shared_ptr<Clock> clock_;
  std::optional<std::string> lastVersion_;
  Subscription updates_;
};

extern const NotifierProvider<NotificationCenter> notificationCenterProvider;

}  // namespace tarvex
