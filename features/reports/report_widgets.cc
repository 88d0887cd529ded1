// SPDX-License-Identifier: MIT
#include "features/reports/report_widgets.h"

#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include <algorithm>

#include "features/common/icons/icon_glyph.h"
#include "features/common/layout/card_list_parts.h"
#include "features/common/layout/placeholders.h"
#include "features/common/theme/component_css.h"
#include "features/common/theme/text_style.h"
#include "features/reports/report_icons.h"
#include "presentation/reports/chart_grid_layout.h"

namespace tarvex {
namespace {

// Draws the frame the report tabs share: section headers, titled cards, the card grid and the
// boxes shown in place of a chart. The rules here style the classes that the constructors and
// builders below add, and the `box.` selectors match only box widgets. reportCardHead() makes the
// title row for both kinds of card. ReportChartCard goes on to add a description and the chart,
// while reportListCard() returns a card with just its head, for the caller to pack rows into.
// ReportChartGrid measures its cards and works out where each one goes.
const ComponentCss reportWidgetsCss("report_widgets", R"(
.report-section-icon { background-color: alpha(@primary_container, 0.3); border-radius: 8px; padding: 8px; color: @primary; }
.report-section-title { font-family: "Poppins"; font-size: 16px; font-weight: 700; color: @on_surface; }
.report-section-subtitle { font-size: 12px; color: @on_surface_variant; }
box.report-chart-card { background-color: @surface; border: 1px solid alpha(@outline_variant, 0.3); border-radius: 12px; padding: 16px; }
.report-chart-title { color: @on_surface; font-weight: 600; }
.report-chart-card-icon { color: @primary; }
box.report-chart-description { background-color: alpha(@primary_container, 0.15); border-radius: 8px; padding: 8px; }
.report-chart-description label { font-size: 11px; color: @on_surface_variant; }
.report-chart-message { color: @on_surface_variant; }
.report-count-pill { background-color: alpha(@primary, 0.1); border-radius: 10px; padding: 2px 8px; font-weight: 700; color: @primary; }
.report-chart-card-icon.error { color: @error; }
.report-count-pill.error { background-color: alpha(@error, 0.1); color: @error; }
)");

// A chart card's icon and title; an ellipsized title gives up its width.
Gtk::Box* reportCardHead(const std::string& title, int icon, bool ellipsize) {
  // The icon is packed first and the title second; reportListCard() relies on that order to find
  // the icon.
  auto* head = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* glyph = Gtk::make_managed<IconGlyph>(icon, 20);
  glyph->get_style_context()->add_class("report-chart-card-icon");
  head->pack_start(*glyph, Gtk::PACK_SHRINK);
  auto* titleLabel = cardListLabel(title, "report-chart-title");
  applyTextStyle(*titleLabel, TextStyle::titleMedium);
  // An ellipsized label can shrink below the width of its text; without this a long title would
  // set the card's minimum width.
  if (ellipsize) titleLabel->set_ellipsize(Pango::ELLIPSIZE_END);
  head->pack_start(*titleLabel, Gtk::PACK_EXPAND_WIDGET);
  return head;
}

}  // namespace

ReportSectionHeader::ReportSectionHeader(int icon, const std::string& title, const std::string& subtitle)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 12) {
  set_name("report-section-header");
  auto* glyph = Gtk::make_managed<IconGlyph>(icon, 20);
  glyph->get_style_context()->add_class("report-section-icon");
  glyph->set_valign(Gtk::ALIGN_CENTER);
  pack_start(*glyph, Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  texts->pack_start(*cardListLabel(title, "report-section-title"), Gtk::PACK_SHRINK);
  auto* sub = cardListLabel(subtitle, "report-section-subtitle");
  // Wrapping lets a long subtitle take more lines instead of widening the tab.
  sub->set_line_wrap(true);
  texts->pack_start(*sub, Gtk::PACK_SHRINK);
  pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  set_margin_top(8);
}

ReportChartCard::ReportChartCard(const std::string& title, int icon, const std::string& description,
                                 Gtk::Widget& child)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 10) {
  get_style_context()->add_class("report-chart-card");
  pack_start(*reportCardHead(title, icon, true), Gtk::PACK_SHRINK);
  auto* about = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  about->get_style_context()->add_class("report-chart-description");
  about->pack_start(*Gtk::make_managed<IconGlyph>(reportIcon("info_outline"), 14), Gtk::PACK_SHRINK);
  auto* text = cardListLabel(description, "report-chart-description-text");
  text->set_line_wrap(true);
  about->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
  pack_start(*about, Gtk::PACK_SHRINK);
  // The child keeps its requested height and, being managed, is deleted together with the card.
  pack_start(child, Gtk::PACK_SHRINK);
}

