// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "data/converters/images_list_converter.h"
#include "data/enums/enum_support.h"
#include "data/types/sale_tax_breakdown.h"

namespace tarvex {
namespace {

// Checks two stored column forms: an image list kept as a JSON array of base64 strings, and a tax
// breakdown kept as a JSON object. The image list is decoded in two stages, strings when it is
// counted and bytes when an element is read, so broken data surfaces at first use. The tax
// breakdown is parsed at once and tolerates missing parts, but not wrongly typed ones.
std::string text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(ImagesListConverter, StoresBase64JsonAndReadsBackLazily) {
  EXPECT_EQ(text(ImagesListConverter::toSql(ImageList())), "[]");
  const Bytes a{0x89, 'P', 'N', 'G'};
  const Bytes b{0xFF, 0xD8};
  const Bytes stored = ImagesListConverter::toSql(ImageList({a, b}));
  // Base64 turns three bytes into four characters. Four bytes leave one over, padded with "=="
  // (iVBORw==); two bytes fall one short of a group, padded with a single "=" (/9g=).
  EXPECT_EQ(text(stored), R"(["iVBORw==","/9g="])");

  const ImageList read = ImagesListConverter::fromSql(stored);
  // The order of these checks matters, because size() and at() each move the list on to its next
  // decoding stage.
  EXPECT_FALSE(read.list().stringsDecoded());
  EXPECT_EQ(read.size(), 2u);  // counting parses the strings only
  EXPECT_TRUE(read.list().stringsDecoded());
  EXPECT_FALSE(read.list().imagesDecoded());
  EXPECT_EQ(read.at(1), b);  // the first element read decodes all of them
  EXPECT_TRUE(read.list().imagesDecoded());
  EXPECT_EQ(read.at(0), a);
  EXPECT_THROW(read.at(2), std::out_of_range);
  EXPECT_EQ(ImagesListConverter::fromSql(ImagesListConverter::toSql(ImageList())).size(), 0u);
}

TEST(ImagesListConverter, AStoredListRefusesChanges) {
  const ImageList read = ImagesListConverter::fromSql(ImagesListConverter::toSql(ImageList({Bytes{1, 2}})));
  // The unary plus turns each lambda into a plain function pointer; without it the three would
  // have different types and the braced list could not be deduced.
  for (auto change : {+[](const LazyDecodedImages& l) { l.set(0, Bytes{9}); },
                      +[](const LazyDecodedImages& l) { l.add(Bytes{9}); },
                      +[](const LazyDecodedImages& l) { l.setLength(0); }}) {
    try {
      change(read.list());
      ADD_FAILURE();
    } catch (const UnsupportedOperation& e) {
      EXPECT_EQ(e.what(), std::string(kImagesNotModifiableMessage));
    }
  }
  EXPECT_EQ(read.at(0), (Bytes{1, 2}));
}

TEST(ImagesListConverter, BrokenStoredValuesFailOnFirstUseNotOnRead) {
  struct Case {
    std::string stored;
    bool countFails;
  };
  // "[1]" and "[\"@@@@\"]" are arrays of one element, so counting gives 1 and only reading the
  // element fails. The first two texts are not arrays at all, so counting already throws.
  for (const Case& c : {Case{"not json", true}, Case{"{}", true}, Case{"[1]", false}, Case{"[\"@@@@\"]", false}}) {
    const ImageList read = ImagesListConverter::fromSql(Bytes(c.stored.begin(), c.stored.end()));  // never fails
    if (c.countFails) {
      EXPECT_ANY_THROW(read.size()) << c.stored;
    } else {
      EXPECT_EQ(read.size(), 1u) << c.stored;
      EXPECT_ANY_THROW(read.at(0)) << c.stored;
    }
  }
}

// A copy shares its source's list and equals it; a list built separately from the same bytes does
// not.
TEST(ImageList, EqualityIsByListIdentity) {
  const ImageList one({Bytes{1}});
  const ImageList same = one;
  const ImageList other({Bytes{1}});
  EXPECT_EQ(one, same);
  EXPECT_EQ(one.hash(), same.hash());
  EXPECT_NE(one, other);
}

TEST(SaleTaxBreakdown, ReadsLeniently) {
  using nlohmann::ordered_json;
  EXPECT_TRUE(SaleTaxBreakdown::fromColumnText("{}").items.empty());
  EXPECT_TRUE(SaleTaxBreakdown::fromColumnText(R"({"items": 3})").items.empty());
  const auto read = SaleTaxBreakdown::fromColumnText(R"({"items": [{"taxId": "t1", "amount": 2}, 5, {"rate": 16}]})");
  // Of the three entries the bare 5 is skipped, leaving two. Keys an entry lacks become 0.0 or an
  // empty text.
  ASSERT_EQ(read.items.size(), 2u);
  EXPECT_EQ(read.items[0].rate, 0.0);
  EXPECT_EQ(read.items[0].amount, 2.0);
  EXPECT_EQ(read.items[1].name, "");
  EXPECT_THROW(SaleTaxBreakdown::fromColumnText("[1]"), std::invalid_argument);
  EXPECT_ANY_THROW(SaleTaxBreakdown::fromColumnText("not json"));
  // A missing name is filled in, but a name of the wrong kind is refused.
  EXPECT_THROW(SaleTaxBreakdown::fromColumnText(R"({"items": [{"name": 5}]})"), std::invalid_argument);
}

TEST(SaleTaxBreakdown, WritesItsKeysInOrderAndComparesByItems) {
  const SaleTaxBreakdown a{{{"t1", "IVA", 16.0, 1.6}, {"", "ISR", 2.0, 0.2}}};
  EXPECT_EQ(a.toColumnText(),
            R"({"items":[{"taxId":"t1","name":"IVA","rate":16.0,"amount":1.6},{"taxId":"","name":"ISR","rate":2.0,"amount":0.2}]})");
  const SaleTaxBreakdown same{{{"t1", "IVA", 16.0, 1.6}, {"", "ISR", 2.0, 0.2}}};
  const SaleTaxBreakdown reversed{{{"", "ISR", 2.0, 0.2}, {"t1", "IVA", 16.0, 1.6}}};
  EXPECT_EQ(a, same);
  EXPECT_EQ(a.hash(), same.hash());
  // The same two taxes in another order make a different breakdown.
  EXPECT_NE(a, reversed);
  EXPECT_EQ(SaleTaxBreakdown::fromColumnText(a.toColumnText()), a);
}

}  // namespace
}  // namespace tarvex
