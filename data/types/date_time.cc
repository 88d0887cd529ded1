// SPDX-License-Identifier: MIT
#include "data/types/date_time.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <regex>
#include <stdexcept>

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

DateTime DateTime::parse(const std::string& text) {
  // Date: signed 4-6 digit year, month, day, with or without "-".
  // Time after "T" or a space: hour, optional minutes and seconds (with or
  // without ":"), optional fraction after "." or ","; then an optional zone.
  static const std::regex pattern(
      R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[Tt ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)");
  std::smatch m;
  if (!std::regex_match(text, m, pattern)) {
    throw std::invalid_argument("Invalid date format: " + text);
  }
  const std::int64_t year = std::stoll(m[1].str());
  const int month = std::stoi(m[2].str());
  const int day = std::stoi(m[3].str());
  const int hour = m[4].matched ? std::stoi(m[4].str()) : 0;
  const int minute = m[5].matched ? std::stoi(m[5].str()) : 0;
  const int second = m[6].matched ? std::stoi(m[6].str()) : 0;
  std::int64_t fraction = 0;
  if (m[7].matched) {
    std::string digits = m[7].str().substr(0, 6);
    digits.append(6 - digits.size(), '0');
    fraction = std::stoll(digits);
  }
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 24 || minute > 59 || second > 59) {
    throw std::invalid_argument("Invalid date format: " + text);
  }
  // Out-of-range fields roll over as in the usual calendar arithmetic.
  const std::int64_t wallSeconds = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
                                   hour * 3600 + minute * 60 + second;
  if (m[8].matched) {
    std::int64_t offset = 0;
    if (m[9].matched) {
      offset = std::stoll(m[10].str()) * 3600 + (m[11].matched ? std::stoll(m[11].str()) * 60 : 0);
      if (m[9].str() == "-") {
        offset = -offset;
      }
    }
    return fromMicroseconds((wallSeconds - offset) * 1000000 + fraction, true);
  }
  // Local wall time: find the instant whose local offset matches (two passes
  // settle the offset across a daylight-saving change).
  std::int64_t guess = wallSeconds - localOffsetAt(wallSeconds);
  guess = wallSeconds - localOffsetAt(guess);
  return fromMicroseconds(guess * 1000000 + fraction, false);
}

}  // namespace tarvex
