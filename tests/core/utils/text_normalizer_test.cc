// SPDX-License-Identifier: MIT
#include "core/utils/text_normalizer.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvex {
namespace {

// Folding can change the length in letters: ß becomes ss and þ becomes th, so positions in the
// result do not match those in the input. Capitals fold like their small forms, as Þ gives th.
TEST(TextNormalizerTest, LowerCasesAndFoldsTheTableLetters) {
  EXPECT_EQ(TextNormalizer::normalize("ÁRBOL Ñandú"), "arbol nandu");
  EXPECT_EQ(TextNormalizer::normalize("Straße"), "strasse");
  EXPECT_EQ(TextNormalizer::normalize("àáâãäåā èéêëē ìíîïī òóôõöøō ùúûüū ñń çć ýÿ ß þ ð"),
            "aaaaaaa eeeee iiiii ooooooo uuuuu nn cc yy ss th d");
  EXPECT_EQ(TextNormalizer::normalize("ÞÓR ÐAN"), "thor dan");
  // Letters outside the table keep their accents; other characters pass through.
  EXPECT_EQ(TextNormalizer::normalize("Łódź ő 100% _x_ 日本"), "łodź ő 100% _x_ 日本");
  EXPECT_EQ(TextNormalizer::normalize(""), "");
}

// Lowering reaches beyond ASCII, so Á becomes á, but no accent is removed.
TEST(TextNormalizerTest, LowerCaseKeepsAccents) {
  EXPECT_EQ(TextNormalizer::lowerCase("ÁLVARO Ñandú"), "álvaro ñandú");
  EXPECT_EQ(TextNormalizer::lowerCase(""), "");
}

// The byte C3 opens a two-byte UTF-8 sequence and nothing follows it. Both functions must keep
// that byte as it is and neither throw nor drop it.
TEST(TextNormalizerTest, TextThatIsNotUtf8OnlyLosesItsAsciiCapitals) {
  const std::string broken = std::string("CAF") + '\xC3';
  EXPECT_EQ(TextNormalizer::normalize(broken), std::string("caf") + '\xC3');
  EXPECT_EQ(TextNormalizer::lowerCase(broken), std::string("caf") + '\xC3');
}

// Both texts are folded before the search, so PENO is found in Jalapeño. The match has to be one
// unbroken run: cafe leche fails because con stands between the words.
TEST(TextNormalizerTest, FuzzyContainsIgnoresCaseAndAccentsButNotGaps) {
  EXPECT_TRUE(TextNormalizer::fuzzyContains("Café con Leche", "CAFE"));
  EXPECT_TRUE(TextNormalizer::fuzzyContains("Café con Leche", "e con l"));
  EXPECT_FALSE(TextNormalizer::fuzzyContains("Café con Leche", "cafe leche"));
  EXPECT_TRUE(TextNormalizer::fuzzyContains("Jalapeño", "PENO"));
  EXPECT_TRUE(TextNormalizer::fuzzyContains("anything", ""));
  EXPECT_FALSE(TextNormalizer::fuzzyContains("", "a"));
}

}  // namespace
}  // namespace tarvex
