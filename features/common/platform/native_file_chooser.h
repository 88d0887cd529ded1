// SPDX-License-Identifier: MIT
#pragma once
// The desktop's file dialog (Gtk::FileChooserNative: the portal's dialog in a
// sandbox, GTK's own otherwise), over the active window.
#include <memory>

#include "core/platform/file_chooser.h"

namespace tarvex {

/// The image installs it as the process's file chooser (setFileChooser).
std::shared_ptr<FileChooser> nativeFileChooser();

}  // namespace tarvex
