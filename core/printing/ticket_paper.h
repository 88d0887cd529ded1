// SPDX-License-Identifier: MIT
#pragma once
// The receipt roll's width and the printing metrics that belong to it. Font
// and logo sizes are in PDF points; the character counts are counts of
// characters of a text.
#include <optional>
#include <string_view>

#include "core/printing/print_service.h"

namespace tarvex {

enum class TicketPaperWidth { w58, w80 };

struct TicketPaperMetrics {
  int widthMm;            ///< the nominal roll width
  double pageWidth;       ///< points: 57 mm on the 58 mm roll, whose edges do not print
  double margin;          ///< points, on all four sides (5 mm)
  double titleFontSize;   ///< the business name
  double headerFontSize;  ///< the ticket number or the pre-sale heading
  double bodyFontSize;    ///< every other text, separators included
  double noteFontSize;    ///< notes of pre-sale lines
  double logoSize;        ///< width and height of the logo's box
  int maxNameChars;       ///< longest item text before it is shortened
  int lineChars;          ///< characters of an item line, which size its dot leader
  int minDots;            ///< fewest dots of a dot leader
  int separatorLength;    ///< "-" characters of a separator line
};

const TicketPaperMetrics& ticketPaperMetrics(TicketPaperWidth width);
/// The roll's paper for the print service: no height (the printer cuts where
/// the ticket ends), 5 mm margins.
PageFormat ticketPageFormat(TicketPaperWidth width);

/// "w58" or "w80".
std::string_view ticketPaperWidthName(TicketPaperWidth width);
/// The member of that exact name; none or an unknown name gives w80.
TicketPaperWidth ticketPaperWidthFromName(std::optional<std::string_view> name);

}  // namespace tarvex
