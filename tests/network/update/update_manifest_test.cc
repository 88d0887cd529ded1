// SPDX-License-Identifier: MIT
#include "network/update/update_manifest.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "core/errors/state_error.h"
#include "core/l10n/app_localizations.h"

namespace tarvex {
namespace {

// Pins down how UpdateManifest reads, prints, compares and answers questions about an update
// document. Each test parses literal JSON and then looks at the accessors, at the JSON or text
// written back, or at the type of error thrown. This sample names its fields out of order, puts
// "windows" before "linux" and carries an unknown key, so the tests that share it also show that
// output order does not depend on input order. The per-platform expectations are those of a Linux
// build.
constexpr const char* kFullManifest = R"({
  "extra": 1,
  "mandatory": true,
  "publishedAt": "2026-05-12",
  "sha256": {"windows": "aa", "linux": "9F:86"},
  "downloadUrls": {"linux": "https://updates.example/tarvexpos-linux.zip", "windows": "https://w"},
  "releaseNotes": {"en": "Faster tickets", "es": "Tickets más rápidos"},
  "latestVersion": "1.4.0"
})";

TEST(UpdateManifest, ParsesEveryFieldAndWritesThemInDocumentOrder) {
  const auto manifest = UpdateManifest::parse(kFullManifest);
  EXPECT_EQ(manifest.latestVersion(), "1.4.0");
  EXPECT_EQ(manifest.downloadUrlForCurrentPlatform(), "https://updates.example/tarvexpos-linux.zip");
  EXPECT_EQ(manifest.sha256ForCurrentPlatform(), "9F:86");
  // A platform without a digest gives an empty string, whereas a missing download URL throws.
  EXPECT_EQ(manifest.sha256For("mac"), "");
  EXPECT_EQ(manifest.publishedAt(), "2026-05-12");
  EXPECT_TRUE(manifest.mandatory());

  // The unknown "extra" key is gone, the fields come in a fixed order, and map entries are sorted
  // by key: "linux" now precedes "windows".
  EXPECT_EQ(manifest.toJson().dump(),
            R"({"latestVersion":"1.4.0","releaseNotes":{"en":"Faster tickets","es":"Tickets más rápidos"},)"
            R"("downloadUrls":{"linux":"https://updates.example/tarvexpos-linux.zip","windows":"https://w"},)"
            R"("sha256":{"linux":"9F:86","windows":"aa"},"publishedAt":"2026-05-12","mandatory":true})");
  // Parsing what was written must give an equal manifest, so nothing that equality looks at may be
  // lost in toJson.
  EXPECT_EQ(UpdateManifest::fromJson(manifest.toJson()), manifest);
}

TEST(UpdateManifest, AbsentAndNullFieldsTakeTheirDefaults) {
  // Here mandatory and sha256 are explicitly null while the notes, URLs and date are left out;
  // both forms must end in the same defaults.
  const auto manifest = UpdateManifest::parse(R"({"latestVersion": "1.0.0", "mandatory": null, "sha256": null})");
  EXPECT_FALSE(manifest.mandatory());
  EXPECT_FALSE(manifest.hasReleaseNotes());
  EXPECT_TRUE(manifest.sha256().empty());
  // Defaults are written out, not omitted: an empty map as {} and a missing date as null.
  EXPECT_EQ(manifest.toJson().dump(),
            R"({"latestVersion":"1.0.0","releaseNotes":{},"downloadUrls":{},"sha256":{},)"
            R"("publishedAt":null,"mandatory":false})");
  EXPECT_EQ(manifest.toString(),
            "UpdateManifest(latestVersion: 1.0.0, releaseNotes: {}, downloadUrls: {}, sha256: {}, "
            "publishedAt: null, mandatory: false)");
}

TEST(UpdateManifest, RefusesDocumentsWithTheKindOfErrorTheCheckDistinguishes) {
  struct Case {
    std::string text;
    bool formatError;  // else a type error
  };
  // Text that is not JSON, or whose top level is not an object, is a format error. An object with
  // a missing or mistyped field is a type error. Nothing is converted: the string "true" is no
  // boolean and 140 is no version. Only latestVersion is required, which is why {} fails as a type
  // error.
  const std::vector<Case> cases = {
      {"{\"latestVersion\": ", true},
      {"not json", true},
      {"[]", true},
      {"\"1.4.0\"", true},
      {"{}", false},
      {R"({"latestVersion": 140})", false},
      {R"({"latestVersion": null})", false},
      {R"({"latestVersion": "1.4.0", "mandatory": "true"})", false},
      {R"({"latestVersion": "1.4.0", "publishedAt": 20260512})", false},
      {R"({"latestVersion": "1.4.0", "releaseNotes": ["es"]})", false},
      {R"({"latestVersion": "1.4.0", "downloadUrls": {"linux": 5}})", false},
      {R"({"latestVersion": "1.4.0", "sha256": "abc"})", false},
  };
  for (const auto& c : cases) {
    if (c.formatError) {
      EXPECT_THROW(UpdateManifest::parse(c.text), ManifestFormatError) << c.text;
    } else {
      EXPECT_THROW(UpdateManifest::parse(c.text), ManifestTypeError) << c.text;
    }
  }
}

TEST(UpdateManifest, ANonObjectDocumentCarriesTheLocalizedMessage) {
  try {
    UpdateManifest::parse("[1, 2]");
    // Without this line the test would pass when nothing is thrown, since the check sits in the
    // catch block.
    FAIL() << "an array was accepted";
  } catch (const ManifestFormatError& error) {
    EXPECT_EQ(std::string(error.what()), std::string(currentL10n()->sManifestJsonNoEsUnObjetoValido()));
  }
}

