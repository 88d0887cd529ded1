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
#include <optional>
#include <random>
#include <string>
#include <system_error>

#include "core/l10n/app_localizations.h"
#include "core/platform/system_library.h"
#include "core/utils/app_logger.h"
#include "network/update/archive_hash.h"
#include "network/update/update_service.h"

namespace tarvex {
namespace {

namespace fs = std::filesystem;

// libarchive is opened when the first update is unpacked, not with the
// program: it brings a dozen libraries of its own.
#define TARVEX_LIBARCHIVE_FUNCTIONS(X) \
  X(archive_read_new) \
  X(archive_read_free) \
  X(archive_read_support_format_all) \
  X(archive_read_support_filter_all) \
  X(archive_read_open_fd) \
  X(archive_read_next_header) \
  X(archive_read_data_block) \
  X(archive_error_string) \
  X(archive_entry_pathname) \
  X(archive_entry_hardlink) \
  X(archive_entry_symlink) \
  X(archive_entry_filetype) \
  X(archive_entry_size_is_set) \
  X(archive_entry_size) \
  X(archive_entry_perm)
// Installs an update archive and can undo the last install. installUpdateArchive hashes the open
// archive, unpacks it through libarchive into a staging folder beside the installation, checks the
// launcher, and exchanges the two folders with swapIn; the replaced version is then kept as the
// previous one. rollbackInstall uses the same exchange in the other direction. Entry names, entry
// types and unpacked size are checked during unpacking, and a failure there leaves the
// installation untouched. Errors are raised by small helpers that log in detail and throw
// UpdateInstallError with a localized text.
struct LibArchive {
  TARVEX_LIBARCHIVE_FUNCTIONS(TARVEX_SYSTEM_FUNCTION)
};

// The list macro expands twice, as the struct's members and as the bindings here, so a function
// added to the list is both declared and bound.
const LibArchive& libarchive() {
  return systemFunctions<LibArchive>("libarchive.so.13", [](SystemLibrary& library, LibArchive& f) {
    TARVEX_LIBARCHIVE_FUNCTIONS(TARVEX_BIND_SYSTEM_FUNCTION)
  });
}

// The reader's last error, or `otherwise` when it has none.
std::string archiveError(archive* reader, const std::string& otherwise) {
  const char* error = libarchive().archive_error_string(reader);
  return error != nullptr ? error : otherwise;
}

struct UpdateArchiveFree {
  void operator()(archive* reader) const { libarchive().archive_read_free(reader); }
};

// Used for an entry that breaks a rule, while unreadable covers damaged data, exceeded limits and
// system errors during unpacking. Being noreturn, both let callers go on without an else branch.
[[noreturn]] void refuseEntry(const std::string& name) {
  AppLogger::warning("Update archive refused: entry " + name, "update");
  throw UpdateInstallError(std::string(currentL10n()->updateArchiveEntryRefused(name)));
}

[[noreturn]] void unreadable(const std::string& reason) {
  AppLogger::warning("Update archive unreadable: " + reason, "update");
  throw UpdateInstallError(std::string(currentL10n()->updateArchiveUnreadable(reason)));
}

[[noreturn]] void tooLarge(const UpdateArchiveLimits& limits) {
  // The shift by 20 turns bytes into units of 1048576: a limit of 1 << 30 reads as 1024 MB.
  unreadable("it unpacks to more than " + std::to_string(limits.maxUnpackedBytes >> 20) +
             " MB, the most an update may take");
}

[[noreturn]] void tooManyEntries(const UpdateArchiveLimits& limits) {
  unreadable("it holds more than " + std::to_string(limits.maxEntries) + " entries, the most an update may have");
}

// What the archive has unpacked so far against its limits; an entry's bytes
// count as far as they reach (a hole in a sparse file counts too).
struct UnpackBudget {
  // A reference: the limits must outlive the budget.
  const UpdateArchiveLimits& limits;
  std::size_t entries = 0;
  std::uint64_t bytes = 0;

