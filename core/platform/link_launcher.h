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

/// The desktop's default handler of each scheme, through GIO.
std::shared_ptr<LinkLauncher> desktopLinkLauncher();

/// The process's launcher: the desktop's unless one was set (tests set a
/// fake); nullptr puts the desktop's back.
std::shared_ptr<LinkLauncher> linkLauncher();
void setLinkLauncher(std::shared_ptr<LinkLauncher> launcher);

}  // namespace tarvex
