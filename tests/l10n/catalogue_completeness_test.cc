// SPDX-License-Identifier: MIT
// The catalogue as data: every key in every language, the same placeholders
// as Spanish, patterns ICU accepts, and keys that follow the naming rule.
#include <gtest/gtest.h>
#include <unicode/messagepattern.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/l10n/message_catalogue.h"

namespace tarvex::l10n_detail {
namespace {

struct Language {
  const char* code;
  const MessageTable* table;
};

const std::vector<Language>& languages() {
  static const std::vector<Language> all = {
      {"es", &kMessageTable_es}, {"en", &kMessageTable_en}, {"de", &kMessageTable_de},
      {"fr", &kMessageTable_fr}, {"it", &kMessageTable_it}, {"ja", &kMessageTable_ja},
      {"pt", &kMessageTable_pt}, {"ru", &kMessageTable_ru}, {"zh", &kMessageTable_zh}};
  return all;
}

// Argument name -> ICU argument type, as ICU itself parses the pattern.
std::map<std::string, int> placeholders(std::string_view pattern, std::string* error) {
  std::map<std::string, int> out;
  UErrorCode status = U_ZERO_ERROR;
  UParseError parseError;
  icu::MessagePattern parsed(icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(),
                                                                         static_cast<int32_t>(pattern.size()))),
                             &parseError, status);
  if (U_FAILURE(status)) {
    *error = u_errorName(status);
    return out;
  }
  for (int32_t i = 0; i < parsed.countParts(); ++i) {
    const auto& part = parsed.getPart(i);
    if (part.getType() != UMSGPAT_PART_TYPE_ARG_START) continue;
    const auto& name = parsed.getPart(i + 1);
    std::string text;
    parsed.getSubstring(name).toUTF8String(text);
    out[text] = part.getValue();
  }
  return out;
}

// The gate of a complete catalogue: it lists, per language, every key that is
// missing, empty or has other placeholders (the generator gave those keys the
// Spanish text so the build goes on).
TEST(CatalogueCompleteness, EveryKeyIsTranslatedInEveryLanguage) {
  std::map<std::string, std::vector<std::string>> byLanguage;
  for (const auto& issue : catalogueIssues()) {
    byLanguage[issue.language].push_back(std::string(issue.key) + " (" + issue.problem + ")");
  }
  for (const auto& [language, problems] : byLanguage) {
    std::ostringstream list;
    for (std::size_t i = 0; i < problems.size(); ++i) {
      if (i < 40) list << "\n  " << problems[i];
    }
    if (problems.size() > 40) list << "\n  ... and " << problems.size() - 40 << " more";
    ADD_FAILURE() << language << ".json: " << problems.size() << " keys missing, empty or with other placeholders"
                  << list.str();
  }
}

// What a translator wrote must be usable even before a language is complete:
// only "missing" is tolerated outside the gate.
TEST(CatalogueCompleteness, TranslationsHaveNoBrokenEntries) {
  for (const auto& issue : catalogueIssues()) {
    EXPECT_EQ(std::string_view(issue.problem), "missing") << issue.language << " " << issue.key;
  }
}

TEST(CatalogueCompleteness, SpanishAndEnglishAreComplete) {
  for (const auto& issue : catalogueIssues()) {
    EXPECT_NE(std::string_view(issue.language), "en") << issue.key << ": " << issue.problem;
    EXPECT_NE(std::string_view(issue.language), "es") << issue.key << ": " << issue.problem;
  }
}

TEST(CatalogueTables, EveryTextIsNonEmptyWithTheSpanishPlaceholders) {
  const auto keys = messageKeys();
  ASSERT_GT(keys.size(), 1500u);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    std::string error;
    const auto spanish = keys[i].hasArguments ? placeholders(kMessageTable_es.texts[i], &error)
                                              : std::map<std::string, int>{};
    ASSERT_TRUE(error.empty()) << keys[i].name << ": " << error;
    if (keys[i].hasArguments) {
      EXPECT_FALSE(spanish.empty()) << keys[i].name;
    }
    for (const auto& lang : languages()) {
      const std::string_view text = lang.table->texts[i];
      EXPECT_FALSE(text.empty()) << lang.code << " " << keys[i].name;
      if (!keys[i].hasArguments) continue;
      EXPECT_EQ(placeholders(text, &error), spanish) << lang.code << " " << keys[i].name;
      EXPECT_TRUE(error.empty()) << lang.code << " " << keys[i].name << ": " << error;
    }
  }
}

