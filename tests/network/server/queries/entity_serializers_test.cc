// SPDX-License-Identifier: MIT
#include "network/server/queries/entity_serializers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/local_time.h"

namespace tarvex {
namespace {

using testing::localTime;

// Keys come back in the order Json iterates them. The list expected below is not alphabetical, so
// comparing with it pins the written order as well as the set of keys.
std::vector<std::string> keysOf(const Json& json) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  return keys;
}

const DateTime kMay1 = localTime(2024, 5, 1, 10, 0, 0);

TEST(EntitySerializers, UsersNeverCarryTheirPasswordButTheBackupFormDoes) {
  const User user{.id = "u1", .name = "Ana", .password = "pbkdf2$hash", .role = UserRole::areaWorker, .createdAt = kMay1};
  const Json json = userToJson(user, {TarvexModules::pos, TarvexModules::reports});
  // Neither avatarPath nor updatedAt is set on this user, yet both keys are expected: an unset
  // field keeps its place in the row.
  EXPECT_EQ(keysOf(json),
            (std::vector<std::string>{"id", "name", "role", "avatarPath", "modules", "createdAt", "updatedAt"}));
  EXPECT_EQ(json["modules"], (Json{"pos", "reports"}));
  EXPECT_EQ(json["role"], "areaWorker");
  EXPECT_EQ(json.dump().find("pbkdf2"), std::string::npos);
  EXPECT_EQ(userToJson(user, {})["modules"], Json::array());

  const Json backup = backupUserToJson(user, {});
  EXPECT_EQ(keysOf(backup).back(), "password");
  EXPECT_EQ(backup["password"], "pbkdf2$hash");
}

TEST(EntitySerializers, ParseSyncDate) {
  EXPECT_EQ(parseSyncDate(Json(nullptr)), std::nullopt);
  EXPECT_EQ(parseSyncDate(Json(0)), DateTime::fromMilliseconds(0));
  // A number is read as milliseconds since the epoch and gives a local time; only the text ending
  // in Z below comes back as UTC.
  EXPECT_FALSE(parseSyncDate(Json(0))->isUtc());
  EXPECT_EQ(parseSyncDate(Json(1714557600123)), DateTime::fromMilliseconds(1714557600123));
  // The text these functions write reads back as the same local wall-clock time.
  EXPECT_EQ(parseSyncDate(Json(kMay1.toIso8601())), kMay1);
  const std::optional<DateTime> utc = parseSyncDate(Json("2024-05-01T10:00:00.000Z"));
  ASSERT_TRUE(utc);
  EXPECT_TRUE(utc->isUtc());
  EXPECT_EQ(utc->toIso8601(), "2024-05-01T10:00:00.000Z");
  // A fraction, a boolean or a container counts as no date, just like unreadable text, and does
  // not throw.
  for (const Json& nothing : {Json("not a date"), Json(""), Json(1.5), Json(true), Json::array(), Json::object()}) {
    EXPECT_EQ(parseSyncDate(nothing), std::nullopt) << nothing.dump();
  }
  // A whole number too large for a DateTime is the exception: it throws instead of reading as no
  // date.
  EXPECT_THROW(parseSyncDate(Json(std::numeric_limits<std::int64_t>::max())), std::out_of_range);
}

}  // namespace
}  // namespace tarvex
