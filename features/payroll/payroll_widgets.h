// SPDX-License-Identifier: MIT
#pragma once
// What the payroll pages share: the host that stacks them inside the payroll
// tab, the body frame (at most 960 wide, centred), the section heading, the
// status badge, the money text and the day picker of the period buttons.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/enums/payroll_status.h"
#include "data/tables/payroll_items.h"
#include "data/tables/payroll_runs.h"
#include "features/common/layout/centred_column.h"
#include "presentation/filters/report_date_range.h"

namespace Gtk {
class Box;
class Button;
class Label;
class Widget;
}  // namespace Gtk

namespace tarvex {

class AsyncContent;
class ProviderContainer;
class SubscriptionBag;

/// The payroll tab's stack of pages: the overview below, the pages it opens
/// above it, each with a back button.
class PayrollPages {
 public:
  virtual ~PayrollPages() = default;
  using Builder = std::function<Gtk::Widget*()>;
  /// Pushes the page `build` makes (a managed widget), titled.
  virtual void open(const std::string& title, Builder build) = 0;
  /// Replaces the top page by another one.
  virtual void replaceTop(const std::string& title, Builder build) = 0;
  virtual void back() = 0;
  /// The pages of the payroll tab that holds `widget`; nullptr outside one.
  static PayrollPages* of(Gtk::Widget& widget);
};

/// Its child is at most 960 wide and centred; narrower windows it fills.
class PayrollContent : public CentredColumn {
 public:
  explicit PayrollContent(Gtk::Widget& child);
};

/// The icon, the bold title filling the row, an info icon when an info text
/// is given and the action when one is given.
Gtk::Widget* payrollSectionHeader(int icon, const std::string& title, const std::optional<std::string>& info = {},
                                  Gtk::Widget* action = nullptr);

/// The status's icon and label on its colour; none reads sSinPreparar.
Gtk::Widget* payrollStatusBadge(std::optional<PayrollStatus> status, const std::string& name = {});

/// The amount as money text ("$" and the price format) with the currency
/// details of the shared amount text.
Gtk::Widget* payrollMoney(ProviderContainer& container, double amount, const std::string& textClass = "body-medium",
                          const std::string& name = {});

Gtk::Label* payrollLabel(const std::string& text, const char* cssClass = nullptr, const std::string& name = {});
/// A section's failed read: the unexpected-error line, muted, at the start.
void showPayrollFailure(AsyncContent& faces);

/// An outlined button with an icon and the text that opens a calendar of the
/// days from 2020 to 2100 at `day`; a chosen day is handed to `onChosen`.
Gtk::Button* payrollDayButton(int icon, const std::string& text, CalendarDay day,
                              std::function<void(CalendarDay)> onChosen, const std::string& name);

/// The first character of the name upper-cased ("?" for none) in a circle.
Gtk::Widget* payrollAvatar(const std::string& name, int radius);

/// Keeps `runs` and `items` at every run's and item's last list, calling
/// `changed` after each of them comes (a failed read keeps the last one).
void watchPayrollRunsAndItems(ProviderContainer& container, SubscriptionBag& watches, std::vector<PayrollRun>& runs,
                              std::vector<PayrollItem>& items, const std::function<void()>& changed);

}  // namespace tarvex
