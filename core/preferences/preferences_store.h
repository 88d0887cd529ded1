// SPDX-License-Identifier: MIT
#pragma once
// The per-user key-value preferences of this installation (the device's sync
// names and identifier, the mode last chosen): one small JSON object in one
// file, read when the store is opened and rewritten whole at each change. The
// disk work runs on the store's own worker thread, in the order the changes
// were asked for; the values are read from memory on the main thread.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/async/task.h"
#include "core/async/worker.h"
#include "core/values/value_type.h"

namespace tarvex {

class PreferencesStore : public std::enable_shared_from_this<PreferencesStore> {
 public:
  static constexpr const char* kFileName = "preferences.json";

  /// The store kept in `folder` (made when missing); a missing file is an
  /// empty store. @throw std::runtime_error when the file cannot be read or
  /// does not hold a JSON object (it is left as it is).
  static Task<std::shared_ptr<PreferencesStore>> open(std::filesystem::path folder);

  ~PreferencesStore();
  PreferencesStore(const PreferencesStore&) = delete;
  PreferencesStore& operator=(const PreferencesStore&) = delete;

  const std::filesystem::path& filePath() const noexcept { return file_; }

  bool contains(const std::string& key) const { return values_.contains(key); }
  /// The text stored under `key`; none when absent or not a text.
  std::optional<std::string> getString(const std::string& key) const;
  /// The integer stored under `key`; none when absent or not an integer.
  std::optional<std::int64_t> getInt(const std::string& key) const;

  /// Each completes once the file holds the change; a failed write leaves
  /// both the file and the values as they were, and is raised.
  Task<void> setString(std::string key, std::string value);
  Task<void> setInt(std::string key, std::int64_t value);
  Task<void> remove(std::string key);
  /// Forgets every key (the factory reset).
  Task<void> clear();

 private:
  struct Disk;
  PreferencesStore(std::filesystem::path file, Json values);
  Task<void> change(std::function<void(Json&)> edit);

  std::filesystem::path file_;
  Json values_;  // as the file holds them after the last completed change
  std::shared_ptr<Disk> disk_;
  std::unique_ptr<Worker> worker_;
};

}  // namespace tarvex
