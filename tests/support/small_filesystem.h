// SPDX-License-Identifier: MIT
#pragma once
// A real file system of a few MiB (tmpfs) mounted for one test, which can
// be filled up or made read-only; and the file access of an ordinary user
// for a test that runs as root, whom no file mode stops. Where the test may
// not mount, mount() says why, so that the test can skip with that reason.
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

#include "support/temporary_folder.h"

namespace tarvex::testing {

class SmallFilesystem {
 public:
  /// A tmpfs of `kibibytes` KiB, or null with `whyNot` set.
  static std::unique_ptr<SmallFilesystem> mount(int kibibytes, std::string& whyNot) {
    auto made = std::unique_ptr<SmallFilesystem>(new SmallFilesystem());
    const std::string options = "size=" + std::to_string(kibibytes) + "k,mode=0755";
    if (::mount("tarvex-test", made->folder_.path().c_str(), "tmpfs", 0, options.c_str()) != 0) {
      whyNot = std::string("cannot mount a small tmpfs here (") + std::strerror(errno) +
               "): needs root or CAP_SYS_ADMIN";
      return nullptr;
    }
    made->mounted_ = true;
    return made;
  }
  ~SmallFilesystem() {
    if (mounted_) ::umount2(folder_.path().c_str(), MNT_DETACH);
  }
  const std::filesystem::path& path() const noexcept { return folder_.path(); }

  /// Remounts it read-only (files stay, writes fail with EROFS), or back.
  void setReadOnly(bool readOnly) {
    const unsigned long flags = readOnly ? (MS_REMOUNT | MS_RDONLY) : static_cast<unsigned long>(MS_REMOUNT);
    if (::mount("tarvex-test", folder_.path().c_str(), "tmpfs", flags, nullptr) != 0) {
      throw std::system_error(errno, std::generic_category(), "remount");
    }
  }

  /// Fills what is free with a ballast file, then frees `leftKibibytes` of it.
  void fillLeaving(int leftKibibytes) {
    const std::filesystem::path file = ballast();
    {
      std::ofstream out(file, std::ios::binary);
      const std::string block(4096, '\0');
      while (out.write(block.data(), static_cast<std::streamsize>(block.size())) && out.flush()) {
      }
    }
    const auto size = std::filesystem::file_size(file);
    const auto left = static_cast<std::uintmax_t>(leftKibibytes) * 1024;
    std::filesystem::resize_file(file, size > left ? size - left : 0);
  }
  /// Frees the whole ballast.
  void freeSpace() { std::filesystem::remove(ballast()); }

 private:
  SmallFilesystem() = default;
  std::filesystem::path ballast() const { return folder_.path() / "ballast"; }

  TemporaryFolder folder_;
  bool mounted_ = false;
};

/// While it lives, the calling thread (and the threads it starts) opens
/// files as the user "nobody" would when the test runs as root; for another
/// user it changes nothing (the file modes stop them already).
class OrdinaryFileAccess {
 public:
  OrdinaryFileAccess() {
    if (::geteuid() == 0) {
      ::setfsuid(kNobody);
      ::setfsgid(kNobody);
      changed_ = true;
    }
  }
  ~OrdinaryFileAccess() {
    if (changed_) {
      ::setfsuid(0);
      ::setfsgid(0);
    }
  }
  OrdinaryFileAccess(const OrdinaryFileAccess&) = delete;
  OrdinaryFileAccess& operator=(const OrdinaryFileAccess&) = delete;

 private:
  static constexpr uid_t kNobody = 65534;
  bool changed_ = false;
};

}  // namespace tarvex::testing
