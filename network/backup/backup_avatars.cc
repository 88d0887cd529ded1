// SPDX-License-Identifier: MIT
#include "network/backup/backup_avatars.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

#include "core/l10n/best_effort.h"
#include "core/utils/app_logger.h"
#include "data/utils/base64.h"
#include "network/backup/backup_file.h"

namespace tarvex::backup_avatars {
namespace {

// Moves avatar pictures between a folder and a JSON object that maps file names to base64 text.
// folder() works out the path, collect() reads the pictures into the object, and restore() writes
// them back and tells which file belongs to which user. Failures caught on the way are logged, not
// passed on: collect() then gives an empty object, and restore() goes on to the next picture.
constexpr const char* kAvatarsFolderName = "avatars";

Bytes readWholeFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + file.filename().string());
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error("cannot read " + file.filename().string());
  return bytes;
}

// Replaces the file whole, its bytes on disk before the call returns.
void writeWholeFile(const std::filesystem::path& file, const Bytes& bytes) {
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (out == nullptr) throw std::runtime_error("cannot open " + file.filename().string() + " for writing");
  // The chain stops at the first failure. fflush must precede fsync, which covers only what has
  // left the C library's buffer.
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() && std::fflush(out) == 0 &&
                       ::fsync(fileno(out)) == 0;
  // Closing comes before the check, so the handle is released even when the write failed.
  const bool closed = std::fclose(out) == 0;
  if (!written || !closed) throw std::runtime_error("cannot write " + file.filename().string());
}

}  // namespace

std::optional<std::filesystem::path> folder(const std::optional<std::filesystem::path>& applicationSupport,
                                            bool create) {
  try {
    // Throwing here sends an absent or empty base path to the same catch as a failed
    // create_directories: one warning and nullopt.
    if (!applicationSupport || applicationSupport->empty()) {
      throw std::runtime_error("the application-support folder does not resolve");
    }
    std::filesystem::path avatars = *applicationSupport / kAvatarsFolderName;
    if (create) std::filesystem::create_directories(avatars);
    return avatars;
  } catch (const std::exception&) {
    logBestEffortFailure("Backup: directorio de avatares no disponible", LogLevel::warning);
    return std::nullopt;
  }
}

Json collect(const std::optional<std::filesystem::path>& avatars) {
  Json out = Json::object();
  if (!avatars) return out;
  try {
    std::error_code missing;
    // With the error_code overload a missing folder gives false instead of throwing, so it yields
    // an empty object without a warning.
    if (!std::filesystem::is_directory(*avatars, missing)) return out;
    for (const auto& entry : std::filesystem::directory_iterator(*avatars)) {
      // A link is followed by is_regular_file: only plain files count.
      if (entry.is_symlink() || !entry.is_regular_file()) continue;
      const std::string name = entry.path().filename().string();
      // restore() applies the same test, so a name it would refuse is not collected.
      if (!backup_file::isSafeAvatarName(name)) continue;
      out[name] = base64Encode(readWholeFile(entry.path()));
    }
  } catch (const std::exception&) {
    logBestEffortFailure("Backup: avatares no incluidos (fail-open)", LogLevel::warning);
    return Json::object();
  }
  return out;
}

// The folder must already exist, since fopen creates a file but not its directory.
std::map<std::string, std::string> restore(const std::filesystem::path& avatars, const Json& pictures) {
  static const std::regex kAvatarFileName("^user_(.+)\\.[A-Za-z0-9]+$");
  std::map<std::string, std::string> byUser;
  if (!pictures.is_object()) return byUser;
  for (const auto& [name, value] : pictures.items()) {
    if (!backup_file::isSafeAvatarName(name) || !value.is_string()) continue;
    try {
      writeWholeFile(avatars / name, base64Decode(value.get<std::string>()));
    } catch (const std::exception&) {
      logBestEffortFailure("Backup: avatar \"" + name + "\" ilegible, se omite", LogLevel::warning);
      continue;
    }
    std::smatch match;
    // "user_7.png" gives the key "7". A name outside the pattern is still written but gets no
    // entry; if "user_7.jpg" and "user_7.png" both occur, the later one replaces the earlier in
    // the map.
    if (std::regex_match(name, match, kAvatarFileName)) byUser[match[1].str()] = name;
  }
  return byUser;
}

}  // namespace tarvex::backup_avatars
