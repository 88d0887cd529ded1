// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/l10n/app_localizations.h"

namespace tarvex {
namespace {

using Call = std::function<std::string(const AppLocalizations&)>;

// Compares messages that take arguments with their exact text in several languages. Each case
// holds a language, a label and a call; the parameterised test looks up the catalogue, runs the
// call on it and compares the result. One table is about plural forms, with short helpers that
// bind a count to a message, and the other about texts and numbers placed in sentences. A last
// test builds such messages on several threads at once, because the parsed patterns are kept per
// thread.
struct MessageCase {
  const char* language;
  // Serves only to tell cases apart in a failure report; the check does not use it.
  const char* what;
  // Takes the catalogue as an argument, so a case can be built before any catalogue exists and the
  // same call can run against different languages.
  Call call;
  std::string expected;
};

// GoogleTest finds this by argument type when it prints a parameter. Without it a failing case
// would show up as raw bytes, since a struct holding a std::function has no printed form of its
// own.
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.language << " " << c.what; }

class ArgumentMessages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(ArgumentMessages, GiveTheExactText) {
  const auto& c = GetParam();
  // Only a bare language code is passed, so no case depends on a region. The catalogue stays alive
  // until the call has returned its string.
  const auto l10n = lookupAppLocalizations(Locale(c.language));
  EXPECT_EQ(c.call(*l10n), c.expected);
}

// The count is captured by value because the returned call runs long after this function has
// ended. This message has no zero text of its own, so 0 follows each language's rule: "0
// productos" in Spanish and "0 prodotti" in Italian, but the singular "0 produit" in French.
// Counts are written without grouping, as in "1234 products".
Call products(std::int64_t n) { return [n](const AppLocalizations& l) { return l.sCantidadDeProductos(n); }; }
// This one has an explicit text for zero, which is chosen before any plural rule: French gives
// "Aucune paie" for 0, though its rule would put 0 with the singular. From 1 on the rules apply
// again, so in Russian 21 takes the form of 1, 22 that of 2, and 25 the third form.
Call payrolls(std::int64_t n) { return [n](const AppLocalizations& l) { return l.sLiquidacionesCount(n); }; }
// Here the count is shortened in the language's own style: 1500 becomes "1.5K" in English and "1,5
// mil" in Spanish, with a no-break space before "mil". An expected text typed with an ordinary
// space would look the same and fail.
Call readyItems(std::int64_t n) { return [n](const AppLocalizations& l) { return l.comandaReadyItems(n); }; }
// The plural part is followed by a fixed hint in the same message, so these cases also show that
// the text after the counted noun survives whichever form is picked.
Call images(std::int64_t n) { return [n](const AppLocalizations& l) { return l.imagesCountReorder(n); }; }
// The Russian cases separate last digit from last two: 21 ends in 1 and takes the singular, "21
// покупка", while 111 ends in 11 and takes the form for many, "111 покупок". A rule that looked at
// the last digit alone would get 111 wrong.
Call purchases(std::int64_t n) { return [n](const AppLocalizations& l) { return l.customerPurchases(n); }; }

// Plural forms: the counts where the languages' rules part ways. An explicit
// zero form wins over the rules; French and Portuguese put 0 in "one";
// Russian picks one/few/many by the last digits; Japanese and Chinese have
// only "other"; a million is "many" in Spanish, which these messages lack.
INSTANTIATE_TEST_SUITE_P(
    Plurals, ArgumentMessages,
    ::testing::Values(
        MessageCase{"es", "products 0", products(0), "0 productos"},
        MessageCase{"es", "products 1", products(1), "1 producto"},
        MessageCase{"es", "products 2", products(2), "2 productos"},
        MessageCase{"es", "products 1000000", products(1000000), "1000000 productos"},
        MessageCase{"en", "products 1", products(1), "1 product"},
        MessageCase{"en", "products 1234", products(1234), "1234 products"},
        MessageCase{"de", "products 5", products(5), "5 Produkte"},
        MessageCase{"fr", "products 0", products(0), "0 produit"},
        MessageCase{"fr", "products 2", products(2), "2 produits"},
        MessageCase{"pt", "products 0", products(0), "0 produto"},
        MessageCase{"it", "products 0", products(0), "0 prodotti"},
        MessageCase{"ru", "products 1", products(1), "1 товар"},
        MessageCase{"ru", "products 2", products(2), "2 товара"},
        MessageCase{"ru", "products 5", products(5), "5 товаров"},
        MessageCase{"ru", "products 11", products(11), "11 товаров"},
        MessageCase{"ru", "products 21", products(21), "21 товар"},
        MessageCase{"ru", "products 22", products(22), "22 товара"},
        MessageCase{"ja", "products 1", products(1), "1商品"},
        MessageCase{"zh", "products 5", products(5), "5件商品"},

        MessageCase{"es", "payrolls 0", payrolls(0), "Sin liquidaciones"},
        MessageCase{"es", "payrolls 1", payrolls(1), "1 liquidación"},
        MessageCase{"en", "payrolls 0", payrolls(0), "No payroll runs"},
        MessageCase{"en", "payrolls 2", payrolls(2), "2 payroll runs"},
        MessageCase{"fr", "payrolls 0", payrolls(0), "Aucune paie"},
        MessageCase{"pt", "payrolls 0", payrolls(0), "Sem folhas de pagamento"},
        MessageCase{"pt", "payrolls 1", payrolls(1), "1 folha de pagamento"},
        MessageCase{"de", "payrolls 0", payrolls(0), "Keine Abrechnungen"},
        MessageCase{"it", "payrolls 5", payrolls(5), "5 buste paga"},
        MessageCase{"ru", "payrolls 0", payrolls(0), "Нет расчётов"},
        MessageCase{"ru", "payrolls 21", payrolls(21), "21 расчёт"},
        MessageCase{"ru", "payrolls 22", payrolls(22), "22 расчёта"},
        MessageCase{"ru", "payrolls 25", payrolls(25), "25 расчётов"},
        MessageCase{"ja", "payrolls 0", payrolls(0), "給与計算なし"},
        MessageCase{"ja", "payrolls 3", payrolls(3), "3 件の給与計算"},
        MessageCase{"zh", "payrolls 0", payrolls(0), "没有工资单"},
        MessageCase{"zh", "payrolls 1", payrolls(1), "1 份工资单"},

        MessageCase{"es", "ready items 1", readyItems(1), "1 item"},
        MessageCase{"es", "ready items 2", readyItems(2), "2 items"},
        MessageCase{"en", "ready items 1500", readyItems(1500), "1.5K items"},
        MessageCase{"es", "ready items 1500", readyItems(1500), "1,5\u00a0mil items"},
        MessageCase{"pt", "ready items 5", readyItems(5), "5 itens"},
        MessageCase{"ru", "ready items 3", readyItems(3), "3 товара"},
        MessageCase{"ru", "ready items 5", readyItems(5), "5 товаров"},
        MessageCase{"ru", "ready items 21", readyItems(21), "21 товар"},
        MessageCase{"ja", "ready items 1", readyItems(1), "1品目"},
        MessageCase{"zh", "ready items 2", readyItems(2), "2项"},

        MessageCase{"es", "images 1", images(1), "1 imagen · Arrastra para reordenar"},
        MessageCase{"es", "images 3", images(3), "3 imágenes · Arrastra para reordenar"},
        MessageCase{"ru", "images 2", images(2), "2 изображения · Перетащите для изменения порядка"},
        MessageCase{"ja", "images 1", images(1), "1枚の画像 · ドラッグして並べ替え"},

        MessageCase{"en", "purchases 0", purchases(0), "0 purchases"},
        MessageCase{"en", "purchases 1", purchases(1), "1 purchase"},
        MessageCase{"fr", "purchases 0", purchases(0), "0 achat"},
        MessageCase{"fr", "purchases 2", purchases(2), "2 achats"},
        MessageCase{"ru", "purchases 3", purchases(3), "3 покупки"},
        MessageCase{"ru", "purchases 21", purchases(21), "21 покупка"},
        MessageCase{"ru", "purchases 111", purchases(111), "111 покупок"},
        MessageCase{"ja", "purchases 7", purchases(7), "7回の購入"}));

// Arguments put into sentences: counts in plain digits, texts unchanged.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ArgumentMessages,
    ::testing::Values(
        MessageCase{"es", "pending orders", [](const AppLocalizations& l) { return l.errWorkingTurnPendingComandas(1234); },
                    "No se puede cerrar el turno: hay 1234 comanda(s) pendiente(s)"},
        MessageCase{"en", "pending orders", [](const AppLocalizations& l) { return l.errWorkingTurnPendingComandas(-5); },
                    "Cannot close the shift: -5 pending order(s)"},
        MessageCase{"es", "no more stock", [](const AppLocalizations& l) { return l.sNoHayMasStockDisponibleDeArg0Stock("Café", 3); },
                    "No hay más stock disponible de Café (3 unidades)."},
        MessageCase{"es", "delete quoted", [](const AppLocalizations& l) { return l.sEliminarAName("Ana"); }, "¿Eliminar a \"Ana\"?"},
        MessageCase{"en", "delete quoted", [](const AppLocalizations& l) { return l.sEliminarAName("Ana"); }, "Delete \"Ana\"?"},
        MessageCase{"es", "text unchanged", [](const AppLocalizations& l) { return l.sBienvenidoArg0("O'Brien {0} #1"); },
                    "Bienvenido, O'Brien {0} #1"},
        MessageCase{"es", "quoted name", [](const AppLocalizations& l) { return l.sEliminarCategoriaArg0LosProductos("Bebidas"); },
                    "¿Eliminar la categoría 'Bebidas'? Los productos existentes quedarán sin categoría."},
        MessageCase{"en", "apostrophe", [](const AppLocalizations& l) { return l.recMarginTightBody("12"); },
                    "Your margin is 12%. It's functional but leaves little room for surprises. Check if you can optimize costs."},
        MessageCase{"es", "legal date", [](const AppLocalizations& l) { return l.sUltimaActualizacionLegallastupdated("x"); },
                    "Última actualización: 2026-09-10"},
        MessageCase{"en", "customer 1", [](const AppLocalizations& l) { return l.sClienteNumeroArg0(1); }, "Customer 1"},
        MessageCase{"es", "and more", [](const AppLocalizations& l) { return l.recAndMore(4); }, " y 4 más"},
        MessageCase{"ja", "and more", [](const AppLocalizations& l) { return l.recAndMore(2); }, " およびさらに2件"},
        MessageCase{"es", "price", [](const AppLocalizations& l) { return l.sArg0("12.50"); }, "$12.50"},
        MessageCase{"de", "price", [](const AppLocalizations& l) { return l.sArg0("12.50"); }, "12.50 $"},
        MessageCase{"es", "real", [](const AppLocalizations& l) { return l.sArg02(1.5); }, "1.5 × "},
        MessageCase{"es", "weekday bar", [](const AppLocalizations& l) { return l.sArg0Arg1CountVentas("Lunes", "$10.00", 1); },
                    "Lunes: $10.00 (1 ventas)"},
        MessageCase{"es", "trend", [](const AppLocalizations& l) { return l.sTendenciaTrendR2Arg1("creciente", "0.85"); },
                    "Tendencia: creciente · R² = 0.85"},
        MessageCase{"es", "duration", [](const AppLocalizations& l) { return l.sDuracionHm(1, 0); }, "1 h 0 min"},
        MessageCase{"de", "duration", [](const AppLocalizations& l) { return l.sDuracionHm(2, 5); }, "2 Std. 5 Min."},
        MessageCase{"es", "tickets and items", [](const AppLocalizations& l) { return l.sTicketsArticulos(1, 3); },
                    "1 ticket · 3 artículos"},
        MessageCase{"fr", "modules", [](const AppLocalizations& l) { return l.sArg0Modulos(1); }, "1 modules"},
        MessageCase{"es", "modules with access", [](const AppLocalizations& l) { return l.sModulosConAccesoArg0(0); },
                    "Módulos con acceso: 0"},
        MessageCase{"de", "select", [](const AppLocalizations& l) { return l.sSeleccionarArg0("Produkte"); }, "Produkte wählen"},
        MessageCase{"ja", "from", [](const AppLocalizations& l) { return l.sDesdeArg0("2026-01-05"); }, "2026-01-05から"},
        MessageCase{"es", "user delete", [](const AppLocalizations& l) { return l.sEstasSeguroDeEliminarAlUsuarioArg0("ana"); },
                    "¿Estás seguro de eliminar al usuario ana?"}));

