// SPDX-License-Identifier: MIT
#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>
#include <pangomm/layout.h>

#include <cmath>

#include "core/l10n/app_localizations.h"
#include "features/common/color/colour_drawing.h"
#include "features/common/theme/component_css.h"
#include "features/reports/chart_bars.h"
#include "features/reports/report_charts.h"
#include "features/reports/report_tab_parts.h"
#include "presentation/reports/bar_chart_data.h"
#include "presentation/theme/theme_tokens.h"

namespace tarvex {
namespace {

// Draws a ranking of products, each row holding a rank badge, a name and quantity over a bar, and
// the revenue. The chart's constructor does the work: figureOr receives the rows and a builder,
// which turns loaded data into a vertical list through topProductRanking. RankingRow then works
// out the children's positions from the width it is given. The constructor subscribes to nothing
// itself, so new data calls for a new chart.
constexpr int kBadgeSize = 28;
constexpr int kRankingGap = 12;

const ComponentCss topProductsCss("top_products_bar_chart", R"(
.top-product-name { font-size: 13px; font-weight: 600; color: @on_surface; }
.top-product-quantity { font-size: 12px; font-weight: 700; color: @primary; }
.top-product-revenue { font-size: 12px; font-weight: 600; color: @on_surface_variant; }
)");

// A circle with the rank: gold, silver and bronze for the podium.
class RankBadge : public Gtk::DrawingArea {
 public:
  // The numeral has its own colour so that a rank without a medal can pair a container tint with a
  // more legible number.
  RankBadge(int rank, Argb colour, Argb number) : rank_(rank), colour_(colour), number_(number) {
    set_size_request(kBadgeSize, kBadgeSize);
    set_valign(Gtk::ALIGN_CENTER);
  }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const double c = kBadgeSize / 2.0;
    // The radius gives up 0.75, half the 1.5 line width, so the outline isn't clipped: 14 - 0.75 =
    // 13.25, and the stroke's outer edge lands on 14.
    cr->arc(c, get_allocated_height() / 2.0, c - 0.75, 0, 2 * M_PI);
    setSourceArgb(cr, withOpacity(colour_, 0.2));
    // Keeps the path, which a plain fill would clear, so that the stroke below can outline the
    // same circle.
    cr->fill_preserve();
    setSourceArgb(cr, colour_);
    cr->set_line_width(1.5);
    cr->stroke();
    auto layout = create_pango_layout(std::to_string(rank_));
    Pango::FontDescription font("Poppins Bold");
    // An absolute size is in device units times PANGO_SCALE, so the numeral is sized at 12
    // whatever the font resolution, and fits the fixed circle.
    font.set_absolute_size(12 * PANGO_SCALE);
    layout->set_font_description(font);
    int w = 0;
    int h = 0;
    layout->get_pixel_size(w, h);
    setSourceArgb(cr, number_);
    // The layout is drawn from its top-left corner, so half its measured size comes off the centre
    // on both axes.
    cr->move_to(c - w / 2.0, get_allocated_height() / 2.0 - h / 2.0);
    layout->show_in_cairo_context(cr);
    return true;
  }

 private:
  int rank_;
  Argb colour_;
  Argb number_;
};

// The badge, the name with its quantity over the bar, and the revenue in a
// slot that narrows below 420 wide.
class RankingRow : public WidthLayout {
 public:
  RankingRow(Gtk::Widget& badge, Gtk::Widget& middle, Gtk::Widget& revenue)
      : badge_(&badge), middle_(&middle), revenue_(&revenue) {
    // The layout receives the children here; the pointers are kept so that place can tell them
    // apart by role.
    append(badge);
    append(middle);
    append(revenue);
  }

