// SPDX-License-Identifier: MIT
#include "ui/support/launcher_process.h"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

#include "ui/support/wait.h"
#include "support/file_contents.h"

// Lays out a temporary bundle folder and runs the launcher from it as a child process. TestBundle
// copies the program and the chosen image; LauncherProcess spawns the program with a merged
// environment and gives each run its own report and error files, which are read afresh at each
// look. waitForExit stores the exit in status_, and from then on the pid is neither waited for nor
// signalled, since the system may hand it to another process.
extern char** environ;

namespace tarvex::uitest {

namespace {

void copyFile(const std::string& from, const std::string& to, int mode) {
  gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(from.c_str(), &contents, &length, nullptr))
    throw std::runtime_error("cannot read " + from);
  bool written = g_file_set_contents(to.c_str(), contents, static_cast<gssize>(length), nullptr);
  g_free(contents);
  // The mode is set after writing because g_file_set_contents does not take the source's mode
  // over, and the program must be executable.
  if (!written || g_chmod(to.c_str(), mode) != 0) throw std::runtime_error("cannot write " + to);
}

void removeTree(const std::string& path) {
  // The directory test follows links, so the link test is needed: an application bundle's data
  // entry points into the build's own data folder, and walking into it would delete the real
  // files. A link is just unlinked.
  if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR) && !g_file_test(path.c_str(), G_FILE_TEST_IS_SYMLINK)) {
    if (GDir* dir = g_dir_open(path.c_str(), 0, nullptr)) {
      while (const gchar* name = g_dir_read_name(dir)) removeTree(path + "/" + name);
      g_dir_close(dir);
    }
    // Works only on an empty folder, hence the children first.
    g_rmdir(path.c_str());
  } else {
    g_unlink(path.c_str());
  }
}

}  // namespace

TestBundle::TestBundle(BundleImage image) {
  gchar* dir = g_dir_make_tmp("tarvex-bundle-XXXXXX", nullptr);
  if (dir == nullptr) throw std::runtime_error("cannot make a temporary folder");
  dir_ = dir;
  g_free(dir);
  // A copy, not a link: the program finds its image beside its real path.
  copyFile(TARVEX_TEST_LAUNCHER, program(), 0755);
  // Leaves the bundle without a lib folder.
  if (image == BundleImage::none) return;
  g_mkdir(std::string(dir_ + "/lib").c_str(), 0755);
  std::string target = dir_ + "/lib/libapp.so";
  switch (image) {
    case BundleImage::application: {
      copyFile(TARVEX_APPLICATION_IMAGE, target, 0755);
      // The application's fonts and pictures: the build bundle's data/ (lib/../data).
      gchar* lib = g_path_get_dirname(TARVEX_APPLICATION_IMAGE);
      const std::string data = std::string(lib) + "/../data";
      g_free(lib);
      // A link is enough here, unlike for the program.
      if (symlink(data.c_str(), std::string(dir_ + "/data").c_str()) != 0)
        throw std::runtime_error("cannot link " + data);
      break;
    }
    case BundleImage::testImage: copyFile(TARVEX_TEST_IMAGE, target, 0755); break;
    case BundleImage::withoutEntryPoint: copyFile(TARVEX_TEST_IMAGE_WITHOUT_ENTRY, target, 0755); break;
    case BundleImage::notAnElf:
      g_file_set_contents(target.c_str(), "this is not a shared library\n", -1, nullptr);
      break;
    case BundleImage::none: break;
  }
}

TestBundle::~TestBundle() { removeTree(dir_); }

LauncherProcess::LauncherProcess(const TestBundle& bundle, const std::vector<std::string>& args,
                                 const std::map<std::string, std::string>& env, LauncherNetwork network)
    : LauncherProcess(bundle.program(), bundle.dir(), args, env, network) {}

LauncherProcess::LauncherProcess(const std::string& launched, const std::string& outputDir,
                                 const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                                 LauncherNetwork network) {
  // Counts over the whole test program, so two processes on one bundle write to different files,
  // such as run1.report and run2.report.
  static int runs = 0;
  std::string stem = outputDir + "/run" + std::to_string(++runs);
  reportPath_ = stem + ".report";
  errorPath_ = stem + ".stderr";

  std::map<std::string, std::string> merged;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry(*e);
    auto eq = entry.find('=');
    // Splits at the first equals sign only: "A=b=c" gives the key A and the value "b=c".
    if (eq != std::string::npos) merged[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  merged["TARVEX_TEST_REPORT"] = reportPath_;
  // Comes last, so the caller's values win over the inherited ones.
  for (const auto& [key, value] : env) merged[key] = value;
  std::vector<std::string> envStrings;
  for (const auto& [key, value] : merged) envStrings.push_back(key + "=" + value);
  std::vector<char*> envp;
  // These pointers lead into envStrings, which must not change from here until the spawn.
  for (auto& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);

  std::string program = launched;
  std::vector<std::string> argvStrings{program};
  if (network == LauncherNetwork::isolated) {
    // unshare runs the program in the same process, so the pid stays the
    // window's _NET_WM_PID; the X display is reached through its socket file.
    program = "/usr/bin/unshare";
    // The double dash ends unshare's own options, so arguments such as "-x" reach the launched
    // program.
    argvStrings = {program, "--map-current-user", "--net", "--", launched};
  }
  argvStrings.insert(argvStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // Taken only after the insert above, which may move the strings.
  for (auto& s : argvStrings) argv.push_back(s.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errorPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Returns the error number itself and does not search PATH, so the program needs its path.
  int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + program);
}

LauncherProcess::~LauncherProcess() { terminate(); }

std::vector<std::string> LauncherProcess::report() const {
  std::vector<std::string> lines;
  std::ifstream in(reportPath_);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::optional<std::string> LauncherProcess::waitForReport(const std::string& prefix,
                                                          std::chrono::milliseconds limit) const {
  std::optional<std::string> found;
  pollUntil(
      [&] {
        // Reads the whole report again at each poll and takes the first line that matches.
        for (const auto& line : report())
          if (line.rfind(prefix, 0) == 0) {
            found = line;
            return true;
          }
        return false;
      },
      limit);
  return found;
}

std::optional<int> LauncherProcess::waitForExit(std::chrono::milliseconds limit) {
  // A child can be reaped only once; a second waitpid would fail, so the stored status answers
  // later calls.
  if (status_) return status_;
  pollUntil(
      [&] {
        int raw = 0;
        if (waitpid(pid_, &raw, WNOHANG) != pid_) return false;
        // An exit code counts only after a normal exit; an end by a signal such as SIGTERM is
        // stored as -1.
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        return true;
      },
      limit);
  return status_;
}

std::string LauncherProcess::errorOutput() const { return testing::readFile(errorPath_); }

void LauncherProcess::terminate() {
  // With 0 or a negative pid, kill would reach a whole process group.
  if (pid_ <= 0 || status_) return;
  kill(pid_, SIGTERM);
  if (!waitForExit(5s)) {
    kill(pid_, SIGKILL);
    // Reaps the killed child so that no zombie stays behind.
    waitForExit(5s);
  }
}

std::vector<XWindow> waitForWindowsOf(LauncherProcess& process, XDisplay& display, std::chrono::milliseconds limit) {
  std::vector<XWindow> windows;
  pollUntil(
      [&] {
        windows = display.viewableWindowsOf(process.pid());
        // Stops early when the process ends. waitForExit keeps the status it reaps here, so a
        // later call by the test still gets it.
        return !windows.empty() || process.waitForExit(std::chrono::milliseconds(0));
      },
      limit);
  return windows;
}

}  // namespace tarvex::uitest
