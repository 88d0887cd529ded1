// SPDX-License-Identifier: MIT
// The launcher's application type, run in this process. Its default layout
// finds the test image in lib/ beside the test program.
#include "launcher/my_application.h"

#include <gtest/gtest.h>
// After GoogleTest: Xlib's macros would break its headers.
#include <gdk/gdkx.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/support/engine_harness.h"
#include "ui/support/x_display.h"

namespace tarvex::uitest {
namespace {

struct Launch {
  GtkWindow* window = nullptr;
  int imageReadies = 0;
  int firstFrames = 0;
  bool visibleWhenImageReady = false;
  bool mappedBeforeImageReady = false;
  bool drawnWhenImageReady = false;
  bool mappedAtFirstFrame = false;
  bool drawnAtFirstFrame = false;
  bool appeared = false;
  bool timedOut = false;
  std::function<void(Launch&)> onAppeared;
};

// The run ends once the window has appeared and the first frame is drawn.
void quitWhenShownAndDrawn(Launch* launch) {
  if (launch->appeared && launch->firstFrames > 0)
    g_application_quit(G_APPLICATION(gtk_window_get_application(launch->window)));
}

void onImageReady(EngineView*, Launch* launch) {
  ++launch->imageReadies;
  launch->visibleWhenImageReady = gtk_widget_get_visible(GTK_WIDGET(launch->window));
  launch->drawnWhenImageReady = testImageDrawn();
}

void onFirstFrame(EngineView*, Launch* launch) {
  ++launch->firstFrames;
  launch->mappedAtFirstFrame = gtk_widget_get_mapped(GTK_WIDGET(launch->window));
  launch->drawnAtFirstFrame = testImageDrawn();
  quitWhenShownAndDrawn(launch);
}

void onViewAdded(GtkContainer*, GtkWidget* view, Launch* launch) {
  // Connected before the launcher's own handlers, so this sees the window
  // as it was when the signals came.
  g_signal_connect(view, "image-ready", G_CALLBACK(onImageReady), launch);
  g_signal_connect(view, "first-frame", G_CALLBACK(onFirstFrame), launch);
}

void onMap(GtkWidget*, Launch* launch) {
  if (launch->imageReadies == 0) launch->mappedBeforeImageReady = true;
}

gboolean onMapEvent(GtkWidget*, GdkEvent*, Launch* launch) {
  if (launch->appeared) return FALSE;
  launch->appeared = true;
  if (launch->onAppeared) launch->onAppeared(*launch);
  quitWhenShownAndDrawn(launch);
  return FALSE;
}

void onWindowAdded(GtkApplication*, GtkWindow* window, Launch* launch) {
  launch->window = window;
  // Cleared if the window goes first; see the end of runLauncher.
  g_object_add_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&launch->window));
  g_signal_connect(window, "add", G_CALLBACK(onViewAdded), launch);
  g_signal_connect(window, "map", G_CALLBACK(onMap), launch);
  g_signal_connect(window, "map-event", G_CALLBACK(onMapEvent), launch);
}

// Runs the launcher until its window has appeared and drawn its first frame
// (then quits) or 20 s pass.
int runLauncher(Launch& launch, const std::vector<std::string>& args = {}) {
  MyApplication* app = my_application_new();
  g_signal_connect(app, "window-added", G_CALLBACK(onWindowAdded), &launch);
  struct Guard {
    MyApplication* app;
    Launch* launch;
  } guard{app, &launch};
  guint timeout = g_timeout_add_seconds(20, +[](gpointer data) {
    auto* guard = static_cast<Guard*>(data);
    guard->launch->timedOut = true;
    g_application_quit(G_APPLICATION(guard->app));
    return G_SOURCE_REMOVE;
  }, &guard);
  std::vector<std::string> strings{"tarvexpos"};
  strings.insert(strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  int status = g_application_run(G_APPLICATION(app), static_cast<int>(strings.size()), argv.data());
  if (!launch.timedOut) g_source_remove(timeout);
  // The window outlives the run: its handlers must not reach this launch
  // (a stack object of the test) from a later test's events.
  if (launch.window != nullptr) {
    GtkWindow* window = launch.window;
    g_object_remove_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&launch.window));
    g_signal_handlers_disconnect_by_data(window, &launch);
    gtk_widget_destroy(GTK_WIDGET(window));
  }
  g_object_unref(app);
  return status;
}

