// SPDX-License-Identifier: MIT
#include "presentation/data_management/export_data_sets.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "data/session/database_session.h"
#include "presentation/data_management/data_management_sections.h"
#include "support/local_time.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"

namespace tarvex {
namespace {

// 2024-03-05 14:07:09 UTC; the tests run two hours east of it.
constexpr const char* kDataSetStamp = "1709647629";
// The stamp above as a date cell is expected to look: 14:07:09 UTC plus two hours is 16:07:09,
// written with milliseconds and no zone. The leading "s:" is the mark describeCell puts on text,
// so the constant also demands that dates are exported as text.
constexpr const char* kDataSetLocalStamp = "s:2024-03-05T16:07:09.000";

// One row in every exported table, with links between them as the business
// makes them.
const char* const kDataSetFixtureSql[] = {
    "INSERT INTO users (id, name, password, role, avatar_path, created_at) VALUES "
    "('u1', 'Ana', 'pbkdf2:secret', 'admin', NULL, {T})",
    "INSERT INTO product_categories (id, name, icon_code, color_value, created_at) VALUES "
    "('pc1', 'Bebidas', NULL, 4280391411, {T})",
    "INSERT INTO products (id, name, code, unitary_price_buy, unitary_price_sell, stock, stock_min, description, "
    "category_id, active, created_at) VALUES ('p1', 'Café', NULL, 1.5, 2.25, 3.456, 2, NULL, 'pc1', 1, {T})",
    "INSERT INTO ingredients (id, name, code, unitary_price_buy, stock, stock_min, description, unit, created_at) "
    "VALUES ('i1', 'Leche', 'ING-1', 0.9, 12.5, 2.5, 'entera', 'kg', {T})",
    "INSERT INTO working_turns (id, opened_by_user_id, closed_by_user_id, start_time, end_time, initial_cash, "
    "accumulated_sales, declared_cash, notes) VALUES ('t1', 'u1', NULL, {T}, NULL, 100.0, 250.5, NULL, NULL)",
    "INSERT INTO stock_movements (id, entity_type, entity_id, movement_type, quantity, reason, user_id, "
    "working_turn_id, created_at) VALUES ('sm1', 'product', 'p1', 'out', 2.0, NULL, 'u1', NULL, {T})",
    "INSERT INTO mermas (id, entity_type, entity_id, reason, quantity, description, user_id, working_turn_id, "
    "created_at) VALUES ('m1', 'product', 'p1', 'damaged', 1.0, NULL, 'u1', 't1', {T})",
    "INSERT INTO currencies (id, code, name, exchange_rate, symbol, is_base) VALUES ('c1', 'USD', 'Dólar', 1.0, '$', "
    "1)",
    "INSERT INTO exchange_rates (id, currency_id, rate, created_at) VALUES ('x1', 'c1', 36.5, {T})",
    "INSERT INTO sales (id, total, payment_method, amount_paid, change, created_at, working_turn_id, currency_id, "
    "served_by_user_id) VALUES ('s1', 10.0, 'cash', 20.0, 10.0, {T}, 't1', 'c1', 'u1')",
    "INSERT INTO sale_returns (id, sale_id, reason, notes, user_id, created_at, total) VALUES "
    "('r1', 's1', 'damaged', 'cliente', 'u1', {T}, 4.5)",
    "INSERT INTO purchases (id, supplier_id, total, notes, user_id, working_turn_id, created_at) VALUES "
    "('pu1', NULL, 30.0, NULL, 'u1', 't1', {T})",
    "INSERT INTO audit_logs (id, action, entity_type, entity_id, details, user_id, user_name, user_role, created_at) "
    "VALUES ('e1', 'update', 'products', 'p1', 'precio', 'u1', 'Ana', 'admin', {T})",
    "INSERT INTO areas (id, name, description, icon_code, color_value, active, created_at) VALUES "
    "('a1', 'Cocina', NULL, 58000, NULL, 1, {T})",
    "INSERT INTO comandas (id, area_id, pre_sale_id, sale_id, working_turn_id, status, cancellation_reason, "
    "turn_number, priority, created_at) VALUES ('k1', 'a1', 'ps1', NULL, 't1', 'pendiente', NULL, 7, 1, {T})",
    "INSERT INTO customers (id, name, phone, email, address, notes, default_discount_type, default_discount_value, "
    "created_at) VALUES ('cu1', 'Luis', '555', NULL, NULL, NULL, 'percentage', 10.0, {T})",
    "INSERT INTO suppliers (id, name, contact, phone, email, address, notes, created_at) VALUES "
    "('su1', 'Proveedora', 'Marta', NULL, 'm@p.com', NULL, NULL, {T})",
    "INSERT INTO expenses (id, category, description, amount, user_id, created_at) VALUES "
    "('ex1', 'Luz', 'recibo', 45.0, 'u1', {T})",
    "INSERT INTO fixed_expenses (id, category, description, amount, user_id, frequency, frequency_interval, "
    "schedule_data, last_generated_date, end_date, active, created_at) VALUES "
    "('fx1', 'Alquiler', 'local', 500.0, 'u1', 'monthly', 1, '{}', NULL, {T}, 0, {T})",
    "INSERT INTO expense_categories (id, name, icon_code, color_value, created_at) VALUES "
    "('ec1', 'Servicios', NULL, NULL, {T})",
    "INSERT INTO payment_methods (id, label, icon_code, color_value, requires_evidence, is_built_in, active, "
    "sort_order, created_at) VALUES ('pm1', 'cash', 58825, 4288585374, 0, 1, 1, 0, {T})",
};

// Puts the shared stamp in place of each {T} in a statement. A row may have several, as the fixed
// expense does with its end date and its creation date.
std::string withDataSetStamp(std::string sql) {
  // Searches from the start again after each replacement. This ends because the digits put in
  // contain no {T}, and the 3 is the length of that mark.
  for (std::size_t at; (at = sql.find("{T}")) != std::string::npos;) sql.replace(at, 3, kDataSetStamp);
  return sql;
}

// A cell with its kind, so "2" the text and 2 the number differ.
std::string describeCell(const ExportValue& value) {
  // The cases follow the order of the alternatives in ExportValue. If that order changes, these
  // numbers must change with it, or std::get throws on a mismatched type.
  switch (value.index()) {
    case 0:
      return "null";
    case 1:
      return "i:" + std::to_string(std::get<std::int64_t>(value));
    case 2: {
      std::ostringstream text;
      // A stream drops trailing zeros, so 30.0 reads "30" and 2.25 reads "2.25"; std::to_string
      // would write 30.000000. It keeps six significant digits, enough for the values in the
      // fixture.
      text << std::get<double>(value);
      return "r:" + text.str();
    }
    case 3:
      return std::get<bool>(value) ? "b:true" : "b:false";
    case 4:
      // The date itself is not described. The expected rows hold dates as text, so a cell of this
      // kind would fail the comparison.
      return "date";
    default:
      return "s:" + std::get<std::string>(value);
  }
}

// Turns a row into plain strings, so that a failed comparison prints readable cells with their
// kinds.
std::vector<std::string> describeDataSetRow(const ExportRow& row) {
  std::vector<std::string> out;
  for (const ExportValue& value : row) out.push_back(describeCell(value));
  return out;
}

// Gives each test its own database file, a container whose providers use that database, Spanish as
// the default language and a fixed time zone. A test writes rows with fill or fillFixture and then
// hands an export reader to read, which returns the finished table. The members are built in the
// order they are declared, so the zone is in force before the database opens, and the folder
// exists before the file is made in it.
class ExportDataSetsTest : public ::testing::Test {
 protected:
  ExportDataSetsTest() {
    setDefaultLocaleName("es");
    // Built in the body and not as a plain member, so that the destructor can end it at a chosen
    // moment.
    container =
        std::make_unique<ProviderContainer>(std::vector<Override>{databaseProvider.overrideWithValue(database)});
  }
  // The container goes first because its providers use the database. Closing is asynchronous and
  // is waited for, so the file is closed before the folder is destroyed.
  ~ExportDataSetsTest() override {
    container.reset();
    testing::runUntilComplete(database->close());
  }

