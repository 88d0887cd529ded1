// SPDX-License-Identifier: MIT
#include "data/types/date_time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace tarvex {
namespace {

// Checks how a DateTime is written and read back: UTC instants against fixed texts, local ones by
// a round trip, and parsing by comparing two spellings of the same text. Instants are given and
// compared as microseconds since the epoch, so no digit of the fraction can get lost unnoticed.
TEST(DateTimeTextTest, UtcInstantsHaveTheirFixedForm) {
  // The fraction has three digits when the microseconds below the millisecond are zero, otherwise
  // six: 120000 gives ".120", 7 gives ".000007".
  const struct {
    std::int64_t micros;
    const char* text;
  } cases[] = {
      {0, "1970-01-01 00:00:00.000Z"},
      {1714557600123456, "2024-05-01 10:00:00.123456Z"},
      {1714557600120000, "2024-05-01 10:00:00.120Z"},
      {1714557600000007, "2024-05-01 10:00:00.000007Z"},
      {951868799999000, "2000-02-29 23:59:59.999Z"},
      {-62135596800000000, "0001-01-01 00:00:00.000Z"},
      {253402300800000000, "10000-01-01 00:00:00.000Z"},  // past four digits of year
  };
  for (const auto& [micros, text] : cases) {
    const DateTime instant = DateTime::fromMicroseconds(micros, true);
    EXPECT_EQ(instant.toString(), text);
    std::string iso = text;
    // The two forms differ in this one character, so the expected ISO text is made from the other.
    iso[iso.find(' ')] = 'T';
    EXPECT_EQ(instant.toIso8601(), iso);
  }
}

TEST(DateTimeTextTest, LocalInstantsReadBackWithoutAZone) {
  // The local text depends on the machine's time zone, so no fixed text is expected: the instant
  // must survive writing and parsing.
  for (const std::int64_t micros : {std::int64_t{0}, std::int64_t{1714557600123456}, std::int64_t{1735689599999000}}) {
    const DateTime instant = DateTime::fromMicroseconds(micros, false);
    const std::string text = instant.toIso8601();
    EXPECT_EQ(text.find('Z'), std::string::npos) << text;
    EXPECT_EQ(DateTime::parse(text).microsecondsSinceEpoch(), micros) << text;
  }
}

// The form terminals write ("T" between date and time) is read by position;
// its twin with a blank goes through the general pattern: both give the same
// instant and holding, or the same refusal.
TEST(DateTimeTextTest, TheEverydayFormReadsAsTheGeneralPatternReadsIt) {
  const char* texts[] = {
      "2024-05-01T10:00:00",        "2024-05-01T10:00:00.5",       "2024-05-01T10:00:00.123",
      "2024-05-01T10:00:00.123456", "2024-05-01T10:00:00.1234567", "2024-05-01T10:00:00Z",
      "2024-05-01T10:00:00.25z",    "2024-05-01T10:00:00+02:00",   "2024-05-01T10:00:00.5-01:30",
      "2024-02-31T24:59:59",        "0001-01-01T00:00:00Z",        "2024-05-01T10:00:00+0200",
      "2024-13-01T10:00:00",        "2024-05-01T10:60:00",         "2024-05-01T10:00:00.",
      "2024-05-01T10:00:00Zx",      "2024-05-01T10:00:00+02:0",
  };
  // Turns an instant, its UTC or local holding and a refusal into one string, so that a single
  // comparison covers all three.
  const auto read = [](const std::string& text) -> std::string {
    try {
      const DateTime instant = DateTime::parse(text);
      return std::to_string(instant.microsecondsSinceEpoch()) + (instant.isUtc() ? " utc" : " local");
    } catch (const std::invalid_argument&) {
      return "refused";
    }
  };
  for (const std::string text : texts) {
    std::string twin = text;
    // The date takes ten characters, so index 10 is the separator.
    twin[10] = ' ';
    EXPECT_EQ(read(text), read(twin)) << text;
  }
  // Two equal readings could both be wrong, so two results are fixed: 10:00:00.5 at +02:00 is
  // 08:00:00.5 in UTC.
  EXPECT_EQ(read("2024-05-01T10:00:00.5+02:00"), "1714550400500000 utc");
  EXPECT_EQ(read("2024-05-01T10:00:00."), "refused");
}

}  // namespace
}  // namespace tarvex
