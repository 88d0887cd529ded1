// SPDX-License-Identifier: MIT
#include "features/shell/root_app.h"

#include <gtk/gtk.h>
#include <gtkmm/bin.h>
#include <gtkmm/box.h>
#include <gtkmm/headerbar.h>
#include <gtkmm/window.h>

#include <deque>
#include <optional>
#include <string>
#include <utility>

#include "core/async/spawn.h"
#include "core/l10n/app_language.h"
#include "core/l10n/app_localizations.h"
#include "core/platform/platform_errors.h"
#include "core/providers/provider_container.h"
#include "core/utils/app_logger.h"
#include "data/providers/database_providers.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/kit/focus_keeper.h"
#include "features/common/errors/error_snackbar.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/forms/drop_down_wheel.h"
#include "features/root/root_page.h"
#include "features/common/overlay/root_overlay.h"
#include "features/common/theme/component_css.h"
#include "features/shell/app_theme_mode.h"
#include "presentation/errors/friendly_error_message.h"
#include "features/shell/navigation/stack_navigator.h"
#include "features/startup/startup_mode_page.h"
#include "presentation/comandas/comanda_ready_notifications.h"
#include "presentation/comandas/kitchen_order_service.h"
#include "presentation/errors/app_error_reporter.h"
#include "presentation/errors/database_damage.h"
#include "presentation/notifications/notification_notifier.h"
#include "presentation/pos/cart_hooks.h"
#include "presentation/fixed_expenses/fixed_expense_generator.h"
#include "presentation/startup/app_lifecycle.h"
#include "presentation/notification_center/notification_center.h"
#include "presentation/update/update_notifier.h"
#include "features/settings/database_tiles.h"
#include "features/update/update_dialog.h"
#include "repositories/language/language_providers.h"

namespace tarvex {

struct RootApp::Impl {
  explicit Impl(RootAppOptions options);
  ~Impl();

  // Errors
  void installErrorRoad();
  void removeErrorRoad();

  // Frames
  void hookFrameClock();
  void unhookFrameClock();
  void afterFrame(std::function<void()> work);
  void frameEnded();

  // Notifications
  void onNotification(const std::optional<AppNotification>& notification);
  void present(const AppNotification& notification, bool secondAttempt);
  Gtk::Widget* ensureNotificationHost();

  // Settings
  void applyLocale(const std::optional<Locale>& chosen);
  void applyTheme(ThemeMode mode);
  void installTheme(ThemeBrightness brightness);
  void retitle();

  // Window
  void attachToWindow();
  void windowLifecycleChanged();

  void startBackgroundServices();
  /// Starts the updater and opens its dialog when an update becomes available
  /// (once per check) and whenever a download becomes ready.
  void followUpdates();

  std::unique_ptr<ProviderContainer> container;
  UncaughtErrorHandler previousUncaught;
  PlatformErrorHandler previousPlatform;
  sigc::connection gtkExceptions;

  std::unique_ptr<RootOverlay> overlay;
  std::unique_ptr<StackNavigator> navigator;
  std::unique_ptr<Gtk::Box> notificationHost;

  GdkFrameClock* frameClock = nullptr;
  std::vector<gulong> frameHandlers;
  bool inFrame = false;
  std::deque<std::function<void()>> pendingAfterFrame;
  bool firstFrameDone = false;
  bool servicesStarted = false;
  Subscription readyComandasWatched;
  Subscription updatesWatched;
  std::optional<UpdateStatus> lastUpdateStatus;

  Gtk::Window* window = nullptr;
  std::vector<sigc::connection> windowConnections;
  std::unique_ptr<FocusKeeper> focusKeeper;
  // The overlay's own signals: cut before it goes, since leaving its window
  // while it is destroyed changes its hierarchy once more.
  std::vector<sigc::connection> overlayConnections;
  AppLifecycleObserver lifecycle;

