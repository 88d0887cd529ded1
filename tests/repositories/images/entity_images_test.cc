// SPDX-License-Identifier: MIT
// The pictures of products and ingredients: from the row first, and in
// client mode from a remote source guided by its held counts.
#include "repositories/images/entity_images_providers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "data/daos/products_dao.h"
#include "data/providers/database_providers.h"
#include "network/sync/sync_operation_mode.h"
#include "repositories/images/platform_image.h"
#include "repositories/support/repository_fixture.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using testing::runUntilComplete;

/// A remote source that answers image i as {i} and records each request.
class FakeRemoteImages final : public RemoteImageSource {
 public:
  // Counts by entity id, whatever the type. A missing id means that no count is held, which is not
  // the same as a count of 0.
  std::map<std::string, int> counts;
  // Requests in the order made, written as type/id/index.
  std::vector<std::string> requests;

  bool connected() const override { return true; }
  std::optional<int> heldImageCount(EntityType, const std::string& id) const override {
    auto it = counts.find(id);
    return it == counts.end() ? std::nullopt : std::optional<int>(it->second);
  }
  Task<std::optional<Bytes>> getImage(std::string id, std::string type, int index) override {
    requests.push_back(type + "/" + id + "/" + std::to_string(index));
    // The task is already complete, so no waiting is involved.
    return readyTask(std::optional<Bytes>(Bytes{static_cast<std::uint8_t>(index)}));
  }
  Task<std::vector<Bytes>> getAllImages(int count, std::string id, std::string type) override {
    std::vector<Bytes> all;
    for (int i = 0; i < count; ++i) {
      // Logs one entry per image, so a list of three shows up as indexes 0, 1 and 2 in the same
      // form as single requests.
      requests.push_back(type + "/" + id + "/" + std::to_string(i));
      all.push_back(Bytes{static_cast<std::uint8_t>(i)});
    }
    return readyTask(std::move(all));
  }
  // Forgets the count, after which the id is back to having none held.
  void invalidate(const std::string& id, EntityType) override { counts.erase(id); }
};

// Holds two products: "two" has its images {1} and {2} in the row, "none" has no images. What
// comes back for "none" can therefore only be the remote source's answer.
class EntityImagesTest : public ::testing::Test {
 protected:
  EntityImagesTest() {
    // Replaces the fixture's container with one that also knows the fake remote source. The list
    // starts afresh, so the database and the interceptor have to be named again.
    fx.container = std::make_unique<ProviderContainer>(std::vector<Override>{
        databaseProvider.overrideWithValue(fx.database),
        syncInterceptorProvider.overrideWithValue(fx.interceptor),
        remoteImageSourceProvider.overrideWithValue(remote),
    });
    runUntilComplete(fx.db().productsDao().createProduct(
        {.id = std::string("two"), .name = std::string("Dos"),
         .images = std::optional<ImageList>(ImageList(std::vector<Bytes>{{1}, {2}}))}));
    runUntilComplete(fx.db().productsDao().createProduct({.id = std::string("none"), .name = std::string("Nada")}));
  }
  std::optional<Bytes> image(const std::string& id, int index, EntityType type = EntityType::product) {
    return runUntilComplete(firstResult(*fx.container, entityImageBytesProvider({id, type, index})));
  }
  std::vector<Bytes> images(const std::string& id, EntityType type = EntityType::product) {
    return runUntilComplete(firstResult(*fx.container, entityImagesBytesProvider({id, type})));
  }
  // Tests start outside client mode, and nothing here switches back.
  void clientMode() { fx.read(syncModeProvider.notifier())->setClientMode(); }

  testing::RepositoryFixture fx;
  std::shared_ptr<FakeRemoteImages> remote = std::make_shared<FakeRemoteImages>();
};

TEST_F(EntityImagesTest, StoredImagesAnswerInEveryModeWithoutARequest) {
  // The client pass comes last because the mode stays on once set.
  for (bool client : {false, true}) {
    if (client) clientMode();
    EXPECT_EQ(image("two", 0), Bytes{1});
    EXPECT_EQ(image("two", 1), Bytes{2});
    EXPECT_EQ(images("two"), (std::vector<Bytes>{{1}, {2}}));
  }
  EXPECT_TRUE(remote->requests.empty());
}

TEST_F(EntityImagesTest, OutsideClientModeTheServerIsNeverAsked) {
  // A count is held on purpose: if the mode were ignored, three images would be requested.
  remote->counts["none"] = 3;
  // The row has images 0 and 1, so index 2 lies past its end.
  EXPECT_EQ(image("two", 2), std::nullopt);
  EXPECT_EQ(image("none", 0), std::nullopt);
  EXPECT_TRUE(images("none").empty());
  EXPECT_EQ(image("none", 0, EntityType::customer), std::nullopt);
  EXPECT_TRUE(remote->requests.empty());
}

TEST_F(EntityImagesTest, InClientModeTheHeldCountGuidesTheRequests) {
  clientMode();
  remote->counts["none"] = 3;
  // Index 5 is beyond the held count of 3, so the answer is none without a request.
  EXPECT_EQ(image("none", 5), std::nullopt);
  EXPECT_TRUE(remote->requests.empty());
  EXPECT_EQ(images("none"), (std::vector<Bytes>{{0}, {1}, {2}}));
  EXPECT_EQ(remote->requests, (std::vector<std::string>{"product/none/0", "product/none/1", "product/none/2"}));

  // With no count held one image is asked for, the list is not.
  remote->requests.clear();
  // Drops the held count and also the earlier result: the list that just gave three images must
  // now be empty.
  invalidateEntityImages(*fx.container, EntityType::product, "none");
  EXPECT_TRUE(images("none").empty());
  EXPECT_EQ(image("none", 1), Bytes{1});
  EXPECT_EQ(remote->requests, std::vector<std::string>{"product/none/1"});
  // A customer gets no image even in client mode.
  EXPECT_EQ(image("none", 0, EntityType::customer), std::nullopt);
}

TEST(PlatformImageTest, IdentityNamesAndFiles) {
  const std::vector<Bytes> stored{{1, 2, 3}};
  EXPECT_EQ(PlatformImage::fromBytesList(stored), PlatformImage::fromBytesList(stored));
  const std::vector<Bytes> copy = stored;
  // The bytes are equal but the vector is another object, and the names differ. Identity follows
  // the stored list itself, not its content, so repeated calls on one list give equal images.
  EXPECT_NE(PlatformImage::fromBytesList(stored)[0].name, PlatformImage::fromBytesList(copy)[0].name);
  EXPECT_EQ(PlatformImage::fromBytesList(stored)[0].size, 3);

  testing::TemporaryFolder folder;
  const auto path = folder.path() / "foto.png";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is read.
  std::ofstream(path, std::ios::binary) << "abcd";
  const PlatformImage file = PlatformImage::fromPlatformFile(path);
  EXPECT_EQ(file.name, "foto.png");
  EXPECT_EQ(file.size, 4);
  EXPECT_EQ(file.bytes, (Bytes{'a', 'b', 'c', 'd'}));
  // A file that cannot be read raises an error instead of giving an empty picture.
  EXPECT_THROW(PlatformImage::fromPlatformFile(folder.path() / "missing.png"), std::runtime_error);
}

}  // namespace
}  // namespace tarvex
