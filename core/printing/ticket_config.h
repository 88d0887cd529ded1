// SPDX-License-Identifier: MIT
#pragma once
// The receipt ticket's layout as the user configures it, stored as compact
// JSON under the setting "ticketConfig".
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/printing/ticket_element.h"
#include "core/printing/ticket_paper.h"

namespace tarvex {

/// Immutable: every change makes a new value. `disabled` and `visibleTaxIds`
/// are sets that keep their insertion order (the stored JSON lists them in
/// it) and compare as sets.
class TicketConfig {
 public:
  /// Every element in default order, nothing disabled, no tax shown, the
  /// catalogue's thank-you text, the 80 mm roll.
  TicketConfig();
  /// A repeated member of a set is kept once, where it first came.
  TicketConfig(std::vector<TicketElement> order, std::vector<TicketElement> disabled,
               std::vector<std::string> visibleTaxIds, std::string thankYouMessage, TicketPaperWidth paperWidth);

  /// The printing order; a loaded value always holds every element once.
  const std::vector<TicketElement>& order() const { return order_; }
  /// Elements not printed; not consulted for `taxes` (see isEnabled).
  const std::vector<TicketElement>& disabled() const { return disabled_; }
  /// The taxes whose lines are printed; any at all switch `taxes` on.
  const std::vector<std::string>& visibleTaxIds() const { return visibleTaxIds_; }
  /// "" means the catalogue's default.
  const std::string& thankYouMessage() const { return thankYouMessage_; }
  TicketPaperWidth paperWidth() const { return paperWidth_; }

  struct Changes {
    std::optional<std::vector<TicketElement>> order{};
    std::optional<std::vector<TicketElement>> disabled{};
    std::optional<std::vector<std::string>> visibleTaxIds{};
    std::optional<std::string> thankYouMessage{};
    std::optional<TicketPaperWidth> paperWidth{};
  };
  TicketConfig copyWith(Changes changes) const;

  /// For `taxes`: some tax is visible; for any other element: not disabled.
  bool isEnabled(TicketElement element) const;
  bool isTaxVisible(std::string_view taxId) const;
  /// The custom text when it has any character (white space counts), else
  /// sGraciasPorSuCompra of the current language.
  std::string effectiveThankYouMessage() const;

  /// {"formatVersion":2,"order":[...],"disabled":[...],"visibleTaxIds":[...],
  ///  "thankYouMessage":"...","paperWidth":"w80"}, no white space.
  std::string toJson() const;
  /// Never fails: nothing, an empty text, text that is not a JSON object, or
  /// a known key of the wrong type (a non-text element name included) gives
  /// the default value. Unknown element names and non-text tax ids are
  /// skipped; missing elements are appended in default order.
  static TicketConfig fromJson(std::optional<std::string_view> text);

  /// "TicketConfig(order: [...], disabled: {...}, visibleTaxIds: {...},
  /// thankYouMessage: ..., paperWidth: TicketPaperWidth.w80)".
  std::string toString() const;
  bool operator==(const TicketConfig& other) const;
  std::size_t hash() const noexcept;

 private:
  std::vector<TicketElement> order_;
  std::vector<TicketElement> disabled_;
  std::vector<std::string> visibleTaxIds_;
  std::string thankYouMessage_;
  TicketPaperWidth paperWidth_ = TicketPaperWidth::w80;
};

}  // namespace tarvex

template <>
struct std::hash<tarvex::TicketConfig> {
  std::size_t operator()(const tarvex::TicketConfig& config) const noexcept { return config.hash(); }
};
