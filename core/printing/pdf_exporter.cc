// SPDX-License-Identifier: MIT
#include "core/printing/pdf_exporter.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "core/l10n/app_localizations.h"
#include "core/printing/export_local_time.h"
#include "core/values/format_real.h"

namespace tarvex {
namespace {

// Lays a table out with Pango and draws it with Cairo into a PDF held in memory. build() finds the
// column count and feeds the header and rows, as texts, to a PdfTableWriter. The writer measures
// all cells of a row before drawing, then lets the row stay, moves it to a new page or cuts it. y_
// is the running position down the page, and tableTop_ marks where rows begin below the heading.
// The bytes are complete once the writer is gone and the surface is finished.
constexpr double kPdfPageWidth = 595.28;  // A4 portrait, in points
constexpr double kPdfPageHeight = 841.89;
constexpr double kPdfMargin = 32;
constexpr double kPdfCellPadding = 6;
constexpr double kPdfBorderWidth = 0.5;
constexpr double kPdfSubtitleGap = 4;
constexpr double kPdfDividerGap = 8;
constexpr double kPdfTableGap = 6;
constexpr double kPdfTitleSize = 14;
constexpr double kPdfTextSize = 9;
// The PDF standard font's family; fontconfig gives its metric twin.
constexpr const char* kPdfFontFamily = "Helvetica";

// Pango measures in integer units, 1024 to the point, so 13312 gives 13.
double pdfPoints(int pangoUnits) { return static_cast<double>(pangoUnits) / PANGO_SCALE; }

struct PdfFontDeleter {
  void operator()(PangoFontDescription* font) const { pango_font_description_free(font); }
};
using PdfFont = std::unique_ptr<PangoFontDescription, PdfFontDeleter>;

PdfFont pdfFont(double size, bool bold) {
  PdfFont font(pango_font_description_new());
  pango_font_description_set_family(font.get(), kPdfFontFamily);
  pango_font_description_set_weight(font.get(), bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  // Absolute: in the surface's units, which are points.
  pango_font_description_set_absolute_size(font.get(), size * PANGO_SCALE);
  return font;
}

struct PdfLayoutDeleter {
  void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
using PdfLayout = std::unique_ptr<PangoLayout, PdfLayoutDeleter>;

// One laid-out line of a cell: where it starts and ends below the cell's
// text top, its baseline there and its indent.
struct PdfLine {
  // Belongs to the cell's layout, so it is valid only while that layout lives unchanged.
  PangoLayoutLine* line;
  double top, bottom, baseline, x;
};

// Moving a cell moves the pointer to the layout and not the layout itself, so the line pointers
// stay valid when cells go into a vector.
struct PdfCell {
  PdfLayout layout;
  std::vector<PdfLine> lines;
  double height = 0;
};

// Cairo hands over the document piece by piece, and closure is the vector that build() returns.
cairo_status_t appendPdfBytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* bytes = static_cast<std::vector<std::uint8_t>*>(closure);
  bytes->insert(bytes->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

// Owns its Pango context and fonts but borrows the cairo context, title and subtitle, which must
// outlive it because each new page draws the heading again.
class PdfTableWriter {
 public:
  // The columns share the 531.28 points between the margins equally, so four get 132.82 each. Zero
  // columns get width 0, which avoids the division.
  PdfTableWriter(cairo_t* cr, std::size_t columns, const std::optional<std::string>& title,
                 const std::optional<std::string>& subtitle)
      : cr_(cr),
        context_(pango_cairo_create_context(cr)),
        title_(title),
        subtitle_(subtitle),
        titleFont_(pdfFont(kPdfTitleSize, true)),
        textFont_(pdfFont(kPdfTextSize, false)),
        boldFont_(pdfFont(kPdfTextSize, true)),
        columnWidth_(columns == 0 ? 0 : (kPdfPageWidth - 2 * kPdfMargin) / static_cast<double>(columns)) {
    // Runs in the body because drawing the heading needs the context and fonts already set up.
    startPage();
  }
  ~PdfTableWriter() { g_object_unref(context_); }
  PdfTableWriter(const PdfTableWriter&) = delete;
  PdfTableWriter& operator=(const PdfTableWriter&) = delete;

  // Measures the cells, then loops over the text height still to draw. Each pass draws the rest
  // and returns, turns to a fresh page, or draws a piece and continues on the next page.
  void writeRow(const std::vector<std::string>& texts, bool header) {
    std::vector<PdfCell> cells;
    cells.reserve(texts.size());
    double height = 0;
    for (const std::string& text : texts) {
      cells.push_back(cell(text, header));
      height = std::max(height, cells.back().height);
    }
    double drawn = 0;  // of the row's text height, on earlier pages
    for (;;) {
      // Room for text alone: the padding is taken off here because height and drawn do not include
      // it.
      const double room = kPdfPageHeight - kPdfMargin - y_ - 2 * kPdfCellPadding;
      const double left = height - drawn;
      // The hundredth of a point absorbs floating-point rounding, so a row that fits exactly stays
      // on the page.
      if (left <= room + 0.01) {
        drawPiece(cells, header, drawn, height);
        return;
      }
      // False right after the heading. Turning the page then would gain nothing, since the next
      // page repeats the same heading and offers the same room.
      const bool pageHasRows = y_ > tableTop_ + 0.01;
      // Without title and subtitle, tableTop_ is 32 + 8 + 6 = 46, which leaves 841.89 - 32 - 46 -
      // 12 = 751.89 points of text.
      const double pageRoom = kPdfPageHeight - kPdfMargin - tableTop_ - 2 * kPdfCellPadding;
      if (drawn == 0 && pageHasRows && left <= pageRoom + 0.01) {
        nextPage();  // the whole row fits on a page of its own
        continue;
      }
      double cut = cutBetweenLines(cells, drawn, drawn + room);
      // No line end fits in the room left. Below other rows a fresh page offers more, so that is
      // tried before cutting through a line.
      if (cut <= drawn) {
        if (pageHasRows) {
          nextPage();
          continue;
        }
        cut = drawn + room;  // one line taller than a page: nothing better to do
      }
      drawPiece(cells, header, drawn, cut);
      drawn = cut;
      nextPage();
    }
  }

 private:
  PdfLayout layout(const std::string& text, const PangoFontDescription* font, double width) const {
    PdfLayout made(pango_layout_new(context_));
    pango_layout_set_font_description(made.get(), font);
    pango_layout_set_width(made.get(), static_cast<int>(width * PANGO_SCALE));
    // Breaks between words where possible and inside a word that is wider than the column.
    pango_layout_set_wrap(made.get(), PANGO_WRAP_WORD_CHAR);
    pango_layout_set_text(made.get(), text.data(), static_cast<int>(text.size()));
    return made;
  }

  // Records the range of each line along with the layout, so writeRow() can look for cuts and
  // drawPiece() can draw lines singly. An empty text still has one line, which gives an empty row
  // the height of a line and lets the loop test come last.
  PdfCell cell(const std::string& text, bool header) const {
    PdfCell made{layout(text, header ? boldFont_.get() : textFont_.get(), columnWidth_ - 2 * kPdfCellPadding), {}, 0};
    PangoLayoutIter* iter = pango_layout_get_iter(made.layout.get());
    do {
      int top = 0, bottom = 0;
      // These ranges share out the layout's height among its lines, so they can serve as places to
      // cut.
      pango_layout_iter_get_line_yrange(iter, &top, &bottom);
      PangoRectangle logical;
      pango_layout_iter_get_line_extents(iter, nullptr, &logical);
      made.lines.push_back(PdfLine{pango_layout_iter_get_line_readonly(iter), pdfPoints(top), pdfPoints(bottom),
                                   pdfPoints(pango_layout_iter_get_baseline(iter)), pdfPoints(logical.x)});
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    int width = 0, height = 0;
    pango_layout_get_size(made.layout.get(), &width, &height);
    made.height = pdfPoints(height);
    return made;
  }

  // The lowest line end at or above `limit` that cuts through no cell's line.
  static double cutBetweenLines(const std::vector<PdfCell>& cells, double from, double limit) {
    // Returning from unchanged tells writeRow() that no cut was found.
    double best = from;
    for (const PdfCell& candidateCell : cells) {
      for (const PdfLine& candidate : candidateCell.lines) {
        const double cut = candidate.bottom;
        if (cut <= best || cut > limit) continue;
        // Say one cell's lines end at 10, 20 and 30, another's at 12 and 20, and the limit is 25.
        // The end at 10 runs through the second cell's first line, the one at 20 crosses none, and
        // 30 is past the limit, so the cut is 20.
        const bool clean = std::all_of(cells.begin(), cells.end(), [cut](const PdfCell& c) {
          return std::none_of(c.lines.begin(), c.lines.end(),
                              [cut](const PdfLine& l) { return l.top < cut - 0.01 && l.bottom > cut + 0.01; });
        });
        if (clean) best = cut;
      }
    }
    return best;
  }

  // The part [from, to) of the row's text height, at the current height of the page.
  void drawPiece(const std::vector<PdfCell>& cells, bool header, double from, double to) {
    // Each piece gets full padding above and below, so a row cut in two appears as two closed
    // boxes.
    const double rowHeight = (to - from) + 2 * kPdfCellPadding;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const double x = kPdfMargin + static_cast<double>(i) * columnWidth_;
      cairo_rectangle(cr_, x, y_, columnWidth_, rowHeight);
      if (header) {
        cairo_set_source_rgb(cr_, 0.9, 0.9, 0.9);
        // Keeps the rectangle as the current path, which the border stroke below still needs.
        cairo_fill_preserve(cr_);
      }
      cairo_set_source_rgb(cr_, 0, 0, 0);
      cairo_set_line_width(cr_, kPdfBorderWidth);
      cairo_stroke(cr_);
      for (const PdfLine& line : cells[i].lines) {
        // A line goes to the piece that holds its top. With pieces 0 to 20 and 20 to 30, a line
        // starting at 20 is drawn in the second one and not twice.
        if (line.top < from - 0.01 || line.top >= to - 0.01) continue;
        // A single layout line is drawn from its baseline. Subtracting from brings the first line
        // of a later piece back to the top of its box.
        cairo_move_to(cr_, x + kPdfCellPadding + line.x, y_ + kPdfCellPadding + line.baseline - from);
        pango_cairo_show_layout_line(cr_, line.line);
      }
    }
    y_ += rowHeight;
  }

  // Returns the height of the drawn block and leaves y_ alone, so the caller must add it. A whole
  // layout is drawn from its top left corner, not from a baseline.
  double drawBlock(const std::string& text, const PangoFontDescription* font, double grey) {
    PdfLayout block = layout(text, font, kPdfPageWidth - 2 * kPdfMargin);
    cairo_set_source_rgb(cr_, grey, grey, grey);
    cairo_move_to(cr_, kPdfMargin, y_);
    pango_cairo_show_layout(cr_, block.get());
    int width = 0, height = 0;
    pango_layout_get_size(block.get(), &width, &height);
    return pdfPoints(height);
  }

  void startPage() {
    y_ = kPdfMargin;
    if (title_) y_ += drawBlock(*title_, titleFont_.get(), 0);
    if (subtitle_) {
      if (title_) y_ += kPdfSubtitleGap;
      y_ += drawBlock(*subtitle_, textFont_.get(), 0.4);
    }
    y_ += kPdfDividerGap;
    cairo_set_source_rgb(cr_, 0.6, 0.6, 0.6);
    cairo_set_line_width(cr_, kPdfBorderWidth);
    cairo_move_to(cr_, kPdfMargin, y_);
    cairo_line_to(cr_, kPdfPageWidth - kPdfMargin, y_);
    cairo_stroke(cr_);
    y_ += kPdfTableGap;
    // Set after the heading, whose height depends on how the title and subtitle wrap.
    tableTop_ = y_;
  }

  void nextPage() {
    cairo_show_page(cr_);
    startPage();
  }

  cairo_t* cr_;
  PangoContext* context_;
  const std::optional<std::string>& title_;
  const std::optional<std::string>& subtitle_;
  PdfFont titleFont_, textFont_, boldFont_;
  double columnWidth_;
  double y_ = 0;
  double tableTop_ = 0;
};

// Carries both words so that build() looks them up once per document instead of once per cell.
struct PdfCellTextOf {
  std::string yes, no;
  std::string operator()(std::monostate) const { return {}; }
  std::string operator()(std::int64_t value) const { return formatFixed(static_cast<double>(value), 2); }
  std::string operator()(double value) const { return formatFixed(value, 2); }
  std::string operator()(bool value) const { return value ? yes : no; }
  std::string operator()(ExportDateTime value) const { return exportDayMonthYear(value); }
  std::string operator()(const std::string& value) const { return value; }
};

}  // namespace

std::string pdfCellText(const ExportValue& value) {
  // Truth values are answered here because the visitor below is made with empty words. Other
  // values need no language lookup.
  if (std::holds_alternative<bool>(value)) {
    const auto l10n = currentL10n();
    return std::string(std::get<bool>(value) ? l10n->sSi() : l10n->sNo());
  }
  return std::visit(PdfCellTextOf{}, value);
}

std::vector<std::uint8_t> PdfExporter::build(const ExportTable& table, const std::optional<std::string>& title,
                                             const std::optional<std::string>& subtitle) const {
  // A row may be longer than the header: three headers and a row of five values give five columns,
  // two of them with an empty header.
  std::size_t columns = table.headers.size();
  for (const ExportRow& row : table.rows) columns = std::max(columns, row.size());

  std::vector<std::uint8_t> bytes;
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(appendPdfBytes, &bytes, kPdfPageWidth, kPdfPageHeight);
  if (title) cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, title->c_str());
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Tarvex POS");
  cairo_t* cr = cairo_create(surface);
  {
    // Lives in an inner block so that its Pango context is released before cr is destroyed.
    PdfTableWriter writer(cr, columns, title, subtitle);
    if (columns > 0) {
      const auto l10n = currentL10n();
      PdfCellTextOf textOf{std::string(l10n->sSi()), std::string(l10n->sNo())};
      std::vector<std::string> texts(columns);
      std::copy(table.headers.begin(), table.headers.end(), texts.begin());
      writer.writeRow(texts, true);
      for (const ExportRow& row : table.rows) {
        // The vector is reused, so a short row would otherwise show the previous row's texts in
        // its last columns.
        std::fill(texts.begin(), texts.end(), std::string());
        for (std::size_t c = 0; c < row.size(); ++c) texts[c] = std::visit(textOf, row[c]);
        writer.writeRow(texts, false);
      }
    }
  }
  cairo_destroy(cr);
  // Emits the last page, which no cairo_show_page() call has ended, and sends the remaining bytes
  // to appendPdfBytes().
  cairo_surface_finish(surface);
  // Read after finishing, to include write errors, and before the surface is destroyed. A surface
  // keeps its error status, so one check covers its earlier steps too.
  const cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error(std::string("The PDF document could not be made: ") + cairo_status_to_string(status));
  return bytes;
}

}  // namespace tarvex
