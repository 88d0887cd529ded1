// SPDX-License-Identifier: MIT
#include "core/printing/ticket_generator.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <unordered_map>

#include "core/l10n/app_localizations.h"
#include "core/printing/export_local_time.h"
#include "core/utils/trim.h"
#include "core/values/format_real.h"
#include "core/values/price_text.h"

namespace tarvex {
namespace {

// The PDF standard font's family, as the table documents use it.
constexpr const char* kTicketFontFamily = "Helvetica";
// This and the lengths below are in points, the unit of the page.
constexpr double kTicketTotalRowPadding = 2;
constexpr double kTicketItemRowPadding = 1;
constexpr double kTicketClosingGap = 8;  // above the thank-you or pre-sale line
constexpr double kTicketNoteIndent = 8;
constexpr double kTicketAmountGap = 4;   // at least, between a row's text and its amount

// Pango measures in whole units of 1/1024 point here: 20480 units are 20 points.
double ticketPoints(int pangoUnits) { return static_cast<double>(pangoUnits) / PANGO_SCALE; }

// Bytes of the form 10xxxxxx continue a character: 0xB1 gives 0x80 and is one, 0xC3 gives 0xC0 and
// starts a character.
bool isUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Counts the bytes that start a character, so "año" is 3 although it takes 4 bytes. The widths in
// characters of a ticket line rely on this.
std::size_t utf8Length(const std::string& text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) { return !isUtf8Continuation(c); }));
}

std::string utf8Prefix(const std::string& text, std::size_t characters) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (isUtf8Continuation(text[i])) continue;
    // Cuts just before the character that would be one too many, never inside one: "año" with 2
    // stops at the "o", at byte 3, and gives "añ". A shorter text runs through and comes back
    // whole.
    if (seen == characters) return text.substr(0, i);
    ++seen;
  }
  return text;
}

// The size is in points.
struct TicketStyle {
  double size;
  bool bold = false;
  bool italic = false;
};

enum class TicketAlign { left, centre };

