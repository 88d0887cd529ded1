// SPDX-License-Identifier: MIT
#include "core/platform/plugin_link_launcher.h"

#include <gio/gio.h>

#include <stdexcept>

#include "core/async/completion.h"
#include "core/platform/plugin_channel.h"

namespace tarvex {
namespace {

// Opens links through a plug-in call and turns its callback answer into an awaitable result. The
// text is checked as a URI first, so malformed input throws to the awaiter without reaching the
// plug-in. After that the coroutine waits on a completer that the answer's callback settles.
class PluginLinkLauncher final : public LinkLauncher {
 public:
  explicit PluginLinkLauncher(TarvexAppHost* host) : channel_(host) {}

  Task<bool> launch(std::string uri) override {
    GError* invalid = nullptr;
    if (!g_uri_is_valid(uri.c_str(), G_URI_FLAGS_NONE, &invalid)) {
      const std::string message = std::string("Not a link: ") + invalid->message;
      g_error_free(invalid);
      throw std::invalid_argument(message);
    }
    Completer<bool> opened;
    channel_.call("url_launcher", "launch", PluginChannel::Json{{"url", uri}}, [opened](PluginAnswer answer) mutable {
      if (answer.ok()) {
        // Only JSON true counts as opened; null or a number gives false.
        opened.complete(answer.result == true);
      } else if (answer.error->code == "unavailable") {
        opened.complete(false);
      } else {
        opened.fail(std::make_exception_ptr(std::runtime_error(answer.error->message)));
      }
    });
    co_return co_await opened.task();
  }

 private:
  PluginChannel channel_;
};

}  // namespace

std::shared_ptr<LinkLauncher> pluginLinkLauncher(TarvexAppHost* host) {
  return std::make_shared<PluginLinkLauncher>(host);
}

}  // namespace tarvex
