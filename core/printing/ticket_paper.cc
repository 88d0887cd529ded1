// SPDX-License-Identifier: MIT
#include "core/printing/ticket_paper.h"

namespace tarvex {
namespace {

// Keeps one fixed set of metrics for each roll width and picks between them. ticketPaperMetrics
// makes the choice, and ticketPageFormat takes its width and margin from the same set, so page and
// layout agree. Lengths start in millimetres and become points at 72 to the inch of 25.4 mm: 57 mm
// gives about 161.6 points.
constexpr double kPointsPerMm = 72.0 / 25.4;

// A name of 14 characters plus the 4 fewest dots makes exactly the 18 of lineChars, so changing
// one of the three upsets that fit.
const TicketPaperMetrics kNarrowRoll{.widthMm = 58,
                                     .pageWidth = 57 * kPointsPerMm,
                                     .margin = 5 * kPointsPerMm,
                                     .titleFontSize = 12,
                                     .headerFontSize = 9,
                                     .bodyFontSize = 8,
                                     .noteFontSize = 7,
                                     .logoSize = 64,
                                     .maxNameChars = 14,
                                     .lineChars = 18,
                                     .minDots = 4,
                                     .separatorLength = 40};

const TicketPaperMetrics kWideRoll{.widthMm = 80,
                                   .pageWidth = 80 * kPointsPerMm,
                                   .margin = 5 * kPointsPerMm,
                                   .titleFontSize = 14,
                                   .headerFontSize = 10,
                                   .bodyFontSize = 9,
                                   .noteFontSize = 8,
                                   .logoSize = 80,
                                   .maxNameChars = 20,
                                   .lineChars = 30,
                                   .minDots = 2,
                                   .separatorLength = 31};

}  // namespace

const TicketPaperMetrics& ticketPaperMetrics(TicketPaperWidth width) {
  return width == TicketPaperWidth::w58 ? kNarrowRoll : kWideRoll;
}

PageFormat ticketPageFormat(TicketPaperWidth width) {
  const TicketPaperMetrics& metrics = ticketPaperMetrics(width);
  return PageFormat{metrics.pageWidth, std::nullopt, metrics.margin};
}

std::string_view ticketPaperWidthName(TicketPaperWidth width) { return width == TicketPaperWidth::w58 ? "w58" : "w80"; }

// An empty optional compares unequal to "w58", so it needs no test of its own. The match is
// case-sensitive: "W58" gives w80.
TicketPaperWidth ticketPaperWidthFromName(std::optional<std::string_view> name) {
  return name == "w58" ? TicketPaperWidth::w58 : TicketPaperWidth::w80;
}

}  // namespace tarvex