struct TicketLayoutDeleter {
  void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
using TicketLayout = std::unique_ptr<PangoLayout, TicketLayoutDeleter>;

// Cairo calls this with each piece of PDF it writes; `closure` is the page's bytes_, and the
// pieces are appended in the order they come.
cairo_status_t appendTicketBytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* bytes = static_cast<std::vector<std::uint8_t>*>(closure);
  bytes->insert(bytes->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

// Tracks how far cairo has read into the PNG. The bytes are borrowed and must outlive the reading.
struct TicketPngReader {
  const std::vector<std::uint8_t>* bytes;
  std::size_t offset = 0;
};

cairo_status_t readTicketPng(void* closure, unsigned char* data, unsigned int length) {
  auto* reader = static_cast<TicketPngReader*>(closure);
  // The offset grows only after this test, so it never passes the size and the subtraction cannot
  // wrap. With 10 bytes, offset 8 and 4 asked for, 2 are left, and the read fails without copying.
  if (reader->bytes->size() - reader->offset < length) return CAIRO_STATUS_READ_ERROR;
  std::copy_n(reader->bytes->data() + reader->offset, length, data);
  reader->offset += length;
  return CAIRO_STATUS_SUCCESS;
}

// One page of a ticket: the blocks are laid out first, top to bottom; the
// page then gets their height and they are drawn.
class TicketPage {
 public:
  // The height of 1 is a placeholder, since the real one is known only once the blocks are laid
  // out; finish() sets it. The members are initialised in their declared order, which puts bytes_
  // ahead of the surface that writes to it, the surface ahead of cr_, and cr_ ahead of the Pango
  // context.
  explicit TicketPage(const TicketPaperMetrics& metrics)
      : metrics_(metrics),
        column_(metrics.pageWidth - 2 * metrics.margin),
        surface_(cairo_pdf_surface_create_for_stream(appendTicketBytes, &bytes_, metrics.pageWidth, 1)),
        cr_(cairo_create(surface_)),
        context_(pango_cairo_create_context(cr_)) {
    cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, "Tarvex POS");
  }
  // Destroying an unfinished surface finishes it, which can still write through appendTicketBytes.
  // bytes_ is alive then, because members go only after this body has run.
  ~TicketPage() {
    g_object_unref(context_);
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  // The surface holds the address of bytes_ and the blocks hold `this`, so a page must stay where
  // it was made.
  TicketPage(const TicketPage&) = delete;
  TicketPage& operator=(const TicketPage&) = delete;

  const TicketPaperMetrics& metrics() const { return metrics_; }

  void text(const std::string& text, TicketStyle style, TicketAlign align, double gapAbove = 0, double indent = 0) {
    // Shared because std::function needs a closure that can be copied, and a TicketLayout cannot
    // be.
    auto block = std::make_shared<TicketLayout>(layout(text, style));
    const double width = column_ - indent;
    // Width and wrapping must be set before the height is taken, since they decide how many lines
    // there are. Lines break between words, or inside a word too long for the line.
    pango_layout_set_width(block->get(), static_cast<int>(width * PANGO_SCALE));
    pango_layout_set_wrap(block->get(), PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(block->get(), align == TicketAlign::centre ? PANGO_ALIGN_CENTER : PANGO_ALIGN_LEFT);
    const double height = gapAbove + heightOf(block->get());
    // The block's place is not known yet; drawBlocks passes `top` in when the page is drawn.
    add(height, [this, block, gapAbove, indent](double top) {
      cairo_move_to(cr_, metrics_.margin + indent, top + gapAbove);
      pango_cairo_show_layout(cr_, block->get());
    });
  }

  // A single line: `left` from the left edge, cut where the amount begins;
  // the amount at the right edge.
  void row(const std::string& left, const std::string& amount, TicketStyle style, bool boldAmount, double padding) {
    auto label = std::make_shared<TicketLayout>(layout(left, style));
    // The amount shares the row's size but has its own weight, and is never italic. Neither layout
    // gets a width, so long text does not wrap and is clipped when drawn.
    auto figure = std::make_shared<TicketLayout>(layout(amount, TicketStyle{style.size, boldAmount}));
    int figureWidth = 0, figureHeight = 0;
    pango_layout_get_size(figure->get(), &figureWidth, &figureHeight);
    const double amountWidth = ticketPoints(figureWidth);
    const double lineHeight = std::max(heightOf(label->get()), ticketPoints(figureHeight));
    add(lineHeight + 2 * padding, [this, label, figure, amountWidth, lineHeight, padding](double top) {
      const double x = metrics_.margin;
      // In a column of 200 points with an amount 40 wide, the label gets 200 - 40 - 4 = 156. An
      // amount that needs the whole column leaves 0 instead of a negative width, and the label is
      // not seen.
      const double labelRoom = std::max(0.0, column_ - amountWidth - kTicketAmountGap);
      // The clip holds only for the label; the restore below lifts it before the amount is drawn
      // to its right.
      cairo_save(cr_);
      cairo_rectangle(cr_, x, top, labelRoom, lineHeight + 2 * padding);
      cairo_clip(cr_);
      cairo_move_to(cr_, x, top + padding);
      pango_cairo_show_layout(cr_, label->get());
      cairo_restore(cr_);
      cairo_move_to(cr_, x + column_ - amountWidth, top + padding);
      pango_cairo_show_layout(cr_, figure->get());
    });
  }

  // The PNG centred in a square box of the roll's logo size, scaled to fit.
  void logo(const std::vector<std::uint8_t>& png) {
    // A local reader is enough, because cairo reads the whole image before the call returns.
    TicketPngReader reader{&png};
    cairo_surface_t* image = cairo_image_surface_create_from_png_stream(readTicketPng, &reader);
    // On failure cairo returns a surface in an error state, not null, so the status is what tells.
    // An unreadable PNG adds no block and takes no space on the ticket.
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS || cairo_image_surface_get_width(image) <= 0 ||
        cairo_image_surface_get_height(image) <= 0) {
      cairo_surface_destroy(image);
      return;
    }
    auto held = std::shared_ptr<cairo_surface_t>(image, cairo_surface_destroy);
    const double box = metrics_.logoSize;
    add(box, [this, held, box](double top) {
      const double width = cairo_image_surface_get_width(held.get());
      const double height = cairo_image_surface_get_height(held.get());
      // The tighter side decides, so the proportions are kept. A 400 x 200 image in a box of 100
      // gets min(0.25, 0.5) = 0.25 and becomes 100 x 50, set 25 below the top of the box. Smaller
      // images are enlarged the same way.
      const double scale = std::min(box / width, box / height);
      const double x = metrics_.margin + (column_ - width * scale) / 2;
      const double y = top + (box - height * scale) / 2;
      // The save also keeps the text colour: the image becomes the source below, and without the
      // restore later text would be painted with it.
      cairo_save(cr_);
      // Moves before scaling, so that x and y are still in page points.
      cairo_translate(cr_, x, y);
      cairo_scale(cr_, scale, scale);
      cairo_set_source_surface(cr_, held.get(), 0, 0);
      cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_GOOD);
      cairo_paint(cr_);
      cairo_restore(cr_);
    });
  }

  // The top and bottom margins plus all blocks. finish() and image() both call it after the last
  // block has been added.
  double height() const {
    double height = 2 * metrics_.margin;
    for (const Block& block : blocks_) height += block.height;
    return height;
  }

  // Can be used once: it closes the surface and gives the bytes away. Blocks added afterwards
  // would not be printed.
  std::vector<std::uint8_t> finish() {
    // The size must be set before anything is drawn on the page, which is why the blocks only
    // record their drawing until now.
    cairo_pdf_surface_set_size(surface_, metrics_.pageWidth, height());
    cairo_set_source_rgb(cr_, 0, 0, 0);
    drawBlocks();
    cairo_show_page(cr_);
    // Cairo may hold back output until here; bytes_ is a complete PDF only after the surface is
    // finished.
    cairo_surface_finish(surface_);
    // A surface keeps its error once it has one, so a single look at the end also finds what went
    // wrong in earlier writes.
    const cairo_status_t status = cairo_surface_status(surface_);
    if (status != CAIRO_STATUS_SUCCESS)
      throw std::runtime_error(std::string("The ticket could not be made: ") + cairo_status_to_string(status));
    // A member is not moved by a plain return; without the move the whole PDF would be copied.
    return std::move(bytes_);
  }

  // The same page on a transparent image, `scale` pixels to the point, in
  // the given ink. The blocks draw through cr_, so it points at the image's
  // context while they do.
  TicketImage image(double scale, TicketInk ink) {
    const double pageHeight = height();
    // Rounded up so that the last part of a pixel is not cut off: 100.5 points at 2.5 pixels each
    // are 251.25, so 252 pixels. At least 1, so the image never has an empty side.
    const int width = std::max(1, static_cast<int>(std::ceil(metrics_.pageWidth * scale)));
    const int pixels = std::max(1, static_cast<int>(std::ceil(pageHeight * scale)));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, pixels);
    // Takes ownership of the surface at once. The two sizes beside it are in points, not pixels.
    TicketImage made{std::shared_ptr<cairo_surface_t>(surface, cairo_surface_destroy), metrics_.pageWidth, pageHeight};
    cairo_t* target = cairo_create(surface);
    // With this scale the blocks go on drawing in points, using the layouts already measured for
    // the PDF, so lines break in the same places.
    cairo_scale(target, scale, scale);
    // The ink colours the text only; a logo is painted from its own pixels.
    cairo_set_source_rgb(target, ink.red, ink.green, ink.blue);
    cairo_t* pdf = cr_;
    cr_ = target;
    drawBlocks();
    cr_ = pdf;
    cairo_destroy(target);
    // Completes pending drawing, so that the pixels can be read directly from the image.
    cairo_surface_flush(surface);
    return made;
  }

