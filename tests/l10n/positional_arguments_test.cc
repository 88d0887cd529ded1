// SPDX-License-Identifier: MIT
// Messages with several arguments take them in the order of their positions
// (arg0, arg1, ...), whatever order a language's sentence shows them in. Each
// case passes a distinct value per position and checks, in every language,
// that each value lands exactly once and in the order the sentence gives.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/l10n/app_localizations.h"
#include "core/l10n/message_catalogue.h"

namespace tarvex {
namespace {

using Values = std::vector<std::string>;
using Call = std::function<std::string(const AppLocalizations&, const Values&)>;

std::int64_t n(const std::string& digits) { return std::stoll(digits); }

struct PositionalCase {
  const char* key;
  Values values;  // as shown: position i of the call, in its written form
  Call call;
  // The positions (1-based) in the order the sentence shows them, in every
  // language of the catalogue.
  const char* landing;
};

const std::vector<PositionalCase>& cases() {
  using L = const AppLocalizations&;
  using V = const Values&;
  static const std::vector<PositionalCase> all = {
      {"sArg0Basecode", {"12.50", "USD"}, [](L l, V v) { return l.sArg0Basecode(v[0], v[1]); }, "12"},
      {"sNoHayMasStockDisponibleDeArg0Stock", {"Café", "37"},
       [](L l, V v) { return l.sNoHayMasStockDisponibleDeArg0Stock(v[0], n(v[1])); }, "12"},
      {"sArg0Arg1CountVentas", {"Lun", "$250.00", "37"},
       [](L l, V v) { return l.sArg0Arg1CountVentas(v[0], v[1], n(v[2])); }, "123"},
      {"sTendenciaTrendR2Arg1", {"creciente", "0.85"}, [](L l, V v) { return l.sTendenciaTrendR2Arg1(v[0], v[1]); }, "12"},
      {"recAlertsSummaryBoth", {"23", "45"}, [](L l, V v) { return l.recAlertsSummaryBoth(n(v[0]), n(v[1])); }, "12"},
      // current sales, drop, previous sales: "bajaron 12% (… $1000 → $900)"
      {"recSalesDownBody", {"$900", "12", "$1000"}, [](L l, V v) { return l.recSalesDownBody(v[0], v[1], v[2]); }, "231"},
      {"recDeadStockHighBody", {"37", "450.5"}, [](L l, V v) { return l.recDeadStockHighBody(n(v[0]), v[1]); }, "12"},
      {"recReturnsHighBody", {"23", "8.5"}, [](L l, V v) { return l.recReturnsHighBody(n(v[0]), v[1]); }, "21"},
      // largest category's share, its name, expenses' share of revenue
      {"recExpensesHighBody", {"41", "Alquiler", "67"},
       [](L l, V v) { return l.recExpensesHighBody(v[0], v[1], v[2]); }, "321"},
      {"recWeakDayBody", {"lunes", "$300"}, [](L l, V v) { return l.recWeakDayBody(v[0], v[1]); }, "12"},
      // least-selling seller and sales, best seller and sales
      {"recSellerGapBody", {"Beto Gil", "$200", "Ana Ruiz", "$900"},
       [](L l, V v) { return l.recSellerGapBody(v[0], v[1], v[2], v[3]); }, "3412"},
      {"recTrendDownBody", {"$4500", "0.42"}, [](L l, V v) { return l.recTrendDownBody(v[0], v[1]); }, "21"},
      {"recMarginLowBody", {"38", "4.7"}, [](L l, V v) { return l.recMarginLowBody(v[0], v[1]); }, "21"},
      // count, restocking cost, "and more", first names
      {"recRestockBody", {"23", "$560", " +2", "Pan, Leche, Queso"},
       [](L l, V v) { return l.recRestockBody(n(v[0]), v[1], v[2], v[3]); }, "1432"},
      {"recOverstockBody", {"23", "$780"}, [](L l, V v) { return l.recOverstockBody(n(v[0]), v[1]); }, "12"},
      {"recLossProductsBody", {"23", " +1", "Té, Jugo, Agua"},
       [](L l, V v) { return l.recLossProductsBody(n(v[0]), v[1], v[2]); }, "132"},
      {"recBuySuggestionBody", {"Café", "37", "45"},
       [](L l, V v) { return l.recBuySuggestionBody(v[0], n(v[1]), n(v[2])); }, "123"},
      {"recLoyaltyBody", {"23", "$1500", "Ana Ruiz"}, [](L l, V v) { return l.recLoyaltyBody(n(v[0]), v[1], v[2]); }, "312"},
      {"recAtRiskBody", {"37", "Ana Ruiz"}, [](L l, V v) { return l.recAtRiskBody(n(v[0]), v[1]); }, "21"},
      {"sExportadosCount", {"Ventas", "37"}, [](L l, V v) { return l.sExportadosCount(v[0], n(v[1])); }, "12"},
      {"sArg0ExportadosCorrectamenteElArchivoEstaEnArg1", {"Ventas", "/home/ana/ventas.csv"},
       [](L l, V v) { return l.sArg0ExportadosCorrectamenteElArchivoEstaEnArg1(v[0], v[1]); }, "12"},
      {"sSeleccionaElFormatoParaExportarTitleArg1Registros", {"Ventas", "37"},
       [](L l, V v) { return l.sSeleccionaElFormatoParaExportarTitleArg1Registros(v[0], n(v[1])); }, "12"},
      // connected for, IP, last activity, ping
      {"syncClientInfo", {"5 min", "192.168.1.20", "hace 2 s", "12ms"},
       [](L l, V v) { return l.syncClientInfo(v[0], v[1], v[2], v[3]); }, "2413"},
      {"sDatestrUsername", {"2026-01-05", "ana"}, [](L l, V v) { return l.sDatestrUsername(v[0], v[1]); }, "12"},
      {"sTotalAPagarEnArg0Arg1", {"USD", "25.00"}, [](L l, V v) { return l.sTotalAPagarEnArg0Arg1(v[0], v[1]); }, "12"},
      {"sTicketsArticulos", {"23", "45"}, [](L l, V v) { return l.sTicketsArticulos(n(v[0]), n(v[1])); }, "12"},
      {"sDuracionHm", {"3", "25"}, [](L l, V v) { return l.sDuracionHm(n(v[0]), n(v[1])); }, "12"},
      // named arguments: their order of first appearance in Spanish
      {"sTransicionDeEstadoNoValidaFromTo", {"pendiente", "entregado"},
       [](L l, V v) { return l.sTransicionDeEstadoNoValidaFromTo(v[0], v[1]); }, "12"},
  };
  return all;
}

TEST(PositionalArguments, EachValueLandsInItsPlaceInEveryLanguage) {
  for (AppLanguage member : AppLanguage::values()) {
    if (member == AppLanguage::system) continue;
    const auto l10n = lookupAppLocalizations(*member.locale());
    for (const auto& c : cases()) {
      const std::string text = c.call(*l10n, c.values);
      SCOPED_TRACE(std::string(member.name()) + " " + c.key + ": " + text);
      std::size_t previous = 0;
      bool first = true;
      for (const char* mark = c.landing; *mark != '\0'; ++mark) {
        const std::string& value = c.values.at(static_cast<std::size_t>(*mark - '1'));
        const std::size_t at = text.find(value);
        ASSERT_NE(at, std::string::npos) << "value " << *mark << " (" << value << ") missing";
        EXPECT_EQ(text.find(value, at + 1), std::string::npos) << "value " << *mark << " shown twice";
        if (!first) { EXPECT_GT(at, previous) << "value " << *mark << " out of place"; }
        previous = at;
        first = false;
      }
    }
  }
}

// A new message with several arguments joins the table above.
TEST(PositionalArguments, TheTableCoversEveryMessageWithSeveralArguments) {
  std::map<std::string, std::size_t> inCatalogue;
  for (const auto& key : l10n_detail::messageKeys()) {
    if (key.argumentCount > 1) inCatalogue[key.name] = key.argumentCount;
  }
  std::map<std::string, std::size_t> inTable;
  for (const auto& c : cases()) {
    inTable[c.key] = c.values.size();
    EXPECT_EQ(std::string_view(c.landing).size(), c.values.size()) << c.key;
  }
  EXPECT_EQ(inTable, inCatalogue);
}

}  // namespace
}  // namespace tarvex
