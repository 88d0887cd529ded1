// SPDX-License-Identifier: MIT
#include "presentation/reports/reports_tabs.h"

#include "core/l10n/app_localizations.h"

namespace tarvex {

std::vector<SectionTab> reportsTabs() {
  auto l10n = currentL10n();
  auto tab = [](const char* route, std::string_view label, const char* icon) {
    return SectionTab{route, SubNavigationDestination{icon, icon, std::string(label)}};
  };
  return {
      tab("ReportsSummaryRoute", l10n->sResumen(), "view-list-symbolic"),
      tab("ReportsSalesRoute", l10n->sVentas(), "go-up-symbolic"),
      tab("ReportsFinanceRoute", l10n->sFinanzas(), "accessories-calculator-symbolic"),
      tab("ReportsInventoryRoute", l10n->sInventario(), "package-x-generic-symbolic"),
      tab("StockMovementsRoute", l10n->sMovimientos(), "view-sort-descending-symbolic"),
      tab("RecommendationsRoute", l10n->sRecomendaciones(), "dialog-information-symbolic"),
      tab("TransactionsRoute", l10n->sTransacciones(), "document-open-recent-symbolic"),
      tab("AuditLogRoute", l10n->sAuditoria(), "emblem-documents-symbolic"),
      tab("WorkingTurnsHistoryRoute", l10n->sTurnos(), "appointment-soon-symbolic"),
      tab("ComandasHistoryRoute", l10n->sComandas(), "emblem-ok-symbolic"),
  };
}

}  // namespace tarvex
