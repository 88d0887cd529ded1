// SPDX-License-Identifier: MIT
#include "presentation/data_management/export_data_sets.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "data/enums/audit_action.h"
#include "data/enums/comanda_status.h"
#include "data/enums/fixed_expense_frequency.h"
#include "data/enums/merma_reason.h"
#include "data/enums/movement_type.h"
#include "data/enums/return_reason.h"
#include "data/enums/stock_entity_type.h"
#include "data/enums/unit_type.h"
#include "data/enums/user_role.h"
#include "presentation/data_management/export_values.h"
#include "presentation/data_management/table_exports.h"
#include "repositories/areas/areas_repository_provider.h"
#include "repositories/audit_log/audit_log_repository_provider.h"
#include "repositories/comandas/comandas_repository_provider.h"
#include "repositories/currencies/currency_repository_provider.h"
#include "repositories/customers/customer_repository_provider.h"
#include "repositories/exchange_rates/exchange_rate_repository_provider.h"
#include "repositories/expense_categories/expense_category_repository_provider.h"
#include "repositories/expenses/expense_repository_provider.h"
#include "repositories/fixed_expenses/fixed_expense_repository_provider.h"
#include "repositories/ingredients/ingredient_repository_provider.h"
#include "repositories/mermas/merma_repository_provider.h"
#include "repositories/payment_methods/payment_method_repository_provider.h"
#include "repositories/product_categories/product_category_repository_provider.h"
#include "repositories/products/product_repository_provider.h"
#include "repositories/purchases/purchase_repository_provider.h"
#include "repositories/returns/return_repository_provider.h"
#include "repositories/sales/sales_repository_provider.h"
#include "repositories/stock_movements/stock_movement_repository_provider.h"
#include "repositories/suppliers/supplier_repository_provider.h"
#include "repositories/users/users_repository_provider.h"
#include "repositories/working_turns/working_turn_repository_provider.h"

