// SPDX-License-Identifier: MIT
// The demo café's picture fetch with the real HTTP GET against a local
// server on a free loopback port standing in for the four image services:
// which service each name asks, the lead images through redirections, the
// 400-byte floor, the stop after three failed requests in a row, the time
// budget between batches, and nothing at all when no source answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "data/demo/demo_catalogues.h"
#include "data/demo/demo_photo_fetcher.h"
#include "network/client/demo_photo_http.h"
#include "support/local_picture_server.h"
#include "support/main_loop_runner.h"
#include "support/manual_clock.h"
#include "support/plain_socket.h"

namespace tarvex {
namespace {

using demo::DemoPhotoFetcher;
using demo::DemoPhotos;
using demo::DemoPhotoSources;
using testing::runUntilComplete;

std::string text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
bool startsWith(const Bytes& bytes, const std::string& prefix) { return text(bytes).starts_with(prefix); }

class DemoPhotoFetchTest : public ::testing::Test {
 protected:
  DemoPhotoSources local() const {
    return DemoPhotoSources{.encyclopedia = server.base(), .foodImages = server.base() + "/images",
                            .mediaFiles = server.base(), .avatars = server.base()};
  }
  // Nothing listens there: every request is refused.
  static std::string deadBase() { return "http://127.0.0.1:" + std::to_string(testing::freeTcpPort()); }
  DemoPhotos fetch(DemoPhotoSources sources, demo::DemoHttpGet get = demoPhotoHttpGet()) {
    return runUntilComplete(demo::fetchDemoPhotos({.sources = std::move(sources), .get = std::move(get), .clock = clock}));
  }

