// SPDX-License-Identifier: MIT
#include "core/platform/link_launcher.h"

namespace tarvex {
namespace {

// Where nothing was installed (a process without the engine): no handler.
class NoLinkLauncher final : public LinkLauncher {
 public:
  Task<bool> launch(std::string) override { co_return false; }
};

std::shared_ptr<LinkLauncher>& installed() {
  static std::shared_ptr<LinkLauncher> launcher;
  return launcher;
}

}  // namespace

std::shared_ptr<LinkLauncher> linkLauncher() {
  static const std::shared_ptr<LinkLauncher> none = std::make_shared<NoLinkLauncher>();
  return installed() ? installed() : none;
}

void setLinkLauncher(std::shared_ptr<LinkLauncher> launcher) { installed() = std::move(launcher); }

}  // namespace tarvex
