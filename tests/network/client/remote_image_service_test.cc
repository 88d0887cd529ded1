// SPDX-License-Identifier: MIT
// Remote images against the real sync server: the way from the network to
// memory and disk and back, 404s remembered, ids that need escaping, and the
// refusals (another certificate, a body over the cap, a server too slow).
#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/async/spawn.h"
#include "core/errors/timeout_error.h"
#include "data/daos/products_dao.h"
#include "network/client/certificate_pin.h"
#include "network/client/discovered_server.h"
#include "network/client/pinned_http_client.h"
#include "network/client/remote_image_index.h"
#include "network/client/remote_image_service.h"
#include "network/server/transport/server_certificate.h"
#include "network/server/support/sync_server_fixture.h"
#include "support/failure_of.h"
#include "support/file_contents.h"
#include "support/plain_socket.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using testing::runUntil;
using testing::runUntilComplete;

// Runs the image service and its pinned HTTP client over real TLS, against the sync server for
// content and against a deliberately slow server for deadlines. A request goes through the
// service's memory, then its disk folder, then the network, and what comes back fills the first
// two on the way. The service turns network failures into an empty result, so tests that need the
// reason use the bare client. Time limits run on a manual clock: a test first waits until the
// request is really under way and only then advances the clock.
const Bytes kPng{0x89, 0x50, 0x4E, 0x47, 1, 2};
const Bytes kGif{0x47, 0x49, 0x46, 0x38};

// Reads the cached file as text and converts it, so that it can be compared directly with the byte
// constants.
Bytes fileBytes(const std::filesystem::path& path) {
  const std::string bytes = testing::readFile(path);
  return Bytes(bytes.begin(), bytes.end());
}

// Fixture for tests against the sync server. It owns every service it makes, so a test can hold
// several at once, with separate memories but one shared disk folder.
class RemoteImageServiceTest : public testing::SyncServerFixture {
 protected:
  // The services are disposed while the server and clock of the base fixture still exist, so the
  // base teardown has to come last.
  void TearDown() override {
    for (auto& service : services_) service->dispose();
    services_.clear();
    SyncServerFixture::TearDown();
  }

  // Without images the field is stored as absent, not as an empty list. The position in the vector
  // is the index the image is later asked by.
  void addProduct(const std::string& id, std::vector<Bytes> images) {
    runUntilComplete(database->productsDao().createProduct(
        {.id = id, .name = std::string("Producto ") + id,
         .images = images.empty() ? std::optional<ImageList>() : std::optional<ImageList>(ImageList(std::move(images)))}));
  }

  // The kept port wins once stopServer() has set it; until then port_ is 0 and the running server
  // is asked. An explicit pin replaces the server's own fingerprint, which is how a test simulates
  // the wrong certificate.
  RemoteImageServiceOptions options(std::optional<std::string> pin = std::nullopt) {
    RemoteImageServiceOptions o;
    o.baseAddress = "https://127.0.0.1:" + std::to_string(port_ ? port_ : server->port());
    o.certificateFingerprint = pin.value_or(server ? server->certificateFingerprint() : pin_);
    o.clock = clock;
    o.applicationSupportFolder = folder.path() / "support";
    return o;
  }

  // The reference stays valid until TearDown: when the vector grows it moves the shared pointers,
  // not the services they own.
  RemoteImageService& makeService(RemoteImageServiceOptions o) {
    services_.push_back(RemoteImageService::create(std::move(o)));
    return *services_.back();
  }
  RemoteImageService& makeService() { return makeService(options()); }

  /// Stops the server, keeping its port and pin for the services made later.
  void stopServer() {
    // Port and pin are read before the stop, while the server is still running, because options()
    // needs them to build an address that nobody answers on any more.
    port_ = server->port();
    pin_ = server->certificateFingerprint();
    runUntilComplete(server->stop());
  }

  std::optional<Bytes> get(RemoteImageService& service, const std::string& type, const std::string& id, int index) {
    return runUntilComplete(service.getImage(type, id, index));
  }

  std::filesystem::path cacheFolder() const { return folder.path() / "support" / "image_cache"; }

 private:
  std::vector<std::shared_ptr<RemoteImageService>> services_;
  int port_ = 0;
  std::string pin_;
};

