// SPDX-License-Identifier: MIT
#include "presentation/audit_log/audit_log_summary.h"

#include <algorithm>
#include <functional>
#include <vector>
#include <initializer_list>
#include <string_view>

#include "core/l10n/app_language.h"
#include "core/l10n/app_localizations.h"
#include "core/utils/utf16_length.h"
#include "data/enums/audit_action.h"
#include "presentation/settings/settings_field_rules.h"

namespace tarvex {
namespace {

using AuditActs = AuditAction;

// Short enough for one line and not structured data: no change set, no picture.
bool auditValueIsShown(const std::optional<std::string>& value, std::size_t longest) {
  // Length is tested last-inclusive in UTF-16 units, so a value of exactly `longest` units is
  // still shown. The braces test looks at the whole value, not just its start: one '{' anywhere
  // hides it.
  return value && !value->empty() && utf16Length(*value) <= longest && value->find('{') == std::string::npos &&
         value->find("data:image") == std::string::npos;
}

// The label survives alone when the value is absent, empty, too long or structured, so callers
// need no check of their own. Only the value is measured against 60, not the label or prefix.
// "Turno abierto" with "50" and "$" gives "Turno abierto: $50".
std::string appendAuditValue(std::string label, const std::optional<std::string>& value, std::string_view prefix = {}) {
  if (!auditValueIsShown(value, 60)) return label;
  return label + ": " + std::string(prefix) + *value;
}

// The prefix must open the text and match exactly, including its trailing space: "Nuevo estado:
// lista" gives "lista". Details that are nothing but the prefix give an empty string, which
// appendAuditValue then leaves out.
std::optional<std::string> auditValueAfter(const std::optional<std::string>& details, std::string_view prefix) {
  if (!details || !details->starts_with(prefix)) return std::nullopt;
  return details->substr(prefix.size());
}

// The digits and points after the first "Total:" that has any.
std::optional<std::string> auditTotalOf(const std::optional<std::string>& details) {
  if (!details) return std::nullopt;
  const std::string& text = *details;
  constexpr std::string_view marker = "Total:";
  // Each pass looks for the next marker, so one without a number does not end the search: "Total:
  // n/a, Total: 12.50" gives "12.50". The match is case-sensitive, so "Subtotal:" is not a marker.
  for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) {
    std::size_t i = at + marker.size();
    while (i < text.size() && std::string_view(" \t\n\r\f\v").find(text[i]) != std::string_view::npos) ++i;
    // The run starts right after the blanks and takes only digits and points. A sign or currency
    // symbol before the digits leaves it empty, and the search goes on.
    const std::size_t begin = i;
    while (i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == '.')) ++i;
    if (i > begin) return text.substr(begin, i - begin);
  }
  return std::nullopt;
}

// The language is looked up on every call and the text is copied within the same expression, so
// the result follows a language change and does not depend on the localization object staying
// alive.
std::string auditL10nText(std::string_view (AppLocalizations::*text)() const) {
  return std::string(((*currentL10n()).*text)());
}

bool auditTypeIsOneOf(const std::string& type, std::initializer_list<std::string_view> types) {
  for (std::string_view candidate : types)
    if (type == candidate) return true;
  return false;
}

// A phrase of the catalogue table: its text, and whether the details follow it.
struct AuditPhrase {
  // A function and not a stored string, because the table holding it is built once: a keyed text
  // has to be looked up when shown, or it would stay in the language of the first use.
  std::function<std::string()> text;
  bool withDetails = true;
};

// Only the pointer is captured, so `text` must outlive the phrase; the table passes string
// literals.
AuditPhrase auditFixed(const char* text, bool withDetails = true) {
  return {[text] { return std::string(text); }, withDetails};
}
// Keeps the member pointer and defers the lookup to the moment the phrase is called.
AuditPhrase auditKeyed(std::string_view (AppLocalizations::*text)() const, bool withDetails = true) {
  return {[text] { return auditL10nText(text); }, withDetails};
}

// The types of one row share its four phrases. They are views, so they must refer to text that
// outlives the table, as literals do.
struct AuditCatalogueRow {
  std::vector<std::string_view> types;
  // `other` serves every action besides create, update and delete_.
  AuditPhrase created, updated, deleted, other;
};