  // The fixture's statements on a database emptied of what it seeds.
  void fill(std::vector<std::string> statements) {
    testing::runUntilComplete(database->run({}, [statements = std::move(statements)](DatabaseSession& session) {
      // Without this the rows could not be cleared and written in any order. The fixture also
      // links to a row it never creates: the comanda names the pre-sale ps1.
      session.execute("PRAGMA foreign_keys = OFF");
      // Just these tables are emptied. Rows written to others by an earlier fill stay, which lets
      // a test call fill twice: a product from the first call can be changed by the second,
      // although its category is deleted.
      for (const char* table : {"payment_methods", "currencies", "users", "audit_logs", "product_categories",
                                "expense_categories", "areas"})
        session.execute(std::string("DELETE FROM ") + table);
      for (const std::string& sql : statements) session.execute(sql);
      // Turned back on so that the reads and writes that follow run under the usual setting.
      session.execute("PRAGMA foreign_keys = ON");
      return 0;
    }));
  }
  void fillFixture() {
    std::vector<std::string> statements;
    for (const char* sql : kDataSetFixtureSql) statements.push_back(withDataSetStamp(sql));
    fill(std::move(statements));
  }
  // Starts the reader on the container and runs the main loop until it finishes, so tests can
  // treat an asynchronous export as an ordinary call.
  ExportTable read(ExportDataSetReader reader) { return testing::runUntilComplete(reader(*container)); }

