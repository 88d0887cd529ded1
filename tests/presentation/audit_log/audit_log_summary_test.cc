// SPDX-License-Identifier: MIT
// The audit table's one-line summaries: every rule in its order, the value
// cut-offs and the settings' readable values, in English.
#include "presentation/audit_log/audit_log_summary.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/l10n/app_localizations.h"
#include "data/enums/audit_action.h"
#include "data/enums/enum_support.h"

namespace tarvex {
namespace {

// Checks how an audit log entry is turned into one short line of text. Each test is a table of
// actions, entity types, details and expected texts; summaryEntry builds the entry and the
// fixture's expectAll compares what auditLogSummary returns for it. The tables go from actions
// that decide the text alone, through types whose details are searched for totals or states, to
// catalogue types, cut-offs and settings. The fixture sets the default locale to "en", and the
// expected labels are that locale's texts, several of which are in Spanish.
struct SummaryCase {
  AuditAction action;
  std::string entityType;
  std::optional<std::string> details;
  std::string expected;
  // Last and defaulted so that rows can leave it out; only the appSetting row fills it, with the
  // setting's key.
  std::optional<std::string> entityId = std::nullopt;
};

// Only these fields are set and the rest keep their defaults, so a summary in these tables can
// depend on nothing but the row itself.
AuditLog summaryEntry(const SummaryCase& c) {
  AuditLog entry;
  entry.id = "e1";
  entry.action = c.action;
  entry.entityType = c.entityType;
  entry.entityId = c.entityId;
  entry.details = c.details;
  return entry;
}

class AuditLogSummaryTest : public ::testing::Test {
 protected:
  void SetUp() override { setDefaultLocaleName("en"); }
  // The default locale is shared by the whole process, so it is cleared to keep it from reaching
  // other tests.
  void TearDown() override { clearDefaultLocaleName(); }
  static void expectAll(const std::vector<SummaryCase>& cases) {
    // All rows fail at the same source line, so the message has to name the action, type and
    // details to tell which one it was.
    for (const SummaryCase& c : cases)
      EXPECT_EQ(auditLogSummary(summaryEntry(c)), c.expected)
          << std::string(enumName(c.action)) << " on " << c.entityType << " with " << c.details.value_or("(none)");
  }
};

using SummaryAction = AuditAction;
// Structured details in the form of a JSON change set. Summaries must leave them out and show the
// label alone.
const std::string kChangeSet = R"({"changes":{"name":{"old":"A","new":"B"}}})";

// The types and details are misleading on purpose: a login on a "sale" with "Total: 5" still reads
// "Sign-in", so the action must be tested before the type and before any total is looked for.
TEST_F(AuditLogSummaryTest, ActionsThatNameThemselvesWinOverTheEntityType) {
  expectAll({{SummaryAction::login, "sale", "Total: 5", "Sign-in"},
             {SummaryAction::logout, "auth", std::nullopt, "Sign-out"},
             {SummaryAction::exportData, "product", "x", "Data export"},
             {SummaryAction::importData, "appSetting", "x", "Data import"},
             {SummaryAction::printTicket, "sale", "Total: 5", "Ticket printed"},
             {SummaryAction::printDocument, "report", "x", "Print document"}});
}

// Each type's own actions are paired with an action that has no text of its own there, which falls
// back to the bare label, such as "Comanda", "Turno" or "Carrito". One action can also read
// differently by type: cartAction gives "Order action" on a comanda and "Cart action" on a
// cartInstance.
TEST_F(AuditLogSummaryTest, KitchenOrdersTurnsPreSalesAndCarts) {
  // 36 characters, the length of a UUID in text form; the summary must repeat it whole, without
  // the colon that follows "Venta" in the details.
  const std::string saleId(36, 'a');
  // Values are taken only from behind a known prefix: "Nuevo estado: listo" gives "Estado: listo",
  // while "Prioridad: 2" leaves just "Estado". In the same way "Efectivo inicial: 100.00" yields
  // $100.00 and "Inicial: 100.00" yields no amount. Item types are accepted in both spellings, as
  // in comandaItem and comanda_item. A deleted cart item drops its details, though created and
  // updated ones keep theirs.
  expectAll({
      {SummaryAction::comandaCreate, "comanda", "x", "Comanda creada"},
      {SummaryAction::comandaUpdate, "comandaItem", "Nuevo estado: listo", "Estado: listo"},
      {SummaryAction::comandaUpdate, "comanda", "Prioridad: 2", "Estado"},
      {SummaryAction::comandaCancel, "comanda_item", "Sin stock", "Comanda cancelada: Sin stock"},
      {SummaryAction::cartAction, "comanda", "Enviada", "Order action: Enviada"},
      {SummaryAction::update, "comanda", "x", "Comanda"},
      {SummaryAction::openWorkingTurn, "workingTurn", "Efectivo inicial: 100.00", "Turno abierto: $100.00"},
      {SummaryAction::openWorkingTurn, "workingTurn", "Inicial: 100.00", "Turno abierto"},
      {SummaryAction::closeWorkingTurn, "workingTurn", "Efectivo declarado: 80.50", "Turno cerrado: $80.50"},
      {SummaryAction::update, "workingTurn", "x", "Turno"},
      {SummaryAction::preSaleCreate, "preSale", "x", "Pre-venta creada"},
      {SummaryAction::preSalePay, "preSale", "Venta: " + saleId, "Pre-venta pagada: Venta " + saleId},
      {SummaryAction::preSaleCancel, "preSale", "x", "Pre-venta cancelada"},
      {SummaryAction::update, "preSale", "x", "Pre-venta"},
      {SummaryAction::create, "cartInstance", "Mesa 4", "Carrito creado: Mesa 4"},
      {SummaryAction::update, "cartItem", "Cola x2", "Carrito actualizado: Cola x2"},
      {SummaryAction::delete_, "cart_item", "Cola", "Carrito eliminado"},
      {SummaryAction::cartAction, "cartInstance", "Descuento", "Cart action: Descuento"},
      {SummaryAction::sale, "cartItem", "x", "Carrito"},
  });
}

// The amount is the first "Total:" that a number follows, with or without white space between:
// "Total: x Total:7" skips the first and gives 7, and a tab is as good as a space. A negative
// amount is not taken, so "Total: -5.00" leaves the bare label.
TEST_F(AuditLogSummaryTest, AreasSalesPurchasesAndStockReadTheirTotals) {
  // Having a total is not enough, since the action decides whether it is shown. A sale, a return,
  // a purchase and an updated purchase show it; a deleted sale or purchase, an updated sale and a
  // created purchase do not. The action return_ on a plain "sale" reads as a return, and so does
  // any of the listed actions on a saleReturn type.
  expectAll({
      {SummaryAction::assignAreas, "userArea", "Cocina", "Assigned areas"},
      {SummaryAction::assignAreas, "user", "x", "Assigned areas"},
      {SummaryAction::sale, "sale", "Total: 12.50 - Método: Efectivo", "Venta: 12.50"},
      {SummaryAction::return_, "sale", "Venta: abc - Total: 5.00", "Return: 5.00"},
      {SummaryAction::sale, "saleItem", "Total: -5.00", "Venta"},
      {SummaryAction::sale, "sale", "Total: 1,000.00", "Venta: 1"},
      {SummaryAction::sale, "sale", "Total: x Total:7", "Venta: 7"},
      {SummaryAction::delete_, "sale", "Total: 5", "Venta eliminada"},
      {SummaryAction::update, "sale", "Total: 5", "Venta"},
      {SummaryAction::update, "saleReturn", "Total:\t3.25", "Return: 3.25"},
      {SummaryAction::create, "saleReturnItem", std::nullopt, "Return"},
      {SummaryAction::purchase, "purchase", "Proveedor X - Total: 40.00", "Compra: 40.00"},
      {SummaryAction::update, "purchaseItem", "Total: 41", "Compra actualizada: 41"},
      {SummaryAction::delete_, "purchase", "Total: 41", "Compra eliminada"},
      {SummaryAction::create, "purchase", "Total: 41", "Compra"},
      {SummaryAction::stockAdjustment, "stockMovement", "Harina +5", "Inventory adjustment: Harina +5"},
      {SummaryAction::create, "stockMovement", kChangeSet, "Inventory adjustment"},
  });
}

TEST_F(AuditLogSummaryTest, EveryCatalogueRowByAction) {
  struct Row {
    // Types that must read exactly alike share a row, as area and userArea do.
    std::vector<std::string> types;
    std::string created, updated, deleted, other;
    // Whether the details follow the label for a deletion and for any other action. Created and
    // updated entries need no flag, because they show plain details for every row here.
    bool deletedDetails = true, otherDetails = true;
  };
  // One trailing false switches off the details of deletions only, so a deleted expense reads
  // "Gasto eliminado" without its text. The fixedExpense row has two, so its "other" label stands
  // alone as well.
  const std::vector<Row> rows = {
      {{"product"}, "Producto creado", "Producto actualizado", "Producto eliminado", "Producto"},
      {{"ingredient"}, "Ingrediente creado", "Ingrediente actualizado", "Ingrediente eliminado", "Ingrediente"},
      {{"user"}, "Usuario creado", "Usuario actualizado", "Usuario eliminado", "Usuario"},
      {{"customer"}, "Cliente creado", "Cliente actualizado", "Cliente eliminado", "Cliente"},
      {{"supplier"}, "Proveedor creado", "Proveedor actualizado", "Proveedor eliminado", "Proveedor"},
      {{"area", "userArea"}, "Area created", "Area updated", "Area deleted", "Area"},
      {{"expense"}, "Gasto registrado", "Gasto actualizado", "Gasto eliminado", "Gasto", false},
      {{"fixedExpense"}, "Gasto fijo creado", "Gasto fijo actualizado", "Gasto fijo eliminado", "Gasto fijo", false,
       false},
      {{"expenseCategory"}, "Category created", "Category updated", "Category deleted", "Category"},
      {{"merma"}, "Merma registrada", "Merma actualizada", "Merma eliminada", "Merma", false},
      {{"currency"}, "Moneda creada", "Moneda actualizada", "Moneda eliminada", "Moneda", false},
      {{"tax"}, "Impuesto creado", "Impuesto actualizado", "Impuesto eliminado", "Impuesto", false},
      {{"paymentMethod"}, "Payment method created", "Payment method updated", "Payment method deleted",
       "Payment method", false},
  };
  // Builds the expected text: "Producto eliminado" with true becomes "Producto eliminado: Cola",
  // and "Gasto eliminado" with false stays as it is.
  const auto with = [](const std::string& label, bool details) { return details ? label + ": Cola" : label; };
  for (const Row& row : rows) {
    for (const std::string& type : row.types) {
      // settingsChange stands in for an action these types have no wording for and must give the
      // "other" label. The last row sends a change set where plain details would be shown, and
      // only the label may remain.
      expectAll({{SummaryAction::create, type, "Cola", with(row.created, true)},
                 {SummaryAction::update, type, "Cola", with(row.updated, true)},
                 {SummaryAction::delete_, type, "Cola", with(row.deleted, row.deletedDetails)},
                 {SummaryAction::settingsChange, type, "Cola", with(row.other, row.otherDetails)},
                 {SummaryAction::update, type, kChangeSet, row.updated}});
    }
  }
  // An avatar has its own text for updates alone, without the file name; creating or deleting one
  // uses the user's labels. Types are matched by exact case, so "Product" is unknown and gets the
  // general wording for an update, "Refresh".
  expectAll({{SummaryAction::update, "user_avatar", "foto.jpg", "Avatar actualizado"},
             {SummaryAction::create, "user_avatar", "Ana", "Usuario creado: Ana"},
             {SummaryAction::delete_, "user_avatar", "Ana", "Usuario eliminado: Ana"},
             {SummaryAction::update, "Product", "Cola", "Refresh: Cola"}});
}

TEST_F(AuditLogSummaryTest, ValuesLongerThanSixtyOrStructuredAreLeftOut) {
  // Sixty characters are the most that is shown. One more and the value is dropped whole, not
  // shortened.
  const std::string sixty(60, 'n');
  // Sixty characters but 61 bytes in UTF-8, where "é" takes two. It must still be shown, so the
  // limit cannot be counted in bytes.
  const std::string sixtyAccented = std::string(59, 'n') + "é";
  // A change set is recognised after a leading line of text too, and embedded image data is left
  // out even when short. Empty details add no colon to the label. Types without a row of their
  // own, such as payrollRun, fall back to a label for the action and keep short details.
  expectAll({
      {SummaryAction::update, "product", sixty, "Producto actualizado: " + sixty},
      {SummaryAction::update, "product", sixty + "n", "Producto actualizado"},
      {SummaryAction::update, "product", sixtyAccented, "Producto actualizado: " + sixtyAccented},
      {SummaryAction::update, "product", "Motivo: precio\n" + kChangeSet, "Producto actualizado"},
      {SummaryAction::update, "product", "data:image/png;base64,AAAA", "Producto actualizado"},
      {SummaryAction::update, "product", "", "Producto actualizado"},
      {SummaryAction::update, "payrollRun", "abc", "Refresh: abc"},
      {SummaryAction::create, "productCategory", std::nullopt, "Create"},
      {SummaryAction::purchase, "payrollConfig", "Junio", "Purchase: Junio"},
  });
}

TEST_F(AuditLogSummaryTest, SettingsChangesReadTheKeyAndItsValue) {
  struct SettingCase {
    // Both may be missing: without a key there is no label to fall back on, and without a value
    // there is nothing to show but the label.
    std::optional<std::string> key, value;
    std::string expected;
  };
  // Settings have a tighter cut-off than other details: fifty characters are shown, as the
  // fixedFund row checks, and 51 are not.
  const std::string fiftyOne(51, 'x');
  // Three outcomes are covered. A value the key knows is translated behind its label, so themeMode
  // "dark" gives "Tema: Dark". Another short, plain value is shown alone, which is why "Dark" with
  // a capital comes back as typed. A missing, long or structured value leaves the label with
  // "actualizado", or "Settings updated" when the key has no label. Languages appear under their
  // own names, and an unknown code such as "xx" reads as the system's.
  const std::vector<SettingCase> cases = {
      {"themeMode", "dark", "Tema: Dark"},
      {"themeMode", "light", "Tema: Light"},
      {"themeMode", "system", "Tema: System"},
      {"themeMode", "Dark", "Dark"},
      {"taxMode", "included", "Tax mode: Incluido"},
      {"taxMode", "excluded", "Tax mode: Excluido"},
      {"autoUpdateEnabled", "true", "Auto-update: Activada"},
      {"autoUpdateEnabled", "false", "Auto-update: Desactivada"},
      {"locale", "xx", "Idioma: System"},
      {"locale", "system", "Idioma: System"},
      {"locale", "es", "Idioma: Español"},
      {"locale", "en", "Idioma: English"},
      {"locale", "fr", "Idioma: Français"},
      {"locale", "it", "Idioma: Italiano"},
      {"locale", "pt", "Idioma: Português"},
      {"locale", "ru", "Idioma: Русский"},
      {"locale", "ja", "Idioma: 日本語"},
      {"locale", "zh", "Idioma: 中文"},
      {"locale", "de", "Idioma: Deutsch"},
      {"businessName", "Café Luna", "Café Luna"},
      {"businessAddress", fiftyOne, "Business address actualizado"},
      {"businessPhone", std::nullopt, "Business phone actualizado"},
      {"businessTaxId", "J-123", "J-123"},
      {"businessLogo", "data:image/png;base64,AA", "Logo actualizado"},
      {"taxRate", "16", "16"},
      {"ticketConfig", R"({"width":58})", "Ticket configuration actualizado"},
      {"fixedFund", std::string(50, '1'), std::string(50, '1')},
      {"discrepancyTolerance", fiftyOne, "Cash difference tolerance actualizado"},
      // Every key's label, behind a value that is not short.
      {"businessName", std::nullopt, "Business name actualizado"},
      {"businessTaxId", fiftyOne, "RIF actualizado"},
      {"taxRate", R"({"rate":16})", "Tax rate actualizado"},
      {"taxMode", std::nullopt, "Tax mode actualizado"},
      {"themeMode", fiftyOne, "Tema actualizado"},
      {"locale", std::nullopt, "Idioma actualizado"},
      {"autoUpdateEnabled", fiftyOne, "Auto-update actualizado"},
      {"fixedFund", fiftyOne, "Fixed cash fund when opening the register actualizado"},
      {"printerName", "EPSON", "EPSON"},
      {"printerName", fiftyOne, "Settings updated"},
      {std::nullopt, "Modo servidor", "Modo servidor"},
      {std::nullopt, std::nullopt, "Settings updated"},
  };
  for (const SettingCase& c : cases)
    EXPECT_EQ(auditSettingSummary(c.key, c.value), c.expected) << c.key.value_or("(none)") << "=" << c.value.value_or("(none)");
  // The same rules reached through a whole entry: for an appSetting the entity id is the key and
  // the details are the value. A sync_mode entry carries no key, so its short text is shown as it
  // is.
  expectAll({{SummaryAction::update, "sync_mode", "Modo servidor", "Modo servidor"},
             {SummaryAction::settingsChange, "appSetting", "dark", "Tema: Dark", "themeMode"}});
}

}  // namespace
}  // namespace tarvex