const std::vector<AuditCatalogueRow>& auditCatalogueRows() {
  using L = AppLocalizations;
  // Built on the first call and kept until the process ends, so the returned reference stays
  // valid. No type stands in two rows, so row order does not matter now; with a duplicate, the
  // earlier row would win.
  static const std::vector<AuditCatalogueRow> rows = {
      {{"product"}, auditFixed("Producto creado"), auditFixed("Producto actualizado"), auditFixed("Producto eliminado"), auditFixed("Producto")},
      {{"ingredient"}, auditFixed("Ingrediente creado"), auditFixed("Ingrediente actualizado"), auditFixed("Ingrediente eliminado"),
       auditFixed("Ingrediente")},
      // The avatar's update is told apart below.
      {{"user", "user_avatar"}, auditFixed("Usuario creado"), auditFixed("Usuario actualizado"), auditFixed("Usuario eliminado"),
       auditFixed("Usuario")},
      {{"customer"}, auditFixed("Cliente creado"), auditFixed("Cliente actualizado"), auditFixed("Cliente eliminado"), auditFixed("Cliente")},
      {{"supplier"}, auditFixed("Proveedor creado"), auditFixed("Proveedor actualizado"), auditFixed("Proveedor eliminado"),
       auditFixed("Proveedor")},
      {{"area", "userArea"}, auditKeyed(&L::sAreaCreada), auditKeyed(&L::sAreaActualizada), auditKeyed(&L::deletedArea),
       auditKeyed(&L::productAreaLabel)},
      {{"expense"}, auditFixed("Gasto registrado"), auditFixed("Gasto actualizado"), auditFixed("Gasto eliminado", false), auditFixed("Gasto")},
      {{"fixedExpense"}, auditFixed("Gasto fijo creado"), auditFixed("Gasto fijo actualizado"), auditFixed("Gasto fijo eliminado", false),
       auditFixed("Gasto fijo", false)},
      {{"expenseCategory"}, auditKeyed(&L::sCategoriaCreada), auditKeyed(&L::sCategoriaActualizada),
       auditKeyed(&L::sCategoriaEliminada), auditKeyed(&L::sCategoria)},
      {{"merma"}, auditFixed("Merma registrada"), auditFixed("Merma actualizada"), auditFixed("Merma eliminada", false), auditFixed("Merma")},
      {{"currency"}, auditFixed("Moneda creada"), auditFixed("Moneda actualizada"), auditFixed("Moneda eliminada", false), auditFixed("Moneda")},
      {{"tax"}, auditFixed("Impuesto creado"), auditFixed("Impuesto actualizado"), auditFixed("Impuesto eliminado", false),
       auditFixed("Impuesto")},
      {{"paymentMethod"}, auditKeyed(&L::sMetodoDePagoCreado), auditKeyed(&L::sMetodoDePagoActualizado),
       auditKeyed(&L::sMetodoDePagoEliminado, false), auditKeyed(&L::sMetodoDePago2)},
  };
  return rows;
}

// A phrase without details is returned bare even if the entry has some: deleting an expense reads
// "Gasto eliminado" whatever was stored.
std::string auditPhraseOf(const AuditPhrase& phrase, const std::optional<std::string>& details) {
  return phrase.withDetails ? appendAuditValue(phrase.text(), details) : phrase.text();
}

// None means that no row lists the entity type. Once a row matches, each action yields a text,
// because the default case covers those without a phrase of their own.
std::optional<std::string> catalogueSummary(const AuditLog& entry) {
  for (const AuditCatalogueRow& row : auditCatalogueRows()) {
    if (std::find(row.types.begin(), row.types.end(), entry.entityType) == row.types.end()) continue;
    switch (entry.action) {
      case AuditActs::create: return auditPhraseOf(row.created, entry.details);
      case AuditActs::update:
        // Shares the user row for its other actions, but its update has its own text and drops the
        // details.
        if (entry.entityType == "user_avatar") return std::string("Avatar actualizado");
        return auditPhraseOf(row.updated, entry.details);
      case AuditActs::delete_: return auditPhraseOf(row.deleted, entry.details);
      default: return auditPhraseOf(row.other, entry.details);
    }
  }
  return std::nullopt;
}

