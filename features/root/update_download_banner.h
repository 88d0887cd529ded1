// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/box.h>

namespace tarvex {

/// The strip under the shell's page that shows an update's download
/// progress; empty until the updater reports downloads.
/// Name: "update-download-banner".
class UpdateDownloadBanner : public Gtk::Box {
 public:
  UpdateDownloadBanner() : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0) { set_name("update-download-banner"); }
};

}  // namespace tarvex
