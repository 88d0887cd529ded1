// SPDX-License-Identifier: MIT
#include "core/printing/document_file.h"

#include <glib.h>

#include <stdexcept>
#include <string>

namespace tarvex {

// Saves the bytes through GLib's whole-file replacement and turns a GError into an exception,
// copying the message first because freeing the error frees its text too.
void writeDocumentFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  GError* error = nullptr;
  const auto flags = static_cast<GFileSetContentsFlags>(G_FILE_SET_CONTENTS_CONSISTENT | G_FILE_SET_CONTENTS_DURABLE);
  // For a new file, the process's umask narrows the 0666.
  if (!g_file_set_contents_full(path.c_str(), reinterpret_cast<const gchar*>(bytes.data()),
                                static_cast<gssize>(bytes.size()), flags, 0666, &error)) {
    const std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error("The document could not be saved: " + message);
  }
}

}  // namespace tarvex
