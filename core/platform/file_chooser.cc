// SPDX-License-Identifier: MIT
#include "core/platform/file_chooser.h"

#include "core/platform/installed_service.h"
#include "core/platform/platform_errors.h"

namespace tarvex {
namespace {

// Where nothing was installed (a process without the desktop's dialog).
class NoFileChooser final : public FileChooser {
 public:
  // openFiles() is not overridden: the inherited one awaits openFile(), so it fails with the same
  // error.
  Task<std::optional<std::filesystem::path>> openFile(OpenFileRequest) override { return noFileDialog(); }
  Task<std::optional<std::filesystem::path>> saveFile(SaveFileRequest) override { return noFileDialog(); }

 private:
  // The failure travels in the returned task as a PlatformError, because an empty optional would
  // look like the user cancelling.
  static Task<std::optional<std::filesystem::path>> noFileDialog() {
    return failedTask<std::optional<std::filesystem::path>>(
        std::make_exception_ptr(PlatformError("file dialog", "unavailable", "this process has no file dialog")));
  }
};

}  // namespace

std::shared_ptr<FileChooser> installedFileChooser() {
  static const std::shared_ptr<FileChooser> none = std::make_shared<NoFileChooser>();
  return InstalledService<FileChooser>::get(none);
}

void setFileChooser(std::shared_ptr<FileChooser> chooser) { InstalledService<FileChooser>::install(std::move(chooser)); }

const Provider<std::shared_ptr<FileChooser>> fileChooserProvider([](Ref&) { return installedFileChooser(); },
                                                                 {.name = "fileChooserProvider"});

}  // namespace tarvex
