// links: tarvex_printing
// SPDX-License-Identifier: MIT
// One receipt ticket as the printer gets it: a sale of twelve lines with the
// whole header, a logo, two tax rows and every total, on each roll width, and
// the open cart's pre-sale ticket with notes. Reports the PDF's size.
#include <benchmark/benchmark.h>

#include <cairo.h>

#include "core/l10n/app_localizations.h"
#include "core/printing/ticket_generator.h"

namespace {

using namespace tarvex;

// Draws the shop's logo in memory, a filled blue disc on a transparent square of 256 by 256
// pixels, and returns it as PNG bytes, so the benchmark reads no image file.
std::vector<std::uint8_t> ticketBenchLogo() {
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 256, 256);
  cairo_t* cr = cairo_create(image);
  cairo_set_source_rgb(cr, 0.1, 0.3, 0.7);
  // The angle stops just short of a full turn (about 6.2832); the fill closes the path, so the
  // disc is still whole.
  cairo_arc(cr, 128, 128, 100, 0, 6.283);
  cairo_fill(cr);
  // Only the context goes here: the surface has its own reference and is still needed for the PNG
  // below.
  cairo_destroy(cr);
  std::vector<std::uint8_t> png;
  cairo_surface_write_to_png_stream(
      image,
      [](void* closure, const unsigned char* data, unsigned int length) {
        // cairo may hand over the PNG in several pieces, so each one is appended to the vector
        // passed as the closure.
        auto* bytes = static_cast<std::vector<std::uint8_t>*>(closure);
        bytes->insert(bytes->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
      },
      &png);
  cairo_surface_destroy(image);
  return png;
}

TicketBusiness ticketBenchShop() {
  return {.name = "Café Sol", .address = "Av. Central 12, Centro", .phone = "555-0101", .taxId = "J-12345678",
          .logo = ticketBenchLogo()};
}

TicketConfig ticketBenchConfig(TicketPaperWidth width) {
  return TicketConfig().copyWith({.visibleTaxIds = std::vector<std::string>{"iva", "servicio"}, .paperWidth = width});
}

void BM_SaleTicket(benchmark::State& state) {
  const auto width = state.range(0) == 58 ? TicketPaperWidth::w58 : TicketPaperWidth::w80;
  const TicketBusiness shop = ticketBenchShop();
  const TicketConfig config = ticketBenchConfig(width);
  std::vector<TicketSaleItem> items;
  std::vector<TicketProduct> products;
  for (int i = 0; i < 12; ++i) {
    products.push_back({"p" + std::to_string(i), "Producto de la carta número " + std::to_string(i)});
    // Quantities run 1, 2, 3 and repeat, and each total is 2.5 times the quantity: i = 4 gives 2
    // and 5.0. The twelve totals add up to 4 * 15 = 60.
    items.push_back({"p" + std::to_string(i), 1 + i % 3, 2.5 * (1 + i % 3)});
  }
  // The figures agree with the lines: 60 plus taxes of 9.6 (16 %) and 0.6 (1 %) is 70.2, and 100
  // paid leaves 29.8 in change.
  const TicketSale sale{.id = "7f3c2a10-0d4e-4b8f-9a51-3e2d1c0b9a87",
                        .paymentMethod = "Efectivo",
                        .createdAt = std::chrono::system_clock::now(),
                        .total = 70.2,
                        .taxAmount = 10.2,
                        .taxRate = 17,
                        .amountPaid = 100,
                        .change = 29.8,
                        .taxBreakdown = std::vector<TicketTaxLine>{{"iva", "IVA", 16, 9.6}, {"servicio", "Servicio", 1, 0.6}}};
  const AppLocalizationsEs messages;
  std::size_t bytes = 0;
  for (auto _ : state) {
    // Shop, logo and lines are ready before the loop, so an iteration times only the making and
    // freeing of one PDF.
    auto pdf = TicketGenerator().generateSaleTicket(shop, config, items, messages, products, sale);
    bytes = pdf.size();
    benchmark::DoNotOptimize(pdf.data());
  }
  state.counters["pdf_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaleTicket)->Arg(58)->Arg(80)->Unit(benchmark::kMillisecond);

void BM_PreSaleTicket(benchmark::State& state) {
  const TicketBusiness shop = ticketBenchShop();
  const TicketConfig config = ticketBenchConfig(TicketPaperWidth::w80);
  std::vector<PreSaleTicketLine> lines;
  for (int i = 0; i < 12; ++i)
    lines.push_back({"Producto de la carta número " + std::to_string(i), 1 + i % 3, i % 2 ? "sin cebolla" : "",
                     2.5 * (1 + i % 3)});
  const AppLocalizationsEn messages;
  std::size_t bytes = 0;
  for (auto _ : state) {
    // 60 and 70.2 are the amounts before and after the same 10.2 of taxes. Lines with an odd index
    // carry a note, the others an empty one.
    auto pdf = TicketGenerator().generatePreSaleTicket(shop, 60, 70.2, config, "Mesa 1", lines, messages,
                                                       {{"iva", "IVA", 16, 9.6}, {"servicio", "Servicio", 1, 0.6}},
                                                       std::chrono::system_clock::now());
    bytes = pdf.size();
    benchmark::DoNotOptimize(pdf.data());
  }
  state.counters["pdf_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PreSaleTicket)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
