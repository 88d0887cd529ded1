// SPDX-License-Identifier: MIT
#pragma once
// The pages the payroll overview opens inside the payroll tab, and the
// employee settings dialog.
//
// Widget names: the employee page "payroll-employee-page",
// "payroll-employee-header", "payroll-employee-paid", "payroll-employee-settings",
// "payroll-employee-configure", "payroll-employee-create", "payroll-history-from",
// "payroll-history-to", "payroll-history-paid", "payroll-run-row-<run id>",
// "payroll-run-pdf-<run id>"; the new run "payroll-new-run-page",
// "payroll-new-run-employee", "payroll-new-run-in-progress", "payroll-new-run-from",
// "payroll-new-run-to", "payroll-new-run-preview", "payroll-new-run-total",
// "payroll-new-run-create"; the run page "payroll-run-page", "payroll-run-employee",
// "payroll-run-status", "payroll-run-help", "payroll-run-lines", "payroll-run-total",
// "payroll-run-add-line", "payroll-line-concept", "payroll-line-amount",
// "payroll-line-description", "payroll-line-add", "payroll-line-cancel",
// "payroll-line-edit-<id>", "payroll-line-delete-<id>", "payroll-line-amount-edit",
// "payroll-line-save", "payroll-line-edit-cancel", "payroll-run-confirm",
// "payroll-run-pay", "payroll-run-pay-bar", "payroll-run-pay-confirm",
// "payroll-run-pay-cancel", "payroll-run-pdf", "payroll-revert-section",
// "payroll-revert-reason", "payroll-revert"; the settings dialog
// "payroll-settings", "payroll-settings-period", "payroll-settings-custom-days",
// "payroll-settings-fixed", "payroll-settings-commission", "payroll-settings-rate"
// (each with "-error"), "payroll-settings-cancel", "payroll-settings-save".
#include <optional>
#include <string>

#include "data/tables/users.h"

namespace Gtk {
class Widget;
}

namespace tarvex {

class PayrollPages;
class ProviderContainer;

void openPayrollEmployee(PayrollPages& pages, ProviderContainer& container, const User& user);
void openPayrollNewRun(PayrollPages& pages, ProviderContainer& container, std::optional<std::string> userId);
void openPayrollRun(PayrollPages& pages, ProviderContainer& container, const std::string& runId,
                    bool replacing = false);
void showPayrollSettingsDialog(Gtk::Widget& context, ProviderContainer& container, const std::string& userId);

}  // namespace tarvex
