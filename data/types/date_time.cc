// SPDX-License-Identifier: MIT
#include "data/types/date_time.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string_view>

namespace tarvex {
namespace {

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The local-time offset from UTC, in seconds, in force at a UTC instant.
std::int64_t localOffsetAt(std::int64_t utcSeconds) {
  std::time_t t = static_cast<std::time_t>(utcSeconds);
  std::tm local{};
  localtime_r(&t, &local);
  return local.tm_gmtoff;
}

// Writes `value` (0 <= value < 10^width) as `width` digits from `at`.
void putDigits(std::string& text, std::size_t at, int width, int value) {
  for (int i = width - 1; i >= 0; --i) {
    text[at + static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

}  // namespace

DateTime DateTime::now() {
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  return fromMicroseconds(micros, false);
}

std::string DateTime::toString() const {
  const std::int64_t seconds = secondsSinceEpoch();
  const std::int64_t micros = micros_ - seconds * 1000000;
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm parts{};
  if (utc_) {
    gmtime_r(&t, &parts);
  } else {
    localtime_r(&t, &parts);
  }
  const long long year = static_cast<long long>(parts.tm_year) + 1900;
  if (year >= 0 && year <= 9999 && micros >= 0 && micros < 1000000) {
    // The everyday case without printf: rows and frames format many dates.
    std::string text = "0000-00-00 00:00:00.000";
    putDigits(text, 0, 4, static_cast<int>(year));
    putDigits(text, 5, 2, parts.tm_mon + 1);
    putDigits(text, 8, 2, parts.tm_mday);
    putDigits(text, 11, 2, parts.tm_hour);
    putDigits(text, 14, 2, parts.tm_min);
    putDigits(text, 17, 2, parts.tm_sec);
    putDigits(text, 20, 3, static_cast<int>(micros / 1000));
    if (micros % 1000 != 0) {
      text += "000";
      putDigits(text, 23, 3, static_cast<int>(micros % 1000));
    }
    if (utc_) text += 'Z';
    return text;
  }
  char buffer[64];
  int n = std::snprintf(buffer, sizeof buffer, "%s%04lld-%02d-%02d %02d:%02d:%02d.%03d", year < 0 ? "-" : "",
                        year < 0 ? -year : year, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min,
                        parts.tm_sec, static_cast<int>(micros / 1000));
  std::string text(buffer, static_cast<std::size_t>(n));
  if (micros % 1000 != 0) {
    std::snprintf(buffer, sizeof buffer, "%03d", static_cast<int>(micros % 1000));
    text += buffer;
  }
  if (utc_) {
    text += 'Z';
  }
  return text;
}

std::string DateTime::toIso8601() const {
  std::string text = toString();
  const std::size_t blank = text.find(' ');
  if (blank != std::string::npos) text[blank] = 'T';
  return text;
}

namespace {

// The parts of a date text, as the pattern of DateTime::parse captures them.
struct DateParts {
  std::int64_t year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  std::int64_t fraction = 0;  // microseconds
  bool zoned = false;
  std::int64_t offset = 0;  // seconds east of UTC
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int twoDigitsAt(std::string_view text, std::size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); }

// The first six digits of a fraction of a second, as microseconds.
std::int64_t microsecondsOf(std::string_view digits) {
  std::int64_t micros = 0;
  for (std::size_t i = 0; i < 6; ++i) micros = micros * 10 + (i < digits.size() ? digits[i] - '0' : 0);
  return micros;
}

// The form every terminal writes, "2024-05-01T10:00:00" with an optional
// ".fraction" and an optional "Z" or "+hh:mm", read by position: its parts
// are the ones the pattern captures from it. None for any other form.
std::optional<DateParts> everydayParts(std::string_view text) {
  if (text.size() < 19) return std::nullopt;
  for (const std::size_t at : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18}) {
    if (!isDigit(text[at])) return std::nullopt;
  }
  if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':') return std::nullopt;
  DateParts parts;
  parts.year = twoDigitsAt(text, 0) * 100 + twoDigitsAt(text, 2);
  parts.month = twoDigitsAt(text, 5);
  parts.day = twoDigitsAt(text, 8);
  parts.hour = twoDigitsAt(text, 11);
  parts.minute = twoDigitsAt(text, 14);
  parts.second = twoDigitsAt(text, 17);
  std::size_t at = 19;
  if (at < text.size() && text[at] == '.') {
    std::size_t end = at + 1;
    while (end < text.size() && isDigit(text[end])) ++end;
    if (end == at + 1) return std::nullopt;
    parts.fraction = microsecondsOf(text.substr(at + 1, end - at - 1));
    at = end;
  }
  if (at == text.size()) return parts;
  parts.zoned = true;
  if ((text[at] == 'Z' || text[at] == 'z') && at + 1 == text.size()) return parts;
  if ((text[at] == '+' || text[at] == '-') && at + 6 == text.size() && isDigit(text[at + 1]) &&
      isDigit(text[at + 2]) && text[at + 3] == ':' && isDigit(text[at + 4]) && isDigit(text[at + 5])) {
    parts.offset = twoDigitsAt(text, at + 1) * 3600 + twoDigitsAt(text, at + 4) * 60;
    if (text[at] == '-') parts.offset = -parts.offset;
    return parts;
  }
  return std::nullopt;
}

DateParts patternParts(const std::string& text) {
  // Date: signed 4-6 digit year, month, day, with or without "-".
  // Time after "T" or a space: hour, optional minutes and seconds (with or
  // without ":"), optional fraction after "." or ","; then an optional zone.
  static const std::regex pattern(
      R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[Tt ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)");
  std::smatch m;
  if (!std::regex_match(text, m, pattern)) {
    throw std::invalid_argument("Invalid date format: " + text);
  }
  DateParts parts;
  parts.year = std::stoll(m[1].str());
  parts.month = std::stoi(m[2].str());
  parts.day = std::stoi(m[3].str());
  parts.hour = m[4].matched ? std::stoi(m[4].str()) : 0;
  parts.minute = m[5].matched ? std::stoi(m[5].str()) : 0;
  parts.second = m[6].matched ? std::stoi(m[6].str()) : 0;
  if (m[7].matched) parts.fraction = microsecondsOf(m[7].str());
  parts.zoned = m[8].matched;
  if (m[9].matched) {
    parts.offset = std::stoll(m[10].str()) * 3600 + (m[11].matched ? std::stoll(m[11].str()) * 60 : 0);
    if (m[9].str() == "-") parts.offset = -parts.offset;
  }
  return parts;
}

}  // namespace

DateTime DateTime::parse(const std::string& text) {
  const std::optional<DateParts> everyday = everydayParts(text);
  const DateParts p = everyday ? *everyday : patternParts(text);
  if (p.month < 1 || p.month > 12 || p.day < 1 || p.day > 31 || p.hour > 24 || p.minute > 59 || p.second > 59) {
    throw std::invalid_argument("Invalid date format: " + text);
  }
  // Out-of-range fields roll over as in the usual calendar arithmetic.
  const std::int64_t wallSeconds =
      daysFromCivil(p.year, static_cast<unsigned>(p.month), static_cast<unsigned>(p.day)) * 86400 + p.hour * 3600 +
      p.minute * 60 + p.second;
  if (p.zoned) return fromMicroseconds((wallSeconds - p.offset) * 1000000 + p.fraction, true);
  // Local wall time: find the instant whose local offset matches (two passes
  // settle the offset across a daylight-saving change).
  std::int64_t guess = wallSeconds - localOffsetAt(wallSeconds);
  guess = wallSeconds - localOffsetAt(guess);
  return fromMicroseconds(guess * 1000000 + p.fraction, false);
}

}  // namespace tarvex
