// SPDX-License-Identifier: MIT
// The application image's entry point, called by the engine once.
#include <gtkmm/container.h>
#include <gtkmm/main.h>

#include "core/platform/descriptor_limit.h"
#include "core/platform/file_drops.h"
#include "core/platform/plugin_link_launcher.h"
#include "core/printing/plugin_print_service.h"
#include "engine/app_host.h"
#include "presentation/help/help_documents.h"
#include "presentation/support/support_contact.h"
#include "features/common/theme/bundled_assets.h"
#include "features/common/platform/native_file_chooser.h"
#include "features/common/theme/bundled_fonts.h"
#include "features/shell/root_app.h"

namespace {

void firstFrameDrawn(GtkWidget*, gpointer app) { static_cast<tarvex::RootApp*>(app)->firstFrameShown(); }

}  // namespace

extern "C" TARVEX_APP_EXPORT int tarvex_app_main(TarvexAppHost* host) {
  if (host == nullptr || host->version != TARVEX_APP_HOST_VERSION || host->view == nullptr)
    return 2;
  // GTK was started from C by the launcher; gtkmm only needs its wrappers.
  // The descriptor limit goes up before anything can listen: in server mode
  // every terminal and every connection attempt costs descriptors.
  static bool gtkmmReady = false;
  if (!gtkmmReady) {
    Gtk::Main::init_gtkmm_internals();
    tarvex::raiseDescriptorLimit();
    gtkmmReady = true;
  }
  // Called from the engine's C code: nothing may unwind through it.
  try {
    // The fonts before the first widget measures any text.
    if (host->assets_dir != nullptr) {
      tarvex::setBundledDataDir(host->assets_dir);
      tarvex::registerBundledFonts(host->assets_dir);
      tarvex::SupportContact::setDataFolder(host->assets_dir);
      tarvex::HelpDocuments::setDataFolder(host->assets_dir);
    }
    tarvex::setLinkLauncher(tarvex::pluginLinkLauncher(host));
    tarvex::setPrintService(tarvex::pluginPrintService(host));
    tarvex::setFileChooser(tarvex::nativeFileChooser());
    tarvex::setFileDrops(tarvex::pluginFileDrops(host));
    Gtk::Container* view = Glib::wrap(reinterpret_cast<GtkContainer*>(host->view));
    // One root app for the life of the process: it is never destroyed.
    auto* app = new tarvex::RootApp();
    view->add(app->widget());
    app->widget().show_all();
    g_signal_connect(host->view, "first-frame", G_CALLBACK(firstFrameDrawn), app);
  } catch (const std::exception& error) {
    g_critical("The first screen cannot be built: %s", error.what());
    return 1;
  } catch (...) {
    g_critical("The first screen cannot be built");
    return 1;
  }
  return 0;
}