  // POSIX counts these offsets westwards, so the minus sign puts the zone two hours east of UTC. A
  // fixed zone keeps the expected local times the same on each machine.
  testing::ScopedTimeZone zone{"EET-2"};
  testing::TemporaryFolder folder;
  // Its path lies inside folder, which is declared first and therefore outlives this.
  std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>(
      AppDatabase::Options{(folder.path() / "my_database.sqlite").string(), nullptr, false});
  std::unique_ptr<ProviderContainer> container;
};

// One expected export: the key of the tile that starts it, its header cells and its single row as
// describeCell writes it.
struct DataSetCase {
  const char* tileKey;
  std::vector<std::string> headers;
  std::vector<std::string> firstRow;
};

// Finds the reader through the tiles of the screen instead of naming the function, so the test
// also covers the link between a tile and its data. An unknown key gives nullptr, which the caller
// checks before using it.
ExportDataSetReader dataSetReaderOf(const std::string& tileKey) {
  for (const ExportSectionData& section : dataManagementSections())
    for (const ExportTileData& tile : section.tiles)
      if (tile.key == tileKey) return tile.read;
  return nullptr;
}

// Reads each data set from the fixture and compares headers and cells exactly, kinds included.
// Columns are matched by position, so moving one is a failure too.
TEST_F(ExportDataSetsTest, EachDataSetHasItsColumnsAndWritesItsValuesByTheirConventions) {
  fillFixture();
  const std::string T = kDataSetLocalStamp;
  // Missing values come out as empty text, not as null cells. Product stock is text cut to two
  // decimals, 3.456 becoming 3.45, while ingredient stock stays a number. Some codes are
  // translated, 'out' to Salida and 'admin' to Administrador, but the discount type and the
  // payment method stay as stored. Sales show the user's name and the currency's code in place of
  // their ids, and a product shows its category's name. Users have no password column.
  const std::vector<DataSetCase> cases = {
      {"products",
       {"ID", "Nombre", "Código", "Precio Compra", "Precio Venta", "Stock", "Stock mín.", "Activo", "Categoría",
        "Descripción"},
       {"s:p1", "s:Café", "s:", "r:1.5", "r:2.25", "s:3.45", "i:2", "s:Sí", "s:Bebidas", "s:"}},
      {"ingredients",
       {"ID", "Nombre", "Código", "Precio Compra", "Stock", "Stock mín.", "Unidad", "Descripción"},
       {"s:i1", "s:Leche", "s:ING-1", "r:0.9", "r:12.5", "r:2.5", "s:kilogramo (kg)", "s:entera"}},
      {"stock_movements",
       {"ID", "Tipo de entidad", "ID Entidad", "Tipo de Movimiento", "Cantidad", "Razón", "ID Usuario", "ID Turno",
        "Fecha"},
       {"s:sm1", "s:Producto", "s:p1", "s:Salida", "r:2", "s:", "s:u1", "s:", T}},
      {"mermas",
       {"ID", "Tipo de entidad", "ID Entidad", "Razón", "Cantidad", "Descripción", "ID Usuario", "ID Turno", "Fecha"},
       {"s:m1", "s:Producto", "s:p1", "s:Dañado", "r:1", "s:", "s:u1", "s:t1", T}},
      {"returns",
       {"ID", "ID Venta", "Razón", "Total", "Notas", "ID Usuario", "Fecha"},
       {"s:r1", "s:s1", "s:Producto dañado", "r:4.5", "s:cliente", "s:u1", T}},
      {"purchases",
       {"ID", "ID Proveedor", "Total", "Notas", "ID Usuario", "ID Turno", "Fecha"},
       {"s:pu1", "s:", "r:30", "s:", "s:u1", "s:t1", T}},
      {"transactions",
       {"ID", "Fecha", "Total", "Método de Pago", "Recibido", "Cambio", "Usuario", "Moneda"},
       {"s:s1", T, "r:10", "s:cash", "r:20", "r:10", "s:Ana", "s:USD"}},
      {"working_turns",
       {"ID", "ID Usuario Apertura", "ID Usuario Cierre", "Inicio", "Fin", "Caja Inicial", "Ventas Acumuladas",
        "Caja Declarada", "Notas"},
       {"s:t1", "s:u1", "s:", T, "s:", "r:100", "r:250.5", "s:", "s:"}},
      {"audit_logs",
       {"ID", "Acción", "Tipo de entidad", "ID Entidad", "Detalles", "ID Usuario", "Nombre Usuario", "Rol Usuario",
        "Fecha"},
       {"s:e1", "s:Actualizar", "s:products", "s:p1", "s:precio", "s:u1", "s:Ana", "s:Administrador", T}},
      {"comandas",
       {"ID", "ID Área", "ID Pre-Venta", "ID Venta", "ID Turno", "Estado", "Número de Turno", "Prioridad",
        "Razón de Cancelación", "Fecha"},
       {"s:k1", "s:a1", "s:ps1", "s:", "s:t1", "s:Pendiente", "i:7", "i:1", "s:", T}},
      {"users", {"ID", "Nombre", "Rol", "Avatar", "Fecha creación"}, {"s:u1", "s:Ana", "s:Administrador", "s:", T}},
      {"customers",
       {"ID", "Nombre", "Teléfono", "Email", "Dirección", "Notas", "Tipo Descuento", "Valor Descuento",
        "Fecha creación"},
       {"s:cu1", "s:Luis", "s:555", "s:", "s:", "s:", "s:percentage", "r:10", T}},
      {"suppliers",
       {"ID", "Nombre", "Contacto", "Teléfono", "Email", "Dirección", "Notas", "Fecha creación"},
       {"s:su1", "s:Proveedora", "s:Marta", "s:", "s:m@p.com", "s:", "s:", T}},
      {"areas",
       {"ID", "Nombre", "Descripción", "Código de icono", "Color", "Activo", "Fecha creación"},
       {"s:a1", "s:Cocina", "s:", "i:58000", "s:", "s:Sí", T}},
      {"expenses",
       {"ID", "Categoría", "Descripción", "Monto", "ID Usuario", "Fecha"},
       {"s:ex1", "s:Luz", "s:recibo", "r:45", "s:u1", T}},
      {"fixed_expenses",
       {"ID", "Categoría", "Descripción", "Monto", "Frecuencia", "Intervalo", "ID Usuario", "Última Generación",
        "Fecha Fin", "Activo", "Fecha creación"},
       {"s:fx1", "s:Alquiler", "s:local", "r:500", "s:Mensual", "i:1", "s:u1", "s:", T, "s:No", T}},
      {"expense_categories",
       {"ID", "Nombre", "Código de icono", "Color", "Fecha creación"},
       {"s:ec1", "s:Servicios", "s:", "s:", T}},
      {"product_categories",
       {"ID", "Nombre", "Código de icono", "Color", "Fecha creación"},
       {"s:pc1", "s:Bebidas", "s:", "i:4280391411", T}},
      {"payment_methods",
       {"ID", "Etiqueta", "Código de icono", "Color", "Requiere Evidencia", "Integrado", "Activo", "Orden"},
       {"s:pm1", "s:cash", "i:58825", "i:4288585374", "s:No", "s:Sí", "s:Sí", "i:0"}},
      {"currencies",
       {"ID", "Código", "Nombre", "Símbolo", "Tasa de Cambio", "Base"},
       {"s:c1", "s:USD", "s:Dólar", "s:$", "r:1", "s:Sí"}},
      {"exchange_rates", {"ID", "ID Moneda", "Tasa", "Fecha"}, {"s:x1", "s:c1", "r:36.5", T}},
  };
  ASSERT_EQ(cases.size(), 21u);
  // A set folds repeated keys, so a size of 21 means as many different keys. Since each case below
  // must also find its tile, cases and tiles match one to one.
  std::set<std::string> tiles;
  for (const ExportSectionData& section : dataManagementSections())
    for (const ExportTileData& tile : section.tiles) tiles.insert(tile.key);
  EXPECT_EQ(tiles.size(), 21u) << "every data set has one tile";
  for (const DataSetCase& c : cases) {
    const ExportDataSetReader reader = dataSetReaderOf(c.tileKey);
    // Stops here on a key without a tile, since the next step would call a null reader.
    ASSERT_NE(reader, nullptr) << c.tileKey;
    const ExportTable table = read(reader);
    EXPECT_EQ(table.headers, c.headers) << c.tileKey;
    // One row per table also shows that seeded rows were cleared. The check must stop the test,
    // because rows[0] is read next.
    ASSERT_EQ(table.rows.size(), 1u) << c.tileKey;
    EXPECT_EQ(describeDataSetRow(table.rows[0]), c.firstRow) << c.tileKey;
  }
}

TEST_F(ExportDataSetsTest, KeyedHeadersFollowTheLanguageWhileFixedOnesAndTruthValuesStaySpanish) {
  fillFixture();
  // The language is changed just for the reading and set back before the checks, so what is
  // compared is the language in force while the table was built.
  setDefaultLocaleName("en");
  const ExportTable products = read(&readProductsExport);
  setDefaultLocaleName("es");
  // The first column checked is fixed text, while the next two are looked up by key and come out
  // in English. The cell in column 7 is the product's active flag, still written in Spanish.
  EXPECT_EQ(products.headers[1], "Nombre");
  EXPECT_EQ(products.headers[2], "Code");
  EXPECT_EQ(products.headers[6], "Min Stock");
  EXPECT_EQ(describeCell(products.rows[0][7]), "s:Sí");
}

TEST_F(ExportDataSetsTest, AnEmptyTableGivesTheHeaderRowOnly) {
  // An empty list still clears the seeded users, which would otherwise appear as rows.
  fill({});
  const ExportTable users = read(&readUsersExport);
  EXPECT_EQ(users.headers.size(), 5u);
  EXPECT_TRUE(users.rows.empty());
}

TEST_F(ExportDataSetsTest, EachExportReadsTheTableAsItIsNow) {
  fillFixture();
  // This first reading matters: the second one uses the same container, so a result kept from here
  // would still show the old name.
  EXPECT_EQ(describeCell(read(&readProductsExport).rows[0][1]), "s:Café");
  // A change made behind the screen's back, and a category that went away.
  fill({"UPDATE products SET name = 'Café con leche', category_id = 'gone' WHERE id = 'p1'"});
  const ExportTable again = read(&readProductsExport);
  // Still one row, so a product whose category is gone is not dropped from the export.
  ASSERT_EQ(again.rows.size(), 1u);
  EXPECT_EQ(describeCell(again.rows[0][1]), "s:Café con leche");
  EXPECT_EQ(describeCell(again.rows[0][8]), "s:") << "a category that no longer exists leaves the cell empty";
}

TEST_F(ExportDataSetsTest, TheAuditLogIsExportedWholeAcrossPagesNewestFirst) {
  // More than two pages, three entries to a second, ids out of order within one.
  const int count = 2 * auditExportPageSize + 37;
  // Counts i from 0 to count - 1. The division i / 3 is whole, so entries 0, 1 and 2 share a
  // second and entry 3 starts the next. Multiplying by 7919, a prime, and taking the remainder
  // gives each entry its own id as long as count is not a multiple of it, and scatters the ids
  // within a second.
  fill({"WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(count - 1) +
        ") INSERT INTO audit_logs (id, action, entity_type, created_at) "
        "SELECT printf('e%05d', (i * 7919) % " +
        std::to_string(count) + "), 'update', 'products', 1709647629 + i / 3 FROM n"});
  const ExportTable table = read(&readAuditLogsExport);
  // Checked before the ids, so a short or long export is reported by its size first.
  ASSERT_EQ(table.rows.size(), static_cast<std::size_t>(count));
  std::set<std::string> ids;
  for (const ExportRow& row : table.rows) ids.insert(std::get<std::string>(row[0]));
  // The row count alone would miss an entry repeated at a page border in place of a lost one;
  // different ids rule that out.
  EXPECT_EQ(ids.size(), static_cast<std::size_t>(count)) << "no entry twice, none left out";
  // Column 8 is the date as text. Its fields have fixed widths and run from year to millisecond,
  // so comparing strings compares times. Equal neighbours are allowed because three entries share
  // each second, and the order among those is not checked here.
  for (std::size_t i = 1; i < table.rows.size(); ++i)
    ASSERT_GE(std::get<std::string>(table.rows[i - 1][8]), std::get<std::string>(table.rows[i][8])) << i;
}

}  // namespace
}  // namespace tarvex
