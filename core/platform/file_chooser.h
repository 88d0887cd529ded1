// SPDX-License-Identifier: MIT
#pragma once
// Choosing a file to open or a place to save one, in the desktop's own file
// dialog. The dialog itself is the UI layer's (features/common/platform);
// state holders see only this interface.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"

namespace tarvex {

struct FileTypeFilter {
  std::string name;                   ///< "Imágenes"
  std::vector<std::string> patterns;  ///< "*.png", "*.jpg"
};

struct OpenFileRequest {
  std::string title;
  std::vector<FileTypeFilter> filters;
};

struct SaveFileRequest {
  std::string title;
  std::string suggestedName;  ///< "ventas.xlsx"
  std::vector<FileTypeFilter> filters;
};

class FileChooser {
 public:
  virtual ~FileChooser() = default;
  /// The chosen file; none when the user cancelled.
  virtual Task<std::optional<std::filesystem::path>> openFile(OpenFileRequest request) = 0;
  /// Where to save; none when the user cancelled.
  virtual Task<std::optional<std::filesystem::path>> saveFile(SaveFileRequest request) = 0;
};

}  // namespace tarvex