TEST_F(RemoteImageServiceTest, AnImageComesFromTheServerThenFromMemoryThenFromDiskWhenTheServerIsGone) {
  addProduct("p1", {kPng, kGif});
  startServer();
  RemoteImageService& first = makeService();

  EXPECT_EQ(get(first, "product", "p1", 0), kPng);
  // The server counts image bytes, so 6 here is exactly one transfer of the PNG.
  EXPECT_EQ(server->bytesSent(), static_cast<std::int64_t>(kPng.size()));
  EXPECT_EQ(fileBytes(cacheFolder() / "product_p1_0.jpg"), kPng);  // ".jpg" whatever the format

  // With the file gone, only memory or a second request could give the image; the byte count
  // below, still 6, rules out the request.
  std::filesystem::remove(cacheFolder() / "product_p1_0.jpg");
  EXPECT_EQ(get(first, "product", "p1", 0), kPng);  // memory: neither disk nor network
  EXPECT_EQ(server->bytesSent(), static_cast<std::int64_t>(kPng.size()));

  // Three indexes are asked for but the product has two images, so index 2 is a 404 and is left
  // out of the result. This call also writes image 1 to disk, which the second service depends on
  // below.
  EXPECT_EQ(runUntilComplete(first.getAllImages("product", "p1", 3)), (std::vector<Bytes>{kPng, kGif}));
  stopServer();

  RemoteImageService& second = makeService();  // a new service: its memory is empty
  EXPECT_EQ(get(second, "product", "p1", 1), kGif);
  EXPECT_EQ(get(second, "product", "p1", 0), std::nullopt);  // its file went above, with the first one's memory
  EXPECT_EQ(get(second, "product", "p1", 2), std::nullopt);  // the 404 lived in the first one's memory only
}

TEST_F(RemoteImageServiceTest, A404IsRememberedUntilTheEntityIsInvalidated) {
  addProduct("p2", {});
  startServer();
  RemoteImageService& service = makeService();
  EXPECT_EQ(get(service, "product", "p2", 0), std::nullopt);

  // The image is added behind the service's back, so the server would now answer with it. Only the
  // remembered 404 explains the empty result that follows.
  runUntilComplete(database->productsDao().updateProduct(
      {.id = std::string("p2"), .images = std::optional<ImageList>(ImageList(std::vector<Bytes>{kGif}))}));
  EXPECT_EQ(get(service, "product", "p2", 0), std::nullopt);  // not asked again

  // The id comes first and the type second here, the reverse of getImage().
  runUntilComplete(service.invalidate("p2", "product"));
  EXPECT_EQ(get(service, "product", "p2", 0), kGif);
  EXPECT_TRUE(std::filesystem::exists(cacheFolder() / "product_p2_0.jpg"));
  // The first invalidation only had a remembered 404 to forget; this one has an image, and must
  // drop both its file and its memory entry.
  runUntilComplete(service.invalidate("p2", "product"));
  EXPECT_FALSE(std::filesystem::exists(cacheFolder() / "product_p2_0.jpg"));
  EXPECT_EQ(service.memoryCacheSize(), 0u);
}

TEST_F(RemoteImageServiceTest, IdsArePercentEncodedInTheAddressAndSanitizedInTheCache) {
  // The server's router decodes the path before splitting it: an id holding
  // "/" cannot be told from more segments, nor ".." from a step up, so they
  // are found nowhere (and never as the image of another id); every other
  // character goes through.
  const char* found[] = {"b c", "x:y%z", "ñ?#&=..", "+"};
  const char* refused[] = {"a/b c", "a/", "../a", ".."};
  // Product "a" holds the PNG and the others the GIF, so an answer taken from the wrong product
  // would show in the bytes.
  addProduct("a", {kPng});
  for (const char* id : found) addProduct(id, {kGif});
  for (const char* id : refused) addProduct(id, {kGif});
  startServer();
  RemoteImageService& service = makeService();
  // The slash and the space of the id are escaped, giving a%2Fb%20c, so the id stays one segment
  // of the address. In the cache key below, both become underscores.
  EXPECT_EQ(service.imageAddress("product", "a/b c", 0), options().baseAddress + "/api/images/product/a%2Fb%20c/0");
  EXPECT_EQ(RemoteImageService::cacheKeyFor("product", "a/b c", 0), "product_a_b_c_0");

  for (const char* id : found) {
    EXPECT_EQ(get(service, "product", id, 0), kGif) << id;
    EXPECT_EQ(fileBytes(cacheFolder() / (RemoteImageService::cacheKeyFor("product", id, 0) + ".jpg")), kGif) << id;
  }
  for (const char* id : refused) EXPECT_EQ(get(service, "product", id, 0), std::nullopt) << id;
  std::vector<std::filesystem::path> files;
  for (const auto& item : std::filesystem::recursive_directory_iterator(folder.path() / "support"))
    files.push_back(item.path());
  // Four ids are found, so five entries are expected: the folder and four files. A fifth file
  // would mean that a refused id was cached, a missing one that two ids share a key.
  EXPECT_EQ(files.size(), std::size(found) + 1) << "only the cache folder and one file per id found";
  // Each entry must be the cache folder or lie directly in it, so an id with dots or slashes has
  // neither climbed out nor created a subfolder.
  for (const auto& file : files) EXPECT_TRUE(file == cacheFolder() || file.parent_path() == cacheFolder()) << file;
}

