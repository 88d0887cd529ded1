// SPDX-License-Identifier: MIT
#include "network/update/https_update_service.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <random>

#include "core/errors/state_error.h"
#include "network/update/update_install.h"
#include "network/update/update_test_server.h"
#include "support/file_contents.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"

namespace tarvex {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::UpdateArchiveEntry;

using testing::readFile;
using testing::writeFile;

// A release whose launcher is a stub script that records its start.
std::vector<UpdateArchiveEntry> releaseEntries(const fs::path& marker) {
  // Only the launcher carries the executable flag. Its script puts the marker path in single
  // quotes, so the path may contain spaces but no single quote.
  return {{"tarvexpos", "#!/bin/sh\necho started > '" + marker.string() + "'\n", UpdateArchiveEntry::Kind::file, true},
          {"lib/", "", UpdateArchiveEntry::Kind::folder},
          {"lib/libapp.so", "new image"},
          {"data/fonts/font.ttf", "new font"}};
}

// Each test gets its own folder, server and signing key. publish and signWith decide what the
// server hands out, and service() builds the client on first use from the limits set at that
// moment. A test that changes a limit afterwards must reset service_, or the old options stay in
// force.
class HttpsUpdateServiceTest : public ::testing::Test {
 public:  // the cases' arrangements reach in through a reference
  // Runs after the members are initialized, so the server and the key are ready for publish. The
  // file zuvin is not part of the new release, which lets a test see whether old files are left
  // over.
  HttpsUpdateServiceTest() {
    writeFile(install / "tarvexpos", "old launcher");
    writeFile(install / "zuvin", "legacy launcher");
    writeFile(install / "lib/libapp.so", "old image");
    publish(testing::zipOf(releaseEntries(marker)));
  }

  /// Serves `archive` as /a.zip under a manifest of version 1.4.0 signed by `key`.
  void publish(const std::string& archive, std::string hash = {}) {
    // Kept as the reference for the hash. A case that serves other bytes directly through the
    // server leaves this unchanged, and that difference is what the integrity check must find.
    archiveBytes = archive;
    server.serve("/a.zip", archive);
    manifestText = nlohmann::ordered_json{
        {"latestVersion", "1.4.0"},
        {"releaseNotes", {{"es", "Notas"}}},
        {"downloadUrls", {{"linux", server.origin() + "/a.zip"}}},
        {"sha256", {{"linux", hash.empty() ? testing::sha256Hex(archive) : hash}}}}.dump();
    signWith(key);
  }
  // Signs manifestText as it stands, so change the text first and call this afterwards. The
  // signature covers the exact bytes: one added space makes it invalid.
  void signWith(const testing::UpdateReleaseKey& signer) {
    server.serve("/version.json", manifestText);
    server.serve("/version.json.sig", signer.sign(manifestText));
  }

