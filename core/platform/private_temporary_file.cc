// SPDX-License-Identifier: MIT
#include "core/platform/private_temporary_file.h"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace tarvex {
namespace {

// Writes the contents to a new file in a new folder, and removes both when the object goes or when
// construction fails part way. Each failure path saves errno before cleaning up, because the
// cleanup calls may change it.
[[noreturn]] void fail(const std::string& what, int error) {
  throw std::runtime_error(what + ": " + std::strerror(error));
}

}  // namespace

PrivateTemporaryFile::PrivateTemporaryFile(std::string_view contents) {
  gchar* folder = g_build_filename(g_get_user_runtime_dir(), "tarvexpos-XXXXXX", nullptr);
  if (g_mkdtemp_full(folder, 0700) == nullptr) {
    const int error = errno;
    g_free(folder);
    fail("Cannot create a private folder", error);
  }
  folder_ = folder;
  g_free(folder);
  path_ = folder_ + "/secret";

  const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    const int error = errno;
    // The destructor does not run for an object whose constructor throws, so the folder is removed
    // here.
    remove();
    fail("Cannot create a private file", error);
  }
  std::size_t written = 0;
  while (written < contents.size()) {
    const ssize_t n = ::write(fd, contents.data() + written, contents.size() - written);
    // A write may be interrupted or take only part of the bytes; the loop goes on from the count
    // already written.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = errno;
      ::close(fd);
      remove();
      fail("Cannot write a private file", error);
    }
    written += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) {
    const int error = errno;
    remove();
    fail("Cannot write a private file", error);
  }
}

PrivateTemporaryFile::~PrivateTemporaryFile() { remove(); }

void PrivateTemporaryFile::remove() noexcept {
  // The file goes first, because rmdir removes only an empty folder.
  if (!path_.empty()) g_unlink(path_.c_str());
  if (!folder_.empty()) g_rmdir(folder_.c_str());
}

}  // namespace tarvex
