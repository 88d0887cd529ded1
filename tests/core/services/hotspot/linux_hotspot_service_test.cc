// SPDX-License-Identifier: MIT
#include "core/services/hotspot/linux_hotspot_service.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/fake_nmcli.h"
#include "support/log_capture.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"

namespace tarvex::testing {
namespace {

using Args = std::vector<std::string>;

// What the service raises when the tool reports a failed switch-on; the
// application's own text comes from the layer above.
class EnableRefused : public std::runtime_error {
 public:
  EnableRefused() : std::runtime_error("enable refused") {}
};

// Mixes a colon, comma, quote, backslash and semicolon, so escaping or splitting on the way would
// show in the password file. The leading Qz7 has none of these, so a search for it still finds a
// pass phrase whose later characters were altered.
const std::string kPassword = "Qz7:pw,\"x\\y;";

class LinuxHotspotServiceTest : public ::testing::Test {
 protected:
  // Searches what the fixture's fake tool and log capture have recorded so far, so it belongs
  // after the operations under test. It looks for the Qz7 prefix instead of the whole pass phrase,
  // which also catches a cut or escaped copy.
  void expectPasswordNowhere() {
    for (const NmcliCall& call : nmcli.calls()) {
      for (const std::string& argument : call.argv) {
        EXPECT_EQ(argument.find("Qz7"), std::string::npos) << "on the command line: " << argument;
      }
      EXPECT_EQ(call.standardInput, "");
    }
    for (const std::string& message : logs.messages()) {
      EXPECT_EQ(message.find("Qz7"), std::string::npos) << "logged: " << message;
    }
  }

