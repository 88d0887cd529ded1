// links: tarvex_ui_test_support tarvex_features X11 Xdamage Xtst PkgConfig::ATSPI
// SPDX-License-Identifier: MIT
// The program's start-up as a user meets it: the built bundle started under
// the current display and timed from the process start to the first frame it
// paints into its window, seen from outside by the X server (first_paint.h;
// the launcher shows the window once the first screen is in place), beside
// a minimal gtkmm window started in turns with it and timed the same way.
// Then the bundle's resident memory, read from outside (/proc/<pid>/status):
// at the first screen, and after one and twenty rounds of every rail tab,
// driven by the display's pointer and keyboard.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" dbus-run-session -- build/release/bench/startup_bench
//
// FirstWindowInTurns starts the minimal window and the bundle (warm: its user
// folders made by a first run outside the timing) one after the other; its
// time is the bundle's, the counters give both medians and their ratio.
// FreshData starts each run with empty user folders (the database is created
// and seeded at that start). LauncherWithTestImage is the launcher and GTK
// with the tests' tiny image. ResidentMemoryOverRailRounds signs in as a new
// administrator and visits every tab of the rail twenty times.
#include <benchmark/benchmark.h>
#include <glib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtk/gtk.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/main.h>
#include <gtkmm/window.h>
#include <malloc.h>

// Xlib after the gtkmm headers, and its everyday macros gone (x_input.h) before the rest.
#include "first_paint.h"
#include "features/support/x_input.h"

#include <filesystem>
#include <functional>

#include "accessible_places.h"
#include "bench_support.h"
#include "core/l10n/app_localizations.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "data/providers/preferences_provider.h"
#include "features/shell/root_app.h"
#include "network/providers/sync_server.h"
#include "presentation/root/root_tabs.h"
#include "repositories/language/language_providers.h"
#include "support/main_loop_pump.h"
#include "support/plain_socket.h"
#include "ui/support/launcher_process.h"
#include "ui/support/wait.h"
#include "ui/support/x_display.h"

