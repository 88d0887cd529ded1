// SPDX-License-Identifier: MIT
#pragma once
// The desktop's file dialog (Gtk::FileChooserNative: the portal's dialog in a
// sandbox, GTK's own otherwise), over the active window.
#include <memory>

#include "core/platform/file_chooser.h"
#include "core/providers/provider.h"

namespace tarvex {

std::shared_ptr<FileChooser> nativeFileChooser();

/// The process's file chooser; tests override it.
extern const Provider<std::shared_ptr<FileChooser>> fileChooserProvider;

}  // namespace tarvex
