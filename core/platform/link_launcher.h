// SPDX-License-Identifier: MIT
#pragma once
// Opening a link (mailto:, https:) with the desktop's handler for it.

#include <memory>
#include <string>

#include "core/async/task.h"

namespace tarvex {

class LinkLauncher {
 public:
  virtual ~LinkLauncher() = default;
  /// True once a handler took the link, false when none did (no mail
  /// program, an unknown scheme); throws for a text that is no link.
  virtual Task<bool> launch(std::string uri) = 0;
};

/// The process's launcher: the one the image installs at its start (the
/// engine's link plug-in, core/platform/plugin_link_launcher.h), or a fake a
/// test sets; without one no link opens (launch answers false).
std::shared_ptr<LinkLauncher> linkLauncher();
void setLinkLauncher(std::shared_ptr<LinkLauncher> launcher);

}  // namespace tarvex
