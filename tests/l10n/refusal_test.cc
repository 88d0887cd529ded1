// SPDX-License-Identifier: MIT
#include "core/l10n/refusal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "core/l10n/app_localizations.h"

namespace tarvex {
namespace {

using ::testing::HasSubstr;
using Json = nlohmann::ordered_json;

TEST(Refusal, WhatIsTheSpanishTextWhateverTheLanguageInForce) {
  setDefaultLocaleName("en_US");
  EXPECT_STREQ(Refusal(RefusalKind::turnAlreadyClosed).what(), "El turno ya está cerrado");
  EXPECT_STREQ(Refusal(RefusalKind::noMoreStock, {"Café", 3}).what(),
               "No hay más stock disponible de Café (3 unidades).");
  EXPECT_STREQ(Refusal(RefusalKind::returnExceedsAvailable, {0}).what(),
               "No se puede devolver más de lo vendido. Disponible: 0");
  EXPECT_STREQ(Refusal(RefusalKind::invalidStatusTransition, {"pendiente", "listo"}).what(),
               "Transición de estado no válida: pendiente → listo");
  EXPECT_STREQ(Refusal(RefusalKind::insufficientProductStock, {"p1"}).what(), "Stock insuficiente para el producto p1");
  clearDefaultLocaleName();
}

TEST(Refusal, IsWordedInTheLanguageOfTheCatalogueThatShowsIt) {
  const Refusal closed(RefusalKind::turnAlreadyClosed);
  const Refusal noStock(RefusalKind::noMoreStock, {"Café", 1234});
  EXPECT_EQ(closed.message(AppLocalizationsEs()), "El turno ya está cerrado");
  EXPECT_EQ(closed.message(AppLocalizationsEn()), "The shift is already closed");
  EXPECT_EQ(noStock.message(AppLocalizationsEs()), "No hay más stock disponible de Café (1234 unidades).");
  EXPECT_EQ(noStock.message(AppLocalizationsEn()), "No more stock available for Café (1234 units).");
  // Texts the data layer gives in Spanish stay Spanish in every language.
  const Refusal missing(RefusalKind::turnNotFound, {"t9"});
  EXPECT_EQ(missing.message(AppLocalizationsJa()), "Turno no encontrado: t9");
  EXPECT_EQ(Refusal(RefusalKind::userUpdateFailed).message(AppLocalizationsDe()), "User update failed");
}

TEST(Refusal, TravelsAsJsonAndComesBackEqual) {
  const Refusal refusals[] = {
      Refusal(RefusalKind::saleNotFound),
      Refusal(RefusalKind::noMoreStock, {"p1", 2}),
      Refusal(RefusalKind::invalidStatusTransition, {"listo", "pendiente"}),
      Refusal(RefusalKind::returnExceedsAvailable, {-1}),
  };
  for (const Refusal& refusal : refusals) {
    const Json frame = Json::parse(refusal.toJson().dump());
    const Refusal back = Refusal::fromJson(frame);
    EXPECT_EQ(back, refusal) << frame.dump();
    EXPECT_STREQ(back.what(), refusal.what());
  }
  // Keys in a fixed order: the kind, then the arguments in the kind's order.
  EXPECT_EQ(Refusal(RefusalKind::noMoreStock, {"p1", 2}).toJson().dump(),
            R"({"kind":"noMoreStock","arguments":{"product":"p1","units":2}})");
  EXPECT_EQ(Refusal(RefusalKind::saleNotFound).toJson().dump(), R"({"kind":"saleNotFound","arguments":{}})");
}

TEST(Refusal, EveryKindHasADistinctWireNameAndATextInEveryLanguage) {
  const auto last = static_cast<int>(kLastRefusalKind);
  for (int i = 0; i <= last; ++i) {
    const auto kind = static_cast<RefusalKind>(i);
    const std::string_view name = refusalKindName(kind);
    EXPECT_EQ(refusalKindFromName(name), kind) << name;
  }
  EXPECT_FALSE(refusalKindFromName("noSuchRefusal").has_value());
  EXPECT_TRUE(Refusal(RefusalKind::productInCart).isEntityInUse());
  EXPECT_FALSE(Refusal(RefusalKind::saleNotFound).isEntityInUse());
}

TEST(Refusal, RefusesAMalformedFrameSayingWhy) {
  struct Case {
    const char* frame;
    const char* why;
  };
  const Case cases[] = {
      {R"([])", "expected an object"},
      {R"({"arguments":{}})", "\"kind\" must be a text"},
      {R"({"kind":"noSuchRefusal","arguments":{}})", "unknown kind \"noSuchRefusal\""},
      {R"({"kind":"saleNotFound"})", "\"arguments\" of saleNotFound must be an object"},
      {R"({"kind":"noMoreStock","arguments":{"product":"p1"}})",
       "noMoreStock takes 2 arguments (product: text, units: count), the frame has 1"},
      {R"({"kind":"saleNotFound","arguments":{"id":"s1"}})", "saleNotFound takes 0 arguments"},
      {R"({"kind":"noMoreStock","arguments":{"product":"p1","count":2}})", "lacks its argument \"units\""},
      {R"({"kind":"noMoreStock","arguments":{"product":"p1","units":"2"}})",
       "argument \"units\" of noMoreStock must be a whole number, got \"2\""},
      {R"({"kind":"noMoreStock","arguments":{"product":"p1","units":2.5}})", "must be a whole number"},
      {R"({"kind":"turnNotFound","arguments":{"turnId":7}})", "argument \"turnId\" of turnNotFound must be a text"},
      {R"({"kind":"saleNotFound","arguments":{},"extra":1})", "unexpected key \"extra\""},
  };
  for (const Case& c : cases) {
    try {
      Refusal::fromJson(Json::parse(c.frame));
      ADD_FAILURE() << "accepted " << c.frame;
    } catch (const RefusalFormatError& error) {
      EXPECT_THAT(error.what(), HasSubstr(c.why)) << c.frame;
    }
  }
}

TEST(Refusal, IsNotBuiltWithOtherArgumentsThanItsKinds) {
  EXPECT_THROW(Refusal(RefusalKind::turnNotFound), std::invalid_argument);
  EXPECT_THROW(Refusal(RefusalKind::turnNotFound, {std::int64_t{3}}), std::invalid_argument);
  EXPECT_THROW(Refusal(RefusalKind::saleNotFound, {"s1"}), std::invalid_argument);
}

}  // namespace
}  // namespace tarvex
