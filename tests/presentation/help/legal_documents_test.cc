// SPDX-License-Identifier: MIT
// The legal texts' files: every language has the same numbered sections of
// both documents; bodies split into paragraphs at blank lines only; the
// contact section names the deployment's channels.
#include <gtest/gtest.h>

#include "core/l10n/app_localizations.h"
#include "presentation/help/help_documents.h"
#include "presentation/help/legal_documents.h"
#include "presentation/support/support_contact.h"

namespace tarvex {
namespace {

TEST(LegalDocumentsTest, EveryLanguageHasTheSameNumberedSectionsOfBothDocuments) {
  HelpDocuments::setDataFolder(TARVEX_ASSETS_DIR);
  for (AppLanguage language : {AppLanguage::es, AppLanguage::en, AppLanguage::fr, AppLanguage::it, AppLanguage::pt,
                                     AppLanguage::ru, AppLanguage::ja, AppLanguage::zh, AppLanguage::de}) {
    SCOPED_TRACE(std::string(language.name()));
    std::shared_ptr<const LegalDocuments> documents;
    ASSERT_NO_THROW(documents = legalDocuments(language));  // a section without its number throws
    EXPECT_EQ(documents->terms.size(), 13u);
    EXPECT_EQ(documents->privacy.size(), 15u);
    // The contact sections and the privacy controller name the channels.
    EXPECT_NE(documents->terms.back().body.find("{contactChannels}"), std::string::npos);
    EXPECT_NE(documents->privacy.front().body.find("{contactChannels}"), std::string::npos);
    EXPECT_NE(documents->privacy.back().body.find("{contactChannels}"), std::string::npos);
  }
  EXPECT_THROW(parseLegalDocuments(R"({"noContactChannels": "x", "terms": [{"title": "Uno", "body": "b"}],
                                       "privacy": [{"title": "1. P", "body": "b"}]})"),
               std::runtime_error);
}

TEST(LegalDocumentsTest, ParagraphsAreSplitAtBlankLinesOnly) {
  struct Case {
    const char* body;
    std::vector<std::string> paragraphs;
  };
  const Case cases[] = {
      {"One paragraph.", {"One paragraph."}},
      {"First.\n\nSecond.", {"First.", "Second."}},
      {"Channels:\nEmail: a@b.c\nTelegram: t", {"Channels:\nEmail: a@b.c\nTelegram: t"}},  // single breaks stay
      {"• one\n\n• two\n\n• three", {"• one", "• two", "• three"}},
  };
  for (const Case& c : cases) EXPECT_EQ(legalParagraphs(c.body), c.paragraphs) << c.body;
}

TEST(LegalDocumentsTest, TheChannelsTakeThePlaceOfTheirMarkOneALine) {
  setDefaultLocaleName("es");  // the e-mail line's label
  SupportContact::useSettings({.email = "ayuda@tarvex.test", .telegram = "", .whatsapp = "https://wa.me/34600000000"});
  EXPECT_EQ(legalBodyWithChannels("Escríbenos.\n\n{contactChannels}", "ninguno"),
            "Escríbenos.\n\nEmail: ayuda@tarvex.test\nWhatsApp: https://wa.me/34600000000");
  SupportContact::useSettings({});
  EXPECT_EQ(legalBodyWithChannels("Escríbenos.\n\n{contactChannels}", "Mira Soporte."), "Escríbenos.\n\nMira Soporte.");
  EXPECT_EQ(legalBodyWithChannels("Sin marca.", "x"), "Sin marca.");
  clearDefaultLocaleName();
}

}  // namespace
}  // namespace tarvex
