// SPDX-License-Identifier: MIT
#pragma once
// The one report period that every report tab, chart, card and list shares,
// and the recommendations judge. Both bounds are inclusive; none means all.
#include "core/providers/notifier.h"
#include "core/providers/provider.h"
#include "presentation/filters/report_date_range.h"

namespace tarvex {

class ReportsDateRange : public Notifier<ReportDateRange> {
 public:
  ReportsDateRange() : Notifier(ReportDateRange{}) {}
  /// The pair replaces the whole period; nothing orders its bounds.
  void set(ReportDateRange range) { setState(std::move(range)); }
};

/// Released when nothing watches it; the next watcher starts without bounds.
extern const NotifierProvider<ReportsDateRange> reportsDateRangeProvider;

}  // namespace tarvex
