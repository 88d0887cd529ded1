// SPDX-License-Identifier: MIT
#include "presentation/reports/reports_tabs.h"

#include "core/l10n/app_localizations.h"

namespace tarvex {

// Builds the list on each call, pairing a route name with an icon name and a label from the
// localizations current at that moment; the entries' order here is the order of the returned
// vector.
std::vector<SectionTab> reportsTabs() {
  auto l10n = currentL10n();
  // Route names are plain strings, so renaming a route means changing it here by hand; the
  // compiler does not notice a mismatch.
  return {
      sectionTab("ReportsSummaryRoute", l10n->sResumen(), "view-list-symbolic"),
      sectionTab("ReportsSalesRoute", l10n->sVentas(), "go-up-symbolic"),
      sectionTab("ReportsFinanceRoute", l10n->sFinanzas(), "accessories-calculator-symbolic"),
      sectionTab("ReportsInventoryRoute", l10n->sInventario(), "package-x-generic-symbolic"),
      sectionTab("StockMovementsRoute", l10n->sMovimientos(), "view-sort-descending-symbolic"),
      sectionTab("RecommendationsRoute", l10n->sRecomendaciones(), "dialog-information-symbolic"),
      sectionTab("TransactionsRoute", l10n->sTransacciones(), "document-open-recent-symbolic"),
      sectionTab("AuditLogRoute", l10n->sAuditoria(), "emblem-documents-symbolic"),
      sectionTab("WorkingTurnsHistoryRoute", l10n->sTurnos(), "appointment-soon-symbolic"),
      sectionTab("ComandasHistoryRoute", l10n->sComandas(), "emblem-ok-symbolic"),
  };
}

}  // namespace tarvex