TEST_F(RemoteImageServiceTest, AServerWithAnotherCertificateIsRefusedAndNothingIsCached) {
  addProduct("p1", {kPng});
  startServer();
  // The bare client lets the mismatch through as an exception carrying the presented fingerprint;
  // the service below reduces the same refusal to an empty result.
  PinnedHttpClient client("00:11", clock, {});
  auto request = client.get(options().baseAddress + "/api/images/product/p1/0");
  try {
    runUntilComplete(std::move(request));
    ADD_FAILURE() << "no refusal";
  } catch (const CertificatePinMismatch& refusal) {
    EXPECT_EQ(refusal.presented(), server->certificateFingerprint());
  }

  RemoteImageService& service = makeService(options("00:11"));
  EXPECT_EQ(get(service, "product", "p1", 0), std::nullopt);
  // The refusal comes before any image byte has left the server, not after a download that is then
  // thrown away.
  EXPECT_EQ(server->bytesSent(), 0);
  EXPECT_FALSE(std::filesystem::exists(cacheFolder() / "product_p1_0.jpg"));
  EXPECT_EQ(get(makeService(), "product", "p1", 0), kPng);  // not remembered as missing
}

TEST_F(RemoteImageServiceTest, ABodyOverTheCapIsRefusedAndNotRemembered) {
  addProduct("p1", {kPng});
  startServer();
  RemoteImageServiceOptions capped = options();
  // The PNG has 6 bytes, so the cap becomes 5, the smallest excess possible.
  capped.http.maxBodyBytes = kPng.size() - 1;
  RemoteImageService& service = makeService(capped);
  EXPECT_EQ(get(service, "product", "p1", 0), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(cacheFolder() / "product_p1_0.jpg"));
  // A 404 would have left an entry here. A refused body leaves none, so a later call can ask
  // again.
  EXPECT_EQ(service.memoryCacheSize(), 0u);

  // The same limits on the bare client show the reason: the length declared in the head is already
  // too large.
  PinnedHttpClient client(server->certificateFingerprint(), clock, capped.http);
  EXPECT_EQ(testing::failureOf([&] { runUntilComplete(client.get(capped.baseAddress + "/api/images/product/p1/0")); }),
            "The answer of 127.0.0.1:" + std::to_string(server->port()) + " declares 6 bytes, more than the 5 accepted");
}

TEST_F(RemoteImageServiceTest, TheMemoryCacheDropsTheOldestInsertionEvenWhenItIsReadOften) {
  startServer();
  RemoteImageService& service = makeService();
  // Each missing index takes one memory entry, so indexes 0 to 99 fill the cache to its limit of
  // 100.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(get(service, "product", "none", i), std::nullopt);
  // Under a least-recently-used rule these reads would protect entry 0 and make entry 1 the next
  // to go.
  for (int i = 0; i < 5; ++i) get(service, "product", "none", 0);
  EXPECT_EQ(service.memoryCacheSize(), 100u);

  addProduct("none", {kGif});  // the server now has image 0, memory still says none for 0..99
  EXPECT_EQ(get(service, "product", "none", 100), std::nullopt);  // evicts 0
  EXPECT_EQ(get(service, "product", "none", 1), std::nullopt);
  // The GIF can only come from the server, so entry 0 was dropped despite its reads. Had it
  // survived, the remembered 404 would still answer with nothing.
  EXPECT_EQ(get(service, "product", "none", 0), kGif);
}

