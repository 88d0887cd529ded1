// SPDX-License-Identifier: MIT
#pragma once
// The fifteen things a receipt ticket can print, in their default order, and
// the group each belongs to: a separator line is printed wherever two
// consecutive printed elements belong to different groups.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tarvex {

enum class TicketElement {
  logo,
  businessName,
  businessAddress,
  businessPhone,
  businessTaxId,
  ticketNumber,
  date,
  paymentMethod,
  items,
  subtotal,
  taxes,
  total,
  received,
  change,
  thankYouMessage,
};

enum class TicketElementGroup { header, saleInfo, items, totals };

/// Every element in declaration order, which is the default printing order.
inline constexpr std::array<TicketElement, 15> kTicketElements = {
    TicketElement::logo,          TicketElement::businessName, TicketElement::businessAddress,
    TicketElement::businessPhone, TicketElement::businessTaxId, TicketElement::ticketNumber,
    TicketElement::date,          TicketElement::paymentMethod, TicketElement::items,
    TicketElement::subtotal,      TicketElement::taxes,         TicketElement::total,
    TicketElement::received,      TicketElement::change,        TicketElement::thankYouMessage};

/// The member's name ("businessName"): how it is stored and compared.
std::string_view ticketElementName(TicketElement element);
/// The member of that exact name (case-sensitive), or none.
std::optional<TicketElement> ticketElementFromName(std::string_view name);
/// Elements 0-4 the header, 5-7 the sale information, 8 the items, 9-14 the totals.
TicketElementGroup ticketElementGroup(TicketElement element);
/// Its label in the settings list, in the current language.
std::string ticketElementLabel(TicketElement element);

}  // namespace tarvex