  std::optional<ThemeBrightness> appliedBrightness;
  std::optional<ThemeSheet> appliedSheet;
  // The first screen's sheet until that screen has been painted, then the
  // whole one; never less than a sheet already installed (another window's).
  bool wholeSheetDue = false;
  SubscriptionBag subscriptions;
};

namespace {

// The language-only form of the locale in force: the chosen one, else the
// platform's when the catalogue has it, else Spanish.
std::string defaultLocaleFor(const std::optional<Locale>& chosen) {
  const Locale inForce = chosen ? *chosen : resolveLocale(AppLanguage::system);
  return Locale(inForce.languageCode).toString();
}

}  // namespace

RootApp::Impl::Impl(RootAppOptions options)
    : container(std::make_unique<ProviderContainer>(std::move(options.overrides))),
      lifecycle(*container) {
  installErrorRoad();
  installDropDownWheelRule();
  installAccessibleNameRule();

  // The worker opens the database while the widgets are built: the language
  // and theme come from its settings, and the first screen does not wait.
  container->read(databaseProvider);
  subscriptions += container->listen(
      appLocaleProvider, [this](const std::optional<Locale>& locale) { applyLocale(locale); },
      [this](std::exception_ptr) { applyLocale(std::nullopt); }, /*fireImmediately=*/true);
  subscriptions += listenThemeMode(*container, [this](ThemeMode mode) { applyTheme(mode); });
  subscriptions += container->listen(
      notificationProvider,
      [this](const std::optional<AppNotification>& notification) { onNotification(notification); });

  overlay = std::make_unique<RootOverlay>();
  // The initial route's guards pick the first screen: the choice of mode at
  // every launch, since the mode starts local.
  navigator = std::make_unique<StackNavigator>(*container, *overlay);
  navigator->start();
  overlayConnections.push_back(overlay->signal_realize().connect([this] { hookFrameClock(); }));
  overlayConnections.push_back(overlay->signal_unrealize().connect([this] { unhookFrameClock(); }));
  overlayConnections.push_back(
      overlay->signal_hierarchy_changed().connect([this](Gtk::Widget*) { attachToWindow(); }));
  if (overlay->get_realized()) hookFrameClock();
  // A damaged file is told at once, with its way back.
  subscriptions += container->listen(
      databaseDamageProvider,
      [this](const bool& damaged) {
        if (!damaged) return;
        afterFrame([this] {
          if (overlay) showDatabaseDamageDialog(*overlay, *container);
        });
      },
      {}, /*fireImmediately=*/true);
}

RootApp::Impl::~Impl() {
  if (overlay) WidgetLiveness(*overlay).end();
  removeErrorRoad();
  if (notificationHost && overlay) overlay->removeLayer(*notificationHost);
  notificationHost.reset();
  for (auto& connection : windowConnections) connection.disconnect();
  focusKeeper.reset();
  for (auto& connection : overlayConnections) connection.disconnect();
  unhookFrameClock();
  subscriptions.cancelAll();
  navigator.reset();
  overlay.reset();
}

// ---- errors ----------------------------------------------------------------------

void RootApp::Impl::installErrorRoad() {
  previousUncaught = setUncaughtErrorHandler(
      [](std::exception_ptr error) { AppErrorReporter::report(error, std::nullopt, "Uncaught zone error"); });
  // An exception escaping a gtkmm signal handler ends here, inside glibmm's catch.
  gtkExceptions = Glib::add_exception_handler(
      [] { AppErrorReporter::report(std::current_exception(), std::nullopt, "GTK error"); });
  previousPlatform = setPlatformErrorHandler(
      [](std::exception_ptr error) { AppErrorReporter::report(error, std::nullopt, "Platform error"); });
  AppErrorReporter::setListener([this](std::exception_ptr error, const StackTrace& stackTrace) {
    container->read(notificationProvider.notifier())->notifyError(error, stackTrace);
  });
  AppErrorReporter::setFrameScheduler(AppErrorReporter::FrameScheduler{
      [this] { return inFrame; }, [this](std::function<void()> work) { afterFrame(std::move(work)); }});
}

void RootApp::Impl::removeErrorRoad() {
  AppErrorReporter::clearListener();
  AppErrorReporter::setFrameScheduler(std::nullopt);
  setPlatformErrorHandler(std::move(previousPlatform));
  gtkExceptions.disconnect();
  setUncaughtErrorHandler(std::move(previousUncaught));
}

// ---- frames ------------------------------------------------------------------------

void RootApp::Impl::hookFrameClock() {
  if (frameClock != nullptr) return;
  frameClock = gtk_widget_get_frame_clock(GTK_WIDGET(overlay->gobj()));
  if (frameClock == nullptr) return;
  g_object_ref(frameClock);
  auto started = +[](GdkFrameClock*, gpointer data) { static_cast<Impl*>(data)->inFrame = true; };
  for (const char* phase : {"before-paint", "layout", "paint"})
    frameHandlers.push_back(g_signal_connect(frameClock, phase, G_CALLBACK(started), this));
  auto ended = +[](GdkFrameClock*, gpointer data) { static_cast<Impl*>(data)->frameEnded(); };
  frameHandlers.push_back(g_signal_connect(frameClock, "after-paint", G_CALLBACK(ended), this));
}

void RootApp::Impl::unhookFrameClock() {
  if (frameClock == nullptr) return;
  for (gulong handler : frameHandlers) g_signal_handler_disconnect(frameClock, handler);
  frameHandlers.clear();
  g_object_unref(frameClock);
  frameClock = nullptr;
  inFrame = false;
  // What waited for a frame that will not come now runs on the next idle.
  while (!pendingAfterFrame.empty()) {
    auto work = std::move(pendingAfterFrame.front());
    pendingAfterFrame.pop_front();
    afterFrame(std::move(work));
  }
}

void RootApp::Impl::afterFrame(std::function<void()> work) {
  if (frameClock != nullptr && overlay->get_mapped()) {
    pendingAfterFrame.push_back(std::move(work));
    gdk_frame_clock_request_phase(frameClock, GDK_FRAME_CLOCK_PHASE_AFTER_PAINT);
    return;
  }
  Glib::signal_idle().connect_once(whileAlive(*overlay, std::move(work)));
}

void RootApp::Impl::frameEnded() {
  inFrame = false;
  // Work queued by these runs waits for the next frame.
  std::deque<std::function<void()>> due;
  due.swap(pendingAfterFrame);
  // The frame just painted still sits in the display connection's buffer
  // until the main loop next waits: it goes out first, so that the work
  // that waited for it (the rest of the style sheet after the first screen)
  // does not hold it back from the screen.
  if (!due.empty()) overlay->get_display()->flush();
  for (auto& work : due) {
    try {
      work();
    } catch (...) {
      reportUncaughtError(std::current_exception());
    }
  }
  if (!firstFrameDone && overlay->get_mapped()) {
    firstFrameDone = true;
    startBackgroundServices();
  }
}

// ---- notifications -------------------------------------------------------------

void RootApp::Impl::onNotification(const std::optional<AppNotification>& notification) {
  if (!notification) return;
  afterFrame([this, shown = *notification] { present(shown, false); });
}

void RootApp::Impl::present(const AppNotification& notification, bool secondAttempt) {
  if (Gtk::Widget* host = ensureNotificationHost()) {
    showErrorSnackbar(*host, friendlyErrorMessage(*currentL10n(), std::make_exception_ptr(notification.exception)),
                      notification.error, notification.stackTrace);
    return;
  }
  if (!secondAttempt) {
    afterFrame([this, notification] { present(notification, true); });
    return;
  }
  AppLogger::debug("Error notification dropped: no overlay context available");
}

Gtk::Widget* RootApp::Impl::ensureNotificationHost() {
  if (notificationHost) return notificationHost->get_realized() ? notificationHost.get() : nullptr;
  notificationHost = std::make_unique<Gtk::Box>();
  notificationHost->set_name("notification-host");
  notificationHost->set_size_request(0, 0);
  notificationHost->set_halign(Gtk::ALIGN_START);
  notificationHost->set_valign(Gtk::ALIGN_START);
  overlay->pushLayer(*notificationHost);
  gtk_overlay_set_overlay_pass_through(overlay->gobj(), GTK_WIDGET(notificationHost->gobj()), TRUE);
  return nullptr;
}

// ---- settings ----------------------------------------------------------------------

namespace {

// The shell inside a route's page (it lies within the connection gate).
RootPage* shellOf(Gtk::Widget* page) {
  while (page != nullptr) {
    if (auto* root = dynamic_cast<RootPage*>(page)) return root;
    auto* bin = dynamic_cast<Gtk::Bin*>(page);
    page = bin != nullptr ? bin->get_child() : nullptr;
  }
  return nullptr;
}

}  // namespace

void RootApp::Impl::applyLocale(const std::optional<Locale>& chosen) {
  setDefaultLocaleName(defaultLocaleFor(chosen));
  if (navigator) {
    for (Gtk::Widget* page : navigator->pages()) {
      if (auto* startup = dynamic_cast<StartupModePage*>(page))
        startup->retranslate();
      else if (auto* root = shellOf(page))
        root->retranslate();
    }
  }
  retitle();
}

void RootApp::Impl::applyTheme(ThemeMode mode) { installTheme(resolveBrightness(mode, desktopPrefersDark())); }

void RootApp::Impl::installTheme(ThemeBrightness brightness) {
  const ThemeSheet sheet = wholeSheetDue || installedThemeSheet() == ThemeSheet::whole ? ThemeSheet::whole
                                                                                      : ThemeSheet::firstScreen;
  if (appliedBrightness == brightness && appliedSheet == sheet) return;
  appliedBrightness = brightness;
  appliedSheet = sheet;
  installAppTheme(brightness, sheet);
}

void RootApp::Impl::retitle() {
  if (window == nullptr) return;
  const std::string title(currentL10n()->appTitle());
  window->set_title(title);
  if (auto* bar = dynamic_cast<Gtk::HeaderBar*>(window->get_titlebar())) bar->set_title(title);
}

// ---- window ------------------------------------------------------------------------

void RootApp::Impl::attachToWindow() {
  auto* toplevel = dynamic_cast<Gtk::Window*>(overlay->get_toplevel());
  if (toplevel == window) return;
  for (auto& connection : windowConnections) connection.disconnect();
  windowConnections.clear();
  focusKeeper.reset();
  window = toplevel;
  if (window == nullptr) return;
  focusKeeper = std::make_unique<FocusKeeper>(*window, *overlay);
  windowConnections.push_back(window->signal_window_state_event().connect(
      [this](GdkEventWindowState*) {
        windowLifecycleChanged();
        return false;
      },
      /*after=*/true));
  windowConnections.push_back(
      window->property_is_active().signal_changed().connect([this] { windowLifecycleChanged(); }));
  retitle();
}

void RootApp::Impl::windowLifecycleChanged() {
  if (window == nullptr || !window->get_realized()) return;
  const bool iconified = (window->get_window()->get_state() & Gdk::WINDOW_STATE_ICONIFIED) != 0;
  lifecycle.windowChanged(iconified, window->is_active());
}

// ---- after the first frame -----------------------------------------------------

void RootApp::Impl::startBackgroundServices() {
  if (servicesStarted) return;
  servicesStarted = true;
  // The rest of the style sheet once the first screen is on screen: parsing
  // it before would hold the window back, and that screen looks the same.
  afterFrame([this] {
    wholeSheetDue = true;
    if (appliedBrightness) installTheme(*appliedBrightness);
  });
  // The update checker, the fixed-expense generator and the kitchen-order
  // watcher start here, each without waiting for the others, once they exist.
  ensureNotificationHost();
  followUpdates();
  // Its first run, then one an hour; it logs its own failures.
  const std::shared_ptr<FixedExpenseGenerator> generator = container->read(fixedExpenseGeneratorProvider);
  generator->scope().spawn(generator->start());
  // Its failures stay in the provider until the next sign-in restarts it.
  readyComandasWatched = container->listen(comandaReadyNotificationWatcherProvider, [](const AsyncValue<int>&) {});
}

void RootApp::Impl::followUpdates() {
  std::shared_ptr<UpdateNotifier> updates = container->read(updateProvider.notifier());
  container->read(notificationCenterProvider.notifier());  // the centre follows from now on
  updatesWatched = updates->stream().listen([this, updates](const UpdateState& state) {
    const std::optional<UpdateStatus> before = std::exchange(lastUpdateStatus, state.status);
    const bool becameAvailable = state.status == UpdateStatus::available && !updates->dialogShown();
    const bool becameReady = state.status == UpdateStatus::ready && before != UpdateStatus::ready;
    if (!becameAvailable && !becameReady) return;
    if (becameAvailable) updates->markDialogShown();
    afterFrame([this] {
      if (overlay) showUpdateDialog(*overlay, *container);
    });
  });
  spawn([](std::shared_ptr<UpdateNotifier> notifier) -> Task<void> {
    try {
      auto starting = notifier->start();
      co_await std::move(starting);
    } catch (const OperationCancelled&) {
      throw;
    } catch (const std::exception& error) {
      AppLogger::warning(std::string("Updater did not start: ") + error.what(), "update");
    }
  }(updates));
}

// ---- RootApp -----------------------------------------------------------------------

RootApp::RootApp(RootAppOptions options) {
  // The application's own wiring comes after the caller's overrides, which win.
  options.overrides.push_back(applicationInventoryHooks());
  options.overrides.push_back(kitchenOrderServiceOverride());
  impl_ = std::make_unique<Impl>(std::move(options));
}
RootApp::RootApp() : RootApp(RootAppOptions{}) {}
RootApp::~RootApp() = default;

Gtk::Widget& RootApp::widget() { return *impl_->overlay; }
RootOverlay& RootApp::overlay() { return *impl_->overlay; }
StackNavigator& RootApp::navigator() { return *impl_->navigator; }
ProviderContainer& RootApp::container() { return *impl_->container; }

void RootApp::firstFrameShown() {
  if (impl_->firstFrameDone) return;
  impl_->firstFrameDone = true;
  impl_->startBackgroundServices();
}

Gtk::Widget* RootApp::notificationHost() { return impl_->notificationHost.get(); }

}  // namespace tarvex
