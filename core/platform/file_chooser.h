// SPDX-License-Identifier: MIT
#pragma once
// Choosing a file to open or a place to save one, in the desktop's own file
// dialog. The dialog itself is the UI layer's (features/common/platform);
// state holders see only this interface.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/providers/provider.h"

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
  /// The chosen files, in the dialog's order (several may be selected);
  /// empty when the user cancelled. A chooser that picks one file at a time
  /// gives that one.
  virtual Task<std::vector<std::filesystem::path>> openFiles(OpenFileRequest request);
  /// Where to save; none when the user cancelled.
  virtual Task<std::optional<std::filesystem::path>> saveFile(SaveFileRequest request) = 0;
};

inline Task<std::vector<std::filesystem::path>> FileChooser::openFiles(OpenFileRequest request) {
  auto choosing = openFile(std::move(request));
  std::optional<std::filesystem::path> chosen = co_await std::move(choosing);
  std::vector<std::filesystem::path> files;
  if (chosen && !chosen->empty()) files.push_back(std::move(*chosen));
  co_return files;
}

/// The process's file dialog: the one the image installs at its start (the
/// desktop's, features/common/platform/native_file_chooser.h), or, without
/// one, a chooser whose every request fails with a PlatformError.
std::shared_ptr<FileChooser> installedFileChooser();
void setFileChooser(std::shared_ptr<FileChooser> chooser);

/// installedFileChooser(); tests override it.
extern const Provider<std::shared_ptr<FileChooser>> fileChooserProvider;

}  // namespace tarvex