// None tells auditSettingSummary that the key has no label, and it then falls back to the bare
// value or a general text.
std::optional<std::string> settingKeyLabel(const std::optional<std::string>& key) {
  if (!key) return std::nullopt;
  using L = AppLocalizations;
  using Text = std::string_view (L::*)() const;
  // Member pointers are stored, not texts, so this static table keeps working after the language
  // changes.
  static const std::vector<std::pair<std::string_view, Text>> keyedLabels = {
      {"businessName", &L::sNombreDelNegocio},
      {"businessAddress", &L::sDireccionDelNegocio},
      {"businessPhone", &L::sTelefonoDelNegocio},
      {"taxRate", &L::sTasaDeImpuesto},
      {"taxMode", &L::sModoDeImpuesto},
      {"autoUpdateEnabled", &L::sAutoActualizacion},
      {"ticketConfig", &L::sConfiguracionDelTicket},
      {"fixedFund", &L::sFondoFijoAlAbrirCaja},
      {"discrepancyTolerance", &L::sToleranciaDeDestarvex}};
  for (const auto& [name, text] : keyedLabels)
    if (*key == name) return auditL10nText(text);
  static const std::vector<std::pair<std::string_view, const char*>> fixedLabels = {
      {"businessTaxId", "RIF"}, {"businessLogo", "Logo"}, {"themeMode", "Tema"}, {"locale", "Idioma"}};
  for (const auto& [name, text] : fixedLabels)
    if (*key == name) return std::string(text);
  return std::nullopt;
}

}  // namespace

// None covers both a key without readable forms and a value outside the known ones. The caller
// then shows the raw value, so an unexpected stored value still appears.
std::optional<std::string> auditSettingValueLabel(const std::optional<std::string>& key, const std::string& value) {
  if (!key) return std::nullopt;
  const auto l10n = currentL10n();
  // Each key's block returns on an unknown value too, so no value is ever read by the rules of
  // another key.
  if (*key == "themeMode") {
    if (value == "dark") return std::string(l10n->commonDark());
    if (value == "light") return std::string(l10n->commonLight());
    if (value == "system") return std::string(l10n->commonSystem());
    return std::nullopt;
  }
  if (*key == "taxMode") {
    if (value == "included") return std::string("Incluido");
    if (value == "excluded") return std::string("Excluido");
    return std::nullopt;
  }
  if (*key == "autoUpdateEnabled") {
    if (value == "true") return std::string("Activada");
    if (value == "false") return std::string("Desactivada");
    return std::nullopt;
  }
  if (*key == "locale") {
    // The stored text is turned into a language first and then compared with the choices, so the
    // label is the one offered to the user. If no choice matches, control reaches the final
    // return.
    const AppLanguage language = AppLanguage::fromSetting(value);
    for (const auto& choice : languageChoices())
      if (choice.value == language) return choice.label;
  }
  return std::nullopt;
}

std::string auditSettingSummary(const std::optional<std::string>& key, const std::optional<std::string>& value) {
  const std::optional<std::string> label = settingKeyLabel(key);
  // The limit here is 50, tighter than the 60 of appendAuditValue. A true result also means the
  // value is present, and the dereferences below rely on that.
  const bool shortValue = auditValueIsShown(value, 50);
  if (!label) return shortValue ? *value : std::string(currentL10n()->sConfiguracionActualizada());
  // Also reached for an absent, empty or structured value: a businessLogo holding "data:image..."
  // reads "Logo actualizado".
  if (!shortValue) return *label + " actualizado";
  // With themeMode and "dark" this gives "Tema: " and the localized word for dark.
  if (auto readable = auditSettingValueLabel(key, *value)) return *label + ": " + *readable;
  // A known key without a readable form shows its value alone: businessName with "Bodega" reads
  // "Bodega", without the label.
  return *value;
}

