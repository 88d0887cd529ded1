// SPDX-License-Identifier: MIT
#include "core/printing/ticket_config.h"

#include <algorithm>
#include <functional>

#include <nlohmann/json.hpp>

#include "core/l10n/app_localizations.h"

namespace tarvex {
namespace {

using TicketJson = nlohmann::ordered_json;

// The first of equal values stays and the order is kept: a, b, a becomes a, b. The search looks
// only at `kept`, so a value already moved out of `values` is never compared. Each value is
// compared with those kept so far, which suits short lists.
template <class T>
std::vector<T> withoutRepeats(std::vector<T> values) {
  std::vector<T> kept;
  kept.reserve(values.size());
  for (T& value : values)
    if (std::find(kept.begin(), kept.end(), value) == kept.end()) kept.push_back(std::move(value));
  return kept;
}

// One direction is enough only because sizes match and neither side repeats a value. With repeats,
// {a, a} and {a, b} would pass as equal.
template <class T>
bool sameSet(const std::vector<T>& a, const std::vector<T>& b) {
  if (a.size() != b.size()) return false;  // both are free of repeats
  return std::all_of(a.begin(), a.end(), [&](const T& value) { return std::find(b.begin(), b.end(), value) != b.end(); });
}

// Thrown while reading a stored layout: the whole text is abandoned.
struct UnusableTicketJson {};

// A present member of another type than `accepts` abandons the text; a
// missing or null one is as if empty.
const TicketJson* member(const TicketJson& object, const char* key, bool (TicketJson::*accepts)() const noexcept) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return nullptr;
  // `accepts` is one of the JSON type tests, such as is_array, called on the member found. The
  // pointer returned below points into `object` and is good only as long as that is.
  if (!((*found).*accepts)()) throw UnusableTicketJson{};
  return &*found;
}

std::vector<TicketElement> storedElements(const TicketJson& object, const char* key) {
  std::vector<TicketElement> elements;
  const TicketJson* list = member(object, key, &TicketJson::is_array);
  if (list == nullptr) return elements;
  for (const TicketJson& entry : *list) {
    if (!entry.is_string()) throw UnusableTicketJson{};
    // A name no element has is passed over, while an entry that is not text gives up the whole
    // layout: ["logo", "xyz", "logo"] yields just logo, ["logo", 7] throws.
    if (const auto element = ticketElementFromName(entry.get_ref<const std::string&>())) elements.push_back(*element);
  }
  return withoutRepeats(std::move(elements));
}

TicketConfig readTicketConfig(const TicketJson& object) {
  std::vector<TicketElement> order = storedElements(object, "order");
  // Completes the order, so that an element missing from the stored text can still be printed. A
  // stored [total, logo] becomes total, logo, then the other thirteen in default order.
  for (TicketElement element : kTicketElements)
    if (std::find(order.begin(), order.end(), element) == order.end()) order.push_back(element);
  std::vector<TicketElement> disabled = storedElements(object, "disabled");

  std::vector<std::string> taxIds;
  if (const TicketJson* list = member(object, "visibleTaxIds", &TicketJson::is_array)) {
    // Milder than storedElements: an entry that is not text is skipped here and the rest of the
    // layout survives.
    for (const TicketJson& entry : *list)
      if (entry.is_string()) taxIds.push_back(entry.get<std::string>());
  }
  std::string thankYou;
  if (const TicketJson* text = member(object, "thankYouMessage", &TicketJson::is_string)) thankYou = text->get<std::string>();
  // Stays without a value when the key is missing, which leaves the choice of width to
  // ticketPaperWidthFromName.
  std::optional<std::string> paper;
  if (const TicketJson* text = member(object, "paperWidth", &TicketJson::is_string)) paper = text->get<std::string>();
  return TicketConfig(std::move(order), std::move(disabled), std::move(taxIds), std::move(thankYou),
                      ticketPaperWidthFromName(paper));
}

template <class T, class Name>
std::string listText(const std::vector<T>& values, const char* open, const char* close, Name name) {
  std::string text = open;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += ", ";
    text += name(values[i]);
  }
  return text + close;
}

std::string elementText(TicketElement element) { return "TicketElement." + std::string(ticketElementName(element)); }

}  // namespace

TicketConfig::TicketConfig() : order_(kTicketElements.begin(), kTicketElements.end()) {}

// Only the two sets lose their repeats. `order` is taken as it comes, so completeness is up to the
// caller; readTicketConfig sees to it before it gets here.
TicketConfig::TicketConfig(std::vector<TicketElement> order, std::vector<TicketElement> disabled,
                           std::vector<std::string> visibleTaxIds, std::string thankYouMessage,
                           TicketPaperWidth paperWidth)
    : order_(std::move(order)),
      disabled_(withoutRepeats(std::move(disabled))),
      visibleTaxIds_(withoutRepeats(std::move(visibleTaxIds))),
      thankYouMessage_(std::move(thankYouMessage)),
      paperWidth_(paperWidth) {}

