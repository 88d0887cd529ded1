// SPDX-License-Identifier: MIT
#include "presentation/notification_center/notification_center.h"

#include <algorithm>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "presentation/update/update_notifier.h"

namespace tarvex {

// Keeps the list of notices and makes the texts for their badge and age. An update state that is
// available and has a manifest goes to registerUpdate, which stops a repeated version, and then to
// add, which puts the notice in its place. Each change edits a copy of the list and hands it to
// setState, and the unread count is taken from the current list when asked.
std::optional<std::string> notificationBadgeText(std::size_t unread) {
  if (unread == 0) return std::nullopt;
  if (unread >= 100) return "99+";
  return std::to_string(unread);
}

// Tests the smallest unit first: 90 minutes gives "1h" and 25 hours "1d". A creation time after
// `now` makes the minutes zero or negative and reads "ahora".
std::string notificationAge(Clock::TimePoint createdAt, Clock::TimePoint now) {
  const auto age = now - createdAt;
  const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(age).count();
  const auto hours = std::chrono::duration_cast<std::chrono::hours>(age).count();
  const auto days = hours / 24;
  if (minutes < 1) return "ahora";
  if (hours < 1) return std::to_string(minutes) + "m";
  if (days >= 1) return std::to_string(days) + "d";
  return std::to_string(hours) + "h";
}

NotificationCenter::NotificationCenter(Stream<UpdateState> updates, std::shared_ptr<Clock> clock)
    : Notifier(std::vector<NotificationItem>{}), clock_(clock ? std::move(clock) : systemClock()) {
  // The stream replays the state it holds now: the first value is skipped.
  auto first = std::make_shared<bool>(true);
  updates_ = updates.listen([this, first](const UpdateState& state) {
    // Reads and clears the flag in one step, so only the first delivery is skipped.
    if (std::exchange(*first, false)) return;
    if (state.status == UpdateStatus::available && state.manifest) registerUpdate(*state.manifest);
  });
}

void NotificationCenter::registerUpdate(const UpdateManifest& manifest) {
  const std::string& version = manifest.latestVersion();
  // Without this stop, a repeated state of the same version would replace a notice already read
  // with an unread one.
  if (lastVersion_ == version) return;
  lastVersion_ = version;
  const auto l10n = currentL10n();
  add(NotificationItem{.id = "update:" + version,
                       .title = std::string(l10n->updateAvailableTitle()),
                       .body = std::string(l10n->sVersionArg0Disponible(version)),
                       .createdAt = clock_->now(),
                       .type = NotificationType::update,
                       .read = false});
}

void NotificationCenter::add(NotificationItem item) {
  // The new item goes in front and the sort is stable, so it stays ahead of notices with the same
  // time. An older notice with its id is left out below.
  std::vector<NotificationItem> next{item};
  for (const NotificationItem& existing : state())
    if (existing.id != item.id) next.push_back(existing);
  std::stable_sort(next.begin(), next.end(),
                   [](const NotificationItem& a, const NotificationItem& b) { return a.createdAt > b.createdAt; });
  setState(std::move(next));
}

void NotificationCenter::markRead(const std::string& id) {
  std::vector<NotificationItem> next = state();
  for (NotificationItem& item : next)
    if (item.id == id) item.read = true;
  setState(std::move(next));
}

void NotificationCenter::markAllRead() {
  std::vector<NotificationItem> next = state();
  for (NotificationItem& item : next) item.read = true;
  setState(std::move(next));
}

std::size_t NotificationCenter::unreadCount() const {
  return static_cast<std::size_t>(
      std::count_if(state().begin(), state().end(), [](const NotificationItem& item) { return !item.read; }));
}

const NotifierProvider<NotificationCenter> notificationCenterProvider(
    [](Ref& ref) {
      // Read and not watched, so that a change there does not rebuild the center and lose its
      // notices.
      auto updates = ref.read(updateProvider.notifier());
      return std::make_shared<NotificationCenter>(updates->stream(), ref.read(updateClockProvider));
    },
    {.name = "notificationCenterProvider"});

}  // namespace tarvex
