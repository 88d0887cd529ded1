// SPDX-License-Identifier: MIT
#include "presentation/errors/app_error_reporter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "core/l10n/app_exception.h"
#include "support/log_capture.h"
#include "support/manual_clock.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using testing::LogCapture;
using testing::ManualClock;

// Builds the exception without throwing it, since the reporter takes an exception_ptr and reads
// the text from that.
std::exception_ptr failure(const std::string& text) { return std::make_exception_ptr(std::runtime_error(text)); }

// Counts messages that contain the text, not occurrences within a message. The messages are held
// in a local so that begin and end belong to the same container.
std::size_t linesContaining(const LogCapture& log, const std::string& text) {
  const auto messages = log.messages();
  return static_cast<std::size_t>(
      std::count_if(messages.begin(), messages.end(), [&](const std::string& m) { return m.find(text) != m.npos; }));
}

// The reporter's state is process-wide: each test reports texts of its own
// and leaves no listener, scheduler or clock behind.
class ReporterTest : public ::testing::Test {
 protected:
  // With the manual clock, time moves only when a test calls advance, so the five-second window
  // can be checked to the millisecond. The listener captures this, which is why it must not
  // outlive the fixture.
  void SetUp() override {
    AppErrorReporter::setClock(clock);
    AppErrorReporter::setListener([this](std::exception_ptr error, const StackTrace& trace) {
      published.push_back(errorText(error));
      traces.push_back(trace);
    });
  }
  void TearDown() override {
    AppErrorReporter::clearListener();
    AppErrorReporter::setFrameScheduler(std::nullopt);
    AppErrorReporter::setClock(nullptr);
  }

  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  std::vector<std::string> published;
  std::vector<StackTrace> traces;
};

// Logging and publishing are separate steps: each report reaches the log, while the listener is
// spared repeats of the same text.
TEST_F(ReporterTest, TheSameTextIsLoggedEveryTimeButPublishedOnceInFiveSeconds) {
  LogCapture log;
  AppErrorReporter::report(failure("disk full (dedup)"), "trace-1", "Uncaught zone error");
  clock->advance(1s);
  AppErrorReporter::report(failure("disk full (dedup)"), "trace-2", "Uncaught zone error");
  EXPECT_EQ(linesContaining(log, "Uncaught zone error: disk full (dedup)\ntrace-"), 2u);
  EXPECT_EQ(published.size(), 1u);

  // The window runs from the publication and is not extended by the suppressed reports in between:
  // 1 s + 3.999 s is still inside it, although this report carries another label. The text alone
  // decides what counts as a repeat.
  clock->advance(3999ms);  // 4.999 s after the publication
  AppErrorReporter::report(failure("disk full (dedup)"), "trace-3", "Platform error");
  EXPECT_EQ(published.size(), 1u);
  // The limit itself is already outside the window, so a report at exactly 5 s is published, with
  // its own trace rather than an earlier one.
  clock->advance(1ms);  // 5 s
  AppErrorReporter::report(failure("disk full (dedup)"), "trace-4", "Platform error");
  ASSERT_EQ(published.size(), 2u);
  EXPECT_EQ(traces.back(), StackTrace("trace-4"));
}

// Only the latest published text is remembered. The clock never advances here, yet the first text
// goes out again because the second one replaced it.
TEST_F(ReporterTest, AnotherTextIsPublishedAtOnceAndResetsTheWindow) {
  AppErrorReporter::report(failure("first (switch)"), "t", "Platform error");
  AppErrorReporter::report(failure("second (switch)"), "t", "Platform error");
  AppErrorReporter::report(failure("first (switch)"), "t", "Platform error");
  EXPECT_EQ(published, (std::vector<std::string>{"first (switch)", "second (switch)", "first (switch)"}));
}

TEST_F(ReporterTest, WithoutAListenerTheErrorIsOnlyLoggedAndLeavesNoPublicationBehind) {
  LogCapture log;
  // A report nobody heard must not count as published. If it did, the repeat below, made at the
  // same instant, would be swallowed as a duplicate and the new listener would never learn of the
  // error.
  AppErrorReporter::clearListener();
  AppErrorReporter::report(failure("unheard (no listener)"), std::nullopt, "Platform error");
  EXPECT_EQ(linesContaining(log, "Platform error: unheard (no listener)\n"), 1u);

  SetUp();  // a listener again, at the same instant
  AppErrorReporter::report(failure("unheard (no listener)"), std::nullopt, "Platform error");
  ASSERT_EQ(published.size(), 1u);
  // No trace given: the reporter took the current one.
  ASSERT_TRUE(traces.front().has_value());
  EXPECT_NE(traces.front()->find("#0 "), std::string::npos);
}

