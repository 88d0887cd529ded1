// SPDX-License-Identifier: MIT
#pragma once
// What the ticket settings preview shows: a fixed sample sale filled into the
// current layout, its taxes as they would apply on the sample's date, and the
// preview's sizes for the roll.
#include <chrono>
#include <string>
#include <vector>

#include "core/printing/ticket_config.h"
#include "core/printing/ticket_generator.h"
#include "data/tables/taxes.h"

namespace tarvex {

class AppLocalizations;

/// 10 September 2026, 14:30 local time: the sample sale's date.
std::chrono::system_clock::time_point ticketPreviewDate();

/// Active taxes whose period (either end open) holds `at`, in list order.
std::vector<Tax> ticketApplicableTaxes(const std::vector<Tax>& taxes, std::chrono::system_clock::time_point at);

/// The sample sale: ticket "001", cash, three lines; a subtotal of their sum
/// (16.00 on either roll, which only changes the drawing), every applicable
/// tax added to the total and the visible ones listed; 20.00 received, 4.00
/// change.
struct TicketPreviewSample {
  TicketSale sale;
  std::vector<TicketSaleItem> items;
  std::vector<TicketProduct> products;
};
TicketPreviewSample ticketPreviewSample(const TicketConfig& config, const std::vector<Tax>& taxes,
                                        const AppLocalizations& messages);

/// The preview card's width in logical pixels: 3.5 × the roll's width in mm.
double ticketPreviewCardWidth(TicketPaperWidth width);

/// A tax's state in the settings list: "Inactive" (translated), "Futuro",
/// "Expirado", or empty for one that applies now.
std::string ticketTaxStatusText(const Tax& tax, std::chrono::system_clock::time_point now,
                                const AppLocalizations& messages);

}  // namespace tarvex