  void takeEntry() {
    // Folders count as well as files. Exactly maxEntries entries pass; the next one throws.
    if (++entries > limits.maxEntries) tooManyEntries(limits);
  }
  void takeBytes(std::uint64_t count) {
    // bytes stays at or below the limit, so the subtraction cannot wrap, whereas bytes + count
    // could. With a limit of 100 and 90 used, 10 more pass and 11 throw.
    if (count > limits.maxUnpackedBytes - bytes) tooLarge(limits);
    bytes += count;
  }
};

[[noreturn]] void installFailed(const std::string& reason) {
  AppLogger::error("Update install failed: " + reason, "update");
  throw UpdateInstallError(std::string(currentL10n()->updateInstallFailedReason(reason)));
}

// The entry's name as a path relative to the unpack folder; refuses absolute
// names and ".." pieces. Empty and "." pieces are dropped.
fs::path safeEntryPath(const std::string& name) {
  // A backslash is refused outright and not taken as a separator.
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) refuseEntry(name);
  fs::path relative;
  std::size_t start = 0;
  // Splits at slashes: "a/./b//c" becomes a/b/c. For "a/" the last round sees an empty piece at
  // the end of the name and skips it.
  while (start <= name.size()) {
    const std::size_t slash = std::min(name.find('/', start), name.size());
    const std::string piece = name.substr(start, slash - start);
    start = slash + 1;
    if (piece.empty() || piece == ".") continue;
    if (piece == "..") refuseEntry(name);
    relative /= piece;
  }
  // Names such as "." or "./" have no piece left; they would mean the unpack folder itself.
  if (relative.empty()) refuseEntry(name);
  return relative;
}

// Creates each missing folder of `relative` under `root`, never following a link.
void makeFolders(const fs::path& root, const fs::path& relative) {
  fs::path current = root;
  for (const auto& piece : relative) {
    current /= piece;
    // A folder that is already there is fine, since several entries share parents; the check below
    // makes sure it is a folder.
    if (::mkdir(current.c_str(), 0755) != 0 && errno != EEXIST) unreadable(current.string() + ": " + std::strerror(errno));
    struct stat seen {};
    // lstat looks at the name itself, so a link or a file in a folder's place is refused before
    // anything is created beneath it.
    if (::lstat(current.c_str(), &seen) != 0 || !S_ISDIR(seen.st_mode)) refuseEntry(relative.string());
  }
}

// Copies the current entry's data blocks into a new file and charges the budget before each block
// is written. The reader must stand right after this entry's header.
void writeEntryFile(archive* reader, const fs::path& target, mode_t mode, const std::string& name,
                    UnpackBudget& budget) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) {
    if (errno == EEXIST) refuseEntry(name);  // a second entry of the same name
    unreadable(target.string() + ": " + std::strerror(errno));
  }
  // Closes the descriptor on each way out, including the throws below.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  const void* block = nullptr;
  size_t size = 0;
  la_int64_t offset = 0;
  off_t written = 0;
  for (;;) {
    const int status = libarchive().archive_read_data_block(reader, &block, &size, &offset);
    if (status == ARCHIVE_EOF) break;
    // Statuses below ARCHIVE_WARN are errors; a mere warning still delivers data.
    if (status < ARCHIVE_WARN) unreadable(archiveError(reader, name));
    if (offset < 0) unreadable(name);
    const auto reach = static_cast<std::uint64_t>(offset) + size;
    // Charges how far the block extends the file, gaps included. With 4096 bytes so far, a block
    // of 1024 at offset 8192 reaches 9216 and costs 5120.
    if (reach > static_cast<std::uint64_t>(written)) budget.takeBytes(reach - static_cast<std::uint64_t>(written));
    // Skips over a hole; the gap reads as zeros.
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
  // A final block without data can move the end past the last written byte, and ftruncate gives
  // the file that length. fsync puts the contents on disk before the new version can be swapped
  // in.
  if (::ftruncate(fd, written) != 0 || ::fsync(fd) != 0) unreadable(target.string() + ": " + std::strerror(errno));
}

// Eight hexadecimal digits from the system's random source, which keep scratch folder names from
// colliding.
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

// "/opt/app/" becomes "/opt/app". With the slash kept, filename() would be empty and parent_path()
// would be the installation itself, so the staging folder would land inside it.
fs::path withoutTrailingSlash(const fs::path& folder) {
  return folder.has_filename() ? folder : folder.parent_path();
}

/// The prefix of the scratch folders beside `installFolder`: ".<name>.staging-".
std::string stagingPrefix(const fs::path& installFolder) {
  return "." + installFolder.filename().string() + ".staging-";
}

// What an install that stopped half-way (the process ended) left beside the installation.
void removeStaleStaging(const fs::path& installFolder) {
  const std::string prefix = stagingPrefix(installFolder);
  std::error_code failed;
  for (const auto& entry : fs::directory_iterator(installFolder.parent_path(), failed)) {
    // rfind from position 0 tests for a prefix. If the parent cannot be listed, the loop has no
    // rounds and the install goes on.
    if (entry.path().filename().string().rfind(prefix, 0) == 0) removeQuietly(entry.path());
  }
}

