// SPDX-License-Identifier: MIT
// The pictures of a client terminal's products come from its server over
// the pinned HTTPS image endpoint when the replica's row lacks them, and are
// forgotten when the server says they changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "data/converters/images_list_converter.h"
#include "data/utils/base64.h"
#include "network/providers/remote_image_providers.h"
#include "repositories/images/entity_images_providers.h"
#include "repositories/products/product_repository_provider.h"
#include "repositories/support/remote_shop_fixture.h"

namespace tarvex {
namespace {

using testing::runUntil;
using testing::runUntilComplete;
using testing::TestSyncSocket;

const Bytes kFirst{0x89, 'P', 'N', 'G', 1};
const Bytes kSecond{0xff, 0xd8, 0xff, 2};

class RemoteEntityImagesTest : public testing::RemoteShopFixture {
 protected:
  /// Pictures the server holds and the client's replica does not (written
  /// straight into the server's database, so no change event tells it).
  void serverHolds(const std::string& productId, std::vector<Bytes> images) {
    runUntilComplete(database->customStatement("UPDATE products SET images = ? WHERE id = ?",
                                               {LazyDecodedImages::ofImages(std::move(images))->toStored(), productId}));
  }
  std::optional<Bytes> image(const std::string& id, int index) {
    return runUntilComplete(firstResult(*terminal->container, entityImageBytesProvider({id, EntityType::product, index})));
  }
  std::vector<Bytes> images(const std::string& id) {
    return runUntilComplete(firstResult(*terminal->container, entityImagesBytesProvider({id, EntityType::product})));
  }
  std::filesystem::path cached(const std::string& name) {
    return folder.path() / "client" / "support" / RemoteImageService::kCacheFolderName / name;
  }
};

TEST_F(RemoteEntityImagesTest, PicturesTheReplicaLacksComeFromTheServerAndGoWhenTheyChange) {
  serverHolds("p1", {kFirst, kSecond});
  EXPECT_EQ(terminal->text("SELECT images FROM products WHERE id = 'p1'"), "");

  // Without a held count the list asks nothing; one picture is asked for.
  EXPECT_TRUE(images("p1").empty());
  EXPECT_EQ(image("p1", 1), kSecond);
  EXPECT_TRUE(std::filesystem::exists(cached("product_p1_1.jpg")));

  // The product rows record the count; with it the whole list comes.
  runUntilComplete(repository(productRepositoryProvider)->getAll());
  EXPECT_EQ(images("p1"), (std::vector<Bytes>{kFirst, kSecond}));
  EXPECT_EQ(image("p1", 2), std::nullopt);  // beyond the count: not asked
  EXPECT_FALSE(std::filesystem::exists(cached("product_p1_2.jpg")));

  // Another terminal replaces the pictures: the change reaches this replica,
  // whose own row then answers, and the cached ones are forgotten.
  const Bytes replaced{0x47, 'I', 'F', 3};
  TestSyncSocket& other = anaSession();
  const testing::WireOutcome outcome =
      send(other, Json{{"id", "cmd_images"},
                       {"type", "update"},
                       {"entityType", "product"},
                       {"entityId", "p1"},
                       {"data", Json{{"id", "p1"}, {"name", "Café"}, {"images", Json::array({base64Encode(replaced)})}}},
                       {"customAction", nullptr},
                       {"timestamp", DateTime::now().toIso8601()}});
  ASSERT_EQ(outcome.result["success"], true) << outcome.result.dump();
  runUntil([&] { return !std::filesystem::exists(cached("product_p1_0.jpg")); }, std::chrono::seconds(5),
           "the cached pictures to go");
  EXPECT_FALSE(std::filesystem::exists(cached("product_p1_1.jpg")));
  EXPECT_EQ(terminal->container->read(remoteImageIndexProvider)->countOf(EntityType::product, "p1"), std::nullopt);
  EXPECT_EQ(images("p1"), std::vector<Bytes>{replaced});
}

TEST_F(RemoteEntityImagesTest, APictureCachedByAnEarlierRunGoesWhenItChangesUnseen) {
  std::filesystem::create_directories(cached(""));
  std::ofstream(cached("product_p2_0.jpg")) << "old";
  repository(productRepositoryProvider);  // the catalogue in client mode; no picture shown yet

  TestSyncSocket& other = anaSession();
  const testing::WireOutcome outcome =
      send(other, Json{{"id", "cmd_images"},
                       {"type", "delete"},
                       {"entityType", "product"},
                       {"entityId", "p2"},
                       {"data", nullptr},
                       {"customAction", nullptr},
                       {"timestamp", DateTime::now().toIso8601()}});
  ASSERT_EQ(outcome.result["success"], true) << outcome.result.dump();
  runUntil([&] { return !std::filesystem::exists(cached("product_p2_0.jpg")); }, std::chrono::seconds(5),
           "the cached picture to go");
}

TEST_F(RemoteEntityImagesTest, EachStateOfTheSessionHasAServiceOfItsOwn) {
  auto first = terminal->container->read(remoteImageServiceProvider);
  EXPECT_EQ(first, terminal->container->read(remoteImageServiceProvider));
  EXPECT_EQ(first->imageAddress("product", "p 1", 0),
            "https://127.0.0.1:" + std::to_string(server->port()) + "/api/images/product/p%201/0");
  terminal->breakConnection();
  EXPECT_NE(first, terminal->container->read(remoteImageServiceProvider));
}

}  // namespace
}  // namespace tarvex