// A negative count is stored as 0, which means known to have no images, while an unregistered
// entity gives no value. Type and id form the key together: invalidating product p1 leaves
// ingredient p1 at 0.
TEST(RemoteImageIndexTest, CountsPerEntityNeverNegative) {
  RemoteImageIndex index;
  index.registerCount(EntityType::product, "p1", 3);
  index.registerCount(EntityType::ingredient, "p1", -2);
  EXPECT_EQ(index.countOf(EntityType::product, "p1"), 3);
  EXPECT_EQ(index.countOf(EntityType::ingredient, "p1"), 0);
  EXPECT_EQ(index.countOf(EntityType::product, "p2"), std::nullopt);
  index.invalidate(EntityType::product, "p1");
  EXPECT_EQ(index.countOf(EntityType::product, "p1"), std::nullopt);
  EXPECT_EQ(index.countOf(EntityType::ingredient, "p1"), 0);
}

// With a discovered server its address and port are used; with a null pointer the address falls
// back to loopback on port 8080.
TEST(RemoteImageAddressTest, TheConnectedServerOrTheDeviceItself) {
  DiscoveredServer server;
  server.ipAddress = "192.168.1.20";
  server.port = 8443;
  EXPECT_EQ(imageBaseAddress(&server), "https://192.168.1.20:8443");
  EXPECT_EQ(imageBaseAddress(nullptr), "https://127.0.0.1:8080");
}

// A TLS server of the test's own that answers slowly: the head never comes
// ("/head"), or a body that never ends ("/body"), or a chunked body with no
// declared length ("/chunked").
class SlowImageServer {
 public:
  explicit SlowImageServer(const std::filesystem::path& folder)
      : certificate_(ServerCertificate::loadOrCreate(folder, "slow")) {
    server_ = soup_server_new("tls-certificate", certificate_.tlsCertificate(), nullptr);
    // A null path makes this handler receive every request. It is given this object as its data,
    // so the object must stay in place as long as the server runs.
    soup_server_add_handler(server_, nullptr, &SlowImageServer::onRequest, this, nullptr);
    GError* error = nullptr;
    // Port 0 lets the system choose a free port, which base() reads back afterwards.
    if (!soup_server_listen_local(server_, 0, SOUP_SERVER_LISTEN_HTTPS, &error)) {
      ADD_FAILURE() << error->message;
      g_clear_error(&error);
    }
  }
  // Disconnecting first closes the listening socket and the open connections, including the
  // responses deliberately left unfinished; then the reference is released.
  ~SlowImageServer() {
    soup_server_disconnect(server_);
    g_object_unref(server_);
  }

  std::string base() const {
    // The caller owns both the list and the addresses in it, so the port is read before both are
    // freed.
    GSList* uris = soup_server_get_uris(server_);
    const int port = g_uri_get_port(static_cast<GUri*>(uris->data));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    return "https://127.0.0.1:" + std::to_string(port);
  }
  const std::string& pin() const { return certificate_.fingerprint(); }
  // Raised as soon as a request arrives, whatever its path. Tests wait for it before moving the
  // clock, so the connection phase is already over by then.
  int requests = 0;

 private:
  static void onRequest(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer data) {
    auto* self = static_cast<SlowImageServer*>(data);
    ++self->requests;
    const std::string p = path;
    if (p == "/head") {
      // The message is not resumed anywhere, so not even the status line is sent.
      soup_server_message_pause(message);
      return;
    }
    soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
    // Chunked encoding sends no length in advance, so the client can only find out the size by
    // reading.
    soup_message_headers_set_encoding(soup_server_message_get_response_headers(message), SOUP_ENCODING_CHUNKED);
    SoupMessageBody* body = soup_server_message_get_response_body(message);
    soup_message_body_append(body, SOUP_MEMORY_COPY, "abcd", 4);
    if (p == "/chunked") {
      soup_message_body_append(body, SOUP_MEMORY_COPY, "efgh", 4);
      // Only "/chunked" is completed, with 8 bytes in all. Any other path leaves the body open
      // after "abcd", and the client keeps waiting for more.
      soup_message_body_complete(body);
    }
  }

