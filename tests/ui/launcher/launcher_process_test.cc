// SPDX-License-Identifier: MIT
// The built program, started as a user starts it.
#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "support/file_contents.h"
#include "ui/support/launcher_process.h"
#include "ui/support/wait.h"
#include "ui/support/x_display.h"

namespace tarvex::uitest {
namespace {

// Starts the built launcher as a separate process on throwaway bundles and checks what shows from
// outside: report lines, standard error, exit status, mapped libraries and X windows. Each test
// makes its TestBundle before the LauncherProcess objects that run from it, so the processes are
// ended before their folder is removed. The tests first wait for a report line, a window or the
// exit and only then read the rest, because the report and the error file hold just what has been
// written so far.
std::vector<std::string> argumentsReported(const LauncherProcess& process) {
  std::vector<std::string> arguments;
  // Keeps the report's order and cuts the four characters of the prefix: "arg --table=7" gives
  // "--table=7".
  for (const auto& line : process.report())
    if (line.rfind("arg ", 0) == 0) arguments.push_back(line.substr(4));
  return arguments;
}

TEST(LauncherProcessTest, ExtraArgumentsReachTheImageAndTheProgramNameDoesNot) {
  TestBundle bundle(BundleImage::testImage);
  const std::vector<std::string> args{"--table=7", "two words", "-x"};
  LauncherProcess process(bundle, args);
  // Read before this line is there, the report could hold just a part of the arguments.
  ASSERT_TRUE(process.waitForReport("args-end")) << process.errorOutput();
  EXPECT_EQ(argumentsReported(process), args);

  LauncherProcess bare(bundle, {});
  // An empty list alone would also fit a program that has not reported yet; this wait tells the
  // two apart.
  ASSERT_TRUE(bare.waitForReport("args-end")) << bare.errorOutput();
  EXPECT_TRUE(argumentsReported(bare).empty());
}

// The style sheets' selector lists that the first screen builds and frees
// return to the system only when GLib's slices come from malloc. A G_SLICE
// the user set is left to GLib.
TEST(LauncherProcessTest, GlibSlicesComeFromMallocUnlessTheUserSetsGSlice) {
  g_unsetenv("G_SLICE");  // the started program inherits the test's environment
  TestBundle bundle(BundleImage::testImage);
  const std::pair<std::map<std::string, std::string>, const char*> cases[] = {
      {{}, "slices malloc"}, {{{"G_SLICE", "debug-blocks"}}, "slices magazines"}};
  // The environment is handed over at the start, so each case needs a process of its own.
  for (const auto& [env, expected] : cases) {
    LauncherProcess process(bundle, {}, env);
    auto slices = process.waitForReport("slices ");
    ASSERT_TRUE(slices) << process.errorOutput();
    // waitForReport returns the whole line, not the part after the prefix, so the expected texts
    // start with "slices " too.
    EXPECT_EQ(*slices, expected);
  }
}

// The kernel lists the path of each mapped file there. The leading slash in the names passed in
// ties the match to the start of a file name, and a version suffix such as ".so.2" still matches.
// A process that has ended lists nothing, so false has a meaning only while it runs.
bool mapsLibrary(const LauncherProcess& process, const std::string& name) {
  return testing::readFile("/proc/" + std::to_string(process.pid()) + "/maps").find(name) != std::string::npos;
}

// libcups, with the TLS and Kerberos libraries it brings, is opened by the
// first printing call, not with the program.
TEST(LauncherProcessTest, CupsIsOpenedByTheFirstPrintingCallNotAtStart) {
  TestBundle bundle(BundleImage::testImage);
  LauncherProcess started(bundle, {});
  // Without this wait the library could be absent merely because the start is not over.
  ASSERT_TRUE(started.waitForReport("mapped")) << started.errorOutput();
  EXPECT_FALSE(mapsLibrary(started, "/libcups.so"));

  // No scheduler at that socket: the list comes back empty at once.
  LauncherProcess printing(bundle, {},
                           {{"TARVEX_TEST_CALLS", "printing listPrinters {}"},
                            {"CUPS_SERVER", bundle.dir() + "/no-scheduler.sock"}});
  // The space after the number keeps a line such as "reply 10 ok" from matching.
  auto reply = printing.waitForReport("reply 1 ");
  ASSERT_TRUE(reply) << printing.errorOutput();
  EXPECT_EQ(*reply, "reply 1 ok []");
  EXPECT_TRUE(mapsLibrary(printing, "/libcups.so"));
}

TEST(LauncherProcessTest, TwoStartsGiveTwoProcessesWithAWindowEach) {
  TestBundle bundle(BundleImage::testImage);
  LauncherProcess first(bundle, {});
  // Started before the first one is waited for, so that both run side by side.
  LauncherProcess second(bundle, {});
  ASSERT_TRUE(first.waitForReport("mapped")) << first.errorOutput();
  ASSERT_TRUE(second.waitForReport("mapped")) << second.errorOutput();
  EXPECT_NE(first.pid(), second.pid());
  // The optional is empty while the process runs. This asks whether it has ended, not with which
  // status: an exit with 0 would fail here as well.
  EXPECT_FALSE(first.waitForExit(0ms));
  EXPECT_FALSE(second.waitForExit(0ms));

  XDisplay display;
  for (LauncherProcess* process : {&first, &second}) {
    auto windows = display.viewableWindowsOf(process->pid());
    ASSERT_EQ(windows.size(), 1u) << "process " << process->pid();
    EXPECT_EQ(display.textProperty(windows[0], "_NET_WM_NAME"), std::optional<std::string>("Tarvex POS"));
    auto size = display.size(windows[0]);
    EXPECT_EQ(size.width, 1280);
    EXPECT_EQ(size.height, 720);
  }
}

TEST(LauncherProcessTest, TheApplicationImageOpensItsWindow) {
  TestBundle bundle(BundleImage::application);
  LauncherProcess process(bundle, {});
  XDisplay display;
  // The wait also ends when the process does, so a failed start gives an empty list and the
  // assertion below prints its error output.
  const std::vector<XWindow> windows = waitForWindowsOf(process, display);
  ASSERT_EQ(windows.size(), 1u) << process.errorOutput();
  EXPECT_EQ(display.textProperty(windows[0], "_NET_WM_NAME"), std::optional<std::string>("Tarvex POS"));
  auto size = display.size(windows[0]);
  EXPECT_EQ(size.width, 1280);
  EXPECT_EQ(size.height, 720);
  EXPECT_TRUE(display.saveScreenshot(windows[0], "application_window"));
  // libsoup, and the dozen libraries it brings, wait for the network's first use.
  EXPECT_FALSE(mapsLibrary(process, "/libsoup-3.0.so"));
}

// One row of the failure table: the name labels the test, entryFails makes the test image's entry
// point fail, and the reason is a piece of text that standard error must contain.
struct StartFailure {
  const char* name;
  BundleImage image;
  bool entryFails;
  const char* reason;
  // GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
  // as the raw bytes of the struct.
  friend void PrintTo(const StartFailure& failure, std::ostream* out) { *out << failure.name; }
};

class LauncherStartFailureTest : public ::testing::TestWithParam<StartFailure> {};

TEST_P(LauncherStartFailureTest, ExitsWithStatusOneAndSaysWhy) {
  const StartFailure& failure = GetParam();
  TestBundle bundle(failure.image);
  std::map<std::string, std::string> env;
  if (failure.entryFails) env["TARVEX_TEST_IMAGE_FAIL"] = "1";
  LauncherProcess process(bundle, {}, env);
  // Standard error is read after the exit, when the message is complete.
  auto status = process.waitForExit();
  ASSERT_TRUE(status) << "the program did not end";
  // The status is the launcher's own: in the EntryPointFails case the message names status 3, yet
  // the process ends with 1.
  EXPECT_EQ(*status, 1);
  std::string error = process.errorOutput();
  EXPECT_NE(error.find("Tarvex POS cannot start: "), std::string::npos) << error;
  EXPECT_NE(error.find(failure.reason), std::string::npos) << error;
  for (const auto& line : process.report()) EXPECT_NE(line, "mapped");
}

// The last argument turns the row's name into the test's suffix, as in
// ExitsWithStatusOneAndSaysWhy/Missing. GoogleTest wants these names unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Images, LauncherStartFailureTest,
    ::testing::Values(StartFailure{"Missing", BundleImage::none, false, "/lib/libapp.so is missing"},
                    StartFailure{"NotALibrary", BundleImage::notAnElf, false, "cannot be loaded"},
                    StartFailure{"NoEntryPoint", BundleImage::withoutEntryPoint, false,
                                 "has no entry point tarvex_app_main"},
                    StartFailure{"EntryPointFails", BundleImage::testImage, true,
                                 "failed to start (status 3)"}),
    [](const ::testing::TestParamInfo<StartFailure>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvex::uitest