namespace tarvex {
namespace {

// Turns each business table into an ExportTable: a reader takes its repository from the container,
// awaits the items, then builds the headers and one row per item. List reads go through
// readWholeDataSet, the audit log is paged, and both category tables share categoryDataSet. The
// container is used only before a reader's first await. Headers and cells are matched by position
// alone, so a new column must go in the same place in both. dataSetHeader copies a localized view
// into an owned string, so the table does not depend on the localization object.
std::string dataSetHeader(std::string_view text) { return std::string(text); }

// Reads the whole list through the repository the container gives now, so a
// change of operation mode or database is followed at the next export.
template <class Repository, class Declaring, class Item>
Task<std::vector<Item>> readWholeDataSet(std::shared_ptr<Repository> repository,
                                         Task<std::vector<Item>> (Declaring::*read)()) {
  // The shared pointer is a by-value parameter, so the coroutine frame co-owns the repository and
  // keeps it alive until the read ends, even if the container replaces it meanwhile. Declaring is
  // deduced apart from Repository because the address of an inherited method has the base class's
  // type; with a single template parameter the two deductions would conflict.
  auto reading = ((*repository).*read)();
  co_return co_await std::move(reading);
}

}  // namespace

// Joins two lists in memory: the products, and the categories that supply the name shown in each
// product's row. Both repositories are fetched before the first await, so a change of provider
// during the product read does not mix two sources.
Task<ExportTable> readProductsExport(ProviderContainer& container) {
  auto products = container.read(productRepositoryProvider);
  auto categories = container.read(productCategoryRepositoryProvider);
  auto readingProducts = readWholeDataSet(products, &ProductRepository::getAll);
  const std::vector<Product> items = co_await std::move(readingProducts);
  // Starts after the products have arrived, so the two lists are not one snapshot. A category that
  // disappears between the reads leaves its products with an empty category cell.
  auto readingCategories = readWholeDataSet(categories, &ProductCategoryRepository::getAll);
  const std::vector<ProductCategory> categoryItems = co_await std::move(readingCategories);
  std::map<std::string, std::string> categoryNames;
  // Indexing by id makes each product's lookup logarithmic instead of a scan over all categories.
  // Should an id occur twice, the later name wins.
  for (const ProductCategory& category : categoryItems) categoryNames[category.id] = category.name;
  ExportTable table{productsExportHeaders(*currentL10n()), {}};
  for (const Product& product : items) {
    // Stays empty in two cases: the product has no category id, or the id matches no category that
    // was read. Neither drops the product, so the row count equals the product count.
    std::string category;
    if (product.categoryId) {
      if (auto found = categoryNames.find(*product.categoryId); found != categoryNames.end()) category = found->second;
    }
    // The name is a fresh copy for this product, so moving it into the row leaves categoryNames
    // intact for the next product with the same category.
    table.rows.push_back(productsExportRow(product, std::move(category)));
  }
  co_return table;
}

// Columns are agreed between ingredientsExportHeaders and ingredientsExportRow, not here, so a
// column change has to be made in both helpers. With no ingredients the table still carries its
// headers and simply has no rows.
Task<ExportTable> readIngredientsExport(ProviderContainer& container) {
  auto reading = readWholeDataSet(container.read(ingredientRepositoryProvider), &IngredientRepository::getAll);
  const std::vector<Ingredient> items = co_await std::move(reading);
  ExportTable table{ingredientsExportHeaders(*currentL10n()), {}};
  for (const Ingredient& item : items) table.rows.push_back(ingredientsExportRow(item));
  co_return table;
}

// Lists movements with their references as ids; neither the entity nor the user is looked up, so
// this needs only one repository read.
Task<ExportTable> readStockMovementsExport(ProviderContainer& container) {
  auto reading = readWholeDataSet(container.read(stockMovementRepositoryProvider), &StockMovementRepository::getAll);
  const std::vector<StockMovement> items = co_await std::move(reading);
  const auto l10n = currentL10n();
  // Nine headers for the nine cells below. The entity type comes before the entity id because the
  // id alone does not say which kind of entity it belongs to.
  ExportTable table{
      {"ID", dataSetHeader(l10n->sTipoDeEntidad()), "ID Entidad", dataSetHeader(l10n->sTipoDeMovimiento()), "Cantidad",
       dataSetHeader(l10n->sRazon()), "ID Usuario", "ID Turno", "Fecha"},
      {}};
  for (const StockMovement& item : items)
    table.rows.push_back({item.id, label(item.entityType), item.entityId, label(item.movementType), item.quantity,
                          exportTextCell(item.reason), item.userId, exportTextCell(item.workingTurnId),
                          exportDateCell(item.createdAt)});
  co_return table;
}

// Close to the stock movement table but not interchangeable with it: the reason here is an
// enumeration shown through label() and stands before the quantity, while a movement's reason is
// text and stands after it.
Task<ExportTable> readMermasExport(ProviderContainer& container) {
  auto reading = readWholeDataSet(container.read(mermaRepositoryProvider), &MermaRepository::getAll);
  const std::vector<Merma> items = co_await std::move(reading);
  const auto l10n = currentL10n();
  ExportTable table{{"ID", dataSetHeader(l10n->sTipoDeEntidad()), "ID Entidad", dataSetHeader(l10n->sRazon()),
                     "Cantidad", dataSetHeader(l10n->productDescriptionLabel()), "ID Usuario", "ID Turno", "Fecha"},
                    {}};
  for (const Merma& item : items)
    table.rows.push_back({item.id, label(item.entityType), item.entityId, label(item.reason), item.quantity,
                          exportTextCell(item.description), item.userId, exportTextCell(item.workingTurnId),
                          exportDateCell(item.createdAt)});
  co_return table;
}

// The sale is given by its id only, so one row stands for one return and the sale's own figures
// are not repeated. The total goes in as the item's value, without text formatting.
Task<ExportTable> readReturnsExport(ProviderContainer& container) {
  auto reading = readWholeDataSet(container.read(returnRepositoryProvider), &ReturnRepository::getAll);
  const std::vector<SaleReturn> items = co_await std::move(reading);
  const auto l10n = currentL10n();
  ExportTable table{{"ID", "ID Venta", dataSetHeader(l10n->sRazon()), "Total", "Notas", "ID Usuario", "Fecha"}, {}};
  for (const SaleReturn& item : items)
    table.rows.push_back({item.id, item.saleId, label(item.reason), item.total, exportTextCell(item.notes), item.userId,
                          exportDateCell(item.createdAt)});
  co_return table;
}

// The supplier and working turn cells go through exportTextCell, so a purchase without either
// keeps its row with an empty text there. The supplier is written as an id, not as a name.
Task<ExportTable> readPurchasesExport(ProviderContainer& container) {
  auto reading = readWholeDataSet(container.read(purchaseRepositoryProvider), &PurchaseRepository::getAll);
  const std::vector<Purchase> items = co_await std::move(reading);
  ExportTable table{{"ID", "ID Proveedor", "Total", "Notas", "ID Usuario", "ID Turno", "Fecha"}, {}};
  for (const Purchase& item : items)
    table.rows.push_back({item.id, exportTextCell(item.supplierId), item.total, exportTextCell(item.notes), item.userId,
                          exportTextCell(item.workingTurnId), exportDateCell(item.createdAt)});
  co_return table;
}

// Uses getTransactions instead of getAll because its items carry the user and currency beside the
// sale, which saves a separate lookup like the one readProductsExport makes.
Task<ExportTable> readTransactionsExport(ProviderContainer& container) {
  auto reading = readWholeDataSet(container.read(salesRepositoryProvider), &SalesRepository::getTransactions);
  const std::vector<TransactionItem> items = co_await std::move(reading);
  const auto l10n = currentL10n();
  ExportTable table{
      {"ID", "Fecha", "Total", dataSetHeader(l10n->sMetodoDePago()), "Recibido", "Cambio", "Usuario", "Moneda"}, {}};
  for (const TransactionItem& item : items) {
    // Refers into items, which outlives the loop; nothing suspends between here and the use of the
    // sale.
    const Sale& sale = item.sale;
    // User and currency may be missing from an item, so each is tested before it is dereferenced
    // and otherwise gives an empty text. The payment method is written as the sale holds it,
    // without label() or a lookup of its display name.
    table.rows.push_back({sale.id, exportDateCell(sale.createdAt), sale.total, sale.paymentMethod, sale.amountPaid,
                          sale.change, item.user ? item.user->name : std::string(),
                          item.currency ? item.currency->code : std::string()});
  }
  co_return table;
}

// Closing user, end time, declared cash and notes use the cell helpers that turn an absent value
// into an empty text. A declared cash of 0 stays the number 0, so a turn declared at zero can be
// told from one with no declaration.
Task<ExportTable> readWorkingTurnsExport(ProviderContainer& container) {
  auto reading = readWholeDataSet(container.read(workingTurnRepositoryProvider), &WorkingTurnRepository::getAll);
  const std::vector<WorkingTurn> items = co_await std::move(reading);
  ExportTable table{{"ID", "ID Usuario Apertura", "ID Usuario Cierre", "Inicio", "Fin", "Caja Inicial",
                     "Ventas Acumuladas", "Caja Declarada", "Notas"},
                    {}};
  for (const WorkingTurn& item : items)
    table.rows.push_back({item.id, item.openedByUserId, exportTextCell(item.closedByUserId),
                          exportDateCell(item.startTime), exportDateCell(item.endTime), item.initialCash,
                          item.accumulatedSales, exportRealCell(item.declaredCash), exportTextCell(item.notes)});
  co_return table;
}

Task<ExportTable> readAuditLogsExport(ProviderContainer& container) {
  // One repository for every page, so the pages come from one place.
  std::shared_ptr<AuditLogRepository> repository = container.read(auditLogRepositoryProvider);
  // Taken before the first page, so the headers keep the language in force when the export began.
  // The action and role labels are looked up as each page is turned into rows.
  const auto l10n = currentL10n();
  ExportTable table{{"ID", dataSetHeader(l10n->sAccion()), dataSetHeader(l10n->sTipoDeEntidad()), "ID Entidad",
                     "Detalles", "ID Usuario", "Nombre Usuario", "Rol Usuario", "Fecha"},
                    {}};
  // Empty for the first request, which therefore starts at the beginning of the log; afterwards it
  // holds the position of the last entry already copied.
  std::optional<AuditLogPageStart> after;
  while (true) {
    // Each page is local to one pass of the loop and is released before the next is requested, but
    // the rows pile up in the table, so the whole log is in memory at the end.
    auto reading = repository->getPage(after, auditExportPageSize);
    const std::vector<AuditLog> page = co_await std::move(reading);
    for (const AuditLog& item : page)
      table.rows.push_back({item.id, label(item.action), item.entityType, exportTextCell(item.entityId),
                            exportTextCell(item.details), exportTextCell(item.userId), exportTextCell(item.userName),
                            item.userRole ? label(*item.userRole) : std::string(), exportDateCell(item.createdAt)});
    // A short page means the log is exhausted. With 1200 entries the pages hold 500, 500 and 200,
    // and the third ends the loop; with exactly 1000 a third, empty page does. The test must come
    // before the next line, since back() on an empty page is undefined.
    if (static_cast<int>(page.size()) < auditExportPageSize) break;
    // Date and id together mark the position, because several entries may share a date and the
    // date alone could not tell them apart. The loop counts on getPage to continue strictly after
    // this entry; otherwise rows would repeat.
    after = AuditLogPageStart{page.back().createdAt, page.back().id};
  }
  co_return table;
}

// The sale id, turn number and cancellation reason may be absent and then give an empty text,
// while the pre-sale id and priority are written directly. Ten headers match the ten cells.
Task<ExportTable> readComandasExport(ProviderContainer& container) {
  auto reading = readWholeDataSet(container.read(comandasRepositoryProvider), &ComandasRepository::getAll);
  const std::vector<Comanda> items = co_await std::move(reading);
  const auto l10n = currentL10n();
  ExportTable table{
      {"ID", dataSetHeader(l10n->sIdArea()), "ID Pre-Venta", "ID Venta", "ID Turno", "Estado",
       dataSetHeader(l10n->sNumeroDeTurno()), "Prioridad", dataSetHeader(l10n->sRazonDeCancelacion()), "Fecha"},
      {}};
  for (const Comanda& item : items)
    table.rows.push_back({item.id, item.areaId, item.preSaleId, exportTextCell(item.saleId), item.workingTurnId,
                          label(item.status), exportIntegerCell(item.turnNumber), item.priority,
                          exportTextCell(item.cancellationReason), exportDateCell(item.createdAt)});
  co_return table;
}

// The row names its five fields one by one, so a field added to User stays out of the export until
// it is listed here. Keep it that way, since the screen describes this export as being without
// passwords.
Task<ExportTable> readUsersExport(ProviderContainer& container) {
  auto reading = readWholeDataSet(container.read(usersRepositoryProvider), &UsersRepository::getAll);
  const std::vector<User> items = co_await std::move(reading);
  const auto l10n = currentL10n();
  ExportTable table{{"ID", "Nombre", "Rol", "Avatar", dataSetHeader(l10n->sFechaCreacion())}, {}};
  for (const User& item : items)
    table.rows.push_back(
        {item.id, item.name, label(item.role), exportTextCell(item.avatarPath), exportDateCell(item.createdAt)});
  co_return table;
}

// The discount value is written even when the discount type is empty, so the two columns have to
// be read together.
Task<ExportTable> readCustomersExport(ProviderContainer& container) {
  auto reading = readWholeDataSet(container.read(customerRepositoryProvider), &CustomerRepository::getAll);
  const std::vector<Customer> items = co_await std::move(reading);
  const auto l10n = currentL10n();
  ExportTable table{{"ID", "Nombre", dataSetHeader(l10n->sTelefono()), "Email", dataSetHeader(l10n->sDireccion()),
                     "Notas", "Tipo Descuento", "Valor Descuento", dataSetHeader(l10n->sFechaCreacion())},
                    {}};
  for (const Customer& item : items)
    table.rows.push_back({item.id, item.name, exportTextCell(item.phone), exportTextCell(item.email),
                          exportTextCell(item.address), exportTextCell(item.notes),
                          exportTextCell(item.defaultDiscountType), item.defaultDiscountValue,
                          exportDateCell(item.createdAt)});
  co_return table;
}

// Resembles the customer table but has its own order: the contact stands before the phone, and
// there are no discount columns.
Task<ExportTable> readSuppliersExport(ProviderContainer& container) {
  auto reading = readWholeDataSet(container.read(supplierRepositoryProvider), &SupplierRepository::getAll);
  const std::vector<Supplier> items = co_await std::move(reading);
  const auto l10n = currentL10n();
  ExportTable table{{"ID", "Nombre", "Contacto", dataSetHeader(l10n->sTelefono()), "Email",
                     dataSetHeader(l10n->sDireccion()), "Notas", dataSetHeader(l10n->sFechaCreacion())},
                    {}};
  for (const Supplier& item : items)
    table.rows.push_back({item.id, item.name, exportTextCell(item.contact), exportTextCell(item.phone),
                          exportTextCell(item.email), exportTextCell(item.address), exportTextCell(item.notes),
                          exportDateCell(item.createdAt)});
  co_return table;
}

// Icon code and colour go out as plain integers, or as empty texts when absent, not as a symbol or
// a colour notation.
Task<ExportTable> readAreasExport(ProviderContainer& container) {
  auto reading = readWholeDataSet(container.read(areasRepositoryProvider), &AreasRepository::getAll);
  const std::vector<Area> items = co_await std::move(reading);
  const auto l10n = currentL10n();
  ExportTable table{{"ID", "Nombre", dataSetHeader(l10n->productDescriptionLabel()),
                     dataSetHeader(l10n->sCodigoDeIcono()), "Color", "Activo", dataSetHeader(l10n->sFechaCreacion())},
                    {}};
  for (const Area& item : items)
    table.rows.push_back({item.id, item.name, exportTextCell(item.description), exportIntegerCell(item.iconCode),
                          exportIntegerCell(item.colorValue), exportTruthCell(item.active),
                          exportDateCell(item.createdAt)});
  co_return table;
}

// The category is text held by the expense itself, so unlike for products no category list is read
// or matched.
Task<ExportTable> readExpensesExport(ProviderContainer& container) {
  auto reading = readWholeDataSet(container.read(expenseRepositoryProvider), &ExpenseRepository::getAll);
  const std::vector<Expense> items = co_await std::move(reading);
  const auto l10n = currentL10n();
  ExportTable table{{"ID", dataSetHeader(l10n->sCategoria()), dataSetHeader(l10n->productDescriptionLabel()), "Monto",
                     "ID Usuario", "Fecha"},
                    {}};
  for (const Expense& item : items)
    table.rows.push_back(
        {item.id, item.category, item.description, item.amount, item.userId, exportDateCell(item.createdAt)});
  co_return table;
}

// Frequency and interval are separate columns: the first is a label in the current language, the
// second a number. A missing last generation or end date leaves an empty text, so the columns
// after it do not shift.
Task<ExportTable> readFixedExpensesExport(ProviderContainer& container) {
  auto reading = readWholeDataSet(container.read(fixedExpenseRepositoryProvider), &FixedExpenseRepository::getAll);
  const std::vector<FixedExpense> items = co_await std::move(reading);
  const auto l10n = currentL10n();
  ExportTable table{{"ID", dataSetHeader(l10n->sCategoria()), dataSetHeader(l10n->productDescriptionLabel()), "Monto",
                     "Frecuencia", "Intervalo", "ID Usuario", dataSetHeader(l10n->sUltimaGeneracion()), "Fecha Fin",
                     "Activo", dataSetHeader(l10n->sFechaCreacion())},
                    {}};
  for (const FixedExpense& item : items)
    table.rows.push_back({item.id, item.category, item.description, item.amount, label(item.frequency),
                          item.frequencyInterval, item.userId, exportDateCell(item.lastGeneratedDate),
                          exportDateCell(item.endDate), exportTruthCell(item.active), exportDateCell(item.createdAt)});
  co_return table;
}

namespace {

// Works for any type with id, name, iconCode, colorValue and createdAt, which both category types
// have. It is an ordinary function, not a coroutine, so it is done with the referenced list before
// the calling reader ends. A column changed here changes in both exports.
template <class Category>
ExportTable categoryDataSet(const std::vector<Category>& items) {
  const auto l10n = currentL10n();
  ExportTable table{
      {"ID", "Nombre", dataSetHeader(l10n->sCodigoDeIcono()), "Color", dataSetHeader(l10n->sFechaCreacion())}, {}};
  for (const Category& item : items)
    table.rows.push_back({item.id, item.name, exportIntegerCell(item.iconCode), exportIntegerCell(item.colorValue),
                          exportDateCell(item.createdAt)});
  return table;
}

}  // namespace

// Only the read differs from the product categories; the columns come from categoryDataSet.
Task<ExportTable> readExpenseCategoriesExport(ProviderContainer& container) {
  auto reading =
      readWholeDataSet(container.read(expenseCategoryRepositoryProvider), &ExpenseCategoryRepository::getAll);
  const std::vector<ExpenseCategory> items = co_await std::move(reading);
  co_return categoryDataSet(items);
}

// Exports the same list that readProductsExport uses to find names, here with one row for each
// category, including those no product refers to.
Task<ExportTable> readProductCategoriesExport(ProviderContainer& container) {
  auto reading =
      readWholeDataSet(container.read(productCategoryRepositoryProvider), &ProductCategoryRepository::getAll);
  const std::vector<ProductCategory> items = co_await std::move(reading);
  co_return categoryDataSet(items);
}

// Icon code and colour are passed directly, without exportIntegerCell as in the area and category
// tables. The sort order is exported as a column; the rows themselves are not sorted by it here.
Task<ExportTable> readPaymentMethodsExport(ProviderContainer& container) {
  auto reading = readWholeDataSet(container.read(paymentMethodRepositoryProvider), &PaymentMethodRepository::getAll);
  const std::vector<PaymentMethodModel> items = co_await std::move(reading);
  const auto l10n = currentL10n();
  ExportTable table{{"ID", "Etiqueta", dataSetHeader(l10n->sCodigoDeIcono()), "Color", "Requiere Evidencia",
                     "Integrado", "Activo", "Orden"},
                    {}};
  for (const PaymentMethodModel& item : items)
    table.rows.push_back({item.id, item.label, item.iconCode, item.colorValue, exportTruthCell(item.requiresEvidence),
                          exportTruthCell(item.isBuiltIn), exportTruthCell(item.active), item.sortOrder});
  co_return table;
}

// The rate is the one held on the currency record itself; the dated rates come from
// readExchangeRatesExport.
Task<ExportTable> readCurrenciesExport(ProviderContainer& container) {
  auto reading = readWholeDataSet(container.read(currencyRepositoryProvider), &CurrencyRepository::getAll);
  const std::vector<Currency> items = co_await std::move(reading);
  const auto l10n = currentL10n();
  ExportTable table{{"ID", dataSetHeader(l10n->productCodeLabel()), "Nombre", dataSetHeader(l10n->sSimbolo2()),
                     dataSetHeader(l10n->sTasaDeCambio2()), "Base"},
                    {}};
  for (const Currency& item : items)
    table.rows.push_back({item.id, item.code, item.name, item.symbol, item.exchangeRate, exportTruthCell(item.isBase)});
  co_return table;
}

// Each row names its currency by id only, so it has to be matched with the ID column of the
// currencies export to find the code or name.
Task<ExportTable> readExchangeRatesExport(ProviderContainer& container) {
  auto reading = readWholeDataSet(container.read(exchangeRateRepositoryProvider), &ExchangeRateRepository::getAll);
  const std::vector<ExchangeRate> items = co_await std::move(reading);
  ExportTable table{{"ID", "ID Moneda", "Tasa", "Fecha"}, {}};
  for (const ExchangeRate& item : items)
    table.rows.push_back({item.id, item.currencyId, item.rate, exportDateCell(item.createdAt)});
  co_return table;
}

}  // namespace tarvex