TEST(MyApplicationTest, TheWindowAppearsOnceTheImageIsInPlaceAndItsFirstPaintDrawsTheImage) {
  Launch launch;
  std::string title;
  int width = 0, height = 0;
  launch.onAppeared = [&](Launch& l) {
    title = gtk_window_get_title(l.window) != nullptr ? gtk_window_get_title(l.window) : "";
    gtk_window_get_size(l.window, &width, &height);
  };
  EXPECT_EQ(runLauncher(launch), 0);
  ASSERT_FALSE(launch.timedOut);
  EXPECT_EQ(launch.imageReadies, 1);
  EXPECT_FALSE(launch.visibleWhenImageReady);
  EXPECT_FALSE(launch.mappedBeforeImageReady);
  // Drawn once, in the shown window, not before in a hidden one.
  EXPECT_FALSE(launch.drawnWhenImageReady);
  EXPECT_EQ(launch.firstFrames, 1);
  EXPECT_TRUE(launch.mappedAtFirstFrame);
  EXPECT_TRUE(launch.drawnAtFirstFrame);
  EXPECT_TRUE(launch.appeared);
  EXPECT_EQ(width, 1280);
  EXPECT_EQ(height, 720);
  // No window manager on the bare display: not GNOME Shell, so the title is
  // the window's own.
  EXPECT_EQ(title, "Tarvex POS");
  EXPECT_STREQ(g_get_prgname(), "com.tarvexpos.app");
}

TEST(MyApplicationTest, TheApplicationIsNonUniqueUnderItsId) {
  MyApplication* app = my_application_new();
  EXPECT_STREQ(g_application_get_application_id(G_APPLICATION(app)), "com.tarvexpos.app");
  EXPECT_EQ(g_application_get_flags(G_APPLICATION(app)), G_APPLICATION_NON_UNIQUE);
  g_object_unref(app);
}

TEST(MyApplicationTest, UnderAnotherX11WindowManagerTheTitleIsOnTheWindow) {
  Openbox openbox;
  ASSERT_TRUE(openbox.running());
  Launch launch;
  bool hasTitlebar = true;
  std::optional<std::string> netWmName;
  launch.onAppeared = [&](Launch& l) {
    hasTitlebar = gtk_window_get_titlebar(l.window) != nullptr;
    XDisplay display;
    netWmName = display.textProperty(GDK_WINDOW_XID(gtk_widget_get_window(GTK_WIDGET(l.window))),
                                     "_NET_WM_NAME");
  };
  runLauncher(launch);
  ASSERT_TRUE(launch.appeared);
  EXPECT_FALSE(hasTitlebar);
  EXPECT_EQ(netWmName, std::optional<std::string>("Tarvex POS"));
}

TEST(MyApplicationTest, UnderGnomeShellTheWindowHasAHeaderBarWithTitleAndCloseButton) {
  XDisplay display;
  FakeGnomeShell shell(display);
  Launch launch;
  bool headerBar = false, closeButton = false, shown = false;
  std::string title;
  launch.onAppeared = [&](Launch& l) {
    GtkWidget* bar = gtk_window_get_titlebar(l.window);
    headerBar = bar != nullptr && GTK_IS_HEADER_BAR(bar);
    if (!headerBar) return;
    title = gtk_header_bar_get_title(GTK_HEADER_BAR(bar));
    closeButton = gtk_header_bar_get_show_close_button(GTK_HEADER_BAR(bar));
    shown = gtk_widget_get_visible(bar);
  };
  runLauncher(launch);
  ASSERT_TRUE(launch.appeared);
  EXPECT_TRUE(headerBar);
  EXPECT_EQ(title, "Tarvex POS");
  EXPECT_TRUE(closeButton);
  EXPECT_TRUE(shown);
}

TEST(MyApplicationTest, AFailedRegistrationWarnsAndExitsWithStatusOneWithoutAWindow) {
  if (g_getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) GTEST_SKIP() << "needs a session bus";
  // Another application of the same id in this process holds the object path
  // on the bus, so the launcher's registration fails.
  GApplication* holder = g_application_new("com.tarvexpos.app", G_APPLICATION_NON_UNIQUE);
  ASSERT_TRUE(g_application_register(holder, nullptr, nullptr));
  std::vector<std::string> warnings;
  guint handler = g_log_set_handler(
      nullptr, G_LOG_LEVEL_WARNING,
      +[](const gchar*, GLogLevelFlags, const gchar* message, gpointer data) {
        static_cast<std::vector<std::string>*>(data)->push_back(message);
      },
      &warnings);
  Launch launch;
  int status = runLauncher(launch);
  g_log_remove_handler(nullptr, handler);
  g_object_unref(holder);

  EXPECT_EQ(status, 1);
  EXPECT_EQ(launch.window, nullptr);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].rfind("Failed to register: ", 0), 0u) << warnings[0];
}

}  // namespace
}  // namespace tarvex::uitest
