// SPDX-License-Identifier: MIT
#include "presentation/notification_center/notification_center.h"

#include <gtest/gtest.h>

#include "core/streams/latest_value.h"
#include "presentation/update/update_notifier.h"
#include "support/manual_clock.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;

// Feeds update states into a notification center through a LatestValue and checks which of them
// become notices. A notice is keyed by its version, so later states of the same version add
// nothing, while a new version goes to the front as unread. The test then marks notices one by one
// and all at once, and checks that older read marks survive a new arrival.
UpdateState availableState(std::string version, UpdateStatus status = UpdateStatus::available) {
  return UpdateState{.status = status,
                     .manifest = UpdateManifest(std::move(version), {}, {}, {}, std::nullopt, false)};
}

TEST(NotificationCenter, OneNoticePerNewVersionNewestFirstAndReadMarks) {
  auto clock = std::make_shared<testing::ManualClock>();
  LatestValue<UpdateState> updates(availableState("2.3.0"));
  NotificationCenter centre(updates.stream(), clock);
  EXPECT_TRUE(centre.state().empty());  // what was available at creation is not registered

  updates.set(availableState("2.4.0"));
  updates.set(availableState("2.4.0", UpdateStatus::downloading));
  updates.set(availableState("2.4.0", UpdateStatus::ready));
  ASSERT_EQ(centre.state().size(), 1u);
  EXPECT_EQ(centre.state()[0].id, "update:2.4.0");
  EXPECT_EQ(centre.state()[0].title, "Update available");
  EXPECT_EQ(centre.state()[0].body, "Version 2.4.0 available.");
  EXPECT_EQ(centre.state()[0].type, NotificationType::update);
  EXPECT_EQ(centre.unreadCount(), 1u);

  // An id that matches no notice leaves the list as it was.
  const auto before = centre.state();
  centre.markRead("update:9.9.9");
  EXPECT_EQ(centre.state(), before);
  centre.markAllRead();
  EXPECT_EQ(centre.unreadCount(), 0u);

  // Version 2.4.0 comes back from ready to available after its notice was read; it gets no second
  // notice.
  updates.set(availableState("2.4.0"));
  EXPECT_EQ(centre.state().size(), 1u);
  clock->advance(5min);
  updates.set(availableState("2.5.0"));
  ASSERT_EQ(centre.state().size(), 2u);
  EXPECT_EQ(centre.state()[0].id, "update:2.5.0");
  EXPECT_FALSE(centre.state()[0].read);
  EXPECT_TRUE(centre.state()[1].read);
  centre.markRead("update:2.5.0");
  EXPECT_EQ(centre.unreadCount(), 0u);
}

}  // namespace
}  // namespace tarvex