  LogCapture logs;
  FakeNmcli nmcli;
  // Declared last, so the log capture and the fake tool are in place before the service is built
  // and outlive it. The factory supplies the exception for a failed switch-on, which lets the
  // tests recognise it by type.
  LinuxHotspotService service{std::make_shared<SystemProcessRunner>(),
                              [] { return std::make_exception_ptr(EnableRefused()); }};
};

TEST_F(LinuxHotspotServiceTest, ThePlatformCanAlwaysCreateAndOpeningTheSettingsDoesNothing) {
  EXPECT_TRUE(service.isSupported());
  EXPECT_TRUE(service.canCreate());
  runUntilComplete(service.openSystemSettings());
  EXPECT_TRUE(nmcli.calls().empty());
  EXPECT_EQ(toString(HotspotState::unknown), "HotspotState.unknown");
}

// A line counts as on only if its name is exactly hotspot, in lower case, and its type is
// 802-11-wireless. The listing alone decides: the same text gives on with exit codes 0 and 8.
TEST_F(LinuxHotspotServiceTest, TheStateIsReadFromTheActiveConnectionsWhateverTheExitCode) {
  struct Case {
    std::string listing;
    int exitCode;
    HotspotState state;
  };
  const std::vector<Case> cases = {
      {"hotspot:802-11-wireless\n", 0, HotspotState::on},
      {"Wired connection 1:802-3-ethernet\nhotspot:802-11-wireless\nlo:loopback\n", 0, HotspotState::on},
      {"hotspot:802-11-wireless", 0, HotspotState::on},  // no final line feed
      {"hotspot:802-11-wireless\n", 8, HotspotState::on},
      {"Hotspot:802-11-wireless\n", 0, HotspotState::off},
      {"hotspot2:802-11-wireless\n", 0, HotspotState::off},
      {"hotspot:802-3-ethernet\n", 0, HotspotState::off},
      {"Tienda:802-11-wireless\n", 0, HotspotState::off},
      {"", 0, HotspotState::off},
      {"", 10, HotspotState::off},
  };
  for (const Case& c : cases) {
    nmcli.answer("connection show", c.exitCode, c.listing, c.exitCode == 0 ? "" : "Error: something");
    EXPECT_EQ(runUntilComplete(service.getState()), c.state) << c.listing;
  }
  const auto calls = nmcli.calls();
  // One call per row shows that getState asks the tool again each time and does not keep an
  // earlier answer.
  ASSERT_EQ(calls.size(), cases.size());
  EXPECT_EQ(calls.front().argv, (Args{"-t", "-f", "NAME,TYPE", "connection", "show", "--active"}));
}

// Enabling runs three commands in order: delete the old profile, add a new one, bring it up. The
// add step carries no pass phrase; the up step names a file that holds it.
TEST_F(LinuxHotspotServiceTest, EnableWritesTheProfileAndGivesThePassPhraseOnlyInAPrivateFile) {
  const std::string ssid = "Tienda $(reboot); `id` 'x' \"y\" *";  // one argument, taken literally
  runUntilComplete(service.enable(HotspotConfig(ssid, kPassword)));

  const auto calls = nmcli.calls();
  ASSERT_EQ(calls.size(), 3u);
  // NetworkManager allows several connections with the same name, so without this delete each
  // switch-on would add another hotspot profile.
  EXPECT_EQ(calls[0].argv, (Args{"connection", "delete", "id", "hotspot"}));
  EXPECT_EQ(calls[1].argv,
            (Args{"connection", "add", "type", "wifi", "con-name", "hotspot", "autoconnect", "no", "ssid", ssid,
                  "802-11-wireless.mode", "ap", "802-11-wireless.band", "bg", "ipv4.method", "shared",
                  "802-11-wireless-security.key-mgmt", "wpa-psk", "802-11-wireless-security.proto", "rsn",
                  "802-11-wireless-security.pairwise", "ccmp", "802-11-wireless-security.group", "ccmp"}));
  // The size is asserted first because the lines below index the sixth argument. That argument is
  // the file's path, which the test cannot know in advance.
  ASSERT_EQ(calls[2].argv.size(), 6u);
  EXPECT_EQ(Args(calls[2].argv.begin(), calls[2].argv.begin() + 5),
            (Args{"connection", "up", "id", "hotspot", "passwd-file"}));

  ASSERT_TRUE(calls[2].passwordFile.has_value());
  // This is the fake's record of the file from the time of the call. The service has removed both
  // file and folder by now, so contents and modes could not be read from disk here.
  const NmcliPasswordFile& file = *calls[2].passwordFile;
  EXPECT_EQ(file.path, calls[2].argv[5]);
  // The pass phrase follows the first colon just as it stands; its own colon, quote and backslash
  // are not escaped.
  EXPECT_EQ(file.contents, "802-11-wireless-security.psk:" + kPassword + "\n");
  EXPECT_EQ(file.mode, 0600);
  EXPECT_EQ(file.folderMode, 0700);
  EXPECT_FALSE(std::filesystem::exists(file.path)) << "left behind";
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(file.path).parent_path()));
  expectPasswordNowhere();
}

// On a first switch-on there is no profile to delete, and the tool reports that as a failure. The
// sequence must still go on to add and up, hence three calls.
TEST_F(LinuxHotspotServiceTest, AnExistingProfileThatCannotBeDeletedIsNoFailure) {
  nmcli.answer("connection delete", 10, "", "Error: unknown connection 'hotspot'.");
  runUntilComplete(service.enable(HotspotConfig("Tienda", kPassword)));
  EXPECT_EQ(nmcli.calls().size(), 3u);
}

