// links: tarvex_ui_test_support
// SPDX-License-Identifier: MIT
// The program's start-up as a user meets it: the built bundle started under
// the current display, timed from the process start to the moment its window
// is shown (the launcher shows it only after the first screen's first frame),
// and the child's resident memory once it is up (VmRSS, /proc/<pid>/status).
//
//   DISPLAY=:0 build/test/bench/startup_bench
//
// FreshData starts each run with empty user folders (the database is created
// and seeded at that start); WarmData reuses one set, made by a first run
// outside the timing. LauncherWithTestImage is the floor: the launcher and GTK
// with the tests' tiny image.
#include <benchmark/benchmark.h>
#include <glib.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "ui/support/launcher_process.h"
#include "ui/support/x_display.h"

namespace {

using tarvex::uitest::BundleImage;
using tarvex::uitest::LauncherProcess;
using tarvex::uitest::TestBundle;
using tarvex::uitest::XDisplay;

std::map<std::string, std::string> userFolders(const std::string& home) {
  for (const char* sub : {"", "/data", "/config", "/cache"}) g_mkdir_with_parents((home + sub).c_str(), 0700);
  return {{"HOME", home},
          {"XDG_DATA_HOME", home + "/data"},
          {"XDG_CONFIG_HOME", home + "/config"},
          {"XDG_CACHE_HOME", home + "/cache"}};
}

double residentMegabytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

// Starts the program and waits for its window; the seconds it took, or a
// negative number when it never showed one.
double startAndWaitForWindow(const TestBundle& bundle, const std::map<std::string, std::string>& env,
                             XDisplay& display, double& rssMegabytes) {
  const auto started = std::chrono::steady_clock::now();
  LauncherProcess process(bundle, {}, env);
  const auto limit = started + std::chrono::seconds(20);
  while (display.viewableWindowsOf(process.pid()).empty()) {
    if (std::chrono::steady_clock::now() > limit || process.waitForExit(std::chrono::milliseconds(0))) return -1;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // Let the start-up's background work (the database's opening) settle first.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  rssMegabytes = residentMegabytes(process.pid());
  process.terminate();
  return seconds;
}

void runStartups(benchmark::State& state, bool fresh, BundleImage image = BundleImage::application) {
  TestBundle bundle(image);
  XDisplay display;
  int run = 0;
  const std::string warmHome = bundle.dir() + "/warm-home";
  double rss = 0;
  if (!fresh) startAndWaitForWindow(bundle, userFolders(warmHome), display, rss);
  double rssTotal = 0;
  for (auto _ : state) {
    const std::string home = fresh ? bundle.dir() + "/home-" + std::to_string(++run) : warmHome;
    const double seconds = startAndWaitForWindow(bundle, userFolders(home), display, rss);
    if (seconds < 0) {
      state.SkipWithError("the program showed no window");
      break;
    }
    state.SetIterationTime(seconds);
    rssTotal += rss;
  }
  if (state.iterations() > 0) state.counters["rss_MB"] = rssTotal / static_cast<double>(state.iterations());
}

void BM_StartupToFirstFrameFreshData(benchmark::State& state) { runStartups(state, true); }
void BM_StartupToFirstFrameWarmData(benchmark::State& state) { runStartups(state, false); }
// The launcher and GTK with the tests' tiny image: what every start costs
// before the application's own work.
void BM_LauncherWithTestImage(benchmark::State& state) { runStartups(state, true, BundleImage::testImage); }

BENCHMARK(BM_StartupToFirstFrameFreshData)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StartupToFirstFrameWarmData)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_LauncherWithTestImage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