 protected:
  // Returns the row's height for a given width and adds one placement per child. It changes no
  // state, so it can be asked about several widths.
  int place(int width, std::vector<Placement>& placements) const override {
    const int slot = rankingRevenueSlot(width);
    // The badge and the revenue slot are served first and the middle takes the rest. If the slot
    // came to 90 in a row 400 wide, the middle would get 400 - 28 - 90 - 24 = 258. The floor of 1
    // keeps the width positive in a very narrow row.
    const int middleWidth = std::max(1, width - kBadgeSize - slot - 2 * kRankingGap);
    // The tallest child sets the height and each child is centred in it: in a row 40 high the
    // badge starts at (40 - 28) / 2 = 6.
    const int height = std::max({kBadgeSize, heightFor(*middle_, middleWidth), heightFor(*revenue_, slot)});
    placements.push_back({badge_, 0, (height - kBadgeSize) / 2, kBadgeSize, kBadgeSize});
    const int middleHeight = heightFor(*middle_, middleWidth);
    placements.push_back({middle_, kBadgeSize + kRankingGap, (height - middleHeight) / 2, middleWidth, middleHeight});
    const int revenueHeight = heightFor(*revenue_, slot);
    // Measured from the right edge, so the revenues line up in rows of equal width.
    placements.push_back({revenue_, width - slot, (height - revenueHeight) / 2, slot, revenueHeight});
    return height;
  }
  // At 200 wide, 148 remain for the middle and the revenue slot together after the badge and both
  // gaps.
  int minimumWidth() const override { return 200; }

 private:
  Gtk::Widget* badge_;
  Gtk::Widget* middle_;
  Gtk::Widget* revenue_;
};

}  // namespace

TopProductsBarChart::TopProductsBarChart(ProviderContainer& container, const AsyncValue<std::vector<TopProduct>>& rows)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0) {
  set_name("top-products-chart");
  const auto l10n = currentL10n();
  // Null stands for rows that hold no value. The same height serves figureOr and the empty
  // message, so the two agree on the space they take.
  const int height = topProductsChartHeight(rows.hasValue() ? &rows.value() : nullptr);
  // The builder captures locals by reference, so it has to run within this statement and must not
  // be stored.
  pack_start(*figureOr(rows, std::string(l10n->sErrorAlCargarDatos()), height,
                       [&](const std::vector<TopProduct>& data) -> Gtk::Widget* {
                         if (auto empty = topProductsEmptyMessage(data, *l10n)) return reportChartMessage(*empty, height);
                         const ThemeBrightness brightness = installedBrightness();
                         const Argb primary = themeColour("primary", brightness);
                         const Argb containerColour = themeColour("primary_container", brightness);
                         const Argb muted = themeColour("on_surface_variant", brightness);
                         auto* list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
                         for (const RankedProduct& product : topProductRanking(data)) {
                           // Without a medal the three parts fall back to different colours: the
                           // container tint for the circle, the muted tone for its number and
                           // primary for the bar.
                           const Argb badgeColour = product.medal.value_or(containerColour);
                           auto* badge = Gtk::make_managed<RankBadge>(product.rank, badgeColour,
                                                                      product.medal.value_or(muted));
                           auto* middle = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
                           auto* head = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
                           auto* name = reportLabel(product.name, "top-product-name");
                           // The name gives way when space is short, while the quantity keeps its
                           // natural width at the end of the line.
                           name->set_ellipsize(Pango::ELLIPSIZE_END);
                           name->set_tooltip_text(product.name);
                           head->pack_start(*name, Gtk::PACK_EXPAND_WIDGET);
                           auto* quantity = reportLabel(l10n->sArg0U(product.quantity), "top-product-quantity");
                           quantity->set_name("top-product-quantity");
                           head->pack_end(*quantity, Gtk::PACK_SHRINK);
                           middle->pack_start(*head, Gtk::PACK_SHRINK);
                           middle->pack_start(*Gtk::make_managed<ChartHorizontalBar>(
                                                  product.fraction, product.medal.value_or(primary),
                                                  withOpacity(primary, 0.1)),
                                              Gtk::PACK_SHRINK);
                           Gtk::Widget* revenue = reportMoneyText(container, product.revenue, "top-product-revenue", 1);
                           auto* row = Gtk::make_managed<RankingRow>(*badge, *middle, *revenue);
                           row->set_name("top-product-" + std::to_string(product.rank));
                           list->pack_start(*row, Gtk::PACK_SHRINK);
                         }
                         return list;
                       }),
             Gtk::PACK_SHRINK);
}

}  // namespace tarvex
