// SPDX-License-Identifier: MIT
#include "presentation/root/clock_text.h"

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <chrono>
#include <memory>
#include <utility>

#include "core/l10n/icu_text.h"

namespace tarvex {
namespace {

// Renders an instant as the clock's two lines of text in one language and time zone. clockText
// resolves the locale and the zone once, then calls format for each piece, which builds a fresh
// ICU formatter and converts the result to UTF-8. A formatter that cannot be built yields an empty
// piece instead of an error.
std::string format(const char* pattern, UDate at, const icu::Locale& locale, const icu::TimeZone& zone,
                   bool capitalize) {
  UErrorCode status = U_ZERO_ERROR;
  icu::SimpleDateFormat formatter(icu::UnicodeString(pattern), locale, status);
  if (U_FAILURE(status)) return {};
  formatter.setTimeZone(zone);
  icu::UnicodeString text;
  formatter.format(at, text);
  return utf8Text(std::move(text), capitalize);
}

}  // namespace

ClockText clockText(Clock::TimePoint now, std::string_view localeName, const std::optional<std::string>& timeZoneId) {
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  const UDate at = static_cast<UDate>(millis);
  const icu::Locale locale(std::string(localeName).c_str());
  // Both ICU factories hand over a zone the caller owns, hence the unique_ptr. An unknown id gives
  // ICU's GMT-like unknown zone, not null.
  std::unique_ptr<icu::TimeZone> zone(timeZoneId ? icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(*timeZoneId))
                                                 : icu::TimeZone::createDefault());
  ClockText text;
  text.time = format("HH:mm:ss", at, locale, *zone, false);
  // Three calls, so that weekday and month ask for capitalizing while the day number does not.
  text.date = format("EEE", at, locale, *zone, true) + ", " + format("dd", at, locale, *zone, false) + " " +
              format("MMM", at, locale, *zone, true);
  return text;
}

const Provider<std::shared_ptr<Clock>> shellClockProvider([](Ref&) { return systemClock(); },
                                                          {.name = "shellClockProvider"});

}  // namespace tarvex