TEST(CatalogueTables, EveryArgumentMessageFormatsInItsLanguage) {
  const auto keys = messageKeys();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (!keys[i].hasArguments) continue;
    for (const auto& lang : languages()) {
      std::string error;
      const auto names = placeholders(lang.table->texts[i], &error);
      std::vector<std::string> nameStore;
      for (const auto& [name, type] : names) nameStore.push_back(name);
      std::vector<MessageArg> args;
      for (const auto& [name, type] : names) {
        const char* n = nameStore[args.size()].c_str();
        args.push_back(type == UMSGPAT_ARG_TYPE_NONE || type == UMSGPAT_ARG_TYPE_SELECT
                           ? MessageArg::text(n, "x")
                           : MessageArg::count(n, 3));
      }
      const auto text = tryFormatMessage(lang.table->texts[i], lang.table->localeName, args);
      ASSERT_TRUE(text.has_value()) << lang.code << " " << keys[i].name;
      EXPECT_EQ(text->find('{'), std::string::npos) << lang.code << " " << keys[i].name << ": " << *text;
    }
  }
}

TEST(CatalogueTables, KeysAreUniqueIdentifiers) {
  std::set<std::string_view> seen;
  for (const auto& key : messageKeys()) {
    EXPECT_TRUE(seen.insert(key.name).second) << "duplicate " << key.name;
    EXPECT_TRUE(key.name[0] >= 'a' && key.name[0] <= 'z') << key.name;
  }
}

// "s" + the first eight words of the Spanish text, accents removed,
// punctuation dropped, each word capitalised; a line break starts the next
// word with "N".
std::string spelledKey(std::string_view spanish) {
  UErrorCode status = U_ZERO_ERROR;
  static std::unique_ptr<icu::Transliterator> strip(icu::Transliterator::createInstance(
      "NFD; [:Nonspacing Mark:] Remove; NFC", UTRANS_FORWARD, status));
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(spanish.data(), static_cast<int32_t>(spanish.size())));
  text.findAndReplace("\n", " n");
  strip->transliterate(text);
  std::string key = "s";
  int words = 0;
  icu::UnicodeString word;
  auto flush = [&] {
    if (word.isEmpty()) return;
    if (words++ < 8) {
      word.toLower();
      std::string utf8;
      word.tempSubString(0, 1).toUpper().toUTF8String(utf8);
      word.tempSubString(1).toUTF8String(utf8);
      key += utf8;
    }
    word.remove();
  };
  for (int32_t i = 0; i < text.length(); ++i) {
    const UChar32 c = text.char32At(i);
    if (u_isalnum(c)) {
      word.append(c);
    } else {
      flush();
    }
    if (c > 0xffff) ++i;
  }
  flush();
  return key;
}

std::set<std::string> keyRuleExceptions() {
  std::set<std::string> out;
  std::ifstream in(std::filesystem::path(__FILE__).parent_path() / "key_rule_exceptions.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] != '#') out.insert(line);
  }
  return out;
}

TEST(KeyRule, SpelledKeysMatchTheirSpanishText) {
  EXPECT_EQ(spelledKey("No hay conexión al servidor"), "sNoHayConexionAlServidor");
  EXPECT_EQ(spelledKey("Conectar a un servidor en red.\nSolo operaciones de venta."),
            "sConectarAUnServidorEnRedNsoloOperaciones");
  EXPECT_EQ(spelledKey("La IP debe tener 4 octetos (ej. 192.168.1.100)"), "sLaIpDebeTener4OctetosEj192");

  const auto exceptions = keyRuleExceptions();
  ASSERT_FALSE(exceptions.empty()) << "key_rule_exceptions.txt not found next to this test";
  const auto keys = messageKeys();
  std::set<std::string_view> names;
  for (const auto& key : keys) names.insert(key.name);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::string_view name = keys[i].name;
    // The rule covers sentence keys without arguments; group keys are named by area.
    const bool sentenceKey = name.size() >= 2 && name[0] == 's' &&
                             ((name[1] >= 'A' && name[1] <= 'Z') || (name[1] >= '0' && name[1] <= '9'));
    if (keys[i].hasArguments || !sentenceKey) {
      continue;
    }
    const std::string expected = spelledKey(kMessageTable_es.texts[i]);
    if (name == expected || exceptions.count(std::string(name))) continue;
    // A later key with the same words carries 2, 3, ...
    if (name.substr(0, expected.size()) == expected) {
      const auto suffix = name.substr(expected.size());
      if (!suffix.empty() && suffix.find_first_not_of("0123456789") == std::string_view::npos &&
          suffix != "0" && suffix != "1") {
        continue;
      }
    }
    ADD_FAILURE() << name << " does not spell its Spanish text (expected " << expected
                  << "); rename it or list it in key_rule_exceptions.txt";
  }
  for (const auto& e : exceptions) EXPECT_TRUE(names.count(e)) << "stale exception " << e;
}

}  // namespace
}  // namespace tarvex::l10n_detail