// `changes` is a copy of its own, so its fields can be moved out, while the fields left unset are
// copied from this value. An empty thank-you text that is set counts as a change and brings back
// the catalogue's text. The result passes through the constructor, which drops repeats from new
// sets.
TicketConfig TicketConfig::copyWith(Changes changes) const {
  return TicketConfig(changes.order ? std::move(*changes.order) : order_,
                      changes.disabled ? std::move(*changes.disabled) : disabled_,
                      changes.visibleTaxIds ? std::move(*changes.visibleTaxIds) : visibleTaxIds_,
                      changes.thankYouMessage ? std::move(*changes.thankYouMessage) : thankYouMessage_,
                      changes.paperWidth.value_or(paperWidth_));
}

bool TicketConfig::isEnabled(TicketElement element) const {
  // Taxes are switched by the list of visible ids alone; having `taxes` in `disabled_` makes no
  // difference.
  if (element == TicketElement::taxes) return !visibleTaxIds_.empty();
  return std::find(disabled_.begin(), disabled_.end(), element) == disabled_.end();
}

bool TicketConfig::isTaxVisible(std::string_view taxId) const {
  return std::find(visibleTaxIds_.begin(), visibleTaxIds_.end(), taxId) != visibleTaxIds_.end();
}

std::string TicketConfig::effectiveThankYouMessage() const {
  if (!thankYouMessage_.empty()) return thankYouMessage_;
  return std::string(currentL10n()->sGraciasPorSuCompra());
}

std::string TicketConfig::toJson() const {
  TicketJson names = TicketJson::array();
  for (TicketElement element : order_) names.push_back(ticketElementName(element));
  TicketJson off = TicketJson::array();
  for (TicketElement element : disabled_) off.push_back(ticketElementName(element));
  // The ordered JSON type writes keys in the order they are assigned, so the sequence of these
  // lines is the sequence in the stored text.
  TicketJson json;
  json["formatVersion"] = 2;
  json["order"] = std::move(names);
  json["disabled"] = std::move(off);
  json["visibleTaxIds"] = visibleTaxIds_;
  json["thankYouMessage"] = thankYouMessage_;
  json["paperWidth"] = ticketPaperWidthName(paperWidth_);
  // A typed text that is not valid UTF-8 must not make the layout unsavable.
  return json.dump(-1, ' ', false, TicketJson::error_handler_t::replace);
}

TicketConfig TicketConfig::fromJson(std::optional<std::string_view> text) {
  if (!text || text->empty()) return {};
  // With exceptions off, a syntax error gives a discarded value. That is not an object, so the one
  // test below catches broken text as well as a valid array or number.
  const TicketJson json = TicketJson::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (!json.is_object()) return {};
  try {
    return readTicketConfig(json);
  } catch (const UnusableTicketJson&) {
    // Whatever was read before the throw is dropped with it, so a layout is taken as a whole or
    // not at all.
    return {};
  }
}

std::string TicketConfig::toString() const {
  return "TicketConfig(order: " + listText(order_, "[", "]", elementText) +
         ", disabled: " + listText(disabled_, "{", "}", elementText) +
         ", visibleTaxIds: " + listText(visibleTaxIds_, "{", "}", [](const std::string& id) { return id; }) +
         ", thankYouMessage: " + thankYouMessage_ + ", paperWidth: TicketPaperWidth." +
         std::string(ticketPaperWidthName(paperWidth_)) + ")";
}

bool TicketConfig::operator==(const TicketConfig& other) const {
  return order_ == other.order_ && sameSet(disabled_, other.disabled_) &&
         sameSet(visibleTaxIds_, other.visibleTaxIds_) && thankYouMessage_ == other.thankYouMessage_ &&
         paperWidth_ == other.paperWidth_;
}

// Must agree with operator==: values that compare equal have to give the same hash. The element
// order therefore counts, and the order inside the two sets does not.
std::size_t TicketConfig::hash() const noexcept {
  std::size_t seed = 0;
  // Each step depends on the seed so far, so the fields must be mixed in a fixed sequence.
  const auto mix = [&seed](std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
  for (TicketElement element : order_) mix(static_cast<std::size_t>(element));
  // The sets' members in any order: summed, so insertion order does not count.
  std::size_t disabledSum = 0;
  for (TicketElement element : disabled_) disabledSum += std::hash<int>{}(static_cast<int>(element)) * 0x100000001b3ULL;
  mix(disabledSum);
  std::size_t taxSum = 0;
  for (const std::string& id : visibleTaxIds_) taxSum += std::hash<std::string>{}(id);
  mix(taxSum);
  mix(std::hash<std::string>{}(thankYouMessage_));
  mix(static_cast<std::size_t>(paperWidth_));
  return seed;
}

}  // namespace tarvex
