// SPDX-License-Identifier: MIT
#include "presentation/errors/error_report.h"

#include <cstdio>
#include <ctime>

#include "core/l10n/app_exception.h"
#include "core/platform/package_info.h"
#include "core/utils/utf16_length.h"
#include "presentation/errors/secret_masking.h"
#include "presentation/support/support_contact.h"

namespace tarvex {
namespace {

// Builds the plain-text report of an error and the mail link that can carry it. The header lines,
// error text and trace are joined first and masked once as a whole; the link shortens the text it
// is given and then percent-encodes it. Lengths are counted in UTF-16 units although the text is
// UTF-8, so the helpers step over whole characters. The limits fit together as 900 + 3 + 897 =
// 1800, the 3 being the line feed, ellipsis and line feed put between head and tail.
constexpr std::size_t kMailtoReportLimit = 1800;
constexpr std::size_t kMailtoHead = 900;
constexpr std::size_t kMailtoTail = 897;

AppVersionSource& versionSource() {
  static AppVersionSource source;
  return source;
}

std::string packageVersion() {
  const PackageInfo info = packageInfo();
  return info.version + "+" + info.buildNumber;
}

// UTF-8 continuation bytes have the bit form 10xxxxxx.
bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }
// Lead bytes from F0 start four-byte characters, which lie above U+FFFF and take a surrogate pair
// in UTF-16, hence two units.
std::size_t unitsOf(unsigned char lead) { return (lead >= 0xF0 && lead <= 0xF7) ? 2 : 1; }

// The byte offset after the first `units` UTF-16 units (a character that
// would be cut in two stays out).
std::size_t prefixBytes(std::string_view text, std::size_t units) {
  std::size_t seen = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // With one unit left and a two-unit character next, the loop stops before it, so the prefix
    // may be one unit short.
    if (seen + unitsOf(lead) > units) break;
    seen += unitsOf(lead);
    ++at;
    while (at < text.size() && isContinuation(static_cast<unsigned char>(text[at]))) ++at;
  }
  return at;
}

// The byte offset where the last `units` UTF-16 units begin.
std::size_t suffixStart(std::string_view text, std::size_t units) {
  std::size_t seen = 0;
  std::size_t at = text.size();
  while (at > 0) {
    // Steps back from the character's last byte to its lead: for E2 80 A6 it passes A6 and 80,
    // stops at E2 and counts the character once.
    std::size_t lead = at - 1;
    while (lead > 0 && isContinuation(static_cast<unsigned char>(text[lead]))) --lead;
    const std::size_t count = unitsOf(static_cast<unsigned char>(text[lead]));
    if (seen + count > units) break;
    seen += count;
    at = lead;
  }
  return at;
}

}  // namespace

void setAppVersionSource(AppVersionSource source) { versionSource() = std::move(source); }

std::string appVersion() {
  // A version that cannot be read must not keep the error report itself from being built.
  try {
    return versionSource() ? versionSource()() : packageVersion();
  } catch (...) {
    return "unknown";
  }
}

std::string formatReportTime(std::chrono::system_clock::time_point at) {
  using namespace std::chrono;
  const auto sinceEpoch = duration_cast<microseconds>(at.time_since_epoch());
  auto seconds = duration_cast<std::chrono::seconds>(sinceEpoch);
  auto micros = (sinceEpoch - seconds).count();
  // duration_cast rounds toward zero, so a time before 1970 leaves a negative remainder: -1.25 s
  // splits into -1 s and -250000 µs, corrected here to -2 s and 750000 µs.
  if (micros < 0) {
    micros += 1'000'000;
    seconds -= std::chrono::seconds(1);
  }
  const std::time_t whole = static_cast<std::time_t>(seconds.count());
  std::tm local{};
  localtime_r(&whole, &local);
  char text[48];
  std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  std::string out(text, length);
  const auto threeDigits = [](long long value) {
    std::string digits = std::to_string(value % 1000);
    return std::string(3 - digits.size(), '0') + digits;
  };
  // The padding keeps the places right: 5000 µs prints as .005, and 120045 µs as .120 followed by
  // 045.
  out += "." + threeDigits(micros / 1000);
  if (micros % 1000 != 0) out += threeDigits(micros % 1000);
  return out;
}

std::string buildErrorReport(std::exception_ptr error, const StackTrace& stackTrace) {
  return buildErrorReportAt(error, stackTrace, std::chrono::system_clock::now());
}

std::string buildErrorReportAt(std::exception_ptr error, const StackTrace& stackTrace,
                               std::chrono::system_clock::time_point at) {
  std::string report;
  report += "App: Tarvex POS\n";
  report += "Version: " + appVersion() + "\n";
  report += "Platform: linux\n";
  report += "Time: " + formatReportTime(at) + "\n";
  report += "\n";
  report += "Error: " + errorText(error) + "\n";
  if (stackTrace) {
    report += "\nStack trace:\n";
    report += *stackTrace;
  }
  return maskSecrets(report);
}

std::string truncateReportForMailto(std::string_view report) {
  if (utf16Length(report) <= kMailtoReportLimit) return std::string(report);
  std::string out(report.substr(0, prefixBytes(report, kMailtoHead)));
  out += "\n\u2026\n";
  out += report.substr(suffixStart(report, kMailtoTail));
  return out;
}

std::string encodeUriComponent(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (char c : text) {
    // Where char is signed, bytes from 80 up are negative, and shifting one would index outside
    // kHex.
    const auto byte = static_cast<unsigned char>(c);
    const bool kept = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                      c == '-' || c == '_' || c == '.' || c == '!' || c == '~' || c == '*' || c == '\'' || c == '(' ||
                      c == ')';
    if (kept) {
      out.push_back(c);
    } else {
      // The two halves of the byte become two hex digits: é, stored as C3 A9, gives %C3%A9.
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0x0F]);
    }
  }
  return out;
}

std::string buildErrorReportMailto(std::string_view report, std::string_view subject) {
  // Shortening comes before encoding, so no %XX group is cut apart; the finished link can
  // therefore be longer than 1800 characters.
  return "mailto:" + SupportContact::emailAddress() + "?subject=" + encodeUriComponent(subject) +
         "&body=" + encodeUriComponent(truncateReportForMailto(report));
}

}  // namespace tarvex