// All three documents parse; the URL is checked only when it is asked for. A missing map, a map
// without "linux" and an empty URL end in the same error.
TEST(UpdateManifest, DownloadUrlIsRequiredAndNotEmpty) {
  for (const char* text : {R"({"latestVersion": "1.4.0"})",
                           R"({"latestVersion": "1.4.0", "downloadUrls": {"windows": "https://w"}})",
                           R"({"latestVersion": "1.4.0", "downloadUrls": {"linux": ""}})"}) {
    const auto manifest = UpdateManifest::parse(text);
    try {
      manifest.downloadUrlForCurrentPlatform();
      FAIL() << text;
    } catch (const StateError& error) {
      EXPECT_STREQ(error.what(), "No hay URL de descarga para la plataforma linux");
    }
  }
}

// The lookup tries the requested language, then "es", then gives an empty string. English notes
// are therefore not offered to a French reader.
TEST(UpdateManifest, ReleaseNotesFallBackToSpanishThenEmpty) {
  const auto spanishOnly = UpdateManifest::parse(R"({"latestVersion": "1", "releaseNotes": {"es": "Hola"}})");
  const auto englishOnly = UpdateManifest::parse(R"({"latestVersion": "1", "releaseNotes": {"en": "Hi"}})");
  const auto emptyText = UpdateManifest::parse(R"({"latestVersion": "1", "releaseNotes": {"fr": ""}})");
  EXPECT_EQ(spanishOnly.releaseNotesFor("fr"), "Hola");
  EXPECT_EQ(englishOnly.releaseNotesFor("fr"), "");
  EXPECT_EQ(englishOnly.releaseNotesFor("en"), "Hi");
  EXPECT_EQ(emptyText.releaseNotesFor("fr"), "");
  // An entry counts as release notes even when its text is empty.
  EXPECT_TRUE(emptyText.hasReleaseNotes());
}

TEST(UpdateManifest, IsNewerOnlyForALaterVersion) {
  // The build number after "+" takes no part in the comparison, so 1.4.0+20 is not newer than
  // 1.4.0 or 1.4.0+19. A pre-release such as 1.4.0-rc.1 does come before its release.
  const auto manifest = UpdateManifest::parse(R"({"latestVersion": "1.4.0+20"})");
  EXPECT_TRUE(manifest.isNewerThan("1.3.9"));
  EXPECT_TRUE(manifest.isNewerThan("1.4.0-rc.1"));
  EXPECT_FALSE(manifest.isNewerThan("1.4.0"));
  EXPECT_FALSE(manifest.isNewerThan("1.4.0+19"));
  EXPECT_FALSE(manifest.isNewerThan("1.5.0"));
}

TEST(UpdateManifest, EqualityAndHashFollowContentNotEntryOrder) {
  const auto a = UpdateManifest::parse(
      R"({"latestVersion": "2.0.0", "sha256": {"linux": "ab", "windows": "cd"}, "releaseNotes": {"es": "x", "en": "y"}})");
  // The same content as the first manifest, with both the fields and the entries inside the maps
  // reordered.
  const auto b = UpdateManifest::parse(
      R"({"releaseNotes": {"en": "y", "es": "x"}, "sha256": {"windows": "cd", "linux": "ab"}, "latestVersion": "2.0.0"})");
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.hash(), b.hash());
  // The set keeps one element only if the hash and equality agree that the two are the same.
  EXPECT_EQ(std::unordered_set<UpdateManifest>({a, b}).size(), 1U);

  // Each text departs from the first manifest in one respect: version, letter case of a digest, a
  // missing digest entry, the mandatory flag, the date. The "AB" case shows that digests are
  // compared as text, not as hex values.
  const std::vector<std::string> differing = {
      R"({"latestVersion": "2.0.1", "sha256": {"linux": "ab", "windows": "cd"}, "releaseNotes": {"es": "x", "en": "y"}})",
      R"({"latestVersion": "2.0.0", "sha256": {"linux": "AB", "windows": "cd"}, "releaseNotes": {"es": "x", "en": "y"}})",
      R"({"latestVersion": "2.0.0", "sha256": {"linux": "ab"}, "releaseNotes": {"es": "x", "en": "y"}})",
      R"({"latestVersion": "2.0.0", "sha256": {"linux": "ab", "windows": "cd"}, "releaseNotes": {"es": "x", "en": "y"}, "mandatory": true})",
      R"({"latestVersion": "2.0.0", "sha256": {"linux": "ab", "windows": "cd"}, "releaseNotes": {"es": "x", "en": "y"}, "publishedAt": "2026"})",
  };
  // Only inequality is asserted, not different hashes, because unequal values may collide.
  for (const auto& text : differing) EXPECT_NE(UpdateManifest::parse(text), a) << text;
}

TEST(UpdateManifest, PrintsFieldsInRecordOrder) {
  const auto manifest = UpdateManifest::parse(kFullManifest);
  // The text form puts no quotes around strings and sorts map entries by key, so "en" comes before
  // "es" and "linux" before "windows".
  EXPECT_EQ(manifest.toString(),
            "UpdateManifest(latestVersion: 1.4.0, releaseNotes: {en: Faster tickets, es: Tickets más rápidos}, "
            "downloadUrls: {linux: https://updates.example/tarvexpos-linux.zip, windows: https://w}, "
            "sha256: {linux: 9F:86, windows: aa}, publishedAt: 2026-05-12, mandatory: true)");
}

}  // namespace
}  // namespace tarvex