  ServerCertificate certificate_;
  SoupServer* server_ = nullptr;
};

class RemoteImageDeadlineTest : public ::testing::Test {
 protected:
  // The folder must be declared before the slow server, whose initializer already uses its path
  // for the certificate.
  testing::TemporaryFolder folder;
  std::shared_ptr<testing::ManualClock> clock = std::make_shared<testing::ManualClock>();
  SlowImageServer slow{folder.path()};
};

TEST_F(RemoteImageDeadlineTest, AHeadThatNeverComesEndsAtTheResponseDeadline) {
  PinnedHttpClient client(slow.pin(), clock, {});
  testing::RunningTask<HttpReply> request(client.get(slow.base() + "/head"));
  runUntil([&] { return slow.requests == 1; }, 5s, "request not received");
  // The default limit is 30 s: after 29 s the request must still be pending, and one more second
  // ends it.
  clock->advance(29s);
  testing::drainPending();
  EXPECT_FALSE(request.done());
  clock->advance(1s);
  EXPECT_EQ(request.failure(), "HTTP response to 127.0.0.1:" + slow.base().substr(slow.base().rfind(':') + 1) +
                                   " timed out after 30000 ms");
}

TEST_F(RemoteImageDeadlineTest, ABodyThatNeverEndsEndsAtTheDownloadDeadline) {
  // The response limit is raised to 10 minutes so that the 60 s download limit is the only one
  // that can expire in this test.
  PinnedHttpClient client(slow.pin(), clock, {.responseTimeout = 10min, .downloadTimeout = 60s});
  testing::RunningTask<HttpReply> request(client.get(slow.base() + "/body"));
  runUntil([&] { return slow.requests == 1; }, 5s, "request not received");
  clock->advance(59s);
  testing::drainPending();
  EXPECT_FALSE(request.done());
  clock->advance(1s);
  EXPECT_NE(request.failure().find("HTTP download to 127.0.0.1"), std::string::npos) << request.failure();
}

TEST_F(RemoteImageDeadlineTest, AServerThatNeverFinishesTheHandshakeEndsAtTheConnectionDeadline) {
  // Nobody answers on this socket, so the client's TLS greeting gets no reply. The pin set below
  // is therefore not compared with anything.
  const int silent = testing::bindPlainSocket(SOCK_STREAM, 0, false);
  ASSERT_GE(silent, 0);
  RemoteImageServiceOptions o;
  o.baseAddress = "https://127.0.0.1:" + std::to_string(testing::portOf(silent));
  o.certificateFingerprint = slow.pin();
  o.clock = clock;
  o.applicationSupportFolder = folder.path() / "support";
  auto service = RemoteImageService::create(o);
  // Timers that exist before the request are counted first, so that only an increase shows that
  // the connection limit is armed.
  const std::size_t timers = clock->pendingTimers();
  testing::RunningTask<std::optional<Bytes>> request(service->getImage("product", "p1", 0));
  runUntil([&] { return clock->pendingTimers() > timers; }, 5s, "the connection's time limit");
  // Nine seconds and then one more reach the 10 s connection limit exactly.
  clock->advance(9s);
  testing::drainPending();
  EXPECT_FALSE(request.done());
  clock->advance(1s);
  // The service absorbs the time-out: the task ends normally with an empty value instead of an
  // exception.
  EXPECT_EQ(request.failure(), "no failure");
  EXPECT_EQ(request.value(), std::nullopt);
  ::close(silent);
}

TEST_F(RemoteImageDeadlineTest, AChunkedBodyOverTheCapIsRefusedWhileReading) {
  // The body has 8 bytes, so a cap of 7 must refuse it while the cap of 8 below accepts it whole:
  // the limit itself is still allowed.
  PinnedHttpClient capped(slow.pin(), clock, {.maxBodyBytes = 7});
  testing::RunningTask<HttpReply> refused(capped.get(slow.base() + "/chunked"));
  EXPECT_NE(refused.failure().find("is larger than the 7 bytes accepted"), std::string::npos) << refused.failure();

  PinnedHttpClient enough(slow.pin(), clock, {.maxBodyBytes = 8});
  const HttpReply reply = runUntilComplete(enough.get(slow.base() + "/chunked"));
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(std::string(reply.body.begin(), reply.body.end()), "abcdefgh");
}

}  // namespace
}  // namespace tarvex