 private:
  // The height includes any gap or padding; `draw` is given the top edge of that whole space.
  struct Block {
    double height;
    std::function<void(double)> draw;
  };

  // Stacks the blocks with the same heights that height() adds up. With a margin of 10 and blocks
  // of 12 and 20, they start at 10 and 22 on a page 52 high. Changing nothing, it can run for any
  // cr_.
  void drawBlocks() {
    double top = metrics_.margin;
    for (const Block& block : blocks_) {
      block.draw(top);
      top += block.height;
    }
  }

  void add(double height, std::function<void(double)> draw) { blocks_.push_back(Block{height, std::move(draw)}); }

  TicketLayout layout(const std::string& text, TicketStyle style) const {
    TicketLayout made(pango_layout_new(context_));
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, kTicketFontFamily);
    pango_font_description_set_weight(font, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(font, style.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // An absolute size is taken in the units of the page, so 9 means 9 points. A plain font size
    // would also be scaled by the font map's resolution.
    pango_font_description_set_absolute_size(font, style.size * PANGO_SCALE);
    pango_layout_set_font_description(made.get(), font);
    // The layout has made its own copy of the description, so this one must be freed here.
    pango_font_description_free(font);
    pango_layout_set_text(made.get(), text.data(), static_cast<int>(text.size()));
    return made;
  }

  static double heightOf(PangoLayout* layout) {
    int width = 0, height = 0;
    pango_layout_get_size(layout, &width, &height);
    return ticketPoints(height);
  }

  // Held by reference, so the metrics must outlive the page.
  const TicketPaperMetrics& metrics_;
  double column_;
  std::vector<std::uint8_t> bytes_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
  PangoContext* context_;
  std::vector<Block> blocks_;
};

// What both kinds of ticket share: the business header, the rows and the
// element loop with its separators.
class TicketWriter {
 public:
  // Keeps references to the configuration and the messages, which must outlive the writer. The
  // paper width fixes the page's measures here, before any element is added.
  TicketWriter(const TicketConfig& config, const AppLocalizations& messages)
      : config_(config), messages_(messages), page_(ticketPaperMetrics(config.paperWidth())) {}

