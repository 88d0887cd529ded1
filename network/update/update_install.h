// SPDX-License-Identifier: MIT
#pragma once

// Unpacking an update archive and swapping it in for the installation.
//
// The archive's hash is checked once more, from the same open file that is
// then unpacked with libarchive (zip, or any format it reads) into a staging
// folder beside the installation; only plain files and folders are taken. An
// entry whose name is absolute or holds a ".." piece, a symbolic or hard
// link, a device, a pipe or a socket refuses the whole archive, and so does
// one that would unpack beyond its limits (entries, bytes): a signed archive
// is still no reason to fill the disk. The staged
// folder must hold the launcher. Then one renameat2(RENAME_EXCHANGE) swaps it
// with the installation (both stay complete at every moment; a file system
// that cannot exchange gets two renames, the first undone if the second
// fails), and the old installation becomes "<install>.previous", kept for one
// rollback. A failure at any step removes the staging and leaves the
// installation as it was.
//
// Blocking file work: run it on a worker.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace tarvex {

inline constexpr std::string_view kUpdateLauncherName = "tarvexpos";
/// The launcher of earlier releases, removed by an install.
inline constexpr std::string_view kLegacyLauncherName = "zuvin";

/// What an archive may unpack to at the most: many times a release, far
/// below what would hurt the disk.
struct UpdateArchiveLimits {
  /// Entries of every kind, folders too.
  std::size_t maxEntries = 10'000;
  /// The files' bytes together, as they stand unpacked.
  std::uint64_t maxUnpackedBytes = 512ull * 1024 * 1024;
};

/// Unpacks `archive` into `folder`, which must not exist yet (it is created
/// 0755). @throw UpdateInstallError with the user's reason; `folder` may then
/// hold part of the archive.
void unpackUpdateArchive(const std::filesystem::path& archive, const std::filesystem::path& folder,
                         const UpdateArchiveLimits& limits = {});

/// Where the previous version is kept after an install: "<install>.previous".
std::filesystem::path previousInstallFolder(const std::filesystem::path& installFolder);

/// Checks the archive's SHA-256 against `expectedHash` (an empty one is never
/// accepted), unpacks the same open file beside `installFolder` and swaps it
/// in; what an earlier install left half-way there is cleared first. Returns
/// the new launcher's path. @throw UpdateInstallError; the installation is
/// untouched.
std::filesystem::path installUpdateArchive(const std::filesystem::path& archive,
                                           const std::filesystem::path& installFolder,
                                           std::string_view expectedHash, const UpdateArchiveLimits& limits = {});

/// Swaps the previous version back in (the failed one becomes the previous).
/// @throw UpdateInstallError when there is no previous version.
void rollbackInstall(const std::filesystem::path& installFolder);

}  // namespace tarvex