ReportChartGrid::ReportChartGrid() { set_name("report-chart-grid"); }

int ReportChartGrid::place(int width, std::vector<Placement>& placements) const {
  // Works in two passes: the first finds the tallest card of each row, the second places the cards
  // once the row tops are known. With a spacing of 16, heights 200 and 260 in row 0 and 180 in row
  // 1 give row tops 0 and 276 and a total of 456.
  const auto slots = chartGridSlots(static_cast<int>(items().size()), width);
  std::vector<int> rowHeights;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    // One push is enough only because slot rows start at 0 and rise by at most one from card to
    // card; a skipped row number would index past the end below.
    if (static_cast<int>(rowHeights.size()) <= slots[i].row) rowHeights.push_back(0);
    // Height is measured at the slot's own width, since wrapped text grows taller in a narrower
    // card.
    rowHeights[slots[i].row] = std::max(rowHeights[slots[i].row], heightFor(*items()[i], slots[i].width));
  }
  std::vector<int> rowTop(rowHeights.size(), 0);
  for (std::size_t row = 1; row < rowHeights.size(); ++row)
    rowTop[row] = rowTop[row - 1] + rowHeights[row - 1] + kChartGridSpacing;
  // Each card keeps its own height rather than the row's, so a shorter one lines up at the top
  // with space left beneath it.
  for (std::size_t i = 0; i < slots.size(); ++i)
    placements.push_back({items()[i], slots[i].x, rowTop[slots[i].row], slots[i].width,
                          heightFor(*items()[i], slots[i].width)});
  // With no cards there is no last row to read, so the height is 0.
  return rowHeights.empty() ? 0 : rowTop.back() + rowHeights.back();
}

Gtk::Widget* reportChartMessage(const std::string& text, int height) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->get_style_context()->add_class("report-chart-message");
  label->set_line_wrap(true);
  label->set_justify(Gtk::JUSTIFY_CENTER);
  // The height is a minimum, so a message that wraps onto many lines can still make the box
  // taller.
  label->set_size_request(-1, height);
  label->set_name("report-chart-message");
  return label;
}

Gtk::Widget* reportChartLoading(int height) { return runningSpinner({}, 32, height); }

Gtk::Box* reportListCard(const std::string& title, int icon, std::size_t count, const char* tone) {
  auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  card->get_style_context()->add_class("report-chart-card");
  Gtk::Box* head = reportCardHead(title, icon, false);
  // The front child is the icon. The tone is added as a second class, and the two-class `.error`
  // selectors outrank the plain ones; a tone with no rule of its own leaves the colours unchanged.
  if (tone != nullptr) head->get_children().front()->get_style_context()->add_class(tone);
  // A count of 0 shows no pill at all rather than a "0".
  if (count > 0) {
    auto* pill = cardListLabel(std::to_string(count), "report-count-pill");
    pill->set_name("report-count-pill");
    if (tone != nullptr) pill->get_style_context()->add_class(tone);
    // Packed from the end, the pill sits at the right edge while the expanding title fills the
    // space between.
    head->pack_end(*pill, Gtk::PACK_SHRINK);
  }
  card->pack_start(*head, Gtk::PACK_SHRINK);
  return card;
}

}  // namespace tarvex