// A failure stops the sequence where it happens: a failed add leaves two calls because up is not
// tried, and a failed up leaves three. The log line puts standard error before standard output and
// shows *** in place of the pass phrase.
TEST_F(LinuxHotspotServiceTest, AFailedSwitchOnRaisesTheGivenErrorAndLogsTheToolsOutputWithoutThePassPhrase) {
  struct Case {
    std::string failing;  // the command that fails
    std::size_t calls;
  };
  for (const Case& c : std::vector<Case>{{"connection add", 2}, {"connection up", 3}}) {
    SCOPED_TRACE(c.failing);
    // A new fake and a new log capture per case keep the calls and messages of one case out of the
    // counts of the next.
    FakeNmcli fresh;
    LogCapture caseLogs;
    // A tool that echoes the secret back must not get it into the log.
    fresh.answer(c.failing, 4, "partial output",
                 "Error: Connection activation failed: Secrets were required (" + kPassword + ")");
    EXPECT_THROW(runUntilComplete(service.enable(HotspotConfig("Tienda", kPassword))), EnableRefused);
    EXPECT_EQ(fresh.calls().size(), c.calls);
    EXPECT_TRUE(caseLogs.contains(
        "LinuxHotspotService.enable failed: Error: Connection activation failed: Secrets were required (***) "
        "partial output"))
        << ::testing::PrintToString(caseLogs.messages());
  }
  expectPasswordNowhere();
}

// The second call is told to fail, yet it completes without an exception and leaves only a note in
// the log. The note joins standard error and standard output with a space.
TEST_F(LinuxHotspotServiceTest, DisableTakesTheProfileDownAndOnlyNotesAFailure) {
  runUntilComplete(service.disable());
  nmcli.answer("connection down", 10, "out", "Error: 'hotspot' is not an active connection.");
  runUntilComplete(service.disable());

  const auto calls = nmcli.calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].argv, (Args{"connection", "down", "hotspot"}));
  EXPECT_EQ(calls[1].argv, calls[0].argv);
  EXPECT_TRUE(logs.contains("LinuxHotspotService.disable note: Error: 'hotspot' is not an active connection. out"));
}

// With the search path reduced to an empty folder, nmcli cannot even start, which is a different
// case from a tool that runs and fails. getState turns this into unknown plus a log line, while
// enable and disable let the start error through.
TEST(LinuxHotspotServiceWithoutToolTest, TheStateIsUnknownAndSwitchingFailsWithTheStartError) {
  TemporaryFolder empty;
  ScopedSearchPath onlyEmpty(empty.path().string(), /*keepRest=*/false);
  LogCapture logs;
  // The error factory is left empty, so the ProcessStartError expected below has to come from the
  // runner and not from the factory.
  LinuxHotspotService service(std::make_shared<SystemProcessRunner>(), {});

  EXPECT_EQ(runUntilComplete(service.getState()), HotspotState::unknown);
  EXPECT_TRUE(logs.contains("LinuxHotspotService.getState error: ")) << ::testing::PrintToString(logs.messages());
  EXPECT_THROW(runUntilComplete(service.enable(HotspotConfig("Tienda", kPassword))), ProcessStartError);
  EXPECT_THROW(runUntilComplete(service.disable()), ProcessStartError);
  for (const std::string& message : logs.messages()) EXPECT_EQ(message.find("Qz7"), std::string::npos) << message;
}

TEST(SystemProcessRunnerTest, GivesTheExitCodeAndBothOutputsAndPassesArgumentsUntouched) {
  SystemProcessRunner runner;
  // The script joins its arguments with bars, so the empty argument shows as two bars in a row and
  // $HOME stays literal, as no shell touches it. It also reads standard input to the end, so the
  // runner has to give it an end of input or the child would wait forever.
  const Args arguments = {"-c", "import sys; sys.stdout.write('|'.join(sys.argv[1:]) + sys.stdin.read()); "
                                "sys.stderr.write('err'); sys.exit(3)",
                          "a b", "$HOME", "", "x;y"};
  const ProcessResult result = runUntilComplete(runner.run("/usr/bin/python3", arguments));
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_EQ(result.standardOutput, "a b|$HOME||x;y");
  EXPECT_EQ(result.standardError, "err");
  EXPECT_THROW(runUntilComplete(runner.run("/nonexistent/tool", {})), ProcessStartError);
}

}  // namespace
}  // namespace tarvex::testing
