// SPDX-License-Identifier: MIT
#pragma once
// The closing figures of one turn, as the close-turn dialog and the turn
// details follow them.

#include <string>

#include "core/providers/provider.h"
#include "data/models/z_report.h"
#include "repositories/settings/app_setting_values.h"

namespace tarvex {

/// The turn's Z report, again on every change of its sales, returns or row.
extern const Family<StreamProvider<ZReport>, std::string> closeTurnReportProvider;

}  // namespace tarvex
