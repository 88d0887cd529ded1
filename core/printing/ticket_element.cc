// SPDX-License-Identifier: MIT
#include "core/printing/ticket_element.h"

#include "core/l10n/app_localizations.h"

namespace tarvex {
namespace {

// Ties each ticket element to its stored name, its separator group and its label. The names stand
// in the enum's declaration order, so an element's number is its index here, and a name found at
// an index leads back to the element through kTicketElements. The group is worked out from the
// same numbers. A member added or moved in the enum therefore needs the same change in this table
// and a look at the group limits.
constexpr std::array<std::string_view, kTicketElements.size()> kTicketElementNames = {
    "logo",  "businessName",  "businessAddress", "businessPhone", "businessTaxId",
    "ticketNumber", "date",   "paymentMethod",   "items",         "subtotal",
    "taxes", "total",         "received",        "change",        "thankYouMessage"};

}  // namespace

std::string_view ticketElementName(TicketElement element) {
  // at() throws std::out_of_range for a number that belongs to no element.
  return kTicketElementNames.at(static_cast<std::size_t>(element));
}

std::optional<TicketElement> ticketElementFromName(std::string_view name) {
  for (std::size_t i = 0; i < kTicketElementNames.size(); ++i)
    if (kTicketElementNames[i] == name) return kTicketElements[i];
  return std::nullopt;
}

TicketElementGroup ticketElementGroup(TicketElement element) {
  const auto index = static_cast<int>(element);
  // The tests run upwards, each limit included: date is 6, above businessTaxId at 4 and not above
  // paymentMethod at 7, so it is sale information.
  if (index <= static_cast<int>(TicketElement::businessTaxId)) return TicketElementGroup::header;
  if (index <= static_cast<int>(TicketElement::paymentMethod)) return TicketElementGroup::saleInfo;
  if (element == TicketElement::items) return TicketElementGroup::items;
  return TicketElementGroup::totals;
}

std::string ticketElementLabel(TicketElement element) {
  const auto l10n = currentL10n();
  switch (element) {
    case TicketElement::logo:
      return std::string(l10n->sLogo());
    case TicketElement::businessName:
      return std::string(l10n->sNombreDelNegocio());
    case TicketElement::businessAddress:
      return std::string(l10n->sDireccion());
    case TicketElement::businessPhone:
      return std::string(l10n->sTelefono());
    case TicketElement::businessTaxId:
      return std::string(l10n->sRucNit());
    case TicketElement::ticketNumber:
      return std::string(l10n->sNDeTicket());
    case TicketElement::date:
      return std::string(l10n->sFecha());
    case TicketElement::paymentMethod:
      return std::string(l10n->sMetodoDePago2());
    case TicketElement::items:
      return std::string(l10n->sArticulos());
    case TicketElement::subtotal:
      return std::string(l10n->sSubtotal());
    case TicketElement::taxes:
      return std::string(l10n->ticketTaxesDefault());
    case TicketElement::total:
      return std::string(l10n->sTotal());
    case TicketElement::received:
      return std::string(l10n->sRecibido());
    case TicketElement::change:
      return std::string(l10n->sCambio());
    case TicketElement::thankYouMessage:
      return std::string(l10n->sMensajeDeAgradecimiento());
  }
  // Reached only by a value that is none of the members. Without a default case the compiler can
  // warn when a new member has no label.
  return {};
}

}  // namespace tarvex
