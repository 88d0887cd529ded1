// SPDX-License-Identifier: MIT
#pragma once

// The one refusal of a business rule: what was refused (a kind) and the
// values its message names (the arguments), worded only where it is shown.
//
// A data-access object throws it, on the database worker or the main thread
// alike; a screen shows message(its catalogue); a server sends toJson() inside
// its command result and the client reads it back with fromJson. what() is
// the Spanish text, the source language, whatever language is in force.
//
//   throw Refusal(RefusalKind::comandaNotFound, {id});
//   ...
//   } catch (const Refusal& refusal) {
//     label.set_text(refusal.message(l10n));
//   }
//
// A new refusal is a new kind at the end of RefusalKind, its row in
// refusal.cc (wire name, arguments, catalogue accessor) and its catalogue key.

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace tarvex {

class AppLocalizations;

/// What a rule refused. The comment gives the arguments, in order; the wire
/// name of a kind is its member name ("turnNotFound").
enum class RefusalKind {
  // Working turns.
  turnAlreadyOpen,
  turnNotFound,             // turnId
  turnAlreadyClosed,
  turnClosedByAnotherUser,
  // Deleting what is still in use.
  areaInUse,
  productInCart,
  productInComanda,
  ingredientInRecipe,
  // Editing and deleting a sale.
  saleNotFound,
  saleWithoutItems,
  invalidPercentageDiscount,
  invalidDiscount,
  invalidQuantity,
  invalidPrice,
  invalidFixedDiscount,
  invalidTotals,
  invalidAmountPaid,
  saleLineNotFound,
  saleHasReturns,
  noMoreStock,              // product (id or name), units (count)
  // Returns.
  nothingToReturn,
  returnQuantityNotPositive,
  returnExceedsAvailable,   // available (count)
  // Stock movements, waste and purchases.
  insufficientProductStock,             // productId
  insufficientIngredientStock,          // ingredientId
  insufficientProductStockToRevert,     // productId
  insufficientIngredientStockToRevert,  // ingredientId
  movementReversalRefused,
  mermaNotFound,            // mermaId
  // Kitchen orders.
  comandaNotFound,          // comandaId
  invalidStatusTransition,  // from, to (status member names)
  comandaNotCancellable,    // status
  comandaSendStrategyLocked,  // status
  // Pre-sales.
  preSaleNotFound,          // preSaleId
  preSaleNotPayable,        // status
  preSaleNotCancellable,    // status
  // Payroll.
  payrollRunNotFound,       // runId
  payrollExpenseGone,
  payrollExpenseChanged,
  // Users.
  userUpdateFailed,
  // The checkout: a line's product or one of its recipe ingredients is
  // missing or below zero.
  noStock,                  // productOrIngredientId
  // A protected edit or delete without a reason, or with one over the
  // length limit (data/utils/change_reason.h).
  reasonRequired,
  reasonTooLong,
  // Editing a completed sale: a sale of a closed turn, lines that a kitchen
  // order or pre-sale has executed.
  saleTurnClosed,
  saleLinesLocked,
  // User administration.
  lastAdministrator,        // the change would leave no administrator
  administratorExists,      // the first administrator's set-up when one exists
  emptyPassword,
  // The server's authorization: the acting user's role and modules do not
  // allow the command.
  notPermitted,
  // A file offered as a picture that does not decode as one.
  notAPicture,              // fileName
  // The point of sale's cart.
  cartLineSent,               // a sent line's units cannot be taken away one by one
  cartLineInPreparation,      // the line's kitchen order has started
  negativeDiscount,
  discountAboveHundredPercent,
  comandaCancelNotPermitted,  // the user's role may not cancel kitchen orders
  returnNotFound,             // a return to undo that is not (or no longer) stored
  // A product's or ingredient's code that another row of its table has.
  codeTaken,                  // code
  // Payroll: the lines of a paid run are locked; a run whose lines add up to
  // nothing has nothing to pay.
  payrollRunLocked,
  payrollNothingToPay,
  // Working turns: the acting role may not open one; only the turn's opener
  // or a supervisor closes it.
  turnOpenNotPermitted,
  turnCloseNotPermitted,
  // Money and quantity fields of purchases, waste, expenses and payroll: not
  // a finite number, or out of the field's range.
  quantityNotPositive,
  priceNotValid,
  amountNotPositive,
  amountNotANumber,
  // What a purchase, waste record or payroll run names and no row is.
  productNotFound,          // productId
  ingredientNotFound,       // ingredientId
  employeeRequired,
  employeeNotFound,         // userId
  // An exchange-rate service that needs an access key, or an address, this
  // device has not been given.
  rateProviderNeedsKey,      // provider (display name)
  rateProviderNeedsAddress,  // provider (display name)
  // Protected records: only an administrator changes them on this device;
  // only an administrator edits a sale.
  protectedRecordsAdminOnly,
  saleEditAdminOnly,
  // The server's judgement of a protected change: no signed-in user, or a
  // role without the right to edit records.
  noAuthenticatedActor,
  roleMayNotEditRecords,
  // Signing in and passwords: an unknown name or wrong password, a wrong
  // password to confirm an action, a wrong current password to change it.
  wrongCredentials,
  wrongPassword,
  wrongCurrentPassword,
  // A sale, or a screen that needs one, without an open working turn.
  noOpenWorkingTurn,
  // User administration: an operation for administrators only; deleting
  // oneself; taking one's own administrator role away.
  unauthorized,
  ownUserDeletion,
  ownAdministratorDemotion,
  // A product or ingredient deleted while its form was open.
  productDeleted,
  ingredientDeleted,
  // A backup merged into data it clashes with (duplicate records).
  backupMergeConflict,
  // One's own password change whose current password does not verify.
  invalidCredentials,
  // Money fields of a sale (its lines, discounts, taxes, payment and totals)
  // and a customer's default discount: not a finite number, or out of the
  // field's range (number_rules).
  discountNotValid,
  totalNotValid,
  taxNotValid,
  amountPaidNotValid,
  changeNotValid,
  exchangeRateNotValid,
  // The storage refused a write: the disk is full; the file, its folder or
  // its disk is read-only; the file is damaged (writing has stopped). What
  // was being written was not; what was stored before is as it was.
  diskFull,
  databaseReadOnly,
  databaseDamaged,
};
/// The last kind: a new kind goes after it and becomes the last.
inline constexpr RefusalKind kLastRefusalKind = RefusalKind::databaseDamaged;

/// One argument: a text (an id, a name, a status's member name) or a whole number.
using RefusalArgument = std::variant<std::string, std::int64_t>;

/// A frame that does not describe a refusal: not an object, an unknown kind,
/// arguments missing, extra or of the wrong type.
class RefusalFormatError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// A runtime error, as the state errors it replaces were: code that catches
// those catches it too.
class Refusal : public std::runtime_error {
 public:
  /// @throw std::invalid_argument when the arguments are not the kind's (count or type).
  explicit Refusal(RefusalKind kind, std::vector<RefusalArgument> arguments = {});

  RefusalKind kind() const noexcept { return state_->kind; }
  const std::vector<RefusalArgument>& arguments() const noexcept { return state_->arguments; }

  /// The text in the catalogue's language.
  std::string message(const AppLocalizations& l10n) const;
  /// The Spanish text.
  const char* what() const noexcept override { return state_->spanish.c_str(); }

  /// True for the refusals to delete something that is still in use: the
  /// application error shows them as an entity in use; every other kind is a
  /// rule violation with a ready text.
  bool isEntityInUse() const noexcept;

  /// {"kind": "<wire name>", "arguments": {"<name>": <text or number>, ...}},
  /// the arguments in the kind's order.
  nlohmann::ordered_json toJson() const;
  /// @throw RefusalFormatError for anything toJson does not give.
  static Refusal fromJson(const nlohmann::ordered_json& json);

  bool operator==(const Refusal& other) const noexcept {
    return kind() == other.kind() && arguments() == other.arguments();
  }

 private:
  struct State {
    RefusalKind kind;
    std::vector<RefusalArgument> arguments;
    std::string spanish;
  };
  // Shared, so that copying the exception never throws.
  std::shared_ptr<const State> state_;
};

/// The wire name of a kind ("turnNotFound").
std::string_view refusalKindName(RefusalKind kind) noexcept;
/// The kind of a wire name, or none.
std::optional<RefusalKind> refusalKindFromName(std::string_view name) noexcept;

}  // namespace tarvex