  const TicketPaperMetrics& metrics() const { return page_.metrics(); }
  TicketPage& page() { return page_; }
  TicketStyle body() const { return {metrics().bodyFontSize}; }

  // Draws the enabled elements in the configured order, the business header's
  // itself and every other one through `build`.
  void elements(const TicketBusiness& business, const std::function<void(TicketElement)>& build) {
    // The group of the last enabled element, empty until there is one, so no separator comes
    // before the first.
    std::optional<TicketElementGroup> previous;
    for (TicketElement element : config_.order()) {
      if (!config_.isEnabled(element)) continue;
      const TicketElementGroup group = ticketElementGroup(element);
      // Only neighbours among the enabled elements are compared. The order logo, total, date goes
      // from header to totals to sale information and gets two separators; with total disabled it
      // gets one.
      if (previous && *previous != group)
        page_.text(std::string(static_cast<std::size_t>(metrics().separatorLength), '-'), body(), TicketAlign::left);
      // header() also returns true for a business value that is missing, so `build` never sees a
      // header element.
      if (!header(element, business)) build(element);
      previous = group;
    }
  }

  std::string amount(double value) const { return messages_.sArg0(priceText(value)); }

  void totalRow(const std::string& label, double value) {
    page_.row(label, amount(value), body(), /*boldAmount=*/true, kTicketTotalRowPadding);
  }

  void thermalLine(const std::string& text, double value) {
    // The dots are counted in characters, not measured, so they may reach further than the space
    // before the amount; row() cuts them off there.
    const TicketItemText item = ticketItemText(text, metrics());
    page_.row(item.text + item.dots, amount(value), body(), /*boldAmount=*/false, kTicketItemRowPadding);
  }

