// SPDX-License-Identifier: MIT
#include "core/platform/link_launcher.h"

#include "core/platform/installed_service.h"

namespace tarvex {
namespace {

// Where nothing was installed (a process without the engine): no handler.
class NoLinkLauncher final : public LinkLauncher {
 public:
  Task<bool> launch(std::string) override { co_return false; }
};

}  // namespace

std::shared_ptr<LinkLauncher> linkLauncher() {
  static const std::shared_ptr<LinkLauncher> none = std::make_shared<NoLinkLauncher>();
  return InstalledService<LinkLauncher>::get(none);
}

void setLinkLauncher(std::shared_ptr<LinkLauncher> launcher) { InstalledService<LinkLauncher>::install(std::move(launcher)); }

}  // namespace tarvex
