// SPDX-License-Identifier: MIT
#include "core/platform/file_sharer.h"

#include <gio/gio.h>

#include <system_error>

#include "core/async/completion.h"
#include "core/platform/platform_errors.h"

namespace tarvex {
namespace {

// Opens the folder that holds a file with the desktop's default handler and reports the outcome
// through a task. shareFile() checks the file, builds the folder's URI and starts GIO's
// asynchronous launch with a heap-allocated Completer. launched() settles that Completer when GIO
// calls back and deletes it, upon which shareFile() finishes or throws the PlatformError.
void launched(GObject*, GAsyncResult* result, gpointer data) {
  auto* done = static_cast<Completer<void>*>(data);
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri_finish(result, &error)) {
    done->complete();
  } else {
    done->fail(std::make_exception_ptr(PlatformError("share", "unavailable", error->message)));
    g_error_free(error);
  }
  delete done;
}

class DesktopFileSharer final : public FileSharer {
 public:
  Task<void> shareFile(std::filesystem::path file) override {
    std::error_code missing;
    // The error_code overload makes a path that can't be examined count as missing instead of
    // throwing a filesystem_error.
    if (!std::filesystem::is_regular_file(file, missing))
      throw PlatformError("share", "bad_args", "there is no file " + file.string());
    // Made absolute first: a bare "ventas.xlsx" has an empty parent, and g_filename_to_uri accepts
    // only absolute paths.
    const std::filesystem::path folder = std::filesystem::absolute(file).parent_path();
    gchar* uri = g_filename_to_uri(folder.c_str(), nullptr, nullptr);
    if (uri == nullptr) throw PlatformError("share", "bad_args", "the folder " + folder.string() + " has no URI");
    auto* done = new Completer<void>();
    // Taken before the launch, because launched() deletes done.
    auto finished = done->task();
    g_app_info_launch_default_for_uri_async(uri, nullptr, nullptr, launched, done);
    g_free(uri);
    co_await std::move(finished);
  }
};

}  // namespace

std::shared_ptr<FileSharer> desktopFileSharer() { return std::make_shared<DesktopFileSharer>(); }

const Provider<std::shared_ptr<FileSharer>> fileSharerProvider([](Ref&) { return desktopFileSharer(); },
                                                               {.name = "fileSharerProvider"});

}  // namespace tarvex
