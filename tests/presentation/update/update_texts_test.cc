// SPDX-License-Identifier: MIT
#include "presentation/update/update_texts.h"

#include <gtest/gtest.h>

#include "core/l10n/app_localizations.h"
#include "presentation/notification_center/notification_center.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;

// Checks the short texts made from update progress, update status and notification times. Each
// function is called directly with fixed values, so the tables below are the rules: progress and
// age are cut down to whole units, never rounded up, and nothing to show gives either a text
// without a number or no text at all.
TEST(UpdateTexts, ProgressIsCutToAWholePercentAndAbsentAtZero) {
  const auto l10n = currentL10n();
  struct Case {
    double progress;
    std::string dialog, banner;
  };
  // Rounding would turn 0.4256 into 43% and show 100% at 0.999, before the download has ended.
  for (const Case& c : std::vector<Case>{{0.0, "Descargando...", "Downloading update..."},
                                         {0.4256, "Descargando... 42%", "Downloading update... 42%"},
                                         {0.999, "Descargando... 99%", "Downloading update... 99%"},
                                         {1.0, "Descargando... 100%", "Downloading update... 100%"}}) {
    EXPECT_EQ(updateDialogProgressText(c.progress), c.dialog) << c.progress;
    EXPECT_EQ(updateBannerText(*l10n, c.progress), c.banner) << c.progress;
  }
  // With the last argument false the section says that updates are off; with true a failed state
  // shows its own error text.
  EXPECT_EQ(updateSectionStatusText(*l10n, UpdateState{}, false),
            "Updates are off: this build has no update manifest address configured.");
  UpdateState failed{.status = UpdateStatus::error, .error = "HTTP 404 while downloading the update"};
  EXPECT_EQ(updateSectionStatusText(*l10n, failed, true), "HTTP 404 while downloading the update");
}

TEST(NotificationTexts, BadgeAndAge) {
  EXPECT_EQ(notificationBadgeText(0), std::nullopt);
  EXPECT_EQ(notificationBadgeText(1), "1");
  EXPECT_EQ(notificationBadgeText(99), "99");
  EXPECT_EQ(notificationBadgeText(100), "99+");
  const Clock::TimePoint now(std::chrono::seconds(1767268800));
  struct Case {
    Clock::Duration ago;
    const char* text;
  };
  // Less than a minute has no number. Above that the largest whole unit is taken: 61 minutes give
  // 1h, and 25 hours give 1d. Days are the largest unit, so nine of them stay 9d.
  for (const Case& c : std::vector<Case>{{0s, "ahora"},
                                         {59s, "ahora"},
                                         {3min, "3m"},
                                         {59min + 59s, "59m"},
                                         {61min, "1h"},
                                         {23h + 59min, "23h"},
                                         {25h, "1d"},
                                         {24h * 9, "9d"}})
    EXPECT_EQ(notificationAge(now - c.ago, now), c.text);
}

}  // namespace
}  // namespace tarvex