  HttpsUpdateService& service() {
    // Options are copied only here. Later changes to manifestLimit or archiveLimits need
    // service_.reset() to take effect.
    if (!service_) {
      HttpsUpdateOptions options;
      options.manifestUrl = server.origin() + "/version.json";
      options.publicKeyHex = key.publicKeyHex();
      options.currentVersion = "1.3.0";
      options.downloadFolder = folder.path() / "downloads";
      options.installFolder = install;
      options.trustedPin = server.pin();
      options.manifestLimit = manifestLimit;
      options.archiveLimits = archiveLimits;
      // Waits for the script to end, so the marker file is complete when relaunchApp returns. The
      // argument list ends with a null pointer, as GLib requires.
      options.relaunch = [this](const fs::path& launcher) {
        relaunched = launcher;
        gchar* argv[] = {const_cast<gchar*>(launcher.c_str()), nullptr};
        g_spawn_sync(nullptr, argv, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
      };
      service_ = std::make_unique<HttpsUpdateService>(std::move(options));
    }
    return *service_;
  }

  UpdateManifest manifest() {
    auto fetched = testing::runUntilComplete(service().fetchManifest());
    // An empty result becomes an exception, so road() would report it as "no manifest" and not as
    // one of the expected reasons.
    if (!fetched) throw std::runtime_error("no manifest");
    return *fetched;
  }

  // Runs the main loop until the download is done. The progress pointer may be null, in which case
  // the fractions are dropped.
  fs::path download(std::vector<double>* progress = nullptr) {
    return testing::runUntilComplete(
        service().downloadInstaller(manifest(), [progress](double p) { if (progress) progress->push_back(p); }));
  }

  /// What the whole road ends in: "installed", or the reason it stopped.
  std::string road() {
    try {
      const fs::path archive = download();
      // Runs between download and installation, the only moment at which a case can change the
      // file on disk after it was accepted.
      if (afterDownload) afterDownload(archive);
      testing::runUntilComplete(service().installUpdate(archive, testing::sha256Hex(archiveBytes)));
      return "installed";
    } catch (const std::exception& error) {
      return error.what();
    }
  }

  void expectOldInstallationIntact() {
    EXPECT_EQ(readFile(install / "tarvexpos"), "old launcher");
    EXPECT_EQ(readFile(install / "lib/libapp.so"), "old image");
    // A folder with the previous installation would mean that the swap had already begun.
    EXPECT_FALSE(fs::exists(previousInstallFolder(install)));
    // Staging folders are made beside the installation, so its parent is searched and not the
    // installation itself.
    for (const auto& entry : fs::directory_iterator(folder.path()))
      EXPECT_EQ(entry.path().filename().string().find(".install.staging"), std::string::npos) << entry.path();
  }

  // Members are built in this order and destroyed in reverse. The folder comes first because the
  // server and the paths below start from it, and service_ comes last so that it goes before the
  // server and the folder it works with.
  testing::TemporaryFolder folder;
  testing::UpdateTestServer server{folder.path()};
  testing::UpdateReleaseKey key;
  fs::path install = folder.path() / "install";
  fs::path marker = folder.path() / "relaunched.txt";
  std::string archiveBytes;
  std::string manifestText;
  std::chrono::milliseconds manifestLimit = 15s;
  UpdateArchiveLimits archiveLimits;
  std::optional<fs::path> relaunched;
  std::function<void(const fs::path&)> afterDownload;
  std::unique_ptr<HttpsUpdateService> service_;
};

TEST_F(HttpsUpdateServiceTest, SignedUpdateDownloadsWithProgressInstallsKeepsThePreviousAndRelaunches) {
  std::string big(3 * 1024 * 1024, '\0');  // bytes that do not compress
  // Takes eight bits from the middle of a product, so neighbouring bytes differ: index 1 gives
  // 324027, whose low byte is 187. The archive stays near 3 MB and arrives in several pieces,
  // which the progress checks need.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 2654435761u) >> 13);
  auto entries = releaseEntries(marker);
  entries.push_back({"lib/big.bin", big});
  publish(testing::zipOf(entries));

  // What an install that stopped half-way left beside the installation goes.
  writeFile(folder.path() / ".install.staging-0badf00d" / "tarvexpos", "half");

  std::vector<double> progress;
  const fs::path archive = download(&progress);
  EXPECT_EQ(archive, folder.path() / "downloads" / "tarvexpos-linux-1.4.0.zip");
  struct stat seen {};
  ASSERT_EQ(::stat((folder.path() / "downloads").c_str(), &seen), 0);
  // The mask removes the file type bits. What remains must give access to the owner alone.
  EXPECT_EQ(seen.st_mode & 0777, 0700u);
  ASSERT_GE(progress.size(), 3u);
  // Equal neighbours are allowed here, but a step backwards is not, and the last value must be
  // exactly 1.0.
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_GT(progress.front(), 0.0);
  EXPECT_EQ(progress.back(), 1.0);
  EXPECT_TRUE(testing::runUntilComplete(service().verifySha256(archive, testing::sha256Hex(archiveBytes))));

  testing::runUntilComplete(service().installUpdate(archive, testing::sha256Hex(archiveBytes)));
  EXPECT_EQ(readFile(install / "lib/libapp.so"), "new image");
  EXPECT_EQ(readFile(install / "data/fonts/font.ttf"), "new font");
  // The release has no such file, so its absence shows that the folder was replaced as a whole and
  // not written over.
  EXPECT_FALSE(fs::exists(install / "zuvin"));
  EXPECT_EQ(readFile(previousInstallFolder(install) / "tarvexpos"), "old launcher");
  EXPECT_FALSE(fs::exists(folder.path() / ".install.staging-0badf00d"));

  service().relaunchApp();
  EXPECT_EQ(relaunched, install / "tarvexpos");
  // The stub writes this line itself, which proves that the installed launcher kept its executable
  // flag and really ran.
  EXPECT_EQ(readFile(marker), "started\n");

  // Goes back to the installation kept in the previous folder, so it depends on the successful
  // install above.
  testing::runUntilComplete(service().rollback());
  EXPECT_EQ(readFile(install / "tarvexpos"), "old launcher");
  EXPECT_EQ(readFile(install / "lib/libapp.so"), "old image");
}

TEST_F(HttpsUpdateServiceTest, EveryRefusalLeavesTheOldInstallationIntactAndSaysWhy) {
  // Signs properly but with a key the service does not know, so only the comparison with the
  // configured public key can refuse it.
  const testing::UpdateReleaseKey stranger;
  struct Case {
    const char* what;
    std::function<void(HttpsUpdateServiceTest&)> arrange;
    std::string reason;
    // False where the manifest itself is refused. The server then must not have been asked for the
    // archive at all.
    bool archiveAsked = true;
  };
  const std::vector<Case> cases = {
      {"tampered archive", [](auto& t) { t.server.serve("/a.zip", t.archiveBytes + "x"); },
       "Integrity check failed (SHA-256 mismatch)"},
      {"archive changed on disk after the download",
       [](auto& t) { t.afterDownload = [](const fs::path& file) { std::ofstream(file, std::ios::app) << "x"; }; },
       "Integrity check failed (SHA-256 mismatch)"},
      {"tampered manifest",
       [](auto& t) { t.server.serve("/version.json", t.manifestText + " "); },
       "The update manifest's signature is not valid; nothing will be downloaded.", false},
      {"wrong signature", [&stranger](auto& t) { t.signWith(stranger); },
       "The update manifest's signature is not valid; nothing will be downloaded.", false},
      {"no signature", [](auto& t) { t.server.forget("/version.json.sig"); },
       "The update manifest is not signed; nothing will be downloaded.", false},
      {"manifest redirected to http",
       [](auto& t) {
         // The target is plain http on the same port. The redirect has to be refused for its
         // scheme, before anything is fetched from there.
         t.server.answer("/version.json", {302, {}, "http://127.0.0.1:" + std::to_string(t.server.port()) + "/v.json"});
       },
       "The update was asked from an address that is not HTTPS; nothing was downloaded.", false},
      {"archive redirected to http",
       [](auto& t) { t.server.redirect("/a.zip", "http://127.0.0.1:" + std::to_string(t.server.port()) + "/a.zip"); },
       "The update was asked from an address that is not HTTPS; nothing was downloaded."},
      {"entry climbing out",
       [](auto& t) { t.publish(testing::zipOf({{"tarvexpos", "#!/bin/sh\n", {}, true}, {"lib/../../x", "evil"}})); },
       "The update archive holds an entry that is not allowed: lib/../../x"},
      {"absolute entry",
       [](auto& t) { t.publish(testing::zipOf({{"tarvexpos", "#!/bin/sh\n", {}, true}, {"/etc/x", "evil"}})); },
       "The update archive holds an entry that is not allowed: /etc/x"},
      {"symbolic link",
       [](auto& t) {
         // For a link the content field holds its target, here /etc. The refusal names the entry,
         // lib, and not the target.
         t.publish(testing::zipOf(
             {{"tarvexpos", "#!/bin/sh\n", {}, true}, {"lib", "/etc", UpdateArchiveEntry::Kind::symlink}}));
       },
       "The update archive holds an entry that is not allowed: lib"},
      {"hard link (in a tar: zip has none)",
       [](auto& t) {
         // Served as /a.zip although it is a tar. The expected reason names the entry, so the
         // archive is read by its content and gets as far as the entry check.
         t.publish(testing::tarOf(
             {{"tarvexpos", "#!/bin/sh\n", {}, true}, {"lib/libapp.so", "tarvexpos", UpdateArchiveEntry::Kind::hardlink}}));
       },
       "The update archive holds an entry that is not allowed: lib/libapp.so"},
      {"device (in a tar)",
       [](auto& t) {
         t.publish(
             testing::tarOf({{"tarvexpos", "#!/bin/sh\n", {}, true}, {"dev/null", "", UpdateArchiveEntry::Kind::device}}));
       },
       "The update archive holds an entry that is not allowed: dev/null"},
      {"no launcher", [](auto& t) { t.publish(testing::zipOf({{"lib/libapp.so", "new"}})); },
       "The update archive does not hold the tarvexpos program; nothing was installed."},
      {"archive cut short in the middle",
       [](auto& t) {
         auto entries = releaseEntries(t.marker);
         // A fixed seed gives the same noise in every run. Noise hardly shrinks, so the 30000
         // bytes cut off below take part of this last entry with them.
         std::mt19937 random(7);
         std::string noise(200000, '\0');
         for (char& c : noise) c = static_cast<char>(random());
         entries.push_back({"lib/z.bin", noise});
         std::string zip = testing::zipOf(entries);
         // publish hashes the shortened archive, so the integrity check passes and the fault is
         // met only while unpacking.
         t.publish(zip.substr(0, zip.size() - 30000));
       },
       "The update could not be unpacked"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HttpsUpdateServiceTest& t = *this;
    // Puts back a good archive, manifest and signature, so that nothing an earlier case served
    // carries over into this one.
    publish(testing::zipOf(releaseEntries(marker)));
    afterDownload = nullptr;
    c.arrange(t);
    service_.reset();
    // Clears the record of requests, otherwise an archive fetched in an earlier case would count
    // for this one.
    server.forgetAsked();
    // Compares only as much as the expected reason holds, because the unpacking failure goes on
    // with details that are not fixed here.
    EXPECT_EQ(road().substr(0, c.reason.size()), c.reason);
    EXPECT_EQ(server.wasAsked("/a.zip"), c.archiveAsked);
    expectOldInstallationIntact();
    // The condition matters for the tampered archive alone: a download that failed its check may
    // not stay on disk. In the other cases the file may remain.
    EXPECT_FALSE(fs::exists(folder.path() / "downloads" / "tarvexpos-linux-1.4.0.zip") &&
                 std::string(c.what) == "tampered archive");
  }
}

// A signed archive is still bounded in what it unpacks: beyond its entries or
// its bytes it is refused whole, whatever its headers claim, and the running
// installation stays. Right at both limits it installs.
TEST_F(HttpsUpdateServiceTest, AnArchiveBeyondItsUnpackLimitsIsRefusedAndOneAtThemInstalls) {
  // A release has four entries, so two more fit and a third is refused.
  archiveLimits = {.maxEntries = 6, .maxUnpackedBytes = 1024 * 1024};
  const std::string tooLarge =
      "The update could not be unpacked: it unpacks to more than 1 MB, the most an update may take";
  std::size_t releaseBytes = 0;
  for (const auto& entry : releaseEntries(marker)) releaseBytes += entry.content.size();
  // The launcher script contains the marker's path, whose length depends on the temporary folder,
  // so the room left is computed and not written as a fixed number.
  const std::size_t room = archiveLimits.maxUnpackedBytes - releaseBytes;
  auto releaseWith = [&](std::vector<UpdateArchiveEntry> extra) {
    auto entries = releaseEntries(marker);
    entries.insert(entries.end(), extra.begin(), extra.end());
    return testing::zipOf(entries);
  };
  struct Case {
    const char* what;
    std::vector<UpdateArchiveEntry> extra;
    std::string reason;
  };
  // The last flag in an entry leaves its size unstated, so the limit must count the bytes as they
  // are unpacked. The two halves pass it only together: with a room of 1001 each has 501 bytes,
  // 1002 in all.
  const std::vector<Case> cases = {
      {"one entry too many (a folder counts)",
       {{"data/a.txt", "a"}, {"data/b.txt", "b"}, {"data/more/", "", UpdateArchiveEntry::Kind::folder}},
       "The update could not be unpacked: it holds more than 6 entries, the most an update may have"},
      {"a file that states one byte beyond the room", {{"lib/big.bin", std::string(room + 1, 'x')}}, tooLarge},
      {"files that pass the limit together",
       {{"lib/a.bin", std::string(room / 2 + 1, 'x'), {}, false, true},
        {"lib/b.bin", std::string(room / 2 + 1, 'y'), {}, false, true}},
       tooLarge},
      {"a bomb: 8 MB of zeros in a few kilobytes, its size unstated",
       {{"lib/bomb.bin", std::string(8 * 1024 * 1024, '\0'), {}, false, true}}, tooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    publish(releaseWith(c.extra));
    service_.reset();
    EXPECT_EQ(road(), c.reason);
    expectOldInstallationIntact();
  }
  // archiveBytes still holds the last case. Its packed size is far below the limit, so a check of
  // the download's size would have let it through.
  EXPECT_LT(archiveBytes.size(), 64u * 1024) << "the bomb is small";

  // Fills both limits exactly: four entries plus two make six, and room / 2 plus the remainder is
  // room even when it is odd, as 500 + 501 = 1001.
  publish(releaseWith({{"lib/fill.bin", std::string(room / 2, 'z')},
                       {"lib/rest.bin", std::string(room - room / 2, 'z'), {}, false, true}}));
  service_.reset();
  EXPECT_EQ(road(), "installed");
  EXPECT_EQ(fs::file_size(install / "lib/fill.bin") + fs::file_size(install / "lib/rest.bin"), room);
}

TEST_F(HttpsUpdateServiceTest, ManifestFetchGivesNoneForFailuresAndPassesFormatErrors) {
  // Followed https redirects, at most five.
  server.redirect("/old/version.json", "/version.json");
  // The signature is asked for beside the address in the options, so it is served under the old
  // path as well.
  server.serve("/old/version.json.sig", key.sign(manifestText));
  {
    HttpsUpdateOptions options = service().options();
    options.manifestUrl = server.origin() + "/old/version.json";
    HttpsUpdateService moved(options);
    EXPECT_TRUE(testing::runUntilComplete(moved.fetchManifest()).has_value());
  }
  // Makes six hops, from /r0 to /r6, one more than the five that are followed.
  for (int i = 0; i < 6; ++i) server.redirect("/r" + std::to_string(i), "/r" + std::to_string(i + 1));
  server.serve("/r6", manifestText);
  {
    HttpsUpdateOptions options = service().options();
    options.manifestUrl = server.origin() + "/r0";
    HttpsUpdateService looping(options);
    EXPECT_FALSE(testing::runUntilComplete(looping.fetchManifest()).has_value());
  }
  server.forget("/version.json");
  EXPECT_FALSE(testing::runUntilComplete(service().fetchManifest()).has_value());  // 404

  manifestText = R"({"releaseNotes": {}})";  // no version
  // Signed anew, so that the missing version is what stops the manifest and not its signature.
  signWith(key);
  EXPECT_FALSE(testing::runUntilComplete(service().fetchManifest()).has_value());

  manifestText = "[1, 2]";
  signWith(key);
  // A signed manifest that is not a JSON object is passed on as an error, whereas one without a
  // version gives none.
  EXPECT_THROW(testing::runUntilComplete(service().fetchManifest()), ManifestFormatError);

  server.answer("/version.json", {.hold = true});
  manifestLimit = 300ms;
  // The service has to be built again to take on the short limit. With the 15 seconds from before,
  // the held answer would keep the test waiting.
  service_.reset();
  EXPECT_FALSE(testing::runUntilComplete(service().fetchManifest()).has_value());
}

TEST_F(HttpsUpdateServiceTest, DownloadFailuresCancelAndUndeclaredLengths) {
  std::vector<double> progress;
  // A chunked answer states no length, so no fraction can be worked out on the way and the only
  // report is the final 1.0.
  server.answer("/a.zip", {.body = archiveBytes, .chunked = true});
  download(&progress);
  EXPECT_EQ(progress, std::vector<double>{1.0});

  server.answer("/a.zip", {.status = 404});
  try {
    download();
    FAIL();
  } catch (const UpdateDownloadError& error) {
    EXPECT_STREQ(error.what(), "HTTP 404 while downloading the update");
  }

  // The content is never unpacked, so it need not be an archive. It only has to be large enough
  // that data is still outstanding when the first progress report cancels.
  const std::string big(8 * 1024 * 1024, 'b');
  publish(big);
  EXPECT_THROW(testing::runUntilComplete(service().downloadInstaller(
                   manifest(), [this](double) { EXPECT_TRUE(service().cancelDownload()); })),
               UpdateDownloadCancelled);
  EXPECT_FALSE(fs::exists(folder.path() / "downloads" / "tarvexpos-linux-1.4.0.zip"));
  // With no download running there is nothing to cancel, and the answer is false.
  EXPECT_FALSE(service().cancelDownload());

  // A cancel before the answer has begun is a cancel too.
  server.answer("/a.zip", {.hold = true});
  // Fetched before the idle callback is added, because fetching runs the main loop too and would
  // use up the cancel before the download starts.
  const UpdateManifest held = manifest();
  g_idle_add([](gpointer self) -> gboolean {
    static_cast<HttpsUpdateService*>(self)->cancelDownload();
    return G_SOURCE_REMOVE;
  }, &service());
  EXPECT_THROW(testing::runUntilComplete(service().downloadInstaller(held, {})), UpdateDownloadCancelled);

  // A manifest without a download address is a caller's error and gives StateError, not a failed
  // download.
  const UpdateManifest noUrl("1.4.0", {}, {}, {}, std::nullopt, false);
  EXPECT_THROW(testing::runUntilComplete(service().downloadInstaller(noUrl, {})), StateError);
}

// The version becomes part of a file name, so a text such as ../1.4.0 must be refused before it
// can lead out of the download folder.
TEST(UpdateArchiveFileName, OnlyInstallableVersionsNameAFile) {
  EXPECT_EQ(updateArchiveFileName("1.4.0"), "tarvexpos-linux-1.4.0.zip");
  EXPECT_EQ(updateArchiveFileName("1.4.0-beta.2"), "tarvexpos-linux-1.4.0-beta.2.zip");
  for (const char* bad : {"1.4.0-beta+15", "../1.4.0", "1.4", "v1.4.0"}) {
    try {
      updateArchiveFileName(bad);
      ADD_FAILURE() << bad;
    } catch (const ManifestFormatError& error) {
      EXPECT_EQ(std::string(error.what()), std::string("Invalid version string from manifest: ") + bad);
    }
  }
}

}  // namespace
}  // namespace tarvex
