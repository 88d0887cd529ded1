// SPDX-License-Identifier: MIT
#include "core/preferences/preferences_store.h"

#include <glib.h>

#include <stdexcept>
#include <system_error>
#include <utility>

namespace tarvex {
namespace {

// Keeps a JSON object in two copies: one in memory for the getters, and one beside the file path
// that only worker jobs touch. Opening creates the folder, loads the file and hands the result to
// both copies. The setters, remove() and clear() each pass a small edit to change(), which applies
// it to a copy of the worker's values, writes that copy to disk and then publishes it. Because
// edits start from the worker's copy, queued changes build on one another even while the values in
// memory still lag behind.
Json readFile(const std::filesystem::path& file) {
  gchar* contents = nullptr;
  gsize length = 0;
  GError* error = nullptr;
  if (!g_file_get_contents(file.c_str(), &contents, &length, &error)) {
    const bool missing = g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_NOENT);
    std::string text = error->message;
    g_error_free(error);
    // Absence alone counts as an empty store. Treating a denied read the same way would let the
    // next change replace the existing content with a single key.
    if (missing) return Json::object();
    throw std::runtime_error("Cannot read the preferences: " + text);
  }
  std::string text(contents, length);
  g_free(contents);
  Json values = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  // With exceptions off, malformed text parses to a discarded value, which is not an object. An
  // empty file, broken text and valid JSON such as [1] therefore all end in this error.
  if (!values.is_object()) throw std::runtime_error("The preferences file " + file.string() + " is damaged");
  return values;
}

// Written to a new file that then replaces the old one, so a crash leaves
// either the old or the new content, never a mix.
void writeFile(const std::filesystem::path& file, const Json& values) {
  // Serialising comes first, so text that is not valid UTF-8 makes dump() throw before the file is
  // touched.
  const std::string text = values.dump(2);
  GError* error = nullptr;
  if (!g_file_set_contents_full(file.c_str(), text.data(), static_cast<gssize>(text.size()),
                                static_cast<GFileSetContentsFlags>(G_FILE_SET_CONTENTS_CONSISTENT |
                                                                   G_FILE_SET_CONTENTS_DURABLE),
                                0600, &error)) {
    std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error("Cannot write the preferences: " + message);
  }
}

}  // namespace

// The worker's side: the values as the file holds them, touched only by
// jobs of the store's worker, which run one at a time in order.
struct PreferencesStore::Disk {
  std::filesystem::path file;
  Json values = Json::object();
};

// disk_ is built from the members, not from the parameters, which have been moved from by then.
// This relies on file_ and values_ being declared before disk_.
PreferencesStore::PreferencesStore(std::filesystem::path file, Json values)
    : file_(std::move(file)),
      values_(std::move(values)),
      disk_(std::make_shared<Disk>(Disk{file_, values_})),
      worker_(std::make_unique<Worker>("preferences")) {}

PreferencesStore::~PreferencesStore() = default;

Task<std::shared_ptr<PreferencesStore>> PreferencesStore::open(std::filesystem::path folder) {
  // The constructor is private, which rules out std::make_shared here.
  std::shared_ptr<PreferencesStore> store(new PreferencesStore(folder / kFileName, Json::object()));
  // Named tasks: g++ 12 destroys a temporary inside co_await twice.
  auto reading = store->worker_->run([disk = store->disk_, folder] {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) throw std::runtime_error("Cannot make the preferences folder " + folder.string() + ": " + error.message());
    disk->values = readFile(disk->file);
    return disk->values;
  });
  store->values_ = co_await std::move(reading);
  co_return store;
}

std::optional<std::string> PreferencesStore::getString(const std::string& key) const {
  auto found = values_.find(key);
  if (found == values_.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

std::optional<std::int64_t> PreferencesStore::getInt(const std::string& key) const {
  auto found = values_.find(key);
  // A number held as 5.0 is a floating-point value in the JSON, so it reads as absent here, while
  // 5 is returned.
  if (found == values_.end() || !found->is_number_integer()) return std::nullopt;
  return found->get<std::int64_t>();
}

Task<void> PreferencesStore::change(std::function<void(Json&)> edit) {
  auto self = shared_from_this();  // the store outlives the write it waits for
  auto writing = worker_->run([disk = disk_, edit] {
    Json next = disk->values;
    edit(next);
    writeFile(disk->file, next);
    // Reached after a successful write. If edit or writeFile() throws, the next queued change
    // still starts from what the file holds.
    disk->values = next;
    return next;
  });
  values_ = co_await std::move(writing);
}

Task<void> PreferencesStore::setString(std::string key, std::string value) {
  return change([key = std::move(key), value = std::move(value)](Json& values) { values[key] = value; });
}

Task<void> PreferencesStore::setInt(std::string key, std::int64_t value) {
  return change([key = std::move(key), value](Json& values) { values[key] = value; });
}

Task<void> PreferencesStore::remove(std::string key) {
  // Erasing an absent key changes nothing, yet the file is still rewritten.
  return change([key = std::move(key)](Json& values) { values.erase(key); });
}

Task<void> PreferencesStore::clear() {
  return change([](Json& values) { values = Json::object(); });
}

}  // namespace tarvex
