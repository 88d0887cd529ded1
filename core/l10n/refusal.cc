// SPDX-License-Identifier: MIT
#include "core/l10n/refusal.h"

#include <cstddef>
#include <cstdint>
#include <utility>

#include "core/l10n/app_localizations.h"

namespace tarvex {
namespace {

using Arguments = std::vector<RefusalArgument>;
using Text = std::string (*)(const AppLocalizations&, const Arguments&);

// Describes one argument by its place in a kind's list. The name is its key in the JSON form, and
// the type is what fits() checks before a text function reads the value.
struct ArgumentSpec {
  std::string_view name;
  // False means the variant must hold a string, true an std::int64_t.
  bool isCount = false;
};

// One row per kind, in the order of RefusalKind.
struct KindInfo {
  // Repeats the row's own index so that checkedOrder can prove that lookups by index land on the
  // right row.
  RefusalKind kind;
  // Written by toJson and matched letter for letter by refusalKindFromName, so both ends of a
  // connection must agree on it.
  std::string_view name;
  // Their order is the order of the argument vector, and so of the indexes the text function uses.
  std::vector<ArgumentSpec> arguments;
  // Takes the catalogue as a parameter, so one row words the refusal in whichever language is
  // handed in.
  Text text;
  // Set by a trailing true in the rows about deleting something still in use; the others rely on
  // this default.
  bool entityInUse = false;
};

// The index is not checked here. The Refusal constructor has compared count and types with the row
// before a text function runs, so the element exists and holds a string.
const std::string& text(const Arguments& args, std::size_t index) { return std::get<std::string>(args[index]); }
// Same precondition as text(), for an argument whose spec has isCount set.
std::int64_t count(const Arguments& args, std::size_t index) { return std::get<std::int64_t>(args[index]); }

// For messages without arguments. The lambda captures nothing, which is what lets it convert to
// the plain function pointer in Text.
#define TARVEX_PLAIN(accessor) [](const AppLocalizations& l, const Arguments&) { return std::string(l.accessor()); }
// For messages with exactly one text argument. A row with a count or with several arguments needs
// a lambda of its own, as noMoreStock has.
#define TARVEX_TEXT(accessor) [](const AppLocalizations& l, const Arguments& a) { return l.accessor(text(a, 0)); }

// Shared by the rows whose single argument is a status, so they all use the same JSON key.
const ArgumentSpec kStatus{"status"};

// Hands the table back only if row i describes the kind with value i and no kind is absent. infoOf
// and the other lookups use the enum value as an index, so a misplaced row would give a refusal
// the wrong text and name.
std::vector<KindInfo> checkedOrder(std::vector<KindInfo> table) {
  for (std::size_t i = 0; i < table.size(); ++i) {
    // Also catches a duplicated or skipped row, since the rows after it shift by one: with
    // turnNotFound (value 1) left out, row 1 would hold turnAlreadyClosed (value 2).
    if (static_cast<std::size_t>(table[i].kind) != i) throw std::logic_error("The refusal table is out of order");
  }
  // The loop above can't notice rows absent from the end, so the size is compared with the last
  // kind's value plus one. A row added without moving kLastRefusalKind fails here too.
  if (table.size() != static_cast<std::size_t>(kLastRefusalKind) + 1) {
    throw std::logic_error("The refusal table misses a kind");
  }
  return table;
}

// The single source for wording, JSON names, argument types and the in-use flag; everything below
// reads it through this function.
const std::vector<KindInfo>& kinds() {
  using K = RefusalKind;
  // Built and checked on the first call, and only once even if several threads arrive together. It
  // never changes afterwards, so references to its rows and views of their names stay valid while
  // the program runs.
  static const std::vector<KindInfo> table = checkedOrder({
      {K::turnAlreadyOpen, "turnAlreadyOpen", {}, TARVEX_PLAIN(sYaHayUnTurnoDeCajaAbierto)},
      {K::turnNotFound, "turnNotFound", {{"turnId"}}, TARVEX_TEXT(sTurnoNoEncontradoId)},
      {K::turnAlreadyClosed, "turnAlreadyClosed", {}, TARVEX_PLAIN(sElTurnoYaEstaCerrado)},
      {K::turnClosedByAnotherUser, "turnClosedByAnotherUser", {}, TARVEX_PLAIN(sElTurnoYaFueCerradoPorOtroUsuario)},
      {K::areaInUse, "areaInUse", {}, TARVEX_PLAIN(sNoSePuedeEliminarElAreaPorqueTiene), true},
      {K::productInCart, "productInCart", {}, TARVEX_PLAIN(sNoSePuedeEliminarElProductoPorqueEsta), true},
      {K::productInComanda, "productInComanda", {}, TARVEX_PLAIN(sNoSePuedeEliminarElProductoPorqueTiene), true},
      {K::ingredientInRecipe, "ingredientInRecipe", {}, TARVEX_PLAIN(sNoSePuedeEliminarElIngredientePorqueEsta),
       true},
      {K::saleNotFound, "saleNotFound", {}, TARVEX_PLAIN(sVentaNoEncontrada)},
      {K::saleWithoutItems, "saleWithoutItems", {}, TARVEX_PLAIN(sLaVentaDebeTenerAlMenosUnArticulo)},
      {K::invalidPercentageDiscount, "invalidPercentageDiscount", {}, TARVEX_PLAIN(sDescuentoPorcentualInvalido)},
      {K::invalidDiscount, "invalidDiscount", {}, TARVEX_PLAIN(sDescuentoInvalido)},
      {K::invalidQuantity, "invalidQuantity", {}, TARVEX_PLAIN(sCantidadInvalida)},
      {K::invalidPrice, "invalidPrice", {}, TARVEX_PLAIN(sPrecioInvalido)},
      {K::invalidFixedDiscount, "invalidFixedDiscount", {}, TARVEX_PLAIN(sDescuentoFijoInvalido)},
      {K::invalidTotals, "invalidTotals", {}, TARVEX_PLAIN(sTotalesInvalidos)},
      {K::invalidAmountPaid, "invalidAmountPaid", {}, TARVEX_PLAIN(sMontoPagadoInvalido)},
      {K::saleLineNotFound, "saleLineNotFound", {}, TARVEX_PLAIN(sNoSeEncontroElArticuloDeLaVenta)},
      {K::saleHasReturns, "saleHasReturns", {}, TARVEX_PLAIN(sNoSePuedeEliminarUnaVentaConDevoluciones)},
      {K::noMoreStock, "noMoreStock", {{"product"}, {"units", true}},
       [](const AppLocalizations& l, const Arguments& a) {
         // The indexes follow the specs of this row: 0 is the product text, 1 the units. Reading
         // either with the other helper would make std::get throw.
         return l.sNoHayMasStockDisponibleDeArg0Stock(text(a, 0), count(a, 1));
       }},
      {K::nothingToReturn, "nothingToReturn", {}, TARVEX_PLAIN(sNoHayArticulosParaDevolver)},
      {K::returnQuantityNotPositive, "returnQuantityNotPositive", {},
       TARVEX_PLAIN(sLaCantidadADevolverDebeSerPositiva)},
      {K::returnExceedsAvailable, "returnExceedsAvailable", {{"available", true}},
       [](const AppLocalizations& l, const Arguments& a) { return l.sNoSePuedeDevolverMasDeLoVendido(count(a, 0)); }},
      {K::insufficientProductStock, "insufficientProductStock", {{"productId"}},
       TARVEX_TEXT(sStockInsuficienteParaElProductoId)},
      {K::insufficientIngredientStock, "insufficientIngredientStock", {{"ingredientId"}},
       TARVEX_TEXT(sStockInsuficienteParaElIngredienteId)},
      {K::insufficientProductStockToRevert, "insufficientProductStockToRevert", {{"productId"}},
       TARVEX_TEXT(sStockInsuficienteParaRevertirElProductoId)},
      {K::insufficientIngredientStockToRevert, "insufficientIngredientStockToRevert", {{"ingredientId"}},
       TARVEX_TEXT(sStockInsuficienteParaRevertirElIngredienteId)},
      {K::movementReversalRefused, "movementReversalRefused", {},
       TARVEX_PLAIN(sNoSePuedeRevertirElMovimientoStockResultante)},
      {K::mermaNotFound, "mermaNotFound", {{"mermaId"}}, TARVEX_TEXT(sMermaNoEncontradaId)},
      {K::comandaNotFound, "comandaNotFound", {{"comandaId"}}, TARVEX_TEXT(sComandaNoEncontradaId)},
      {K::invalidStatusTransition, "invalidStatusTransition", {{"from"}, {"to"}},
       [](const AppLocalizations& l, const Arguments& a) {
         // Both arguments are texts, so the type check can't tell them apart: whoever throws this
         // refusal must give the old status first and the new one second.
         return l.sTransicionDeEstadoNoValidaFromTo(text(a, 0), text(a, 1));
       }},
      {K::comandaNotCancellable, "comandaNotCancellable", {kStatus}, TARVEX_TEXT(sNoSePuedeCancelarUnaComandaEnEstado)},
      {K::comandaSendStrategyLocked, "comandaSendStrategyLocked", {kStatus},
       TARVEX_TEXT(sNoSePuedeCambiarLaMarchaDeUna)},
      {K::preSaleNotFound, "preSaleNotFound", {{"preSaleId"}}, TARVEX_TEXT(sPreVentaNoEncontradaId)},
      {K::preSaleNotPayable, "preSaleNotPayable", {kStatus}, TARVEX_TEXT(sNoSePuedeMarcarComoPagadaUnaPre)},
      {K::preSaleNotCancellable, "preSaleNotCancellable", {kStatus}, TARVEX_TEXT(sNoSePuedeCancelarUnaPreVentaEn)},
      {K::payrollRunNotFound, "payrollRunNotFound", {{"runId"}}, TARVEX_TEXT(sNominaNoEncontradaId)},
      {K::payrollExpenseGone, "payrollExpenseGone", {}, TARVEX_PLAIN(sElGastoAsociadoYaNoExiste)},
      {K::payrollExpenseChanged, "payrollExpenseChanged", {},
       TARVEX_PLAIN(sElGastoAsociadoFueModificadoCorrigeloEnGastos)},
      {K::userUpdateFailed, "userUpdateFailed", {}, TARVEX_PLAIN(sUserUpdateFailed)},
      {K::noStock, "noStock", {{"productOrIngredientId"}}, TARVEX_TEXT(sStockInsuficienteId)},
      {K::reasonRequired, "reasonRequired", {}, TARVEX_PLAIN(sMotivoObligatorio)},
      {K::reasonTooLong, "reasonTooLong", {}, TARVEX_PLAIN(sMotivoDemasiadoLargo)},
      {K::saleTurnClosed, "saleTurnClosed", {}, TARVEX_PLAIN(sNoSePuedeEditarUnaVentaDeUn)},
      {K::saleLinesLocked, "saleLinesLocked", {}, TARVEX_PLAIN(sNoSePuedeCambiarLasLineasDeUna)},
      {K::lastAdministrator, "lastAdministrator", {}, TARVEX_PLAIN(sDebeExistirAlMenosUnAdministrador)},
      {K::administratorExists, "administratorExists", {}, TARVEX_PLAIN(errUnauthorized)},
      {K::emptyPassword, "emptyPassword", {}, TARVEX_PLAIN(sLaContrasenaNoPuedeEstarVacia)},
      {K::notPermitted, "notPermitted", {}, TARVEX_PLAIN(sSinPermisoParaEstaOperacion)},
      {K::notAPicture, "notAPicture", {{"fileName"}}, TARVEX_TEXT(sElArchivoArg0NoEsUnaImagen)},
      {K::cartLineSent, "cartLineSent", {}, TARVEX_PLAIN(sNoSePuedeModificarUnProductoYa)},
      {K::cartLineInPreparation, "cartLineInPreparation", {}, TARVEX_PLAIN(sNoSePuedeEliminarUnProductoQueYa)},
      {K::negativeDiscount, "negativeDiscount", {}, TARVEX_PLAIN(sElDescuentoNoPuedeSerNegativo)},
      {K::discountAboveHundredPercent, "discountAboveHundredPercent", {}, TARVEX_PLAIN(sElDescuentoNoPuedeExceder100)},
      {K::comandaCancelNotPermitted, "comandaCancelNotPermitted", {},
       TARVEX_PLAIN(sNoTienePermisosParaGestionarElEstadoDe)},
      {K::returnNotFound, "returnNotFound", {}, TARVEX_PLAIN(sDevolucionNoEncontrada)},
      {K::codeTaken, "codeTaken", {{"code"}}, TARVEX_TEXT(sElCodigoCodeYaEstaEnUso)},
      {K::payrollRunLocked, "payrollRunLocked", {}, TARVEX_PLAIN(sLaNominaEstaPagadaSusLineasNoSe)},
      {K::payrollNothingToPay, "payrollNothingToPay", {}, TARVEX_PLAIN(sLaNominaNoTieneNadaQuePagar)},
      {K::turnOpenNotPermitted, "turnOpenNotPermitted", {}, TARVEX_PLAIN(errUnauthorized)},
      {K::turnCloseNotPermitted, "turnCloseNotPermitted", {}, TARVEX_PLAIN(sSoloElCajeroQueAbrioElTurnoO)},
      {K::quantityNotPositive, "quantityNotPositive", {}, TARVEX_PLAIN(sLaCantidadDebeSerUnNumeroMayorQue)},
      {K::priceNotValid, "priceNotValid", {}, TARVEX_PLAIN(sElPrecioDebeSerUnNumeroIgualO)},
      {K::amountNotPositive, "amountNotPositive", {}, TARVEX_PLAIN(sElMontoDebeSerUnNumeroMayorQue)},
      {K::amountNotANumber, "amountNotANumber", {}, TARVEX_PLAIN(sElMontoDebeSerUnNumero)},
      {K::productNotFound, "productNotFound", {{"productId"}}, TARVEX_TEXT(sElProductoArg0NoExiste)},
      {K::ingredientNotFound, "ingredientNotFound", {{"ingredientId"}}, TARVEX_TEXT(sElIngredienteArg0NoExiste)},
      {K::employeeRequired, "employeeRequired", {}, TARVEX_PLAIN(sSeleccionaUnEmpleado)},
      {K::employeeNotFound, "employeeNotFound", {{"userId"}}, TARVEX_TEXT(sElEmpleadoArg0NoExiste)},
      {K::rateProviderNeedsKey, "rateProviderNeedsKey", {{"provider"}}, TARVEX_TEXT(exchangeProviderNeedsKey)},
      {K::rateProviderNeedsAddress, "rateProviderNeedsAddress", {{"provider"}},
       TARVEX_TEXT(exchangeProviderNeedsAddress)},
      {K::protectedRecordsAdminOnly, "protectedRecordsAdminOnly", {}, TARVEX_PLAIN(errAdminOnlyProtectedRecords)},
      {K::saleEditAdminOnly, "saleEditAdminOnly", {}, TARVEX_PLAIN(errAdminOnlySaleEdit)},
      {K::noAuthenticatedActor, "noAuthenticatedActor", {}, TARVEX_PLAIN(errNoAuthenticatedActor)},
      {K::roleMayNotEditRecords, "roleMayNotEditRecords", {}, TARVEX_PLAIN(errRoleMayNotEditRecords)},
      {K::wrongCredentials, "wrongCredentials", {}, TARVEX_PLAIN(sUsuarioOContrasenaIncorrectos)},
      {K::wrongPassword, "wrongPassword", {}, TARVEX_PLAIN(sContrasenaIncorrecta)},
      {K::wrongCurrentPassword, "wrongCurrentPassword", {}, TARVEX_PLAIN(errWrongCurrentPassword)},
      {K::noOpenWorkingTurn, "noOpenWorkingTurn", {}, TARVEX_PLAIN(errNoOpenWorkingTurn)},
      {K::unauthorized, "unauthorized", {}, TARVEX_PLAIN(errUnauthorized)},
      {K::ownUserDeletion, "ownUserDeletion", {}, TARVEX_PLAIN(sNoPuedeEliminarSuPropioUsuario)},
      {K::ownAdministratorDemotion, "ownAdministratorDemotion", {}, TARVEX_PLAIN(sNoPuedeDemoverseASiMismoDeAdministrador)},
      {K::productDeleted, "productDeleted", {}, TARVEX_PLAIN(sProductoEliminado)},
      {K::ingredientDeleted, "ingredientDeleted", {}, TARVEX_PLAIN(sItemEliminado)},
      {K::backupMergeConflict, "backupMergeConflict", {}, TARVEX_PLAIN(sBackupNoSePudoMezclar)},
      {K::invalidCredentials, "invalidCredentials", {}, TARVEX_PLAIN(errInvalidCredentials)},
      {K::discountNotValid, "discountNotValid", {}, TARVEX_PLAIN(sElDescuentoDebeSerUnNumeroIgualO)},
      {K::totalNotValid, "totalNotValid", {}, TARVEX_PLAIN(sElTotalDebeSerUnNumeroIgualO)},
      {K::taxNotValid, "taxNotValid", {}, TARVEX_PLAIN(sElImpuestoDebeSerUnNumeroIgualO)},
      {K::amountPaidNotValid, "amountPaidNotValid", {}, TARVEX_PLAIN(sElMontoPagadoDebeSerUnNumeroIgual)},
      {K::changeNotValid, "changeNotValid", {}, TARVEX_PLAIN(sElCambioDebeSerUnNumeroIgualO)},
      {K::exchangeRateNotValid, "exchangeRateNotValid", {}, TARVEX_PLAIN(sLaTasaDeCambioDebeSerUnNumero)},
      {K::diskFull, "diskFull", {}, TARVEX_PLAIN(errDiskFull)},
      {K::databaseReadOnly, "databaseReadOnly", {}, TARVEX_PLAIN(errDatabaseReadOnly)},
      {K::databaseDamaged, "databaseDamaged", {}, TARVEX_PLAIN(errDatabaseDamaged)},
  });
  return table;
}

#undef TARVEX_PLAIN
#undef TARVEX_TEXT

// Relies on the order proved by checkedOrder. A value outside the enum, possible through a cast,
// makes at() throw std::out_of_range instead of reading past the table.
const KindInfo& infoOf(RefusalKind kind) { return kinds().at(static_cast<std::size_t>(kind)); }

// Spells out a kind's signature for error messages: noMoreStock gives "(product: text, units:
// count)", a kind without arguments "()".
std::string argumentList(const KindInfo& info) {
  std::string out = "(";
  for (const ArgumentSpec& spec : info.arguments) {
    // The text starts as "(" with size 1, so a larger size means an argument has already been
    // written and needs a comma after it.
    if (out.size() > 1) out += ", ";
    out += std::string(spec.name) + (spec.isCount ? ": count" : ": text");
  }
  return out + ")";
}

// Looks at the type only; an empty string or a negative count passes.
bool fits(const ArgumentSpec& spec, const RefusalArgument& argument) {
  return spec.isCount ? std::holds_alternative<std::int64_t>(argument) : std::holds_alternative<std::string>(argument);
}

// The catalogue behind what(). It is created at first use and shared by later refusals, so the
// constructor needs no catalogue from its caller.
const AppLocalizations& spanish() {
  static const AppLocalizationsEs es;
  return es;
}

// The [[noreturn]] matters to fromJson, which dereferences iterators and the optional kind right
// after its checks, without a return of its own.
[[noreturn]] void malformed(const std::string& why) { throw RefusalFormatError("Not a refusal: " + why); }

}  // namespace

// The base class gets an empty string because the text can't be built until the arguments are
// checked; what() is overridden to read it from the state instead. Nothing is stored unless both
// the check and the wording succeed.
Refusal::Refusal(RefusalKind kind, std::vector<RefusalArgument> arguments) : std::runtime_error(std::string()) {
  const KindInfo& info = infoOf(kind);
  // The sizes are compared first, so that the loop can index both lists with the same i. It stops
  // at the first argument of the wrong type.
  bool matches = arguments.size() == info.arguments.size();
  for (std::size_t i = 0; matches && i < arguments.size(); ++i) matches = fits(info.arguments[i], arguments[i]);
  if (!matches) {
    // Names the expected signature, for instance "The refusal turnNotFound takes (turnId: text)"
    // when the id was left out.
    throw std::invalid_argument("The refusal " + std::string(info.name) + " takes " + argumentList(info));
  }
  // Has to run after the check, since the text functions index the arguments blindly, and before
  // the next line, which moves the arguments away.
  std::string text = info.text(spanish(), arguments);
  // The state is const and shared: copies of the exception point to the same kind, arguments and
  // text, and none can change them for the others.
  state_ = std::make_shared<const State>(State{kind, std::move(arguments), std::move(text)});
}

// Words the refusal anew on each call from the stored arguments, so a refusal thrown with no
// language at hand can be shown in several.
std::string Refusal::message(const AppLocalizations& l10n) const { return infoOf(kind()).text(l10n, arguments()); }

// Indexes without a range check: the constructor has already looked the kind up through infoOf,
// which throws for a value outside the table.
bool Refusal::isEntityInUse() const noexcept { return kinds()[static_cast<std::size_t>(kind())].entityInUse; }

// For noMoreStock with "Pan" and 3 this gives
// {"kind":"noMoreStock","arguments":{"product":"Pan","units":3}}. The Spanish text is not sent, as
// the reader rebuilds it from the kind and arguments.
nlohmann::ordered_json Refusal::toJson() const {
  const KindInfo& info = infoOf(kind());
  // Created as an object explicitly: a kind without arguments then gives {} rather than null,
  // which fromJson would refuse.
  nlohmann::ordered_json values = nlohmann::ordered_json::object();
  for (std::size_t i = 0; i < info.arguments.size(); ++i) {
    // The arguments carry no names of their own, so each is paired with the spec at the same
    // index. The visit keeps a text a JSON string and a count a JSON number.
    std::visit([&](const auto& value) { values[std::string(info.arguments[i].name)] = value; }, arguments()[i]);
  }
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json["kind"] = std::string(info.name);
  json["arguments"] = std::move(values);
  return json;
}

// Strict reader for what toJson writes. It checks the outer shape, then the kind, then the
// arguments against that kind's row, and each failure goes through malformed() as a
// RefusalFormatError that says what was wrong.
Refusal Refusal::fromJson(const nlohmann::ordered_json& json) {
  if (!json.is_object()) malformed("expected an object, got " + json.dump());
  // Extra keys are an error and not skipped; keys that are absent are caught by the two lookups
  // further down.
  for (const auto& [key, value] : json.items()) {
    if (key != "kind" && key != "arguments") malformed("unexpected key \"" + key + "\"");
  }
  const auto kindField = json.find("kind");
  if (kindField == json.end() || !kindField->is_string()) malformed("\"kind\" must be a text");
  const std::string& name = kindField->get_ref<const std::string&>();
  // The name is resolved before the arguments are looked at, because only the kind's row tells
  // which ones to expect.
  const std::optional<RefusalKind> kind = refusalKindFromName(name);
  if (!kind) malformed("unknown kind \"" + name + "\"");
  const KindInfo& info = infoOf(*kind);

  const auto values = json.find("arguments");
  if (values == json.end() || !values->is_object()) malformed("\"arguments\" of " + name + " must be an object");
  // Equal counts here, together with finding every expected name in the loop below, leave no room
  // for an unexpected argument.
  if (values->size() != info.arguments.size()) {
    malformed(name + " takes " + std::to_string(info.arguments.size()) + " arguments " + argumentList(info) +
              ", the frame has " + std::to_string(values->size()));
  }
  std::vector<RefusalArgument> arguments;
  // Walks the specs and not the JSON, so the vector gets the kind's order even if the object lists
  // its keys in another one.
  for (const ArgumentSpec& spec : info.arguments) {
    const auto value = values->find(std::string(spec.name));
    if (value == values->end()) malformed(name + " lacks its argument \"" + std::string(spec.name) + "\"");
    // The library keeps large positive integers as unsigned, and reading one above INT64_MAX as
    // std::int64_t would change its value: 9223372036854775808 is refused here. A number stored as
    // floating point, such as 3.0, isn't whole for this test either.
    const bool wholeNumber = value->is_number_integer() &&
                             !(value->is_number_unsigned() && value->get<std::uint64_t>() > INT64_MAX);
    // No conversion between the two types: the text "3" for a count, or the number 3 for a text,
    // ends in the error branch.
    if (spec.isCount && wholeNumber) {
      arguments.emplace_back(value->get<std::int64_t>());
    } else if (!spec.isCount && value->is_string()) {
      arguments.emplace_back(value->get<std::string>());
    } else {
      malformed("argument \"" + std::string(spec.name) + "\" of " + name + " must be " +
                (spec.isCount ? "a whole number" : "a text") + ", got " + value->dump());
    }
  }
  // The constructor runs its own check again and builds the Spanish text, so a refusal read from
  // JSON compares equal to the one that was sent.
  return Refusal(*kind, std::move(arguments));
}

// Unlike infoOf, it answers a value outside the table with "unknown" instead of throwing. No row
// has that name, so refusalKindFromName gives no kind for it.
std::string_view refusalKindName(RefusalKind kind) noexcept {
  const auto index = static_cast<std::size_t>(kind);
  return index < kinds().size() ? kinds()[index].name : std::string_view("unknown");
}

// Compares row by row, exactly and with case, so "TurnNotFound" finds nothing. The caller decides
// what an unknown name means; fromJson makes it a format error.
std::optional<RefusalKind> refusalKindFromName(std::string_view name) noexcept {
  for (const KindInfo& info : kinds()) {
    if (info.name == name) return info.kind;
  }
  return std::nullopt;
}

}  // namespace tarvex
