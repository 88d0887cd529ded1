// SPDX-License-Identifier: MIT
#include "network/update/update_install.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <system_error>

#include "core/l10n/app_localizations.h"
#include "core/utils/app_logger.h"
#include "network/update/update_service.h"

namespace tarvex {
namespace {

namespace fs = std::filesystem;

struct UpdateArchiveFree {
  void operator()(archive* reader) const { archive_read_free(reader); }
};

[[noreturn]] void refuseEntry(const std::string& name) {
  AppLogger::warning("Update archive refused: entry " + name, "update");
  throw UpdateInstallError(std::string(currentL10n()->updateArchiveEntryRefused(name)));
}

[[noreturn]] void unreadable(const std::string& reason) {
  AppLogger::warning("Update archive unreadable: " + reason, "update");
  throw UpdateInstallError(std::string(currentL10n()->updateArchiveUnreadable(reason)));
}

[[noreturn]] void installFailed(const std::string& reason) {
  AppLogger::error("Update install failed: " + reason, "update");
  throw UpdateInstallError(std::string(currentL10n()->updateInstallFailedReason(reason)));
}

// The entry's name as a path relative to the unpack folder; refuses absolute
// names and ".." pieces. Empty and "." pieces are dropped.
fs::path safeEntryPath(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) refuseEntry(name);
  fs::path relative;
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t slash = std::min(name.find('/', start), name.size());
    const std::string piece = name.substr(start, slash - start);
    start = slash + 1;
    if (piece.empty() || piece == ".") continue;
    if (piece == "..") refuseEntry(name);
    relative /= piece;
  }
  if (relative.empty()) refuseEntry(name);
  return relative;
}

// Creates each missing folder of `relative` under `root`, never following a link.
void makeFolders(const fs::path& root, const fs::path& relative) {
  fs::path current = root;
  for (const auto& piece : relative) {
    current /= piece;
    if (::mkdir(current.c_str(), 0755) != 0 && errno != EEXIST) unreadable(current.string() + ": " + std::strerror(errno));
    struct stat seen {};
    if (::lstat(current.c_str(), &seen) != 0 || !S_ISDIR(seen.st_mode)) refuseEntry(relative.string());
  }
}

void writeEntryFile(archive* reader, const fs::path& target, mode_t mode, const std::string& name) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) {
    if (errno == EEXIST) refuseEntry(name);  // a second entry of the same name
    unreadable(target.string() + ": " + std::strerror(errno));
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  const void* block = nullptr;
  size_t size = 0;
  la_int64_t offset = 0;
  off_t written = 0;
  for (;;) {
    const int status = archive_read_data_block(reader, &block, &size, &offset);
    if (status == ARCHIVE_EOF) break;
    if (status < ARCHIVE_WARN) unreadable(archive_error_string(reader) ? archive_error_string(reader) : name);
    if (offset > written && ::lseek(fd, offset, SEEK_SET) < 0) unreadable(std::strerror(errno));
    written = static_cast<off_t>(offset);
    const char* bytes = static_cast<const char*>(block);
    size_t left = size;
    while (left > 0) {
      const ssize_t count = ::write(fd, bytes, left);
      if (count < 0) {
        if (errno == EINTR) continue;
        unreadable(target.string() + ": " + std::strerror(errno));
      }
      bytes += count;
      left -= static_cast<size_t>(count);
    }
    written += static_cast<off_t>(size);
  }
  if (::ftruncate(fd, written) != 0 || ::fsync(fd) != 0) unreadable(target.string() + ": " + std::strerror(errno));
}

std::string randomSuffix() {
  std::random_device device;
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string suffix;
  for (int i = 0; i < 8; ++i) suffix += kDigits[device() % 16];
  return suffix;
}

void removeQuietly(const fs::path& folder) {
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

void exchange(const fs::path& a, const fs::path& b) {
  if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) != 0)
    installFailed(std::string("rename: ") + std::strerror(errno));
}

}  // namespace