namespace {

using tarvex::uitest::BundleImage;
using tarvex::uitest::LauncherNetwork;
using tarvex::uitest::LauncherProcess;
using tarvex::uitest::TestBundle;
using tarvex::uitest::XDisplay;
using tarvex::uitest::XWindow;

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

/// The counters "<name>_MB" and "<name>_own_MB".
void putResident(benchmark::State& state, const std::string& name, const Resident& resident) {
  state.counters[name + "_MB"] = resident.all;
  state.counters[name + "_own_MB"] = resident.own;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

/// A started program, the milliseconds from its start to its first painted
/// frame (negative when it painted none) and, when asked for, its resident
/// memory once its start-up's background work (the database's opening) has
/// had time to settle.
struct Start {
  double milliseconds = -1;
  Resident resident;
};

Start startAndTimeFirstPaint(XDisplay& display, const std::function<std::unique_ptr<LauncherProcess>()>& start,
                             bool readResident) {
  using Outcome = tarvex::bench::FirstPaintWatch::Outcome;
  Start result;
  // A start whose window was shown before it could be watched (this
  // process not run in time on a busy machine) is made again.
  for (int attempt = 0; attempt < 10; ++attempt) {
    tarvex::bench::FirstPaintWatch watch(display.get());
    const auto started = std::chrono::steady_clock::now();
    std::unique_ptr<LauncherProcess> process = start();
    const Outcome outcome = watch.waitForFirstPaint(process->pid(), started + std::chrono::seconds(20), [&] {
      return process->waitForExit(std::chrono::milliseconds(0)).has_value();
    });
    if (outcome == Outcome::none) return result;
    if (outcome == Outcome::missed) continue;
    result.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    if (readResident) {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      result.resident = residentOf(std::to_string(process->pid()));
    }
    return result;
  }
  return result;
}

std::function<std::unique_ptr<LauncherProcess>()> bundleStart(const TestBundle& bundle, const std::string& home) {
  return [&bundle, home] { return std::make_unique<LauncherProcess>(bundle, std::vector<std::string>{}, userFolders(home)); };
}

void runStartups(benchmark::State& state, BundleImage image) {
  TestBundle bundle(image);
  XDisplay display;
  int run = 0;
  Resident total;
  for (auto _ : state) {
    const Start start = startAndTimeFirstPaint(display, bundleStart(bundle, bundle.dir() + "/home-" + std::to_string(++run)), true);
    if (start.milliseconds < 0) {
      state.SkipWithError("the program painted no window");
      break;
    }
    state.SetIterationTime(start.milliseconds / 1000);
    total.all += start.resident.all;
    total.own += start.resident.own;
  }
  if (state.iterations() > 0) {
    state.counters["rss_MB"] = total.all / static_cast<double>(state.iterations());
    state.counters["rss_own_MB"] = total.own / static_cast<double>(state.iterations());
  }
}

void BM_StartupToFirstFrameFreshData(benchmark::State& state) { runStartups(state, BundleImage::application); }
// The launcher and GTK with the tests' tiny image: what every start costs
// before the application's own work.
void BM_LauncherWithTestImage(benchmark::State& state) { runStartups(state, BundleImage::testImage); }

// The bundle with its user folders from an earlier run, and the minimal gtkmm
// window, started in turns.
void BM_FirstWindowInTurns(benchmark::State& state) {
  TestBundle bundle(BundleImage::application);
  XDisplay display;
  const std::string home = bundle.dir() + "/warm-home";
  const auto bundled = bundleStart(bundle, home);
  const auto minimal = [&bundle, &home] {
    return std::make_unique<LauncherProcess>(TARVEX_MINIMAL_WINDOW, bundle.dir(), std::vector<std::string>{},
                                             userFolders(home));
  };
  // The first run of each makes the user folders and brings the files in.
  startAndTimeFirstPaint(display, bundled, false);
  startAndTimeFirstPaint(display, minimal, false);
  std::vector<double> bundleTimes;
  std::vector<double> minimalTimes;
  for (auto _ : state) {
    const Start anchor = startAndTimeFirstPaint(display, minimal, false);
    const Start program = startAndTimeFirstPaint(display, bundled, false);
    if (anchor.milliseconds < 0 || program.milliseconds < 0) {
      state.SkipWithError("a program painted no window");
      break;
    }
    minimalTimes.push_back(anchor.milliseconds);
    bundleTimes.push_back(program.milliseconds);
    state.SetIterationTime(program.milliseconds / 1000);
  }
  if (bundleTimes.empty()) return;
  state.counters["bundle_median_ms"] = median(bundleTimes);
  state.counters["minimal_median_ms"] = median(minimalTimes);
  state.counters["bundle_min_ms"] = *std::min_element(bundleTimes.begin(), bundleTimes.end());
  state.counters["minimal_min_ms"] = *std::min_element(minimalTimes.begin(), minimalTimes.end());
  state.counters["bundle_max_ms"] = *std::max_element(bundleTimes.begin(), bundleTimes.end());
  state.counters["minimal_max_ms"] = *std::max_element(minimalTimes.begin(), minimalTimes.end());
  state.counters["ratio_of_medians"] = median(bundleTimes) / median(minimalTimes);
}

// ---- resident memory of the bundle, driven from outside ----

/// Presses the keys of `text` (lower-case letters, digits) and then Return.
void typeLine(tarvex::widgettest::XInput& input, const std::string& text) {
  for (char character : text) input.key(XStringToKeysym(std::string(1, character).c_str()));
  input.key(XK_Return);
}

void BM_ResidentMemoryOverRailRounds(benchmark::State& state) {
  using namespace std::chrono_literals;
  tarvex::setDefaultLocaleName(tarvex::Locale(tarvex::resolveLocale(tarvex::AppLanguage::system).languageCode).toString());
  TestBundle bundle(BundleImage::application);
  XDisplay display;
  tarvex::widgettest::XInput input;
  tarvex::bench::AccessiblePlaces places;
  Resident firstScreen, firstRound, lastRound;
  int tabsVisited = 0;
  for (auto _ : state) {
    // A still screen between inputs (no blinking caret, no animation), so
    // that each screen is seen settled; a network of its own, so that the
    // server the mode choice starts announces itself to no one.
    const std::string home = bundle.dir() + "/home";
    const auto folders = userFolders(home);
    g_mkdir_with_parents((home + "/config/gtk-3.0").c_str(), 0700);
    std::ofstream(home + "/config/gtk-3.0/settings.ini")
        << "[Settings]\ngtk-cursor-blink=false\ngtk-enable-animations=false\n";
    LauncherProcess process(bundle, {}, folders, LauncherNetwork::isolated);
    const std::string pid = std::to_string(process.pid());
    const std::vector<XWindow> windows = tarvex::uitest::waitForWindowsOf(process, display);
    if (windows.size() != 1) {
      state.SkipWithError("the program showed no window");
      return;
    }
    const XWindow window = windows[0];
    display.focus(window);
    auto look = display.waitForNewLook(window, std::nullopt, 10s);
    std::this_thread::sleep_for(500ms);
    firstScreen = residentOf(pid);

    // Tab reaches the server card; then a new administrator, and the sign-in.
    input.key(XK_Tab);
    input.key(XK_Return);
    look = display.waitForNewLook(window, look, 10s);
    for (const char* line : {"jefe", "clave1", "clave1"}) typeLine(input, line);
    look = display.waitForNewLook(window, look, 10s);
    for (const char* line : {"jefe", "clave1"}) typeLine(input, line);
    look = display.waitForNewLook(window, look, 10s);

    std::vector<tarvex::widgettest::ScreenPoint> tabs;
    for (tarvex::TarvexModules module : tarvex::rootTabOrder()) {
      std::optional<tarvex::widgettest::ScreenPoint> place;
      const std::string label = tarvex::rootTabFor(module).label;
      tarvex::uitest::pollUntil([&] { return (place = places.centreOf(process.pid(), label)).has_value(); }, 2s);
      if (place) tabs.push_back(*place);
    }
    tabsVisited = static_cast<int>(tabs.size());
    if (tabs.size() < 2) {
      state.SkipWithError("the signed-in shell shows no rail");
      return;
    }
    for (int round = 1; round <= 20; ++round) {
      for (const auto& tab : tabs) {
        input.moveTo(tab);
        input.click();
        // A screen with a running clock of its own may never be still for
        // long: the guard is short, the next tab is visited all the same.
        look = display.waitForNewLook(window, look, 3s);
      }
      if (round == 1) firstRound = residentOf(pid);
    }
    lastRound = residentOf(pid);
    if (process.waitForExit(0ms)) {
      state.SkipWithError("the program ended while its tabs were visited");
      return;
    }
  }
  putResident(state, "first_screen", firstScreen);
  putResident(state, "after_round_1", firstRound);
  putResident(state, "after_round_20", lastRound);
  // The own part (heap, stacks) shows a leak: the mapped files' pages come
  // and go with the machine's other work.
  state.counters["own_growth_rounds_2_to_20_MB"] = lastRound.own - firstRound.own;
  state.counters["tabs"] = tabsVisited;
}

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
  putResident(state, "first_screen", firstScreen);
  putResident(state, "signed_in", signedIn);
  putResident(state, "after_200_navigations", navigated);
  putResident(state, "pages_built", pagesBuilt);
  state.counters["navigation_growth_MB"] = navigated.all - pagesBuilt.all;
}

BENCHMARK(BM_FirstWindowInTurns)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(25);
BENCHMARK(BM_StartupToFirstFrameFreshData)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_LauncherWithTestImage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ResidentMemoryOverRailRounds)->Unit(benchmark::kMillisecond)->Iterations(1);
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