// The first matching rule wins, from narrow to general: actions that settle the text alone, then
// entity types with rules of their own, then the catalogue table, then the action's label. Moving
// a rule changes which entries it sees.
std::string auditLogSummary(const AuditLog& entry) {
  using L = AppLocalizations;
  const std::string& type = entry.entityType;
  const std::optional<std::string>& details = entry.details;
  switch (entry.action) {
    case AuditActs::login: return auditL10nText(&L::sInicioDeSesion);
    case AuditActs::logout: return auditL10nText(&L::sCierreDeSesion);
    case AuditActs::exportData: return auditL10nText(&L::sExportacionDeDatos);
    case AuditActs::importData: return auditL10nText(&L::sImportacionDeDatos);
    case AuditActs::printTicket: return auditL10nText(&L::sTicketImpreso);
    case AuditActs::printDocument: return auditL10nText(&L::sImprimirDocumento);
    default: break;
  }
  // For settings the entity id is the key and the details are the new value.
  if (auditTypeIsOneOf(type, {"appSetting", "sync_mode"})) return auditSettingSummary(entry.entityId, details);
  if (auditTypeIsOneOf(type, {"comanda", "comandaItem", "comanda_item"})) {
    switch (entry.action) {
      case AuditActs::comandaCreate: return "Comanda creada";
      // Details not starting with the expected words leave just "Estado"; the same fallback to the
      // label holds for the turns and the pre-sale payment below.
      case AuditActs::comandaUpdate: return appendAuditValue("Estado", auditValueAfter(details, "Nuevo estado: "));
      case AuditActs::comandaCancel: return appendAuditValue("Comanda cancelada", details);
      case AuditActs::cartAction: return appendAuditValue(auditL10nText(&L::sAccionEnComanda), details);
      default: return "Comanda";
    }
  }
  if (type == "workingTurn") {
    switch (entry.action) {
      case AuditActs::openWorkingTurn:
        // "Efectivo inicial: 100" reads "Turno abierto: $100".
        return appendAuditValue("Turno abierto", auditValueAfter(details, "Efectivo inicial: "), "$");
      case AuditActs::closeWorkingTurn:
        return appendAuditValue("Turno cerrado", auditValueAfter(details, "Efectivo declarado: "), "$");
      default: return "Turno";
    }
  }
  if (type == "preSale") {
    switch (entry.action) {
      case AuditActs::preSaleCreate: return "Pre-venta creada";
      // "Venta: 42" reads "Pre-venta pagada: Venta 42": the stored prefix is cut off and a plain
      // one is put in after the colon.
      case AuditActs::preSalePay: return appendAuditValue("Pre-venta pagada", auditValueAfter(details, "Venta: "), "Venta ");
      case AuditActs::preSaleCancel: return "Pre-venta cancelada";
      default: return "Pre-venta";
    }
  }
  if (auditTypeIsOneOf(type, {"cartInstance", "cartItem", "cart_item"})) {
    switch (entry.action) {
      case AuditActs::create: return appendAuditValue("Carrito creado", details);
      case AuditActs::update: return appendAuditValue("Carrito actualizado", details);
      case AuditActs::delete_: return "Carrito eliminado";
      case AuditActs::cartAction: return appendAuditValue(auditL10nText(&L::sAccionEnCarrito), details);
      default: return "Carrito";
    }
  }
  // Has to stand before the catalogue, where an entry of type "user" would match a row and get its
  // `other` phrase instead.
  if (entry.action == AuditActs::assignAreas) return auditL10nText(&L::sAreasAsignadas);
  if (auditTypeIsOneOf(type, {"sale", "saleItem"})) {
    switch (entry.action) {
      // Only the number is taken from the details: "Total: 30.00" reads "Venta: 30.00", and
      // without a number the line is just "Venta".
      case AuditActs::sale: return appendAuditValue("Venta", auditTotalOf(details));
      case AuditActs::return_: return appendAuditValue(auditL10nText(&L::sDevolucion), auditTotalOf(details));
      case AuditActs::delete_: return "Venta eliminada";
      default: return "Venta";
    }
  }
  if (auditTypeIsOneOf(type, {"saleReturn", "saleReturnItem"}))
    return appendAuditValue(auditL10nText(&L::sDevolucion), auditTotalOf(details));
  if (auditTypeIsOneOf(type, {"purchase", "purchaseItem"})) {
    switch (entry.action) {
      case AuditActs::purchase: return appendAuditValue("Compra", auditTotalOf(details));
      case AuditActs::update: return appendAuditValue("Compra actualizada", auditTotalOf(details));
      case AuditActs::delete_: return "Compra eliminada";
      default: return "Compra";
    }
  }
  if (type == "stockMovement") return appendAuditValue(auditL10nText(&L::sAjusteDeInventario), details);
  // Reached only by types that none of the rules above took.
  if (auto summary = catalogueSummary(entry)) return *summary;
  // Last resort for an entity type without any rule: the action's own label, with the details if
  // they can be shown.
  return appendAuditValue(label(entry.action), details);
}

}  // namespace tarvex
