// links: tarvex_ui_test_support tarvex_features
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

#include <gtk/gtk.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/main.h>
#include <gtkmm/window.h>
#include <malloc.h>

#include <filesystem>
#include <functional>

#include "bench_support.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "data/providers/preferences_provider.h"
#include "features/shell/root_app.h"
#include "network/providers/sync_server.h"
#include "support/main_loop_pump.h"
#include "support/plain_socket.h"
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

// One field of a process's /proc/<pid>/status in megabytes ("VmRSS:", "RssAnon:").
double statusMegabytes(const std::string& process, const char* field) {
  std::ifstream status("/proc/" + process + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::string(field).size())) / 1024.0;
  return 0;
}

/// Resident memory: all of it, and the part that is the process's own (heap
/// and stacks, not the mapped libraries and fonts other programs share).
struct Resident {
  double all = 0;
  double own = 0;
};

Resident residentOf(const std::string& process) {
  return {statusMegabytes(process, "VmRSS:"), statusMegabytes(process, "RssAnon:")};
}

// Starts the program and waits for its window; the seconds it took, or a
// negative number when it never showed one.
double startAndWaitForWindow(const TestBundle& bundle, const std::map<std::string, std::string>& env,
                             XDisplay& display, Resident& resident) {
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
  resident = residentOf(std::to_string(process.pid()));
  process.terminate();
  return seconds;
}

void runStartups(benchmark::State& state, bool fresh, BundleImage image = BundleImage::application) {
  TestBundle bundle(image);
  XDisplay display;
  int run = 0;
  const std::string warmHome = bundle.dir() + "/warm-home";
  Resident rss;
  if (!fresh) startAndWaitForWindow(bundle, userFolders(warmHome), display, rss);
  Resident total;
  for (auto _ : state) {
    const std::string home = fresh ? bundle.dir() + "/home-" + std::to_string(++run) : warmHome;
    const double seconds = startAndWaitForWindow(bundle, userFolders(home), display, rss);
    if (seconds < 0) {
      state.SkipWithError("the program showed no window");
      break;
    }
    state.SetIterationTime(seconds);
    total.all += rss.all;
    total.own += rss.own;
  }
  if (state.iterations() > 0) {
    state.counters["rss_MB"] = total.all / static_cast<double>(state.iterations());
    state.counters["rss_own_MB"] = total.own / static_cast<double>(state.iterations());
  }
}

void BM_StartupToFirstFrameFreshData(benchmark::State& state) { runStartups(state, true); }
void BM_StartupToFirstFrameWarmData(benchmark::State& state) { runStartups(state, false); }
// The launcher and GTK with the tests' tiny image: what every start costs
// before the application's own work.
void BM_LauncherWithTestImage(benchmark::State& state) { runStartups(state, true, BundleImage::testImage); }

// The widget named `name` under `root`, depth first; nullptr without one.
Gtk::Widget* startupFind(Gtk::Widget& root, const std::string& name) {
  if (root.get_name() == name) return &root;
  if (auto* container = dynamic_cast<Gtk::Container*>(&root)) {
    for (Gtk::Widget* child : container->get_children())
      if (Gtk::Widget* found = startupFind(*child, name)) return found;
  }
  return nullptr;
}

Gtk::Widget& startupWaitFor(Gtk::Widget& root, const std::string& name) {
  Gtk::Widget* found = nullptr;
  tarvex::testing::pumpUntilOrThrow(
      [&] {
        found = startupFind(root, name);
        return found != nullptr && found->get_mapped();
      },
      std::chrono::seconds(10), name.c_str());
  return *found;
}

Resident settledResidentMegabytes() {
  tarvex::testing::runFor(std::chrono::milliseconds(500));
  malloc_trim(0);
  return residentOf("self");
}

void BM_IdleMemoryThroughSignIn(benchmark::State& state) {
  using namespace tarvex;
  bench::BenchFolder folder;
  const std::filesystem::path root = std::filesystem::path(folder.file("device"));
  auto database = std::make_shared<AppDatabase>(AppDatabase::Options{(root / "my_database.sqlite").string(), nullptr, false});
  SyncServerOptions server;
  server.webSocket.port = testing::freeTcpPort();
  server.webSocket.dataFolder = root / "data";
  server.announcement.listenPort = 0;
  server.announcement.interfaces = [] { return std::vector<Ipv4InterfaceAddress>{}; };
  server.announcement.send = [](GSocket*, const std::string&, std::uint16_t, std::string_view) {};
  const std::filesystem::path prefs = root / "prefs";
  std::filesystem::create_directories(root);
  Resident firstScreen, signedIn, pagesBuilt, navigated;
  {
    RootApp app(RootAppOptions{.overrides = {preferencesStoreProvider.overrideWith([prefs](Ref) { return PreferencesStore::open(prefs); }),
                                             databaseProvider.overrideWithValue(database),
                                             syncServerOptionsProvider.overrideWithValue(server)}});
    Gtk::Window window;
    window.set_default_size(1280, 800);
    window.add(app.widget());
    window.show_all();
    auto typeInto = [&](const char* name, const char* text) {
      dynamic_cast<Gtk::Entry&>(startupWaitFor(window, name)).set_text(text);
    };
    auto press = [&](const char* name) { dynamic_cast<Gtk::Button&>(startupWaitFor(window, name)).clicked(); };
    for (auto _ : state) {
      startupWaitFor(window, "startup-server-card");
      firstScreen = settledResidentMegabytes();
      press("startup-server-card");
      typeInto("admin-setup-name", "Jefe");
      typeInto("admin-setup-password", "clave-1");
      typeInto("admin-setup-confirm", "clave-1");
      press("admin-setup-submit");
      typeInto("auth-user", "Jefe");
      typeInto("auth-password", "clave-1");
      press("auth-submit");
      startupWaitFor(window, "root-page");
      signedIn = settledResidentMegabytes();
      const char* pages[] = {"root-rail-dashboard", "root-rail-management", "root-rail-settings", "root-rail-comandas"};
      for (const char* page : pages) {  // each page built once before the count starts
        press(page);
        tarvex::testing::drainPending();
      }
      pagesBuilt = settledResidentMegabytes();
      for (int i = 0; i < 200; ++i) {
        press(pages[i % 4]);
        tarvex::testing::drainPending();
      }
      navigated = settledResidentMegabytes();
    }
    auto stopping = app.container().read(syncServerProvider.notifier())->stop();
    bench::runOnMainLoop(std::move(stopping));
  }
  bench::runOnMainLoop(database->close());
  state.counters["first_screen_MB"] = firstScreen.all;
  state.counters["first_screen_own_MB"] = firstScreen.own;
  state.counters["signed_in_MB"] = signedIn.all;
  state.counters["signed_in_own_MB"] = signedIn.own;
  state.counters["after_200_navigations_MB"] = navigated.all;
  state.counters["pages_built_MB"] = pagesBuilt.all;
  state.counters["navigation_growth_MB"] = navigated.all - pagesBuilt.all;
}

BENCHMARK(BM_StartupToFirstFrameFreshData)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StartupToFirstFrameWarmData)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_LauncherWithTestImage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_IdleMemoryThroughSignIn)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // The in-process benchmark shows the application's widgets on this display.
  gtk_init(&argc, &argv);
  Gtk::Main::init_gtkmm_internals();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
