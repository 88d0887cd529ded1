// SPDX-License-Identifier: MIT
#include "core/l10n/app_localizations.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unicode/locid.h>

#include <string>
#include <typeinfo>

namespace tarvex {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Covers the way from a locale to its text: the lookup picks a catalogue class by language code,
// the delegate wraps that lookup, and currentL10n applies it to the process-wide default locale.
// An unsupported language is refused with an error by the lookup and the delegate, but replaced by
// Spanish in currentL10n. The last tests pin texts of the catalogues themselves, where capitals,
// spaces and punctuation count.
TEST(LookupAppLocalizations, UsesTheLanguageCodeOnly) {
  struct Case {
    Locale locale;
    const char* localeName;
    // type_info cannot be copied, so the case holds a reference; the object it names lives as long
    // as the program.
    const std::type_info& type;
  };
  const Case cases[] = {
      {Locale::fromName("en_GB"), "en", typeid(AppLocalizationsEn)},
      {Locale::fromName("pt_BR"), "pt", typeid(AppLocalizationsPt)},
      {Locale::fromName("zh_Hant_TW"), "zh", typeid(AppLocalizationsZh)},
      {Locale::fromName("es_419"), "es", typeid(AppLocalizationsEs)},
      {Locale("de"), "de", typeid(AppLocalizationsDe)},
      {Locale("fr", "", "CA"), "fr", typeid(AppLocalizationsFr)},
      {Locale("it"), "it", typeid(AppLocalizationsIt)},
      {Locale("ja"), "ja", typeid(AppLocalizationsJa)},
      {Locale("ru"), "ru", typeid(AppLocalizationsRu)},
  };
  for (const auto& c : cases) {
    const auto l10n = lookupAppLocalizations(c.locale);
    ASSERT_NE(l10n, nullptr);
    EXPECT_EQ(l10n->localeName(), c.localeName) << c.locale.toString();
    // Through a dereferenced polymorphic pointer, typeid gives the class of the actual object, so
    // this proves which catalogue was built and not merely what name it reports.
    EXPECT_EQ(typeid(*l10n), c.type) << c.locale.toString();
  }
}

TEST(LookupAppLocalizations, RefusesUnsupportedLanguageQuotingTheLocale) {
  try {
    lookupAppLocalizations(Locale("ca"));
    // Reached only when nothing was thrown; without it a lookup that wrongly succeeded would pass
    // unnoticed.
    FAIL() << "ca is not supported";
  } catch (const LocalizationsError& e) {
    EXPECT_THAT(e.what(), StartsWith("AppLocalizations.delegate failed to load unsupported locale \"ca\". "
                                     "This is likely an issue with the localizations generation tool."));
  }
  try {
    // With script and region present, the message has to quote the full locale although the
    // language code alone decided the refusal.
    lookupAppLocalizations(Locale::fromName("ko_Kore_KR"));
    FAIL() << "ko is not supported";
  } catch (const LocalizationsError& e) {
    EXPECT_THAT(e.what(), HasSubstr("\"ko_Kore_KR\""));
  }
}

// Clears the default after each test, so that none inherits a locale from the one before.
class CurrentL10n : public ::testing::Test {
 protected:
  void TearDown() override { clearDefaultLocaleName(); }
};

// Reading has a side effect here: with no default set, the first call to currentL10n stores en_US,
// which the second check then finds.
TEST_F(CurrentL10n, BeforeTheFirstBuildReadsAndKeepsEnUs) {
  clearDefaultLocaleName();
  EXPECT_EQ(currentL10n()->localeName(), "en");
  EXPECT_EQ(defaultLocaleName(), "en_US");
}

// A default that is set but unsupported gives Spanish, unlike an unset one, which gives English.
// Script and region are ignored: zh_Hans_CN selects zh.
TEST_F(CurrentL10n, FollowsTheDefaultLocaleAndFallsBackToSpanish) {
  const std::pair<const char*, const char*> cases[] = {
      {"pt_BR", "pt"}, {"es", "es"}, {"ru_RU", "ru"}, {"zh_Hans_CN", "zh"},
      {"nb_NO", "es"}, {"ca", "es"},  {"", "es"},
  };
  for (const auto& [name, expected] : cases) {
    setDefaultLocaleName(name);
    EXPECT_EQ(currentL10n()->localeName(), expected) << name;
  }
}

// ICU keeps its own default locale, used by its formatters when none is passed. If the two drifted
// apart, texts and numbers could follow different languages.
TEST_F(CurrentL10n, SettingTheDefaultAlsoSetsIcusDefault) {
  setDefaultLocaleName("ru_RU");
  EXPECT_STREQ(icu::Locale::getDefault().getLanguage(), "ru");
  setDefaultLocaleName("pt_BR");
  EXPECT_STREQ(icu::Locale::getDefault().getLanguage(), "pt");
  EXPECT_STREQ(icu::Locale::getDefault().getCountry(), "BR");
}

// A caller that holds a catalogue keeps its language after a switch, so code that must follow the
// setting has to call currentL10n again.
TEST_F(CurrentL10n, ReturnsANewCatalogueOnEveryCall) {
  setDefaultLocaleName("fr");
  const auto a = currentL10n();
  const auto b = currentL10n();
  EXPECT_NE(a.get(), b.get());
  setDefaultLocaleName("de");
  EXPECT_EQ(a->localeName(), "fr");  // obtained earlier, keeps its language
  EXPECT_EQ(currentL10n()->localeName(), "de");
}

TEST(AppLocalizationsDelegate, SupportsExactlyTheNineLanguages) {
  const AppLocalizationsDelegate delegate;
  EXPECT_TRUE(delegate.isSupported(Locale::fromName("zh_CN")));
  EXPECT_TRUE(delegate.isSupported(Locale::fromName("de_AT")));
  EXPECT_FALSE(delegate.isSupported(Locale("ko")));
  EXPECT_FALSE(delegate.isSupported(Locale("ca")));
  // The region is ignored in loading as well: it_CH gives the plain Italian catalogue.
  EXPECT_EQ(delegate.load(Locale::fromName("it_CH"))->localeName(), "it");
  EXPECT_THROW(delegate.load(Locale("ko")), LocalizationsError);
  EXPECT_FALSE(delegate.shouldReload(AppLocalizationsDelegate{}));
}

// Texts whose exact shape other parts of the application rely on.
TEST(CatalogueTexts, KeepTheirExactForm) {
  AppLocalizationsEs es;
  AppLocalizationsEn en;
  EXPECT_EQ(es.sConectarAUnServidorEnRedNsoloOperaciones(),
            "Conectar a un servidor en red.\nSolo operaciones de venta.");
  EXPECT_EQ(es.settingsLanguageInfo(),
            "Idioma de la interfaz de la aplicación. \"Sistema\" sigue la configuración del dispositivo.");
  EXPECT_EQ(es.ticketChange(), "Cambio:");
  EXPECT_EQ(es.ticketReceived(), "Recibido:");
  EXPECT_EQ(en.ticketChange(), "Change:");
  EXPECT_EQ(es.errorEmailSubject(), "Tarvex POS — reporte de error");
  EXPECT_EQ(en.errorEmailSubject(), "Tarvex POS — error report");
  // The spaces on both sides belong to the text, as does the one that ends "Total: ", so a caller
  // can join the pieces without adding its own.
  EXPECT_EQ(es.sDe(), " de ");
  EXPECT_EQ(en.sDe(), " of ");
  EXPECT_EQ(es.sTotal2(), "Total: ");
  // Keys that differ only by a number suffix keep their own texts.
  EXPECT_EQ(es.sCantidad(), "Cantidad");
  EXPECT_EQ(es.sCantidad2(), "Cantidad *");
  // These two differ by a single capital, so merging keys that look alike would change what a
  // screen shows.
  EXPECT_EQ(es.sCerrarTurno(), "Cerrar turno");
  EXPECT_EQ(es.sCerrarTurno2(), "Cerrar Turno");
  EXPECT_EQ(en.sMonto2(), "Amount *");
  // Titles and actions of the start-up, shift and profile screens keep their capitals.
  EXPECT_EQ(es.sConfiguracionInicial(), "Configuración Inicial");
  EXPECT_EQ(es.sConfirmarContrasena(), "Confirmar Contraseña");
  EXPECT_EQ(es.sConfirmarContrasena2(), "Confirmar contraseña");
  EXPECT_EQ(es.sCrearAdministrador(), "Crear Administrador");
  EXPECT_EQ(es.sModoServidor(), "Modo Servidor");
  EXPECT_EQ(es.sModoClientePos(), "Modo Cliente (POS)");
  EXPECT_EQ(es.sAbrirTurno(), "Abrir Turno");
  EXPECT_EQ(en.sAbrirTurno(), "Open Shift");
  EXPECT_EQ(es.sTurnoActivo(), "Turno Activo");
  EXPECT_EQ(es.sTurnoCerrado(), "Turno Cerrado");
  EXPECT_EQ(es.sMiPerfil(), "Mi Perfil");
  // A property is a view into constant storage that is also a C string.
  const auto text = es.commonSave();
  // Reading one place past the view is valid only because a terminator is stored there; it lets
  // data() be handed to C functions that take no length.
  EXPECT_EQ(text.data()[text.size()], '\0');
  // The second catalogue is a temporary, yet the address is the same: the text belongs to no
  // instance, so a view stays valid after its catalogue is gone.
  EXPECT_EQ(text.data(), AppLocalizationsEs().commonSave().data());
}

TEST(CatalogueTexts, SameTextInEveryLanguage) {
  for (AppLanguage member : AppLanguage::values()) {
    // system has no locale to dereference in the next line.
    if (member == AppLanguage::system) continue;
    const auto l10n = lookupAppLocalizations(*member.locale());
    EXPECT_EQ(l10n->appTitle(), "Tarvex POS") << member.name();
    EXPECT_EQ(l10n->sTarvexV("1.2.3"), "Tarvex POS v1.2.3") << member.name();
    EXPECT_EQ(l10n->sArg0X(3), "3x") << member.name();
    // A real number keeps one decimal, 2.0, where the integer 3 above is written without any.
    EXPECT_EQ(l10n->sArg02(2.0), "2.0 × ") << member.name();
    EXPECT_EQ(l10n->sArg04(7), "7 · ") << member.name();
    EXPECT_EQ(l10n->sIp(), "IP") << member.name();
  }
}

}  // namespace
}  // namespace tarvex
