// SPDX-License-Identifier: MIT
#include "network/client/remote_image_service.h"

#include <glib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "core/async/cancellation.h"
#include "core/l10n/app_exception.h"
#include "core/l10n/best_effort.h"
#include "core/utils/app_logger.h"
#include "data/database/database_location.h"
#include "network/client/discovered_server.h"
#include "network/sync/discovery_protocol.h"

namespace tarvex {
namespace {

// Looks an image up in memory, then on disk, then over HTTP, and fills the faster layers from the
// slower ones. One sanitized key names the image in both caches, while the request address is
// built from the raw type and id. The memory layer is a list in insertion order plus a map of
// iterators into it, and the two must change together. A 404 is kept there as an empty entry, so
// it is answered without a request for as long as that entry lasts; only bodies of status 200
// reach the disk.
bool keptInKeys(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

std::string sanitize(std::string text) {
  for (char& c : text)
    if (!keptInKeys(c)) c = '_';
  return text;
}

std::string percentEncoded(const std::string& segment) {
  // GLib allocates the result, so the pointer frees it with g_free. No reserved characters are
  // allowed through: a "/" inside an id becomes "%2F" and cannot start another path segment.
  std::unique_ptr<char, decltype(&g_free)> escaped(g_uri_escape_string(segment.c_str(), nullptr, FALSE), &g_free);
  return escaped.get();
}

std::filesystem::path fileFor(const std::filesystem::path& folder, const std::string& key) {
  return folder / (key + ".jpg");
}

Bytes readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot read the cached image " + path.string());
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error("Cannot read the cached image " + path.string());
  return bytes;
}

// Written whole under another name and then renamed: a file of the cache is
// never a torn image.
void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
  GError* error = nullptr;
  if (!g_file_set_contents(path.c_str(), reinterpret_cast<const char*>(bytes.data()),
                           static_cast<gssize>(bytes.size()), &error)) {
    const std::string message = error ? error->message : "unknown error";
    // Frees the text that error->message pointed to, which is why it was copied into a string
    // first.
    g_clear_error(&error);
    throw std::runtime_error("Cannot write the cached image " + path.string() + ": " + message);
  }
}

}  // namespace

std::string imageBaseAddress(const DiscoveredServer* server) {
  if (!server) return "https://127.0.0.1:" + std::to_string(DiscoveryProtocol::kServerPort);
  return "https://" + server->ipAddress + ":" + std::to_string(server->port);
}

std::shared_ptr<RemoteImageService> RemoteImageService::create(RemoteImageServiceOptions options) {
  // The constructor is private, out of reach of make_shared. A shared owner is needed because
  // getImage() calls shared_from_this().
  return std::shared_ptr<RemoteImageService>(new RemoteImageService(std::move(options)));
}

// The HTTP client reads options_, not the moved-from parameter. This relies on options_ being
// declared before http_ in the class.
RemoteImageService::RemoteImageService(RemoteImageServiceOptions options)
    : options_(std::move(options)),
      http_(std::make_unique<PinnedHttpClient>(options_.certificateFingerprint, options_.clock, options_.http)) {}

std::string RemoteImageService::cacheKeyFor(const std::string& entityType, const std::string& entityId, int index) {
  // The joined text is sanitized as a whole, so an id with a slash still gives one file name:
  // "product", "a/1" and 2 become "product_a_1_2".
  return sanitize(entityType + "_" + entityId + "_" + std::to_string(index));
}

std::string RemoteImageService::imageAddress(const std::string& entityType, const std::string& entityId,
                                             int index) const {
  return options_.baseAddress + "/api/images/" + percentEncoded(entityType) + "/" + percentEncoded(entityId) + "/" +
         std::to_string(index);
}

const std::filesystem::path& RemoteImageService::cacheFolder() {
  if (!cacheFolder_) {
    std::filesystem::path base = options_.applicationSupportFolder;
    if (base.empty()) {
      const auto support = applicationSupportDirectory();
      if (!support) throw std::runtime_error("The application-support folder does not resolve");
      base = *support;
    }
    std::filesystem::path folder = base / kCacheFolderName;
    std::filesystem::create_directories(folder);
    // Remembered only once the folder exists; after a failure above, the next call tries again.
    cacheFolder_ = std::move(folder);
  }
  return *cacheFolder_;
}

