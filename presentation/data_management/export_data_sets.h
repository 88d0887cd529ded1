// SPDX-License-Identifier: MIT
#pragma once
// The business tables as the data management screen exports them: each read
// whole through its repository (the server's in client mode) at the moment it
// is called, one row per item in the repository's order. Fixed headers are in
// Spanish in every language; keyed headers and enumeration labels are read in
// the current language. Dates are local ISO-8601 text with milliseconds, truth
// values "Sí"/"No", absent values empty texts.
#include "core/async/task.h"
#include "core/printing/export_table.h"

namespace tarvex {

class ProviderContainer;

Task<ExportTable> readProductsExport(ProviderContainer& container);
Task<ExportTable> readIngredientsExport(ProviderContainer& container);
Task<ExportTable> readStockMovementsExport(ProviderContainer& container);
Task<ExportTable> readMermasExport(ProviderContainer& container);
Task<ExportTable> readReturnsExport(ProviderContainer& container);
Task<ExportTable> readPurchasesExport(ProviderContainer& container);
Task<ExportTable> readTransactionsExport(ProviderContainer& container);
Task<ExportTable> readWorkingTurnsExport(ProviderContainer& container);
/// The whole log, newest first, read `auditExportPageSize` entries at a time.
Task<ExportTable> readAuditLogsExport(ProviderContainer& container);
Task<ExportTable> readComandasExport(ProviderContainer& container);
/// Never a password column.
Task<ExportTable> readUsersExport(ProviderContainer& container);
Task<ExportTable> readCustomersExport(ProviderContainer& container);
Task<ExportTable> readSuppliersExport(ProviderContainer& container);
Task<ExportTable> readAreasExport(ProviderContainer& container);
Task<ExportTable> readExpensesExport(ProviderContainer& container);
Task<ExportTable> readFixedExpensesExport(ProviderContainer& container);
Task<ExportTable> readExpenseCategoriesExport(ProviderContainer& container);
Task<ExportTable> readProductCategoriesExport(ProviderContainer& container);
Task<ExportTable> readPaymentMethodsExport(ProviderContainer& container);
Task<ExportTable> readCurrenciesExport(ProviderContainer& container);
Task<ExportTable> readExchangeRatesExport(ProviderContainer& container);

inline constexpr int auditExportPageSize = 500;

}  // namespace tarvex
