// SPDX-License-Identifier: MIT
#pragma once
// The demo café's pictures fetched before the run's transaction opens: an
// avatar for each of ten users and a picture for each catalogue ingredient
// and product, from four image services whose base addresses are a setting
// of the deployment (no machine here reaches the Internet: tests point them
// at a local server). Batches of 16 at once, a 60-second budget, and a stop
// after three failed requests in a row; whatever is not fetched gets the
// generated picture.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/async/clock.h"
#include "core/async/task.h"
#include "data/demo/demo_pictures.h"
#include "data/types/bytes.h"

namespace tarvex::demo {

/// Base addresses (scheme and host, optionally a port) of the four services.
/// An empty address is a service left out.
struct DemoPhotoSources {
  std::string encyclopedia;
  std::string foodImages;
  std::string mediaFiles;
  std::string avatars;

  /// The public services a shop's installation uses.
  static DemoPhotoSources publicServices();
  /// Read from the environment variables TARVEX_DEMO_PHOTOS_ENCYCLOPEDIA,
  /// _FOOD, _MEDIA and _AVATARS; those unset keep `defaults`.
  static DemoPhotoSources fromEnvironment(DemoPhotoSources defaults);
};

/// What one GET answered.
struct DemoHttpAnswer {
  int status = 0;
  Bytes body;
};
/// One GET with the header "User-Agent" given and the limit; throws on a
/// transport error (bad address, refused connection, limit passed).
using DemoHttpGet = std::function<Task<DemoHttpAnswer>(std::string url)>;

struct DemoPhotoFetchOptions {
  DemoPhotoSources sources;
  DemoHttpGet get;
  std::shared_ptr<Clock> clock;  ///< the time budget's stopwatch
  std::chrono::milliseconds budget = std::chrono::seconds(60);
};

inline constexpr const char* kDemoPhotoUserAgent = "TarvexPOS/1.0 (mock data generator)";
inline constexpr std::chrono::seconds kDemoPhotoRequestLimit{8};

/// Never fails: what could be fetched, possibly nothing.
Task<DemoPhotos> fetchDemoPhotos(DemoPhotoFetchOptions options);

/// The downloader of one fetch, public for its tests.
class DemoPhotoFetcher {
 public:
  DemoPhotoFetcher(DemoPhotoSources sources, DemoHttpGet get);

  /// A catalogue name's picture: food image, then media file, then the
  /// article's lead image; none once stopped.
  Task<std::optional<Bytes>> photo(std::string catalogueName);
  /// Avatar number (index mod 70) + 1; none once stopped.
  Task<std::optional<Bytes>> avatar(int index);
  /// Lead-image addresses by catalogue name, from article titles, 50 a
  /// request; stops at the first failed answer. Fills leadImages().
  Task<void> fetchLeadImages(std::vector<std::pair<std::string, std::string>> titlesByName);
  /// The body of a 200 answer of more than 400 bytes; none otherwise. A
  /// transport error counts as a failure; the third in a row stops the fetcher.
  Task<std::optional<Bytes>> tryGet(std::optional<std::string> url);

  bool stopped() const { return stopped_; }
  int failures() const { return failures_; }
  const std::map<std::string, std::string>& leadImages() const { return leadImages_; }

 private:
  DemoPhotoSources sources_;
  DemoHttpGet get_;
  bool stopped_ = false;
  int failures_ = 0;
  std::map<std::string, std::string> leadImages_;
};

/// The article title of a catalogue name (the name itself unless told otherwise).
std::string demoArticleTitle(std::string_view catalogueName);
/// Percent-encodes `text` as one query or path component.
std::string percentEncoded(std::string_view text);

}  // namespace tarvex::demo