  testing::LocalPictureServer server;
  std::shared_ptr<testing::ManualClock> clock = std::make_shared<testing::ManualClock>();
};

TEST_F(DemoPhotoFetchTest, EachNameFromItsServiceAndTheRestFromTheirArticlesLeadImages) {
  server.redirects = {{"Cold brew coffee", "C1"}, {"C1", "C2"}, {"C2", "C3"}, {"C3", "C4"}, {"C4", "C5"},
                      {"Russet Burbank", "Russet Burbank potato"}};
  // The food image of butter is missing: its media file stands in.
  server.refused = {"/images/ingredients_250x250/butter.jpg"};

  const DemoPhotos photos = fetch(local());

  ASSERT_EQ(photos.avatars.size(), 10u);
  EXPECT_TRUE(startsWith(photos.avatars[0], "/300")) << text(photos.avatars[0]).substr(0, 20);
  const auto image = [&](const std::string& key) {
    const auto found = photos.images.find(key);
    return found == photos.images.end() ? std::string("<none>") : text(found->second).substr(0, text(found->second).find('#'));
  };
  const struct {
    const char* key;
    const char* from;
  } cases[] = {
      {"ing:Whole Milk", "/images/ingredients_250x250/milk.jpg"},
      {"ing:Matcha Powder", "/images/ingredients_250x250/matcha-powder.jpg"},
      {"prod:Tomato Basil Soup", "/images/ingredients_250x250/tomato-soup.jpg"},
      {"ing:Unsalted Butter", "/wiki/Special:FilePath/NCI butter.jpg"},
      {"prod:Hot Chocolate", "/wiki/Special:FilePath/Hot chocolate (2).jpg"},
      {"ing:Baking Powder", "/lead/Baking_Powder"},
      {"ing:Russet Potatoes", "/lead/Russet_Burbank_potato"},  // one redirection
      {"ing:Cold Brew Concentrate", "<none>"},                 // five redirections: too many
      {"prod:Cold Brew To-Go Bottle", "<none>"},
  };
  for (const auto& [key, from] : cases) EXPECT_EQ(image(key), from) << key;
  EXPECT_EQ(photos.images.size(), demo::demoIngredients().size() + demo::demoProducts().size() - 2);
  EXPECT_EQ(server.userAgents, std::set<std::string>{demo::kDemoPhotoUserAgent});
  // 117 names, 50 titles a question: three questions to the encyclopedia.
  EXPECT_EQ(std::count(server.paths.begin(), server.paths.end(), "/w/api.php"), 3);
}

TEST_F(DemoPhotoFetchTest, ABodyOf400BytesIsNoPictureAndNoFailure) {
  DemoPhotoFetcher fetcher({.encyclopedia = "", .foodImages = server.base(), .mediaFiles = "", .avatars = ""},
                           demoPhotoHttpGet());
  for (const auto& [size, fetched] : {std::pair{400u, false}, std::pair{401u, true}}) {
    server.pictureSize = size;
    const std::optional<Bytes> picture = runUntilComplete(fetcher.photo("Whole Milk"));
    EXPECT_EQ(picture.has_value(), fetched) << size;
    EXPECT_EQ(fetcher.failures(), 0) << size;
  }
}

TEST_F(DemoPhotoFetchTest, ThreeFailedRequestsInARowStopTheFetcherForGood) {
  DemoPhotoFetcher fetcher({.encyclopedia = "", .foodImages = "", .mediaFiles = "", .avatars = server.base()},
                           demoPhotoHttpGet());
  const std::string dead = deadBase() + "/x";
  const std::string good = server.base() + "/300?img=1";
  // A success before the third failure starts the count again.
  for (const std::string& url : {dead, dead, good}) runUntilComplete(fetcher.tryGet(url));
  EXPECT_EQ(fetcher.failures(), 0);
  EXPECT_FALSE(fetcher.stopped());
  for (const std::string& url : {dead, dead}) runUntilComplete(fetcher.tryGet(url));
  EXPECT_FALSE(fetcher.stopped());
  runUntilComplete(fetcher.tryGet(dead));
  EXPECT_TRUE(fetcher.stopped());
  // A request already under way may still succeed: the fetcher stays stopped.
  EXPECT_TRUE(runUntilComplete(fetcher.tryGet(good)).has_value());
  EXPECT_TRUE(fetcher.stopped());
  const std::size_t asked = server.paths.size();
  EXPECT_EQ(runUntilComplete(fetcher.avatar(3)), std::nullopt);
  EXPECT_EQ(runUntilComplete(fetcher.photo("Whole Milk")), std::nullopt);
  EXPECT_EQ(server.paths.size(), asked) << "nothing asked once stopped";
}

TEST_F(DemoPhotoFetchTest, WithNoSourceReachableNothingIsFetchedAndNoSecondBatchStarts) {
  const std::string dead = deadBase();
  int requests = 0;
  demo::DemoHttpGet real = demoPhotoHttpGet();
  const DemoPhotos photos = fetch({.encyclopedia = dead, .foodImages = dead, .mediaFiles = dead, .avatars = dead},
                                  [&](std::string url) {
                                    ++requests;
                                    return real(std::move(url));
                                  });
  EXPECT_TRUE(photos.images.empty());
  EXPECT_TRUE(photos.avatars.empty());
  // The encyclopedia's first question, then one batch of 16 (up to three requests a name).
  EXPECT_LE(requests, 1 + 16 * 3);
}

TEST_F(DemoPhotoFetchTest, NoBatchStartsOnceTheTimeBudgetIsSpent) {
  demo::DemoHttpGet real = demoPhotoHttpGet();
  // Each request takes four seconds of the stopwatch: the first batch of 16 spends 64.
  const DemoPhotos photos = fetch({.encyclopedia = "", .foodImages = server.base() + "/images", .mediaFiles = "", .avatars = server.base()},
                                  [&](std::string url) {
                                    clock->advance(std::chrono::seconds(4));
                                    return real(std::move(url));
                                  });
  EXPECT_EQ(photos.avatars.size(), 10u);
  // The first six ingredients, less the one no configured service has.
  EXPECT_EQ(photos.images.size(), 5u);
  EXPECT_TRUE(photos.images.contains("ing:Whole Milk"));
  EXPECT_FALSE(photos.images.contains("ing:Oat Milk"));
}

}  // namespace
}  // namespace tarvex
