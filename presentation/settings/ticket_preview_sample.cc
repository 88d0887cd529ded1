// SPDX-License-Identifier: MIT
#include "presentation/settings/ticket_preview_sample.h"

#include <ctime>

#include "core/l10n/app_localizations.h"
#include "core/printing/ticket_paper.h"

namespace tarvex {
namespace {

// Builds the sample sale that the ticket preview draws, and words a tax's state for the settings
// list. ticketPreviewSample sums its lines, asks ticketApplicableTaxes which taxes hold on
// ticketPreviewDate, and adds each one's amount to the total. The tax filter and the status text
// both compare whole microseconds since the epoch, converted here, and both count a tax's start
// and end moments as inside its period. The moment comes from the caller: the sample passes its
// own date, so today's date does not change its taxes.
std::int64_t ticketPreviewMicros(std::chrono::system_clock::time_point at) {
  return std::chrono::duration_cast<std::chrono::microseconds>(at.time_since_epoch()).count();
}

// "2x Americano Coffee" without its "2x ": the generator writes the quantity.
std::string ticketPreviewProductName(std::string_view line) {
  // Cuts after the first "x ": in "2x Americano Coffee" it is at 1, so the name starts at 3. A
  // text without the mark is kept whole.
  const auto mark = line.find("x ");
  return std::string(mark == std::string_view::npos ? line : line.substr(mark + 2));
}

}  // namespace

std::chrono::system_clock::time_point ticketPreviewDate() {
  std::tm local{};
  // tm_year counts from 1900 and tm_mon from 0, so month 8 is September.
  local.tm_year = 2026 - 1900;
  local.tm_mon = 8;
  local.tm_mday = 10;
  local.tm_hour = 14;
  local.tm_min = 30;
  // A negative value lets mktime work out whether daylight saving time applies; 0 or 1 could shift
  // the hour.
  local.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

std::vector<Tax> ticketApplicableTaxes(const std::vector<Tax>& taxes, std::chrono::system_clock::time_point at) {
  const std::int64_t micros = ticketPreviewMicros(at);
  std::vector<Tax> applicable;
  for (const Tax& tax : taxes) {
    if (!tax.isActive) continue;
    // A missing date leaves that side open. Both comparisons are strict, so a tax that starts or
    // ends exactly at `at` is kept.
    if (tax.startDate && tax.startDate->microsecondsSinceEpoch() > micros) continue;
    if (tax.endDate && tax.endDate->microsecondsSinceEpoch() < micros) continue;
    applicable.push_back(tax);
  }
  return applicable;
}

TicketPreviewSample ticketPreviewSample(const TicketConfig&, const std::vector<Tax>& taxes,
                                        const AppLocalizations& messages) {
  const std::pair<std::string_view, double> lines[] = {
      {messages.s2xCafeAmericano(), 5.0}, {messages.s1xCroissant(), 3.5}, {messages.s3xJugoNaranja(), 7.5}};
  // The sale's figures are those of its lines, on every roll.
  double subtotal = 0;
  // The amounts are for whole lines and are not multiplied by the quantities below: 5 + 3.5 + 7.5
  // = 16.
  for (const auto& line : lines) subtotal += line.second;
  std::vector<TicketTaxLine> breakdown;
  double taxAmount = 0;
  for (const Tax& tax : ticketApplicableTaxes(taxes, ticketPreviewDate())) {
    // The rate is a percentage of the subtotal, never of another tax: 10 gives 1.60 and 5 gives
    // 0.80, so together they make the total 18.40.
    const double amount = subtotal * tax.rate / 100;
    taxAmount += amount;
    breakdown.push_back(TicketTaxLine{tax.id, tax.name, tax.rate, amount});
  }
  TicketPreviewSample sample;
  sample.sale = TicketSale{.id = "001",
                           .paymentMethod = std::string(messages.sEfectivo()),
                           .createdAt = ticketPreviewDate(),
                           .total = subtotal + taxAmount,
                           .taxAmount = taxAmount,
                           .amountPaid = 20,
                           .change = 4,
                           .taxBreakdown = std::move(breakdown)};
  const std::int64_t quantities[] = {2, 1, 3};
  for (std::size_t i = 0; i < std::size(lines); ++i) {
    // The sale item and its product share this id, which ties the quantity to the name.
    const std::string id = "sample-" + std::to_string(i);
    sample.items.push_back(TicketSaleItem{id, quantities[i], lines[i].second});
    sample.products.push_back(TicketProduct{id, ticketPreviewProductName(lines[i].first)});
  }
  return sample;
}

double ticketPreviewCardWidth(TicketPaperWidth width) { return 3.5 * ticketPaperMetrics(width).widthMm; }

std::string ticketTaxStatusText(const Tax& tax, std::chrono::system_clock::time_point now,
                                const AppLocalizations& messages) {
  const std::int64_t micros = ticketPreviewMicros(now);
  // Being switched off comes first: an inactive tax reads as inactive even when its period is in
  // the future or over.
  if (!tax.isActive) return std::string(messages.sInactivo());
  if (tax.startDate && tax.startDate->microsecondsSinceEpoch() > micros) return "Futuro";
  if (tax.endDate && tax.endDate->microsecondsSinceEpoch() < micros) return "Expirado";
  return {};
}

}  // namespace tarvex
