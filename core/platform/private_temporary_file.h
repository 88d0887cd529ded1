// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace tarvex {

/// A file that only this user may read or write (mode 0600), alone in a
/// folder of its own (mode 0700) under the user's runtime folder (a memory
/// file system on most systems), for handing a secret to a child process
/// without putting it on a command line. The file and its folder are removed
/// with the object.
class PrivateTemporaryFile {
 public:
  /// Creates the file with `contents`; throws std::runtime_error when it
  /// cannot be made.
  explicit PrivateTemporaryFile(std::string_view contents);
  ~PrivateTemporaryFile();
  PrivateTemporaryFile(const PrivateTemporaryFile&) = delete;
  PrivateTemporaryFile& operator=(const PrivateTemporaryFile&) = delete;

  const std::string& path() const noexcept { return path_; }

 private:
  void remove() noexcept;

  std::string folder_;
  std::string path_;
};

}  // namespace tarvex