/// Puts the folder `incoming` in the place of `installed` and returns where
/// the folder that was there now is. Both stay complete at every moment when
/// the file system can exchange two names; where it cannot, two renames do it
/// and the first is undone when the second fails.
fs::path swapIn(const fs::path& incoming, const fs::path& installed) {
  // After the exchange the old installation has the incoming name, hence the return value.
  if (::renameat2(AT_FDCWD, incoming.c_str(), AT_FDCWD, installed.c_str(), RENAME_EXCHANGE) == 0) return incoming;
  // EINVAL and ENOSYS mean that the exchange is not supported here, so the two renames below are
  // tried; any other error ends the install with nothing moved.
  if (errno != EINVAL && errno != ENOSYS) installFailed(std::string("rename: ") + std::strerror(errno));
  const fs::path aside = installed.parent_path() / (stagingPrefix(installed) + randomSuffix());
  if (::rename(installed.c_str(), aside.c_str()) != 0) installFailed(std::string("rename: ") + std::strerror(errno));
  if (::rename(incoming.c_str(), installed.c_str()) != 0) {
    // The reason is saved first because the undoing rename may overwrite errno.
    const std::string reason = std::string("rename: ") + std::strerror(errno);
    if (::rename(aside.c_str(), installed.c_str()) != 0)
      AppLogger::error("La instalación quedó en " + aside.string() + ": " + std::strerror(errno), "update");
    installFailed(reason);
  }
  return aside;
}

struct DescriptorClose {
  int fd;
  ~DescriptorClose() {
    if (fd >= 0) ::close(fd);
  }
};

// Unpacks from the descriptor's current offset into a folder it creates itself. The descriptor
// stays the caller's to close; what was unpacked before a failure stays on disk for the caller to
// remove.
void unpackFromDescriptor(int fd, const std::string& archiveName, const fs::path& folder,
                          const UpdateArchiveLimits& limits) {
  try {
    // Loads the library up front, so a failure to load is reported as an unreadable archive and no
    // folder is created.
    libarchive();
  } catch (const std::runtime_error& missing) {
    unreadable(missing.what());
  }
  // Fails if the folder exists, so the archive is unpacked into an empty one.
  if (::mkdir(folder.c_str(), 0755) != 0) unreadable(folder.string() + ": " + std::strerror(errno));
  std::unique_ptr<archive, UpdateArchiveFree> reader(libarchive().archive_read_new());
  libarchive().archive_read_support_format_all(reader.get());
  libarchive().archive_read_support_filter_all(reader.get());
  if (libarchive().archive_read_open_fd(reader.get(), fd, 64 * 1024) != ARCHIVE_OK)
    unreadable(archiveError(reader.get(), archiveName));
  UnpackBudget budget{limits};
  archive_entry* entry = nullptr;
  for (;;) {
    const int status = libarchive().archive_read_next_header(reader.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    if (status < ARCHIVE_WARN)
      unreadable(archiveError(reader.get(), "bad header"));
    // Counted before the name and type are looked at, so each header uses up budget.
    budget.takeEntry();
    const char* rawName = libarchive().archive_entry_pathname(entry);
    const std::string name = rawName ? rawName : "";
    const fs::path relative = safeEntryPath(name);
    // Links are refused whatever type the entry states; a link could lead later entries out of the
    // folder.
    if (libarchive().archive_entry_hardlink(entry) != nullptr || libarchive().archive_entry_symlink(entry) != nullptr)
      refuseEntry(name);
    const mode_t type = libarchive().archive_entry_filetype(entry);
    if (type == AE_IFDIR) {
      makeFolders(folder, relative);
      continue;
    }
    // Devices, pipes and sockets end here; plain files are all that is left.
    if (type != AE_IFREG) refuseEntry(name);
    // A size the header states is refused before a byte is written; the
    // bytes themselves are counted as they come, whatever the header said.
    if (libarchive().archive_entry_size_is_set(entry) && libarchive().archive_entry_size(entry) > 0 &&
        static_cast<std::uint64_t>(libarchive().archive_entry_size(entry)) > limits.maxUnpackedBytes - budget.bytes)
      tooLarge(limits);
    // An archive may list a file without listing its folders first.
    if (relative.has_parent_path()) makeFolders(folder, relative.parent_path());
    // Just the question whether anyone may execute the file is kept: 0700 becomes 0755 and 0640
    // becomes 0644. Set-user-ID and similar bits are dropped.
    const mode_t mode = (libarchive().archive_entry_perm(entry) & 0111) != 0 ? 0755 : 0644;
    writeEntryFile(reader.get(), folder / relative, mode, name, budget);
  }
}

}  // namespace

// Opens the archive and unpacks it without comparing a hash. O_NOFOLLOW refuses a link as the last
// part of the path.
void unpackUpdateArchive(const fs::path& archivePath, const fs::path& folder, const UpdateArchiveLimits& limits) {
  const int fd = ::open(archivePath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) unreadable(archivePath.string() + ": " + std::strerror(errno));
  DescriptorClose closer{fd};
  unpackFromDescriptor(fd, archivePath.string(), folder, limits);
}

