// SPDX-License-Identifier: MIT
#pragma once
// Handing a file to the desktop (an export the user takes elsewhere): the
// folder that holds it opens in the desktop's file manager, where the file can
// be attached, moved or opened with any program. Opening the file itself
// would pick one program for the user; the folder leaves the choice to them.
#include <filesystem>
#include <memory>
#include <string>

#include "core/async/task.h"
#include "core/providers/provider.h"

namespace tarvex {

class FileSharer {
 public:
  virtual ~FileSharer() = default;
  /// Completes once the desktop has taken it.
  /// @throw PlatformError when the file is missing or no program opens its folder.
  virtual Task<void> shareFile(std::filesystem::path file) = 0;
};

/// Through GIO's default handler of the folder's URI.
std::shared_ptr<FileSharer> desktopFileSharer();

extern const Provider<std::shared_ptr<FileSharer>> fileSharerProvider;

}  // namespace tarvex
