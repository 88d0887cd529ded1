// SPDX-License-Identifier: MIT
#pragma once
// The pictures of products and ingredients that a client's local rows lack,
// fetched one at a time from the sync server's "/api/images/<type>/<id>/<n>"
// over HTTPS with the pinned certificate, kept in a memory cache (100
// entries, oldest insertion out first, 404s remembered) and in a disk cache
// (one file per image in "image_cache" of the application-support folder,
// shared by every server the device has used, never expiring).
//
// Main loop only.
#include <cstddef>
#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/async/clock.h"
#include "core/async/task.h"
#include "data/types/bytes.h"
#include "network/client/pinned_http_client.h"

namespace tarvex {

struct DiscoveredServer;

struct RemoteImageServiceOptions {
  /// "https://host:port" of the server (imageBaseAddress()).
  std::string baseAddress;
  /// The pinned fingerprint of the server's certificate.
  std::string certificateFingerprint;
  std::shared_ptr<Clock> clock;
  /// The application-support folder; empty: the user's (applicationSupportDirectory()).
  std::filesystem::path applicationSupportFolder;
  PinnedHttpClient::Options http;
};

/// The base address of the images of `server`; without one, the device's own
/// server (loopback, port 8080).
std::string imageBaseAddress(const DiscoveredServer* server);

class RemoteImageService : public std::enable_shared_from_this<RemoteImageService> {
 public:
  static constexpr std::size_t kMemoryCacheEntries = 100;
  static constexpr const char* kCacheFolderName = "image_cache";

  /// A request under way keeps the service alive until it ends.
  static std::shared_ptr<RemoteImageService> create(RemoteImageServiceOptions options);

  /// Image `index` of the entity, or none when it does not exist or its fetch
  /// failed (a failure is logged at debug level and not remembered). Failures
  /// of the cache folder itself (making it, reading a file) reach the caller.
  Task<std::optional<Bytes>> getImage(std::string entityType, std::string entityId, int index);
  /// The images 0 to count-1 that exist, in order, fetched one after another.
  Task<std::vector<Bytes>> getAllImages(std::string entityType, std::string entityId, int count);
  /// Drops every cached image of the entity, from memory and disk.
  Task<void> invalidate(std::string entityId, std::string entityType);
  /// Closes the HTTP client (requests under way finish) and empties the memory cache.
  void dispose();

  /// "product_a1b2_0": type, id and index, every character other than an
  /// ASCII letter, digit, "_" or "-" as "_".
  static std::string cacheKeyFor(const std::string& entityType, const std::string& entityId, int index);
  /// The request address: each segment percent-encoded.
  std::string imageAddress(const std::string& entityType, const std::string& entityId, int index) const;
  /// The cache folder (made on first need).
  const std::filesystem::path& cacheFolder();
  std::size_t memoryCacheSize() const { return memory_.size(); }

 private:
  explicit RemoteImageService(RemoteImageServiceOptions options);

  // None: the server said the image does not exist.
  using Entry = std::optional<Bytes>;

  void addToMemoryCache(const std::string& key, Entry entry);
  const Entry* memoryEntry(const std::string& key) const;
  Task<std::optional<Bytes>> fetch(std::string address, std::string key);

  RemoteImageServiceOptions options_;
  std::unique_ptr<PinnedHttpClient> http_;
  std::list<std::pair<std::string, Entry>> memory_;  // insertion order
  std::map<std::string, std::list<std::pair<std::string, Entry>>::iterator> memoryIndex_;
  std::optional<std::filesystem::path> cacheFolder_;
};

}  // namespace tarvex
