// SPDX-License-Identifier: MIT
#include "presentation/images/picture_list.h"

#include <gtest/gtest.h>

#include "core/l10n/refusal.h"
#include "presentation/images/picture_files.h"
#include "presentation/images/picture_rules.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"
#include "support/test_pictures.h"

namespace tarvex {
namespace {

// Tests the list of pictures a user builds up, from dropped files to the order on screen and the
// loading of the bytes. The list functions return a new list and leave their argument alone, so
// one starting list serves many cases. The helpers build lists from names and turn them back into
// names, which makes order the only thing compared. Loading runs on the main loop and is awaited
// with runUntilComplete, which passes a failure on as an exception.
PictureList picturesNamed(std::initializer_list<const char*> names) {
  PictureList list;
  for (const char* name : names) list.push_back({.name = name, .size = 1, .bytes = {1}});
  return list;
}

std::vector<std::string> namesOf(const PictureList& list) {
  std::vector<std::string> names;
  for (const PlatformImage& image : list) names.push_back(image.name);
  return names;
}

using Names = std::vector<std::string>;

// Only the last ending counts, in upper or lower case. "b.gif.txt" is dropped for its .txt, and
// "/tmp/png" because it has no ending at all, only a name that looks like one.
TEST(PictureList, OnlyPicturesEndingsCountWhateverTheirCase) {
  const std::vector<std::filesystem::path> dropped{"/home/ana/Foto.PNG", "/home/ana/notas.txt", "/home/ana/plato.jpeg",
                                                    "/home/ana/carpeta",  "/home/ana/a.webp",    "/tmp/x.BmP",
                                                    "/tmp/png",           "/tmp/b.gif.txt",      "/tmp/c.JPG"};
  std::vector<std::string> kept;
  for (const auto& path : pictureFilesAmong(dropped)) kept.push_back(path.filename().string());
  EXPECT_EQ(kept, (Names{"Foto.PNG", "plato.jpeg", "a.webp", "x.BmP", "c.JPG"}));
  EXPECT_EQ(pictureFilePatterns(), (Names{"*.bmp", "*.gif", "*.jpeg", "*.jpg", "*.png", "*.webp"}));
}

TEST(PictureList, AppendRemoveAndMoveGiveNewListsAndIgnoreWhatIsOutside) {
  const PictureList three = picturesNamed({"a", "b", "c"});
  EXPECT_EQ(namesOf(withPicturesAppended(three, picturesNamed({"d", "e"}))), (Names{"a", "b", "c", "d", "e"}))
      << "the main picture stays";
  struct Case {
    const char* what;
    PictureList result;
    Names expected;
  };
  // The target of a move is the index the picture has afterwards: moving 0 to 2 takes a out,
  // giving b, c, and puts it back at index 2, giving b, c, a. An index equal to the length is
  // already outside, and then the list comes back unchanged instead of the index being clamped.
  const Case cases[] = {
      {"remove the main one", withPictureRemoved(three, 0), {"b", "c"}},
      {"remove the last", withPictureRemoved(three, 2), {"a", "b"}},
      {"remove outside", withPictureRemoved(three, 3), {"a", "b", "c"}},
      {"remove the only one", withPictureRemoved(picturesNamed({"a"}), 0), {}},
      {"third to the front", withPictureMoved(three, 2, 0), {"c", "a", "b"}},
      {"front to the end", withPictureMoved(three, 0, 2), {"b", "c", "a"}},
      {"second to third", withPictureMoved(three, 1, 2), {"a", "c", "b"}},
      {"to itself", withPictureMoved(three, 1, 1), {"a", "b", "c"}},
      {"from outside", withPictureMoved(three, 5, 0), {"a", "b", "c"}},
      {"to outside", withPictureMoved(three, 0, 3), {"a", "b", "c"}},
  };
  for (const Case& c : cases) EXPECT_EQ(namesOf(c.result), c.expected) << c.what;
}

TEST(PictureList, ADraggedPictureLandsInTheSlotUnderItElseTheNearest) {
  // Two rows of two 110-pixel slots, 12 apart.
  const std::vector<PictureSlot> slots{{0, 0, 110, 110}, {122, 0, 110, 110}, {0, 122, 110, 110}};
  struct Case {
    double x, y;
    std::size_t slot;
  };
  // The points at x 116 and 118 fall in the gap between 110 and 122. 116 is 6 away from both slots
  // and the tie goes to the earlier one; 118 is 8 from the first and 4 from the second, so it goes
  // to the second.
  const Case cases[] = {{5, 5, 0}, {200, 100, 1}, {60, 200, 2}, {116, 50, 0}, {118, 50, 1}, {100, 400, 2}, {-50, -50, 0}};
  for (const Case& c : cases) EXPECT_EQ(pictureSlotAt(slots, c.x, c.y), c.slot) << c.x << "," << c.y;
  // With no slots there is no nearest one, so the answer is empty and not index 0.
  EXPECT_FALSE(pictureSlotAt({}, 0, 0));
}

TEST(PictureFiles, ReadsAndPreparesEveryFileInOrderOrFailsAsAWhole) {
  testing::TemporaryFolder folder;
  const auto small = testing::writeTestFile(folder.path() / "plato.png", testing::testPictureBytes({.width = 30, .height = 20}));
  const auto large = testing::writeTestFile(folder.path() / "local.jpeg",
                                            testing::testPictureBytes({.width = 2400, .height = 1200}, "jpeg"));
  const std::string text = "hola";
  // The ending says picture but the content is text, so the file can only be turned down once its
  // bytes are looked at.
  const auto notes = testing::writeTestFile(folder.path() / "notas.png", Bytes(text.begin(), text.end()));

  const std::vector<PlatformImage> loaded = testing::runUntilComplete(loadPictureFiles({small, large}));
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(loaded[0].name, "plato.png");
  EXPECT_EQ(loaded[0].bytes, testing::testPictureBytes({.width = 30, .height = 20}));
  EXPECT_EQ(loaded[1].name, "local.jpeg") << "its ending already names the format";
  // 2400 by 1200 is scaled by two thirds to bring the longer side to 1600, which makes the other
  // side 800.
  EXPECT_EQ(probePicture(loaded[1].bytes)->size, (PictureSize{1600, 800}));

  try {
    // The good picture comes first, yet the caller gets no partial list: the exception replaces
    // the whole result and names the file at fault.
    testing::runUntilComplete(loadPictureFiles({small, notes}));
    ADD_FAILURE() << "a text file was taken";
  } catch (const Refusal& refusal) {
    EXPECT_EQ(refusal.arguments(), (std::vector<RefusalArgument>{"notas.png"}));
  }
  EXPECT_THROW(testing::runUntilComplete(loadPictureFiles({small, folder.path() / "missing.png"})), std::runtime_error);
}

}  // namespace
}  // namespace tarvex
