// SPDX-License-Identifier: MIT
#include "presentation/images/picture_rules.h"

#include <gtest/gtest.h>

#include "core/l10n/app_localizations.h"
#include "core/l10n/refusal.h"
#include "support/test_pictures.h"

namespace tarvex {
namespace {

using testing::TestPicture;
using testing::testPictureBytes;

// Tests what happens to a picture between being chosen and being stored. probePicture reads size
// and format from the bytes, cappedPictureSize works out the allowed size, and preparedPicture
// either keeps the bytes, writes the picture again or throws a Refusal naming the file. The
// results of preparedPicture are probed again, so the tests judge the stored bytes and not what
// the function says of them. Pictures are generated on the spot by testPictureBytes.
TEST(PictureRules, CappedSizeKeepsProportionsAndNeverGrows) {
  struct Case {
    PictureSize size;
    PictureSize capped;
  };
  // One factor serves both sides: 1000 by 4000 is multiplied by 0.4 and gives 400 by 1600. In
  // 100000 by 10 the short side would come to 0.16, but a side does not drop below 1, since a
  // picture with no height could not be drawn.
  const Case cases[] = {
      {{800, 600}, {800, 600}},     {{1600, 1600}, {1600, 1600}}, {{3200, 1000}, {1600, 500}},
      {{1000, 4000}, {400, 1600}},  {{1601, 1}, {1600, 1}},       {{100000, 10}, {1600, 1}},
  };
  for (const Case& c : cases) {
    const PictureSize capped = cappedPictureSize(c.size, kPictureLongestSide);
    EXPECT_EQ(capped, c.capped) << c.size.width << "x" << c.size.height;
  }
}

TEST(PictureRules, ProbeTellsTheSizeAndFormatOfAPictureAndNothingElse) {
  const std::optional<PictureProbe> png = probePicture(testPictureBytes({.width = 40, .height = 30}, "png"));
  ASSERT_TRUE(png);
  EXPECT_EQ(png->size, (PictureSize{40, 30}));
  EXPECT_EQ(png->format, "png");
  const std::optional<PictureProbe> jpeg = probePicture(testPictureBytes({.width = 2000, .height = 10}, "jpeg"));
  ASSERT_TRUE(jpeg);
  EXPECT_EQ(jpeg->size, (PictureSize{2000, 10})) << "the stored size, not the one decoded";
  EXPECT_EQ(jpeg->format, "jpeg");
  // Bytes that are no picture give an empty result and not an exception, and so does an empty
  // buffer.
  const std::string text = "Lista de precios\n";
  EXPECT_FALSE(probePicture(Bytes(text.begin(), text.end())));
  EXPECT_FALSE(probePicture({}));
}

TEST(PictureRules, JpegAndPngWithinTheLimitsAreKeptByteForByte) {
  for (const char* type : {"png", "jpeg"}) {
    const Bytes bytes = testPictureBytes({.width = 1600, .height = 900}, type);
    // The size goes in as 0 and must come out as the real byte count, so the caller's figure is
    // not relied on. The name has no ending and stays that way, because nothing was written in
    // another format.
    const PlatformImage prepared = preparedPicture({.name = "foto", .size = 0, .bytes = bytes});
    EXPECT_EQ(prepared.bytes, bytes) << type;
    EXPECT_EQ(prepared.name, "foto") << type;
    EXPECT_EQ(prepared.size, static_cast<std::int64_t>(bytes.size())) << type;
  }
}

TEST(PictureRules, LargePicturesAndOtherFormatsAreScaledAndWrittenAgain) {
  struct Case {
    const char* name;
    TestPicture picture;
    const char* type;
    PictureSize stored;
    const char* format;
    const char* storedName;
  };
  // Transparency decides the format: the PNG with alpha stays a PNG, while the opaque ones and the
  // BMP become JPEG. The ending changes only along with the format, so "grande.JPEG" keeps its
  // spelling and "opaca.PNG" turns into "opaca.jpg". The BMP is small enough as it is and keeps
  // its 120 by 80; only its format makes it be written again.
  const Case cases[] = {
      {"ancha.jpg", {.width = 3200, .height = 1000}, "jpeg", {1600, 500}, "jpeg", "ancha.jpg"},
      {"grande.JPEG", {.width = 1000, .height = 2000}, "jpeg", {800, 1600}, "jpeg", "grande.JPEG"},
      {"alta.png", {.width = 900, .height = 3600, .alpha = true}, "png", {400, 1600}, "png", "alta.png"},
      {"opaca.PNG", {.width = 2400, .height = 2400}, "png", {1600, 1600}, "jpeg", "opaca.jpg"},
      {"logo.bmp", {.width = 120, .height = 80}, "bmp", {120, 80}, "jpeg", "logo.jpg"},
      // Within the side limit but too many bytes as it came.
      {"ruido.png", {.width = 1200, .height = 1200, .noise = true}, "png", {1200, 1200}, "jpeg", "ruido.jpg"},
  };
  for (const Case& c : cases) {
    const Bytes bytes = testPictureBytes(c.picture, c.type);
    const PlatformImage prepared = preparedPicture({.name = c.name, .size = 0, .bytes = bytes});
    const std::optional<PictureProbe> stored = probePicture(prepared.bytes);
    ASSERT_TRUE(stored) << c.name;
    EXPECT_EQ(stored->size, c.stored) << c.name;
    EXPECT_EQ(stored->format, c.format) << c.name;
    EXPECT_EQ(prepared.name, c.storedName);
    EXPECT_EQ(prepared.size, static_cast<std::int64_t>(prepared.bytes.size())) << c.name;
    // The byte limit holds for the result as well, so writing a picture again must really bring it
    // under the limit, noise included.
    EXPECT_LE(prepared.bytes.size(), kPictureStoredBytes) << c.name;
  }
}

TEST(PictureRules, WhatIsNoPictureIsRefusedByName) {
  const std::string text = "no soy una imagen";
  const Bytes notes(text.begin(), text.end());
  const Bytes whole = testPictureBytes({.width = 64, .height = 64}, "png");
  const Bytes header(whole.begin(), whole.begin() + 8);  // the signature alone
  // Three ways to fail: bytes of another kind, no bytes at all, and a correct PNG beginning with
  // nothing behind it. The last shows that recognising the format is not enough to accept a file.
  for (const PlatformImage& file : {PlatformImage{.name = "notas.png", .size = 0, .bytes = notes},
                                    PlatformImage{.name = "vacia.jpg", .size = 0, .bytes = {}},
                                    PlatformImage{.name = "cabecera.png", .size = 0, .bytes = header}}) {
    try {
      preparedPicture(file);
      ADD_FAILURE() << file.name << " was taken";
    } catch (const Refusal& refusal) {
      EXPECT_EQ(refusal.kind(), RefusalKind::notAPicture);
      EXPECT_EQ(refusal.arguments(), (std::vector<RefusalArgument>{file.name}));
    }
  }
  // The refusal carries only a kind and its arguments; the sentence is put together when a
  // language is handed in.
  EXPECT_EQ(Refusal(RefusalKind::notAPicture, {"notas.png"}).message(AppLocalizationsEs()),
            "El archivo notas.png no es una imagen");
}

}  // namespace
}  // namespace tarvex
