// SPDX-License-Identifier: MIT
// The user manual's files: every language has the eleven sections with the
// same topics, modules, roles and numbers of steps, tips and limitations;
// and the search's rules over a small manual of our own.
#include <gtest/gtest.h>

#include <set>

#include "core/l10n/app_localizations.h"
#include "presentation/help/help_documents.h"
#include "presentation/help/user_manual.h"

namespace tarvex {
namespace {

struct ExpectedTopic {
  ManualSectionId section;
  std::optional<TarvexModules> module;
  std::vector<UserRole> roles;
  std::size_t steps;
  std::size_t tips;
  std::size_t limitations;
};

// The manual's structure, topic by topic, in order (Spanish titles beside).
const std::vector<ExpectedTopic>& expectedManualTopics() {
  static const std::vector<ExpectedTopic> topics{
    {ManualSectionId::gettingStarted, std::nullopt, {}, 5, 2, 3},  // Servidor y cliente
    {ManualSectionId::gettingStarted, std::nullopt, {UserRole::admin}, 3, 2, 0},  // Primer administrador
    {ManualSectionId::gettingStarted, std::nullopt, {}, 5, 2, 2},  // Descubrimiento y conexión del cliente
    {ManualSectionId::navigation, std::nullopt, {}, 4, 1, 0},  // Navegación por dispositivo
    {ManualSectionId::navigation, std::nullopt, {}, 5, 2, 0},  // Menú de usuario
    {ManualSectionId::navigation, std::nullopt, {}, 5, 1, 2},  // Roles y módulos por defecto
    {ManualSectionId::navigation, TarvexModules::management, {UserRole::admin, UserRole::manager}, 3, 0, 0},  // Asignación de áreas
    {ManualSectionId::workingTurns, std::nullopt, {UserRole::admin, UserRole::manager, UserRole::cashier}, 5, 1, 3},  // Abrir turno
    {ManualSectionId::workingTurns, std::nullopt, {UserRole::admin, UserRole::manager, UserRole::cashier}, 5, 0, 2},  // Cerrar turno
    {ManualSectionId::workingTurns, TarvexModules::reports, {UserRole::admin, UserRole::manager}, 3, 0, 0},  // Historial de turnos
    {ManualSectionId::dashboard, TarvexModules::dashboard, {}, 5, 1, 0},  // Resumen del día
    {ManualSectionId::pos, TarvexModules::pos, {UserRole::admin, UserRole::manager, UserRole::cashier, UserRole::waiter}, 5, 2, 1},  // Buscar y escanear productos
    {ManualSectionId::pos, TarvexModules::pos, {UserRole::admin, UserRole::manager, UserRole::cashier, UserRole::waiter}, 4, 0, 3},  // Carrito y cantidades
    {ManualSectionId::pos, TarvexModules::pos, {UserRole::admin, UserRole::manager, UserRole::cashier, UserRole::waiter}, 4, 1, 0},  // Cliente y descuentos
    {ManualSectionId::pos, TarvexModules::pos, {UserRole::admin, UserRole::manager, UserRole::cashier, UserRole::waiter}, 3, 0, 1},  // Impuestos activos
    {ManualSectionId::pos, TarvexModules::pos, {UserRole::admin, UserRole::manager, UserRole::cashier, UserRole::waiter}, 3, 0, 2},  // Comandas y estrategias de envío
    {ManualSectionId::pos, TarvexModules::pos, {UserRole::admin, UserRole::manager, UserRole::cashier}, 3, 0, 2},  // Impresión pre-venta
    {ManualSectionId::pos, TarvexModules::pos, {UserRole::admin, UserRole::manager, UserRole::cashier, UserRole::waiter}, 6, 0, 3},  // Cobro y ticket
    {ManualSectionId::comandas, TarvexModules::comandas, {UserRole::admin, UserRole::manager, UserRole::cashier, UserRole::waiter, UserRole::areaWorker}, 3, 0, 2},  // Origen de las comandas
    {ManualSectionId::comandas, TarvexModules::comandas, {UserRole::admin, UserRole::manager, UserRole::cashier, UserRole::waiter, UserRole::areaWorker}, 3, 0, 0},  // Agrupación y filtros
    {ManualSectionId::comandas, TarvexModules::comandas, {UserRole::admin, UserRole::manager, UserRole::cashier, UserRole::waiter, UserRole::areaWorker}, 4, 0, 2},  // Ciclo de vida y estados
    {ManualSectionId::comandas, TarvexModules::comandas, {UserRole::admin, UserRole::manager, UserRole::cashier, UserRole::waiter}, 3, 0, 0},  // Entrega de comandas
    {ManualSectionId::comandas, TarvexModules::comandas, {UserRole::admin, UserRole::manager, UserRole::cashier}, 2, 0, 2},  // Reordenar comandas
    {ManualSectionId::inventory, TarvexModules::inventory, {UserRole::admin, UserRole::manager}, 6, 0, 2},  // Productos
    {ManualSectionId::inventory, TarvexModules::inventory, {UserRole::admin, UserRole::manager}, 4, 0, 2},  // Ingredientes
    {ManualSectionId::inventory, TarvexModules::inventory, {UserRole::admin, UserRole::manager}, 4, 0, 3},  // Compras
    {ManualSectionId::inventory, TarvexModules::inventory, {UserRole::admin, UserRole::manager}, 3, 0, 3},  // Mermas
    {ManualSectionId::inventory, TarvexModules::inventory, {UserRole::admin, UserRole::manager}, 5, 0, 2},  // Devoluciones
    {ManualSectionId::management, TarvexModules::management, {UserRole::admin, UserRole::manager}, 4, 0, 1},  // Usuarios
    {ManualSectionId::management, TarvexModules::management, {UserRole::admin, UserRole::manager}, 3, 0, 0},  // Clientes
    {ManualSectionId::management, TarvexModules::management, {UserRole::admin, UserRole::manager}, 2, 0, 0},  // Proveedores
    {ManualSectionId::management, TarvexModules::management, {UserRole::admin, UserRole::manager}, 3, 0, 0},  // Gastos y categorías
    {ManualSectionId::management, TarvexModules::management, {UserRole::admin, UserRole::manager}, 3, 0, 2},  // Categorías de productos
    {ManualSectionId::management, TarvexModules::management, {UserRole::admin, UserRole::manager}, 4, 0, 3},  // Gastos fijos
    {ManualSectionId::management, TarvexModules::management, {UserRole::admin, UserRole::manager}, 4, 0, 2},  // Métodos de pago
    {ManualSectionId::management, TarvexModules::management, {UserRole::admin, UserRole::manager}, 4, 0, 3},  // Monedas
    {ManualSectionId::management, TarvexModules::management, {UserRole::admin, UserRole::manager}, 3, 0, 2},  // Áreas
    {ManualSectionId::management, TarvexModules::management, {UserRole::admin, UserRole::manager}, 4, 0, 2},  // Impuestos
    {ManualSectionId::reports, TarvexModules::reports, {UserRole::admin, UserRole::manager}, 3, 0, 0},  // Resumen
    {ManualSectionId::reports, TarvexModules::reports, {UserRole::admin, UserRole::manager}, 4, 0, 1},  // Ventas
    {ManualSectionId::reports, TarvexModules::reports, {UserRole::admin, UserRole::manager}, 4, 0, 0},  // Finanzas
    {ManualSectionId::reports, TarvexModules::reports, {UserRole::admin, UserRole::manager}, 6, 0, 1},  // Inventario
    {ManualSectionId::reports, TarvexModules::reports, {UserRole::admin, UserRole::manager}, 3, 0, 1},  // Movimientos
    {ManualSectionId::reports, TarvexModules::reports, {UserRole::admin, UserRole::manager}, 2, 0, 0},  // Recomendaciones
    {ManualSectionId::reports, TarvexModules::reports, {UserRole::admin, UserRole::manager}, 4, 0, 0},  // Transacciones
    {ManualSectionId::reports, TarvexModules::reports, {UserRole::admin, UserRole::manager}, 3, 0, 0},  // Auditoría
    {ManualSectionId::reports, TarvexModules::reports, {UserRole::admin, UserRole::manager}, 2, 0, 0},  // Historial de turnos
    {ManualSectionId::reports, TarvexModules::reports, {UserRole::admin, UserRole::manager}, 3, 0, 0},  // Filtrado, orden y exportación
    {ManualSectionId::settings, TarvexModules::settings, {UserRole::admin}, 5, 0, 1},  // Datos del negocio y logo
    {ManualSectionId::settings, TarvexModules::settings, {UserRole::admin}, 3, 0, 0},  // Tema e idioma
    {ManualSectionId::settings, TarvexModules::settings, {UserRole::admin}, 8, 0, 3},  // Configuración del ticket
    {ManualSectionId::settings, TarvexModules::settings, {UserRole::admin}, 6, 0, 3},  // Servidor
    {ManualSectionId::settings, TarvexModules::settings, {UserRole::admin}, 3, 0, 1},  // Datos
    {ManualSectionId::settings, TarvexModules::settings, {UserRole::admin}, 3, 0, 2},  // Actualizaciones
    {ManualSectionId::settings, TarvexModules::settings, {UserRole::admin}, 2, 0, 0},  // Soporte y legal
    {ManualSectionId::globalLimitations, std::nullopt, {}, 0, 0, 4},  // Red y conexión
    {ManualSectionId::globalLimitations, std::nullopt, {}, 0, 0, 1},  // Almacenamiento de datos
    {ManualSectionId::globalLimitations, std::nullopt, {}, 0, 0, 2},  // Acceso por rol y módulo
    {ManualSectionId::globalLimitations, std::nullopt, {}, 0, 0, 3},  // Turnos y stock
    {ManualSectionId::globalLimitations, std::nullopt, {}, 0, 0, 3},  // Gastos fijos
    {ManualSectionId::globalLimitations, std::nullopt, {}, 0, 0, 2},  // Impresión de tickets
    {ManualSectionId::globalLimitations, std::nullopt, {}, 0, 0, 1},  // Datos: importación
    {ManualSectionId::globalLimitations, std::nullopt, {}, 0, 0, 2},  // Actualizaciones por plataforma
    {ManualSectionId::globalLimitations, std::nullopt, {}, 0, 0, 2},  // Proyecciones
  };
  return topics;
}

const std::vector<AppLanguage>& manualLanguages() {
  static const std::vector<AppLanguage> languages{AppLanguage::es, AppLanguage::en, AppLanguage::fr, AppLanguage::it, AppLanguage::pt,
                                                      AppLanguage::ru, AppLanguage::ja, AppLanguage::zh, AppLanguage::de};
  return languages;
}

class UserManualFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { HelpDocuments::setDataFolder(TARVEX_ASSETS_DIR); }
};

TEST_F(UserManualFilesTest, EveryLanguageHasTheSameSectionsTopicsModulesRolesAndCounts) {
  const auto& expected = expectedManualTopics();
  ASSERT_EQ(expected.size(), 64u);
  for (AppLanguage language : manualLanguages()) {
    SCOPED_TRACE(std::string(language.name()));
    std::shared_ptr<const ManualSections> sections;
    ASSERT_NO_THROW(sections = userManualSections(language));  // unknown modules, roles or icons throw
    ASSERT_EQ(sections->size(), kManualSectionCount);
    std::size_t next = 0;
    std::set<std::string> titles;
    for (std::size_t s = 0; s < sections->size(); ++s) {
      const ManualSection& section = (*sections)[s];
      EXPECT_EQ(section.id, static_cast<ManualSectionId>(s));
      EXPECT_TRUE(titles.insert(section.title).second) << section.title;
      for (const ManualTopic& topic : section.topics) {
        SCOPED_TRACE(topic.title);
        ASSERT_LT(next, expected.size());
        const ExpectedTopic& want = expected[next++];
        EXPECT_EQ(section.id, want.section);
        EXPECT_EQ(topic.module, want.module);
        EXPECT_EQ(topic.roles, want.roles);
        EXPECT_EQ(topic.steps.size(), want.steps);
        EXPECT_EQ(topic.tips.size(), want.tips);
        EXPECT_EQ(topic.limitations.size(), want.limitations);
      }
    }
    EXPECT_EQ(next, expected.size());
  }
}

TEST_F(UserManualFilesTest, SystemFallsBackToSpanishAndAFaultyFileIsRefusedByName) {
  setPlatformLocalesSource([] { return std::vector<Locale>{Locale("ko")}; });
  EXPECT_EQ(userManualSections(AppLanguage::system), userManualSections(AppLanguage::es));
  setPlatformLocalesSource({});

  const auto refusal = [](const std::string& text) {
    try {
      parseUserManual(text);
    } catch (const std::runtime_error& error) {
      return std::string(error.what());
    }
    return std::string("accepted");
  };
  EXPECT_NE(refusal(R"({"sections": []})").find("0 sections"), std::string::npos);
  // A section out of place, an unknown role: the message says which.
  const std::string text = HelpDocuments::readText("manual/es.json");
  std::string swapped = text;
  swapped.replace(swapped.find("\"gettingStarted\""), 16, "\"navigationXYZ\"");
  EXPECT_NE(refusal(swapped).find("gettingStarted"), std::string::npos);
  std::string badRole = text;
  badRole.replace(badRole.find("[\"admin\"]"), 9, "[\"owner\"]");
  EXPECT_NE(refusal(badRole).find("unknown role \"owner\""), std::string::npos);
}

// ---- the search ------------------------------------------------------------

ManualTopic manualTopicFor(std::string title, std::vector<std::string> steps, std::vector<std::string> tips,
                           std::optional<TarvexModules> module = std::nullopt, std::vector<UserRole> roles = {}) {
  return ManualTopic{.title = std::move(title), .icon = 0, .description = "Texto de la descripción.",
                     .steps = std::move(steps), .tips = std::move(tips), .limitations = {"Sin límite especial."},
                     .module = module, .roles = std::move(roles)};
}

ManualSections manualSearchFixture() {
  return {
      ManualSection{ManualSectionId::workingTurns, "Turnos de trabajo", 0, "Apertura y cierre de caja.",
                    {manualTopicFor("Abrir turno", {"Escribe el dinero inicial."}, {}),
                     manualTopicFor("Cerrar turno", {"Cuenta el efectivo."}, {"Revisa el descuadre."})}},
      ManualSection{ManualSectionId::comandas, "Pedidos", 0, "Lo que sale hacia las áreas.",
                    {manualTopicFor("Entrega", {"Sirve el pedido."}, {}, TarvexModules::comandas,
                                    {UserRole::waiter, UserRole::areaWorker}),
                     manualTopicFor("Reordenar", {"Arrastra la tarjeta."}, {"Solo con el filtro Todas."})}},
      ManualSection{ManualSectionId::management, "Gestión", 0, "Datos maestros del negocio.",
                    {manualTopicFor("Señales de Straße", {"Pulsa la señal."}, {}), manualTopicFor("Otros", {"Nada."}, {})}},
  };
}

TEST(UserManualSearchTest, RulesOverTitlesSummariesTextsAndLabels) {
  setDefaultLocaleName("es");  // the labels of roles and modules in the catalogue's language
  const ManualSections sections = manualSearchFixture();
  struct Case {
    const char* query;
    std::vector<std::string> topics;  // "section title/topic title", in order
  };
  const std::vector<std::string> everything = {"Turnos de trabajo/Abrir turno", "Turnos de trabajo/Cerrar turno",
                                               "Pedidos/Entrega", "Pedidos/Reordenar", "Gestión/Señales de Straße",
                                               "Gestión/Otros"};
  const Case cases[] = {
      {"   ", everything},                                                // white space only: an empty query
      {"ABRIR TURNO", {"Turnos de trabajo/Abrir turno"}},                 // case does not count
      {"GESTION", {"Gestión/Señales de Straße", "Gestión/Otros"}},        // nor accents; a section title lists all
      {"apertura y cierre", {"Turnos de trabajo/Abrir turno", "Turnos de trabajo/Cerrar turno"}},  // the summary
      {"turno abrir", {}},                                                // several words: one stretch, no splitting
      {"senales", {"Gestión/Señales de Straße"}},                         // a plain n finds ñ
      {"strasse", {"Gestión/Señales de Straße"}},                         // ss finds ß
      {"efectivo", {"Turnos de trabajo/Cerrar turno"}},                   // a word in the steps
      {"  filtro todas ", {"Pedidos/Reordenar"}},                         // in the tips; the query is trimmed
      {"sin limite", everything},                                         // in the limitations
      {"trabajador de area", {"Pedidos/Entrega"}},                        // a role's label, no text has it
      {"comandas", {"Pedidos/Entrega"}},                                  // a module's label
      {"nada que exista", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    std::vector<std::string> found;
    for (const ManualSearchResult& result : searchManual(sections, c.query))
      found.push_back(result.section->title + "/" + result.topic->title);
    EXPECT_EQ(found, c.topics);
  }
  clearDefaultLocaleName();
}

TEST(UserManualSearchTest, TheSpanishLimitationsSectionIsFoundByItsTitleInAnyCase) {
  HelpDocuments::setDataFolder(TARVEX_ASSETS_DIR);
  const auto sections = userManualSections(AppLanguage::es);
  for (const char* query : {"Limitaciones", "LIMITACIONES globales", "limitaciones GLOBALES"}) {
    SCOPED_TRACE(query);
    std::size_t fromLast = 0;
    for (const ManualSearchResult& result : searchManual(*sections, query))
      if (result.section->id == ManualSectionId::globalLimitations) ++fromLast;
    EXPECT_EQ(fromLast, sections->back().topics.size());
  }
}

}  // namespace
}  // namespace tarvex