  void taxRows(const std::vector<TicketTaxLine>& lines) {
    // A line named "X" with a rate of 12.5 reads "X (12.5%):" before its amount.
    for (const TicketTaxLine& line : lines) totalRow(line.name + " (" + ticketRateText(line.rate) + "%):", line.amount);
  }

  const AppLocalizations& messages() const { return messages_; }

 private:
  // True when the element is one of the business header's.
  bool header(TicketElement element, const TicketBusiness& business) {
    switch (element) {
      case TicketElement::logo:
        // Each business value is optional. A missing one adds no block, but the element still
        // counts as dealt with.
        if (business.logo) page_.logo(*business.logo);
        return true;
      case TicketElement::businessName:
        if (business.name) page_.text(*business.name, {metrics().titleFontSize, true}, TicketAlign::centre);
        return true;
      case TicketElement::businessAddress:
        if (business.address) page_.text(*business.address, body(), TicketAlign::centre);
        return true;
      case TicketElement::businessPhone:
        if (business.phone) page_.text(messages_.sTelBusinessphone(*business.phone), body(), TicketAlign::centre);
        return true;
      case TicketElement::businessTaxId:
        if (business.taxId) page_.text(messages_.sRucBusinesstaxid(*business.taxId), body(), TicketAlign::centre);
        return true;
      default:
        return false;
    }
  }

  const TicketConfig& config_;
  const AppLocalizations& messages_;
  TicketPage page_;
};

// The lines that both the subtotal and the taxes elements work from; an empty result leaves both
// out.
std::vector<TicketTaxLine> saleVisibleTaxLines(const TicketConfig& config, const TicketSale& sale,
                                               const AppLocalizations& messages) {
  std::vector<TicketTaxLine> lines;
  if (config.visibleTaxIds().empty()) return lines;
  // A breakdown with lines in it settles the matter: if none of them is visible the result is
  // empty, and the sale's single tax below is not used in its place.
  if (sale.taxBreakdown && !sale.taxBreakdown->empty()) {
    for (const TicketTaxLine& line : *sale.taxBreakdown)
      if (config.isTaxVisible(line.taxId)) lines.push_back(line);
    return lines;
  }
  // A sale stored without a breakdown: its one tax, whichever taxes are shown.
  if (sale.taxAmount > 0)
    lines.push_back(TicketTaxLine{"", std::string(messages.ticketTaxesDefault()), sale.taxRate, sale.taxAmount});
  return lines;
}

// Has no single tax to fall back on, unlike the sale's version: what is not in the breakdown is
// not shown.
std::vector<TicketTaxLine> preSaleVisibleTaxLines(const TicketConfig& config, const std::vector<TicketTaxLine>& taxes) {
  std::vector<TicketTaxLine> lines;
  if (config.visibleTaxIds().empty()) return lines;
  for (const TicketTaxLine& line : taxes)
    if (config.isTaxVisible(line.taxId)) lines.push_back(line);
  return lines;
}

}  // namespace

// Day first, on a 24-hour clock, in the local time exportLocalTime gives. Day, month, hour and
// minute are padded to two digits, so 9:05 reads "09:05".
std::string ticketDateText(std::chrono::system_clock::time_point time) {
  const ExportLocalTime local = exportLocalTime(time);
  const auto two = [](int value) { return (value < 10 ? "0" : "") + std::to_string(value); };
  return two(local.day) + "/" + two(local.month) + "/" + std::to_string(local.year) + " " + two(local.hour) + ":" +
         two(local.minute);
}

// Decides on the rounded text, not on the number: 16 gives "16.00" and so "16", 12.5 gives "12.50"
// and so "12.5", 8.25 stays. The ".00" test must come first, since "16.00" also ends in 0 and
// would become "16.0".
std::string ticketRateText(double rate) {
  const std::string twoDecimals = formatFixed(rate, 2);
  if (twoDecimals.ends_with(".00")) return formatFixed(rate, 0);
  if (twoDecimals.ends_with('0')) return formatFixed(rate, 1);
  return twoDecimals;
}

