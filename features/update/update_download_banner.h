// SPDX-License-Identifier: MIT
#pragma once
// The strip under the shell's page that shows a running download: an update
// icon, "Downloading update... 42%" over a thin bar, a close button that
// hides it until the next download, and "Cancel". Empty (no space) in every
// other status and once hidden.
#include <gtkmm/box.h>

#include <optional>

#include "core/streams/subscription.h"
#include "presentation/update/update_notifier.h"

namespace tarvex {

class ProviderContainer;

/// Names: "update-download-banner" (the whole), "update-banner-strip",
/// "update-banner-text", "update-banner-progress", "update-banner-close",
/// "update-banner-cancel".
class UpdateDownloadBanner : public Gtk::Box {
 public:
  explicit UpdateDownloadBanner(ProviderContainer& container);
  ~UpdateDownloadBanner() override;

 private:
  void render(const UpdateState& state);

  ProviderContainer& container_;
  Subscription watch_;
};

}  // namespace tarvex