// "/opt/app" and "/opt/app/" both give "/opt/app.previous", a sibling of the installation, so
// moving between the two is a plain rename.
fs::path previousInstallFolder(const fs::path& installFolder) {
  fs::path folder = installFolder;
  if (!folder.has_filename()) folder = folder.parent_path();
  return folder.parent_path() / (folder.filename().string() + ".previous");
}

// The order protects the running version: hash, unpack, launcher check, and then the swap. A
// failure before or in the unpacking leaves the installation as it was; after the swap nothing
// throws on account of the old version. Returns the launcher's path in the installation.
fs::path installUpdateArchive(const fs::path& archivePath, const fs::path& installFolderGiven,
                              std::string_view expectedHash, const UpdateArchiveLimits& limits) {
  const fs::path installFolder = withoutTrailingSlash(installFolderGiven);
  AppLogger::info("Instalando actualización: " + archivePath.string(), "update");
  // The bytes unpacked are the bytes hashed: one open file for both, so the
  // archive cannot be swapped for another between the check and the unpack.
  const int fd = ::open(archivePath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) installFailed(archivePath.string() + ": " + std::strerror(errno));
  DescriptorClose closer{fd};
  const std::string expected = cleanedSha256(expectedHash);
  const std::optional<std::string> actual = descriptorSha256(fd);
  if (!actual) installFailed(archivePath.string() + ": " + std::strerror(errno));
  // An empty expected hash is refused, not taken as permission to skip the check.
  if (expected.empty() || *actual != expected) {
    AppLogger::error("SHA-256 no coincide: esperado=" + expected + " actual=" + *actual, "update");
    throw UpdateInstallError(std::string(currentL10n()->sLaVerificacionDeIntegridadFalloSha256No()));
  }
  // Hashing left the offset at the end, and libarchive reads from the current offset.
  if (::lseek(fd, 0, SEEK_SET) != 0) installFailed(archivePath.string() + ": " + std::strerror(errno));

  removeStaleStaging(installFolder);
  // Staging is a sibling of the installation because a rename cannot cross file systems.
  const fs::path staging = installFolder.parent_path() / (stagingPrefix(installFolder) + randomSuffix());
  fs::path replaced;
  try {
    unpackFromDescriptor(fd, archivePath.string(), staging, limits);
    const fs::path stagedLauncher = staging / kUpdateLauncherName;
    struct stat launcher {};
    // The launcher must be a regular file at the top of the archive; an archive that wraps
    // everything in one outer folder fails here.
    if (::lstat(stagedLauncher.c_str(), &launcher) != 0 || !S_ISREG(launcher.st_mode)) {
      AppLogger::warning("Update archive refused: no launcher", "update");
      throw UpdateInstallError(std::string(currentL10n()->updateArchiveNoLauncher()));
    }
    ::chmod(stagedLauncher.c_str(), 0755);
    std::error_code ignored;
    // The error code covers the usual case where no such file exists.
    fs::remove(staging / kLegacyLauncherName, ignored);
    // From here on the installation is the new version.
    replaced = swapIn(staging, installFolder);
  } catch (...) {
    // Reached while staging still holds the new version or a part of it; after a successful swap
    // this path would name the old one.
    removeQuietly(staging);
    throw;
  }
  // The version that was running becomes the previous one.
  const fs::path previous = previousInstallFolder(installFolder);
  // A folder cannot be renamed onto one that has contents, so the older previous version goes
  // first.
  removeQuietly(previous);
  std::error_code renamed;
  fs::rename(replaced, previous, renamed);
  // The new version is already in place, so this is only a warning. The old one then keeps its
  // staging name, and removeStaleStaging deletes it at the next install.
  if (renamed) AppLogger::warning("La versión anterior no se pudo conservar: " + renamed.message(), "update");
  AppLogger::info("App Linux instalada en " + installFolder.string(), "update");
  return installFolder / kUpdateLauncherName;
}

// Exchanges the installation with the previous version. The version rolled back from takes the
// previous one's place, so a second call brings it back.
void rollbackInstall(const fs::path& installFolderGiven) {
  const fs::path installFolder = withoutTrailingSlash(installFolderGiven);
  const fs::path previous = previousInstallFolder(installFolder);
  std::error_code missing;
  if (!fs::is_directory(previous, missing)) installFailed("no previous version");
  const fs::path replaced = swapIn(previous, installFolder);
  // The version rolled back from is the previous one now.
  if (replaced != previous) {
    std::error_code renamed;
    fs::rename(replaced, previous, renamed);
  }
  AppLogger::info("Versión anterior restaurada en " + installFolder.string(), "update");
}

}  // namespace tarvex