TicketItemText ticketItemText(const std::string& text, const TicketPaperMetrics& metrics) {
  TicketItemText item{text, {}};
  const auto maxChars = static_cast<std::size_t>(metrics.maxNameChars);
  // The three full stops count towards the limit: with 20 characters allowed, a text of 25 keeps
  // 17 and gets "...". maxNameChars must be at least 3, because the subtraction is unsigned.
  if (utf8Length(text) > maxChars) item.text = utf8Prefix(text, maxChars - 3) + "...";
  const int length = static_cast<int>(utf8Length(item.text));
  // Fills the line up to lineChars. With 32 characters and at least 3 dots, a text of 20 gets 12
  // dots and one of 31 still gets 3. minDots must not exceed lineChars, or std::clamp has no
  // defined result.
  item.dots.assign(static_cast<std::size_t>(std::clamp(metrics.lineChars - length, metrics.minDots, metrics.lineChars)),
                   '.');
  return item;
}

namespace {

// Adds a sale's blocks to the writer's page without finishing it, so the PDF and the image are
// built from the same steps and show the same ticket.
void composeSaleTicket(TicketWriter& writer, const TicketBusiness& business, const TicketConfig& config,
                       const std::vector<TicketSaleItem>& items, const AppLocalizations& messages,
                       const std::vector<TicketProduct>& products, const TicketSale& sale) {
  std::unordered_map<std::string, std::string> names;
  for (const TicketProduct& product : products) names[product.id] = product.name;  // a later duplicate wins
  // Worked out once, before the loop, because two elements need it and the configured order may
  // put either first.
  const std::vector<TicketTaxLine> taxes = saleVisibleTaxLines(config, sale, messages);

  TicketPage& page = writer.page();
  const TicketStyle body = writer.body();
  // Captures by reference are enough: elements() calls this only while it runs and does not keep
  // it.
  writer.elements(business, [&](TicketElement element) {
    switch (element) {
      case TicketElement::ticketNumber:
        page.text(messages.sTicketArg0(sale.id), {writer.metrics().headerFontSize}, TicketAlign::left);
        break;
      case TicketElement::date:
        page.text(messages.sFechaArg0(ticketDateText(sale.createdAt)), body, TicketAlign::left);
        break;
      case TicketElement::paymentMethod:
        page.text(messages.sPagoArg0(sale.paymentMethod), body, TicketAlign::left);
        break;
      case TicketElement::items:
        for (const TicketSaleItem& item : items) {
          const auto name = names.find(item.productId);
          // A product that is no longer in the list still gets its row, under the catalogue's
          // commonNa text.
          const std::string shown = name != names.end() ? name->second : std::string(messages.commonNa());
          writer.thermalLine(std::to_string(item.quantity) + "x " + shown, item.total);
        }
        break;
      case TicketElement::subtotal:
        // Printed only next to a visible tax line. It takes off the sale's whole tax, not the sum
        // of the lines shown: a total of 115 with 15 of tax gives 100.
        if (!taxes.empty()) writer.totalRow(std::string(messages.ticketSubtotal()), sale.total - sale.taxAmount);
        break;
      case TicketElement::taxes:
        writer.taxRows(taxes);
        break;
      case TicketElement::total:
        writer.totalRow(std::string(messages.ticketTotal()), sale.total);
        break;
      case TicketElement::received:
        writer.totalRow(std::string(messages.ticketReceived()), sale.amountPaid);
        break;
      case TicketElement::change:
        writer.totalRow(std::string(messages.ticketChange()), sale.change);
        break;
      case TicketElement::thankYouMessage:
        page.text(config.effectiveThankYouMessage(), body, TicketAlign::centre, kTicketClosingGap);
        break;
      // The header elements end here, though TicketWriter has already handled them before calling.
      default:
        break;
    }
  });
}

}  // namespace