TEST_F(ReporterTest, InsideAFrameTheListenerWaitsForItsEndAndAFailingSchedulerDoesNotHoldItBack) {
  std::vector<std::function<void()>> afterFrame;
  bool inFrame = true;
  // The first function tells whether a frame is in progress, the second takes the callback to run
  // once it ends. The test keeps the callbacks and calls them by hand, so it decides when the
  // frame is over.
  AppErrorReporter::setFrameScheduler(AppErrorReporter::FrameScheduler{
      [&] { return inFrame; }, [&](std::function<void()> callback) { afterFrame.push_back(std::move(callback)); }});
  AppErrorReporter::report(failure("during a frame"), "t", "Platform error");
  EXPECT_TRUE(published.empty());
  ASSERT_EQ(afterFrame.size(), 1u);
  afterFrame.front()();
  EXPECT_EQ(published, std::vector<std::string>{"during a frame"});

  // Outside a frame the listener is called within report() itself, so the count of scheduled
  // callbacks stays at the one from before.
  inFrame = false;
  AppErrorReporter::report(failure("between frames"), "t", "Platform error");
  EXPECT_EQ(published.back(), "between frames");
  EXPECT_EQ(afterFrame.size(), 1u);

  // This scheduler claims to be in a frame and then throws when given the callback. The report
  // must fall back to calling the listener at once, or the error would be lost.
  AppErrorReporter::setFrameScheduler(AppErrorReporter::FrameScheduler{
      [] { return true; }, [](std::function<void()>) { throw std::runtime_error("no frame clock"); }});
  AppErrorReporter::report(failure("scheduler broken"), "t", "Platform error");
  EXPECT_EQ(published.back(), "scheduler broken");
}

TEST_F(ReporterTest, AListenerClearedBeforeTheFrameEndsIsNotCalledAndAThrowingOneDoesNotEscape) {
  std::function<void()> pending;
  AppErrorReporter::setFrameScheduler(AppErrorReporter::FrameScheduler{
      [] { return true; }, [&](std::function<void()> callback) { pending = std::move(callback); }});
  AppErrorReporter::report(failure("after dispose"), "t", "Platform error");
  // The listener is cleared between the report and the end of the frame. The pending callback
  // therefore has to look up the listener when it runs; one captured at report time would still be
  // called after its owner had gone.
  AppErrorReporter::clearListener();
  pending();
  EXPECT_TRUE(published.empty());

  // Without a scheduler the listener runs inside report(), so its exception would reach the caller
  // unless the reporter catches it. It ends up in the log instead.
  AppErrorReporter::setFrameScheduler(std::nullopt);
  AppErrorReporter::setListener([](std::exception_ptr, const StackTrace&) { throw std::logic_error("listener bug"); });
  LogCapture log;
  EXPECT_NO_THROW(AppErrorReporter::report(failure("to a broken listener"), "t", "Platform error"));
  EXPECT_TRUE(log.contains("listener bug"));
}

TEST_F(ReporterTest, TheLogLineCarriesNoPasswordHashOrPassPhrase) {
  LogCapture log;
  // One text holds several shapes of secret: a JSON password, a stored hash with its salt, and a
  // Wi-Fi join code. The trace adds a psk line, because the log line carries the trace as well as
  // the error.
  const std::string secrets =
      R"(write failed for {"name":"ana","password":"hunter22"} stored pbkdf2:100000:)" + std::string(64, 'a') + ":" +
      std::string(64, 'b') + R"( hotspotConfig {"ssid":"Tienda","password":"wifi-clave-9"} WIFI:S:Tienda;T:WPA;P:wifi-clave-9;;)";
  AppErrorReporter::report(failure(secrets), "802-11-wireless-security.psk:wifi-clave-9\n#0 frame", "Platform error");
  const auto messages = log.messages();
  const auto line = std::find_if(messages.begin(), messages.end(),
                                 [](const std::string& m) { return m.find("write failed for") != m.npos; });
  // Stops the test here if the line was not logged, since the checks below dereference the
  // iterator.
  ASSERT_NE(line, messages.end());
  // Eight repeated letters are enough to reveal a piece of the 64-character salt or hash, so a
  // partly masked value fails too.
  for (const char* secret : {"hunter22", "wifi-clave-9", "aaaaaaaa", "bbbbbbbb"})
    EXPECT_EQ(line->find(secret), std::string::npos) << secret << " in: " << *line;
  // The user's name and the network's name must survive: masking takes out the values of secrets
  // and leaves the rest of the line useful.
  EXPECT_NE(line->find(R"("name":"ana")"), std::string::npos);
  EXPECT_NE(line->find("Tienda"), std::string::npos);
}

}  // namespace
}  // namespace tarvex