// Parsed patterns are kept per thread: worker jobs build refusal and label
// texts while the main thread builds its own, and each gets the same text.
TEST(ArgumentMessagesAcrossThreads, EveryThreadGetsTheSameTexts) {
  // The languages differ in their plural rules, so a pattern picked up from another language's
  // catalogue would change the text.
  const char* languages[] = {"es", "ru", "fr", "ja"};
  // Builds 60 strings per call: four languages, five counts and three messages. It reads the array
  // above and writes only to its own vector, so several threads can run it at the same time.
  const auto textsOf = [&] {
    std::vector<std::string> out;
    for (const char* language : languages) {
      const auto l10n = lookupAppLocalizations(Locale(language));
      // The counts reach different branches: 0 is singular in French, 3 and 21 take different
      // forms in Russian, and 1500 is shortened by the ready-items message but not by the products
      // one.
      for (std::int64_t n : {0, 1, 3, 21, 1500}) {
        out.push_back(l10n->sCantidadDeProductos(n));
        out.push_back(l10n->comandaReadyItems(n));
        // Mixes a count with two texts in one message, so a pattern with several arguments is
        // exercised too.
        out.push_back(l10n->recLoyaltyBody(n, "$10", "Ana"));
      }
    }
    return out;
  };
  // Worked out on the main thread before any other starts, so the reference result owes nothing to
  // concurrent use.
  const std::vector<std::string> expected = textsOf();
  // Sized once and never grown afterwards. Each thread holds a reference to its element, which a
  // reallocation would leave dangling.
  std::vector<std::vector<std::string>> seen(4);
  std::vector<std::thread> threads;
  for (auto& texts : seen) {
    // Both captures are references: one to this thread's own element, so no two threads write to
    // the same place, and one to the shared builder. Both outlive the threads, which are joined
    // before the test ends.
    threads.emplace_back([&texts, &textsOf] {
      // Fifty rounds make it likely that the threads really overlap. Every round overwrites the
      // last, so the comparison sees only the final result of each thread.
      for (int round = 0; round < 50; ++round) texts = textsOf();
    });
  }
  // Joining comes before the results are read; otherwise the main thread could compare a vector
  // while it is being replaced. A std::thread destroyed while still joinable would also end the
  // program.
  for (auto& thread : threads) thread.join();
  // The comparison is done here and not inside the threads, so a difference is reported from the
  // main thread.
  for (const auto& texts : seen) EXPECT_EQ(texts, expected);
}

}  // namespace
}  // namespace tarvex
