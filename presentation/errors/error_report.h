// SPDX-License-Identifier: MIT
#pragma once
// The error report a user copies or mails to support: plain text, every
// line ending in a line feed, secrets masked.
//
//   App: Tarvex POS
//   Version: 0.1.0+1
//   Platform: linux
//   Time: 2026-03-05T14:07:09.120
//
//   Error: <the error's text form>
//
//   Stack trace:
//   <the trace, unchanged>

#include <chrono>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "presentation/errors/app_error_reporter.h"

namespace tarvex {

/// Where the report's version comes from: "<version>+<build number>" of the
/// package information. A test replaces it with one that throws; nullptr
/// puts the package information back.
using AppVersionSource = std::function<std::string()>;
void setAppVersionSource(AppVersionSource source);
/// The version line's value; "unknown" when the source fails.
std::string appVersion();

/// The report of `error` at the current local time.
std::string buildErrorReport(std::exception_ptr error, const StackTrace& stackTrace);
/// The same at a given instant (its local time is printed).
std::string buildErrorReportAt(std::exception_ptr error, const StackTrace& stackTrace,
                               std::chrono::system_clock::time_point at);

/// Local time as 2026-03-05T14:07:09.120, with three more digits of
/// microseconds only when they are not zero.
std::string formatReportTime(std::chrono::system_clock::time_point at);

/// The report as a mail link to the support address:
/// "mailto:<address>?subject=<subject>&body=<report shortened>", both
/// percent-encoded as URI components.
std::string buildErrorReportMailto(std::string_view report, std::string_view subject);

/// At most 1,800 UTF-16 units: a longer report keeps its first 900 and last
/// 897 with "\n…\n" between. A character is never cut in two.
std::string truncateReportForMailto(std::string_view report);

/// URI-component encoding: letters, digits and - _ . ! ~ * ' ( ) stay,
/// every other byte of the UTF-8 text becomes %XX.
std::string encodeUriComponent(std::string_view text);

}  // namespace tarvex
