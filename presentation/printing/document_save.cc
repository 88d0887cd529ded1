// SPDX-License-Identifier: MIT
#include "presentation/printing/document_save.h"

#include "core/printing/document_file.h"
#include "core/providers/provider_container.h"

namespace tarvex {

Task<std::optional<std::filesystem::path>> saveDocumentThroughDialog(ProviderContainer& container,
                                                                     SaveFileRequest request,
                                                                     std::vector<std::uint8_t> bytes) {
  std::shared_ptr<FileChooser> chooser = container.read(fileChooserProvider);
  auto choosing = chooser->saveFile(std::move(request));
  std::optional<std::filesystem::path> path = co_await std::move(choosing);
  // The dialog has asked before an existing file is chosen: it is replaced.
  if (path) writeDocumentFile(*path, bytes);
  co_return path;
}

}  // namespace tarvex
