// SPDX-License-Identifier: MIT
#include "core/platform/link_launcher.h"

#include <gio/gio.h>

#include <stdexcept>

#include "core/async/completion.h"
#include "core/utils/app_logger.h"

namespace tarvex {
namespace {

class GioLinkLauncher final : public LinkLauncher {
 public:
  Task<bool> launch(std::string uri) override {
    GError* invalid = nullptr;
    if (!g_uri_is_valid(uri.c_str(), G_URI_FLAGS_NONE, &invalid)) {
      const std::string message = std::string("Not a link: ") + invalid->message;
      g_error_free(invalid);
      throw std::invalid_argument(message);
    }
    Completer<bool> opened;
    g_app_info_launch_default_for_uri_async(uri.c_str(), nullptr, nullptr, &GioLinkLauncher::onLaunched,
                                            new Completer<bool>(opened));
    co_return co_await opened.task();
  }

 private:
  static void onLaunched(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Completer<bool>> opened(static_cast<Completer<bool>*>(data));
    GError* error = nullptr;
    const bool ok = g_app_info_launch_default_for_uri_finish(result, &error);
    if (!ok) {
      AppLogger::debug(std::string("The link was not opened: ") + (error ? error->message : "no handler"));
      g_clear_error(&error);
    }
    opened->complete(ok);
  }
};

std::shared_ptr<LinkLauncher>& installed() {
  static std::shared_ptr<LinkLauncher> launcher;
  return launcher;
}

}  // namespace

std::shared_ptr<LinkLauncher> desktopLinkLauncher() {
  static const std::shared_ptr<LinkLauncher> launcher = std::make_shared<GioLinkLauncher>();
  return launcher;
}

std::shared_ptr<LinkLauncher> linkLauncher() { return installed() ? installed() : desktopLinkLauncher(); }

void setLinkLauncher(std::shared_ptr<LinkLauncher> launcher) { installed() = std::move(launcher); }

}  // namespace tarvex
