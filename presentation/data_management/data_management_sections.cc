// SPDX-License-Identifier: MIT
#include "presentation/data_management/data_management_sections.h"

#include "core/l10n/app_localizations.h"
#include "presentation/data_management/export_data_sets.h"
#include "presentation/icons/icon_codes.h"

namespace tarvex {

// Builds, once, the fixed description of the export screen: sections in display order, each with
// its tiles, and each tile tying a data set's icon and texts to the reader that produces its
// table. No data is read here; a reader runs only when someone calls the function pointer stored
// in its tile. Titles and descriptions are pointers to AppLocalizations methods, not texts, so
// they are resolved against whichever localization object the caller applies them to, and a
// language change needs no rebuild of this list.
const std::vector<ExportSectionData>& dataManagementSections() {
  using A = AppLocalizations;
  namespace I = IconCodes;
  // Tile values are positional and follow ExportTileData: key, icon, title, description, reader,
  // entity type. Title and description share one type, as do all the readers, so a swapped pair
  // still compiles and shows up only as a wrong text or a wrong table. Tile keys must stay unique
  // because widget names are made from them: "products" gives "data-export-products-csv". In every
  // tile the entity type equals the key; change both together unless they are meant to differ.
  static const std::vector<ExportSectionData> sections = {
      {"inventory",
       I::inventory,
       &A::sInventario,
       {
           {"products", I::inventory, &A::sProductos, &A::sExportaTodosLosProductos, &readProductsExport, "products"},
           {"ingredients", I::restaurant, &A::productIngredients, &A::sExportaTodosLosIngredientes,
            &readIngredientsExport, "ingredients"},
           {"stock_movements", I::swapVert, &A::sMovimientosDeStock, &A::sExportaTodosLosMovimientosDeInventario,
            &readStockMovementsExport, "stock_movements"},
           {"mermas", I::trendingDown, &A::sMermas, &A::sExportaTodasLasMermasPerdidas, &readMermasExport, "mermas"},
           {"returns", I::undo, &A::sDevoluciones, &A::sExportaTodasLasDevolucionesDeVentas, &readReturnsExport,
            "returns"},
           {"purchases", I::shoppingCart, &A::sCompras, &A::sExportaTodasLasOrdenesDeCompra, &readPurchasesExport,
            "purchases"},
       }},
      {"reports",
       I::barChart,
       &A::sReportes,
       {
           {"transactions", I::receiptLong, &A::sTransacciones, &A::sExportaTodasLasVentas, &readTransactionsExport,
            "transactions"},
           {"working_turns", I::schedule, &A::sTurnos, &A::sExportaTodosLosTurnosDeTrabajo, &readWorkingTurnsExport,
            "working_turns"},
           {"audit_logs", I::history, &A::sAuditoria, &A::sExportaElRegistroDeAuditoria, &readAuditLogsExport,
            "audit_logs"},
       }},
      {"comandas",
       I::list,
       &A::sComandas,
       {
           {"comandas", I::list, &A::sComandas, &A::sExportaTodasLasComandas, &readComandasExport, "comandas"},
       }},
      {"management",
       I::work,
       &A::sGestion,
       {
           {"users", I::person, &A::sUsuarios, &A::sExportaTodosLosUsuariosSinContrasenas, &readUsersExport, "users"},
           {"customers", I::people, &A::sClientes, &A::sExportaTodosLosClientes, &readCustomersExport, "customers"},
           {"suppliers", I::localShipping, &A::sProveedores, &A::sExportaTodosLosProveedores, &readSuppliersExport,
            "suppliers"},
           {"areas", I::place, &A::sAreas, &A::sExportaTodasLasAreas, &readAreasExport, "areas"},
           {"expenses", I::moneyOff, &A::sGastos, &A::sExportaTodosLosGastosOperativos, &readExpensesExport,
            "expenses"},
           {"fixed_expenses", I::repeat, &A::sGastosFijos, &A::sExportaTodosLosGastosFijosRecurrentes,
            &readFixedExpensesExport, "fixed_expenses"},
           {"expense_categories", I::category, &A::sCategoriasDeGasto, &A::sExportaTodasLasCategoriasDeGasto,
            &readExpenseCategoriesExport, "expense_categories"},
           {"product_categories", I::inventory, &A::sCategoriasDeProducto, &A::sExportaTodasLasCategoriasDeProducto,
            &readProductCategoriesExport, "product_categories"},
           {"payment_methods", I::creditCard, &A::sMetodosDePago, &A::sExportaTodosLosMetodosDePago,
            &readPaymentMethodsExport, "payment_methods"},
           {"currencies", I::attachMoney, &A::sMonedas, &A::sExportaTodasLasMonedasConfiguradas, &readCurrenciesExport,
            "currencies"},
           {"exchange_rates", I::currencyExchange, &A::sTiposDeCambio, &A::sExportaElHistorialDeTasasDeCambio,
            &readExchangeRatesExport, "exchange_rates"},
       }},
  };
  // The static is initialized on the first call, and later calls return the same vector, so
  // callers may keep the reference, or pointers to its tiles, until the program exits.
  return sections;
}

}  // namespace tarvex