const RemoteImageService::Entry* RemoteImageService::memoryEntry(const std::string& key) const {
  const auto found = memoryIndex_.find(key);
  return found == memoryIndex_.end() ? nullptr : &found->second->second;
}

void RemoteImageService::addToMemoryCache(const std::string& key, Entry entry) {
  if (memory_.size() >= kMemoryCacheEntries) {
    // The map entry goes first, because its key is read from the list node that the next line
    // destroys.
    memoryIndex_.erase(memory_.front().first);
    memory_.pop_front();
  }
  if (const auto found = memoryIndex_.find(key); found != memoryIndex_.end()) {
    // A replaced entry keeps its place in the list, so refreshing an image does not put off its
    // eviction.
    found->second->second = std::move(entry);
    return;
  }
  memory_.emplace_back(key, std::move(entry));
  // List iterators stay valid while other nodes are added or removed, so the map can hold them.
  memoryIndex_[key] = std::prev(memory_.end());
}

Task<std::optional<Bytes>> RemoteImageService::getImage(std::string entityType, std::string entityId, int index) {
  // Keeps the service alive while the coroutine is suspended, even if the caller lets go of it.
  const auto self = shared_from_this();
  const std::string key = cacheKeyFor(entityType, entityId, index);
  // A null pointer means nothing is known yet; an entry without bytes is a remembered 404 and is
  // returned as none.
  if (const Entry* entry = memoryEntry(key)) co_return *entry;
  const std::filesystem::path file = fileFor(cacheFolder(), key);
  if (std::filesystem::exists(file)) {
    Bytes bytes = readFile(file);
    addToMemoryCache(key, bytes);
    co_return bytes;
  }
  auto fetching = fetch(imageAddress(entityType, entityId, index), key);
  co_return co_await std::move(fetching);
}

Task<std::optional<Bytes>> RemoteImageService::fetch(std::string address, std::string key) {
  try {
    auto request = http_->get(address);
    HttpReply reply = co_await std::move(request);
    if (reply.status != 200) {
      // Only a 404 is remembered. After a 500, say, the key stays unknown and the next getImage()
      // asks the server again.
      if (reply.status == 404) addToMemoryCache(key, std::nullopt);
      else
        AppLogger::debug("RemoteImageService: status " + std::to_string(reply.status) + " for " + key +
                         ", sin cachear");
      co_return std::nullopt;
    }
    // The disk comes before memory: when this write throws, the result is none and neither cache
    // answers for the key.
    writeFile(fileFor(cacheFolder(), key), reply.body);
    addToMemoryCache(key, reply.body);
    co_return std::move(reply.body);
  } catch (const OperationCancelled&) {
    // Passed on, since the catch-all below would turn a cancellation into a missing image.
    throw;
  } catch (...) {
    logBestEffortFailure("RemoteImageService: error fetching image");
  }
  co_return std::nullopt;
}

Task<std::vector<Bytes>> RemoteImageService::getAllImages(std::string entityType, std::string entityId, int count) {
  const auto self = shared_from_this();
  std::vector<Bytes> images;
  for (int index = 0; index < count; ++index) {
    auto getting = getImage(entityType, entityId, index);
    // Missing images are skipped, so positions can shift: with 0 and 2 present out of 3, the
    // result has two elements and image 2 is at position 1.
    if (auto image = co_await std::move(getting)) images.push_back(std::move(*image));
  }
  co_return images;
}

// The id comes first here and the type second, the reverse of getImage() and cacheKeyFor().
Task<void> RemoteImageService::invalidate(std::string entityId, std::string entityType) {
  const std::filesystem::path& folder = cacheFolder();
  const std::string prefix = sanitize(entityType + "_" + entityId);
  for (auto it = memory_.begin(); it != memory_.end();) {
    if (it->first.rfind(prefix, 0) == 0) {
      memoryIndex_.erase(it->first);
      it = memory_.erase(it);
    } else {
      ++it;
    }
  }
  // Paths are gathered first, so that no file is removed while the directory is still being
  // iterated.
  std::vector<std::filesystem::path> matching;
  for (const auto& item : std::filesystem::directory_iterator(folder))
    if (item.path().filename().string().find(prefix) != std::string::npos) matching.push_back(item.path());
  for (const auto& path : matching) std::filesystem::remove(path);
  co_return;
}

void RemoteImageService::dispose() {
  // Files on disk stay, and a later service on the same folder can still read them.
  http_->close();
  memory_.clear();
  memoryIndex_.clear();
}

}  // namespace tarvex