void unpackUpdateArchive(const fs::path& archivePath, const fs::path& folder) {
  if (::mkdir(folder.c_str(), 0755) != 0) unreadable(folder.string() + ": " + std::strerror(errno));
  std::unique_ptr<archive, UpdateArchiveFree> reader(archive_read_new());
  archive_read_support_format_all(reader.get());
  archive_read_support_filter_all(reader.get());
  if (archive_read_open_filename(reader.get(), archivePath.c_str(), 64 * 1024) != ARCHIVE_OK)
    unreadable(archive_error_string(reader.get()) ? archive_error_string(reader.get()) : archivePath.string());
  archive_entry* entry = nullptr;
  for (;;) {
    const int status = archive_read_next_header(reader.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    if (status < ARCHIVE_WARN)
      unreadable(archive_error_string(reader.get()) ? archive_error_string(reader.get()) : "bad header");
    const char* rawName = archive_entry_pathname(entry);
    const std::string name = rawName ? rawName : "";
    const fs::path relative = safeEntryPath(name);
    if (archive_entry_hardlink(entry) != nullptr || archive_entry_symlink(entry) != nullptr) refuseEntry(name);
    const mode_t type = archive_entry_filetype(entry);
    if (type == AE_IFDIR) {
      makeFolders(folder, relative);
      continue;
    }
    if (type != AE_IFREG) refuseEntry(name);
    if (relative.has_parent_path()) makeFolders(folder, relative.parent_path());
    const mode_t mode = (archive_entry_perm(entry) & 0111) != 0 ? 0755 : 0644;
    writeEntryFile(reader.get(), folder / relative, mode, name);
  }
}

fs::path previousInstallFolder(const fs::path& installFolder) {
  fs::path folder = installFolder;
  if (!folder.has_filename()) folder = folder.parent_path();
  return folder.parent_path() / (folder.filename().string() + ".previous");
}

fs::path installUpdateArchive(const fs::path& archivePath, const fs::path& installFolderGiven) {
  fs::path installFolder = installFolderGiven;
  if (!installFolder.has_filename()) installFolder = installFolder.parent_path();
  AppLogger::info("Instalando actualización: " + archivePath.string(), "update");
  const fs::path parent = installFolder.parent_path();
  const fs::path staging = parent / ("." + installFolder.filename().string() + ".staging-" + randomSuffix());
  try {
    unpackUpdateArchive(archivePath, staging);
    const fs::path stagedLauncher = staging / kUpdateLauncherName;
    struct stat launcher {};
    if (::lstat(stagedLauncher.c_str(), &launcher) != 0 || !S_ISREG(launcher.st_mode)) {
      AppLogger::warning("Update archive refused: no launcher", "update");
      throw UpdateInstallError(std::string(currentL10n()->updateArchiveNoLauncher()));
    }
    ::chmod(stagedLauncher.c_str(), 0755);
    std::error_code ignored;
    fs::remove(staging / kLegacyLauncherName, ignored);
    // The swap: from here on each path holds a complete version.
    exchange(staging, installFolder);
  } catch (...) {
    removeQuietly(staging);
    throw;
  }
  // `staging` now holds the version that was running: it becomes the previous one.
  const fs::path previous = previousInstallFolder(installFolder);
  removeQuietly(previous);
  std::error_code renamed;
  fs::rename(staging, previous, renamed);
  if (renamed) AppLogger::warning("La versión anterior no se pudo conservar: " + renamed.message(), "update");
  AppLogger::info("App Linux instalada en " + installFolder.string(), "update");
  return installFolder / kUpdateLauncherName;
}

void rollbackInstall(const fs::path& installFolderGiven) {
  fs::path installFolder = installFolderGiven;
  if (!installFolder.has_filename()) installFolder = installFolder.parent_path();
  const fs::path previous = previousInstallFolder(installFolder);
  std::error_code missing;
  if (!fs::is_directory(previous, missing)) installFailed("no previous version");
  exchange(previous, installFolder);
  AppLogger::info("Versión anterior restaurada en " + installFolder.string(), "update");
}

}  // namespace tarvex