std::vector<std::uint8_t> TicketGenerator::generateSaleTicket(const TicketBusiness& business,
                                                              const TicketConfig& config,
                                                              const std::vector<TicketSaleItem>& items,
                                                              const AppLocalizations& messages,
                                                              const std::vector<TicketProduct>& products,
                                                              const TicketSale& sale) const {
  // Each call has a writer and a page of its own, as finish() can be used only once.
  TicketWriter writer(config, messages);
  composeSaleTicket(writer, business, config, items, messages, products, sale);
  return writer.page().finish();
}

TicketImage TicketGenerator::drawSaleTicket(const TicketBusiness& business, const TicketConfig& config,
                                            const std::vector<TicketSaleItem>& items,
                                            const AppLocalizations& messages,
                                            const std::vector<TicketProduct>& products, const TicketSale& sale,
                                            double pixelsPerPoint, TicketInk ink) const {
  TicketWriter writer(config, messages);
  composeSaleTicket(writer, business, config, items, messages, products, sale);
  // The image owns its surface, so it stays usable after the writer and its page are gone.
  return writer.page().image(pixelsPerPoint, ink);
}

std::vector<std::uint8_t> TicketGenerator::generatePreSaleTicket(
    const TicketBusiness& business, double subtotal, double total, const TicketConfig& config,
    const std::string& instanceName, const std::vector<PreSaleTicketLine>& items, const AppLocalizations& messages,
    const std::vector<TicketTaxLine>& taxBreakdown, std::chrono::system_clock::time_point generatedAt) const {
  const std::vector<TicketTaxLine> taxes = preSaleVisibleTaxLines(config, taxBreakdown);

  TicketWriter writer(config, messages);
  TicketPage& page = writer.page();
  const TicketStyle body = writer.body();
  // The same loop as for a sale, so order, switches, header and separators follow the one
  // configuration; only the contents differ.
  writer.elements(business, [&](TicketElement element) {
    switch (element) {
      case TicketElement::ticketNumber:
        page.text(messages.sPreVentaInstancename(instanceName), {writer.metrics().headerFontSize, true},
                  TicketAlign::left);
        break;
      case TicketElement::date:
        page.text(messages.sFechaArg0(ticketDateText(generatedAt)), body, TicketAlign::left);
        break;
      case TicketElement::items:
        for (const PreSaleTicketLine& line : items) {
          // The name comes with the line itself, so no product list is searched.
          writer.thermalLine(std::to_string(line.quantity) + "x " + line.productName, line.lineSubtotal);
          const std::string notes = trimWhiteSpace(line.notes);
          // Notes of nothing but white space add no line. Others wrap in a column narrower by the
          // indent, below the item they belong to.
          if (!notes.empty())
            page.text(std::string(messages.sNota()) + ": " + notes, {writer.metrics().noteFontSize, false, true},
                      TicketAlign::left, 0, kTicketNoteIndent);
        }
        break;
      case TicketElement::subtotal:
        // Taken as the caller gives it, where a sale's ticket works it out from the total and the
        // tax.
        if (!taxes.empty()) writer.totalRow(std::string(messages.ticketSubtotal()), subtotal);
        break;
      case TicketElement::taxes:
        writer.taxRows(taxes);
        break;
      case TicketElement::total:
        writer.totalRow(std::string(messages.ticketTotal()), total);
        break;
      case TicketElement::thankYouMessage:
        // The pre-sale label takes the place of the thank-you text, so disabling that element
        // removes this line as well, and a custom message is not printed here.
        page.text(std::string(messages.sPreVenta()), {body.size, true}, TicketAlign::centre, kTicketClosingGap);
        break;
      default:  // no payment, received or change before the sale
        break;
    }
  });
  return page.finish();
}

}  // namespace tarvex
