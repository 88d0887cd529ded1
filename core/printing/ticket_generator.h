// SPDX-License-Identifier: MIT
#pragma once
// Receipt tickets: a stored sale, or the open cart as a pre-sale, as a PDF of
// exactly one page, as wide as the configured roll and as tall as its
// content. The elements print in the configuration's order; a dashed line
// separates consecutive elements of different groups.
#include <cairo.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/printing/ticket_config.h"

namespace tarvex {

class AppLocalizations;

/// The business's texts and logo; a text is left out only when it is
/// missing (an empty one prints an empty line, or its message's bare prefix).
struct TicketBusiness {
  std::optional<std::string> name{};
  std::optional<std::string> address{};
  std::optional<std::string> phone{};
  std::optional<std::string> taxId{};
  /// PNG bytes (the stored logo is always re-encoded as PNG); bytes that are
  /// not a PNG image print no logo.
  std::optional<std::vector<std::uint8_t>> logo{};
};

/// One tax of a sale or a cart: its id, name, rate in percent and amount.
struct TicketTaxLine {
  std::string taxId;
  std::string name;
  double rate = 0;
  double amount = 0;
};

/// The figures of a sale as its ticket prints them.
struct TicketSale {
  std::string id;
  /// The payment method as the customer reads it (its display name).
  std::string paymentMethod;
  std::chrono::system_clock::time_point createdAt;
  double total = 0;
  double taxAmount = 0;
  double taxRate = 0;
  double amountPaid = 0;
  double change = 0;
  /// None for a sale stored without a breakdown.
  std::optional<std::vector<TicketTaxLine>> taxBreakdown;
};

struct TicketSaleItem {
  std::string productId;
  std::int64_t quantity = 0;
  double total = 0;
};

struct TicketProduct {
  std::string id;
  std::string name;
};

/// A line of the open cart.
struct PreSaleTicketLine {
  std::string productName;
  std::int64_t quantity = 0;
  std::string notes;
  double lineSubtotal = 0;
};

/// The colour the ticket's text is drawn in on an image (0 to 1 each).
struct TicketInk {
  double red = 0, green = 0, blue = 0;
};

/// A ticket drawn on a transparent ARGB32 image; the page's size in points.
struct TicketImage {
  std::shared_ptr<cairo_surface_t> surface;
  double pageWidth = 0;
  double pageHeight = 0;
};

/// Texts in the language of `messages`, except the default thank-you text,
/// which is the current language's; dates in local time (05/03/2024 09:07);
/// amounts as messages.sArg0 of the grouped two-decimal amount.
class TicketGenerator {
 public:
  std::vector<std::uint8_t> generateSaleTicket(const TicketBusiness& business, const TicketConfig& config,
                                               const std::vector<TicketSaleItem>& items,
                                               const AppLocalizations& messages,
                                               const std::vector<TicketProduct>& products,
                                               const TicketSale& sale) const;

  /// The page generateSaleTicket prints, laid out the same way, drawn on an
  /// image of `pixelsPerPoint` pixels to the point: what the screens show.
  TicketImage drawSaleTicket(const TicketBusiness& business, const TicketConfig& config,
                             const std::vector<TicketSaleItem>& items, const AppLocalizations& messages,
                             const std::vector<TicketProduct>& products, const TicketSale& sale,
                             double pixelsPerPoint, TicketInk ink) const;

  /// `generatedAt` is the date printed: the moment the cart is printed.
  std::vector<std::uint8_t> generatePreSaleTicket(const TicketBusiness& business, double subtotal, double total,
                                                  const TicketConfig& config, const std::string& instanceName,
                                                  const std::vector<PreSaleTicketLine>& items,
                                                  const AppLocalizations& messages,
                                                  const std::vector<TicketTaxLine>& taxBreakdown,
                                                  std::chrono::system_clock::time_point generatedAt) const;
};

/// "05/03/2024 09:07": day/month/year hour:minute in local time, the year unpadded.
std::string ticketDateText(std::chrono::system_clock::time_point time);
/// A tax rate with as few decimals as it needs, at most two (16, 10.5, 7.25).
std::string ticketRateText(double rate);
/// An item's text cut to `maxChars` characters ("..." in its last three)
/// when longer, and the dot leader that follows it.
struct TicketItemText {
  std::string text;
  std::string dots;
};
TicketItemText ticketItemText(const std::string& text, const TicketPaperMetrics& metrics);

}  // namespace tarvex
