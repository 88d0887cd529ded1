// SPDX-License-Identifier: MIT
#pragma once
// The built program run from a bundle of its own: a temporary folder with a
// copy of tarvexpos and, in lib/, the application image a test chooses.
#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ui/support/x_display.h"

namespace tarvex::uitest {

using namespace std::chrono_literals;

// application: the real image (app); testImage: the reporting test image.
enum class BundleImage { none, application, testImage, notAnElf, withoutEntryPoint };

class TestBundle {
 public:
  explicit TestBundle(BundleImage image);
  ~TestBundle();
  TestBundle(const TestBundle&) = delete;
  TestBundle& operator=(const TestBundle&) = delete;

  const std::string& dir() const { return dir_; }
  std::string program() const { return dir_ + "/tarvexpos"; }

 private:
  std::string dir_;
};

// host: the machine's network; isolated: a network of the process's own with
// only a loopback (which stays down), so a server it starts binds its real
// port without meeting another test's, and no announcement leaves the machine.
enum class LauncherNetwork { host, isolated };

// One run of the bundle's program. The image's report (see the test image)
// and stderr go to files of the bundle. Ends the process, if still running,
// when destroyed.
class LauncherProcess {
 public:
  LauncherProcess(const TestBundle& bundle, const std::vector<std::string>& args,
                  const std::map<std::string, std::string>& env = {},
                  LauncherNetwork network = LauncherNetwork::host);
  // Another program run the same way, its report and stderr in `outputDir`
  // (a benchmark's anchor beside the bundle).
  LauncherProcess(const std::string& program, const std::string& outputDir, const std::vector<std::string>& args,
                  const std::map<std::string, std::string>& env = {},
                  LauncherNetwork network = LauncherNetwork::host);
  ~LauncherProcess();
  LauncherProcess(const LauncherProcess&) = delete;
  LauncherProcess& operator=(const LauncherProcess&) = delete;

  pid_t pid() const { return pid_; }
  std::vector<std::string> report() const;
  // The first report line that starts with prefix, once it is there.
  std::optional<std::string> waitForReport(const std::string& prefix,
                                           std::chrono::milliseconds limit = 20s) const;
  // The exit status once the process has ended; -1 when a signal ended it.
  std::optional<int> waitForExit(std::chrono::milliseconds limit = 20s);
  std::string errorOutput() const;
  void terminate();

 private:
  std::string reportPath_;
  std::string errorPath_;
  pid_t pid_ = -1;
  std::optional<int> status_;
};

/// The process's viewable windows once it shows any (empty when it ended
/// first, or after the limit).
std::vector<XWindow> waitForWindowsOf(LauncherProcess& process, XDisplay& display,
                                      std::chrono::milliseconds limit = 20s);

}  // namespace tarvex::uitest
