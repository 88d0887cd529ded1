// SPDX-License-Identifier: MIT
#include "presentation/transactions/sale_edit_form.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>

#include "core/l10n/refusal.h"
#include "core/utils/uuid.h"
#include "data/enums/enum_support.h"
#include "presentation/transactions/transactions.h"
#include "repositories/frame/required_reason.h"

namespace tarvex {
namespace {

// Holds an editable copy of a recorded sale and derives from it the preview, the change and the
// request to save. The constructor fills the copy, fixes the lock on the lines and remembers the
// loaded texts and line ids. Setters then either set marked_ or just replace a text, which
// hasChanges compares with its loaded value. Both change and request take their figures from
// preview, so the discount sent is the one previewed.
constexpr std::int64_t kMaxEditQuantity = 999;

std::string trimmedText(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\n\r\f\v");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\n\r\f\v") - first + 1);
}

// Falls back in steps: the product's name, then the short product id when the product is not in
// the list, then the short id of the row when the line has no product.
std::string lineName(const SaleItem& line, const std::map<std::string, std::string>& names) {
  if (line.productId) {
    const auto found = names.find(*line.productId);
    if (found != names.end()) return found->second;
    return "#" + shortIdText(*line.productId);
  }
  return "#" + shortIdText(line.id);
}

}  // namespace

// Replacing each comma means grouped figures are refused, not misread: "1.234,50" becomes
// "1.234.50", and the second point is left over after the number.
std::optional<double> parseTypedAmount(const std::string& text) {
  std::string typed = trimmedText(text);
  if (typed.empty()) return std::nullopt;
  std::replace(typed.begin(), typed.end(), ',', '.');
  char* end = nullptr;
  const double value = std::strtod(typed.c_str(), &end);
  // An end still at the start means no number was read, and anything before the terminator is
  // trailing text. The last test catches NaN, which strtod accepts as the word "nan" and which
  // differs from itself.
  if (end == typed.c_str() || *end != '\0' || value != value) return std::nullopt;
  return value;
}

// A line added in the form has no row, so it goes out without a saleItemId; an empty product id
// goes out as none.
SaleEditItemDraft EditableSaleLine::draft() const {
  return {.saleItemId = saleItem ? std::optional<std::string>(saleItem->id) : std::nullopt,
          .productId = productId.empty() ? std::nullopt : std::optional<std::string>(productId),
          .quantity = quantity,
          .price = price,
          .discountType = discountType,
          .discountValue = discountValue};
}

SaleEditForm::SaleEditForm(TransactionItem item, const std::vector<SaleItem>& lines,
                           const std::vector<ProductViewModel>& products, bool linesLockedByCheckout)
    : item_(std::move(item)) {
  std::map<std::string, std::string> names;
  for (const ProductViewModel& product : products) names.emplace(product.id, product.name);
  // One sign of a return is enough, either on the sale's total or on a single line.
  bool returned = item_.sale.returnedTotal > 0;
  for (const SaleItem& line : lines) {
    returned = returned || line.returnedQuantity > 0;
    loadedLineIds_.push_back(line.id);
    lines_.push_back({.saleItem = line,
                      .productId = line.productId.value_or(""),
                      .name = lineName(line, names),
                      .quantity = line.quantity,
                      .price = line.price,
                      .priceText = plainAmount(line.price),
                      .discountType = discountTypeFromString(line.discountType),
                      .discountValue = line.discountValue});
  }
  // Returns take precedence when both reasons to lock apply.
  lock_ = returned ? SaleLinesLock::returns : linesLockedByCheckout ? SaleLinesLock::checkout : SaleLinesLock::none;
  // The field and its loaded copy get the same formatted text, so an untouched field compares
  // equal in hasChanges.
  loadedAmountPaid_ = amountPaidText_ = plainAmount(item_.sale.amountPaid);
  loadedReference_ = referenceText_ = item_.sale.evidence.value_or("");
  loadedDiscountValue_ = discountValueText_ = plainAmount(item_.sale.discountValue);
  discountType_ = discountTypeFromString(item_.sale.discountType);
  paymentMethod_ = item_.sale.paymentMethod;
}

// A product already on the sale gains one unit on its first matching line and keeps that line's
// price and discount. Otherwise a new line starts with the product's current selling price.
void SaleEditForm::addProduct(const ProductViewModel& product) {
  if (!linesEditable()) return;
  marked_ = true;
  for (EditableSaleLine& line : lines_) {
    if (line.productId == product.id) {
      line.quantity = std::clamp<std::int64_t>(line.quantity + 1, 1, kMaxEditQuantity);
      return;
    }
  }
  lines_.push_back({.productId = product.id, .name = product.name, .quantity = 1,
                    .price = product.unitaryPriceSell, .priceText = plainAmount(product.unitaryPriceSell)});
}

void SaleEditForm::stepQuantity(std::size_t index, int step) {
  if (!linesEditable() || index >= lines_.size()) return;
  EditableSaleLine& line = lines_[index];
  // The floor of 1 means stepping down never drops a line: 1 with a step of -1 stays 1, and
  // removeLine is the way to delete it.
  line.quantity = std::clamp<std::int64_t>(line.quantity + step, 1, kMaxEditQuantity);
  marked_ = true;
}

void SaleEditForm::setPriceText(std::size_t index, std::string text) {
  if (!linesEditable() || index >= lines_.size()) return;
  EditableSaleLine& line = lines_[index];
  // Text that does not parse, such as a half-typed figure, leaves the last good price in place
  // while the field keeps what was typed. Parsing has to come before the move, which gives the
  // text away.
  if (const std::optional<double> price = parseTypedAmount(text)) line.price = *price;
  line.priceText = std::move(text);
  marked_ = true;
}

// Only the edited line goes; its id stays in loadedLineIds_, which is how request finds out that a
// stored line was removed.
void SaleEditForm::removeLine(std::size_t index) {
  if (!linesEditable() || index >= lines_.size()) return;
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(index));
  marked_ = true;
}

// Choosing the current type again is no change, but going to another type and back still leaves
// the form marked, since marked_ is never cleared.
void SaleEditForm::setDiscountType(std::optional<DiscountType> type) {
  if (type == discountType_) return;
  discountType_ = type;
  marked_ = true;
}

void SaleEditForm::setPaymentMethod(std::string id) {
  if (id == paymentMethod_) return;
  paymentMethod_ = std::move(id);
  marked_ = true;
}

std::optional<SaleEditPreview> SaleEditForm::preview() const {
  std::vector<SaleEditItemDraft> drafts;
  for (const EditableSaleLine& line : lines_) drafts.push_back(line.draft());
  const std::vector<SaleTaxBreakdownItem> taxes =
      item_.sale.taxBreakdown ? item_.sale.taxBreakdown->items : std::vector<SaleTaxBreakdownItem>{};
  // A blank discount field counts as no discount whatever type is selected. Text that is present
  // but does not parse keeps the type and counts as 0.
  const std::optional<DiscountType> type = trimmedText(discountValueText_).empty() ? std::nullopt : discountType_;
  try {
    const SaleEditTotals totals =
        computeSaleEditTotals(type, drafts, taxes, type ? parseTypedAmount(discountValueText_).value_or(0) : 0.0);
    return SaleEditPreview{totals.subtotal, totals.discount, totals.taxAmount, totals.total};
  } catch (const SaleEditInputError&) {
    return std::nullopt;
  }
}

std::optional<double> SaleEditForm::change() const {
  const std::optional<double> paid = parseTypedAmount(amountPaidText_);
  const std::optional<SaleEditPreview> figures = preview();
  // The comparison is strict, so paying exactly the total gives no change, and neither does an
  // unreadable amount or a sale without a preview.
  if (!paid || !figures || !(*paid > figures->total)) return std::nullopt;
  return saleEditChange(*paid, figures->total);
}

bool SaleEditForm::showsReference(const std::vector<PaymentMethodModel>& methods) const {
  for (const PaymentMethodModel& method : methods) {
    if (method.id == paymentMethod_) return method.requiresEvidence;
  }
  return true;
}

// Texts are compared as typed: restoring "12.50" counts as unchanged, while "12.5" counts as a
// change although the number is the same.
bool SaleEditForm::hasChanges() const {
  return marked_ || amountPaidText_ != loadedAmountPaid_ || referenceText_ != loadedReference_ ||
         discountValueText_ != loadedDiscountValue_ || !reasonText_.empty();
}

SaleEditRequest SaleEditForm::request(const std::vector<PaymentMethodModel>& methods,
                                      std::optional<SaleEditor> editor) const {
  // The reason is checked while the request is being started, so a refusal leaves before anything
  // else is collected.
  SaleEditRequest edit{.saleId = item_.sale.id, .reason = requiredReason(reasonText_), .editor = std::move(editor)};
  for (const EditableSaleLine& line : lines_) edit.items.push_back(line.draft());
  // Compares the ids loaded at the start with the rows still present. With a, b and c loaded and b
  // removed, only b is listed; lines added in the form have no row and cannot match.
  for (const std::string& id : loadedLineIds_) {
    const bool kept = std::any_of(lines_.begin(), lines_.end(),
                                  [&](const EditableSaleLine& line) { return line.saleItem && line.saleItem->id == id; });
    if (!kept) edit.removedItemIds.push_back(id);
  }
  edit.discountType = discountType_;
  edit.discountValue = parseTypedAmount(discountValueText_).value_or(0);
  const std::optional<SaleEditPreview> figures = preview();
  edit.discount = figures ? figures->discount : 0.0;
  // An amount that does not parse falls back to the one already stored, not to zero.
  edit.amountPaid = parseTypedAmount(amountPaidText_).value_or(item_.sale.amountPaid);
  edit.paymentMethod = paymentMethod_;
  const std::string reference = trimmedText(referenceText_);
  // Evidence is left unset when the text is blank or the chosen method does not ask for a
  // reference, even if the field still holds text.
  if (!reference.empty() && showsReference(methods)) edit.evidence = reference;
  return edit;
}

}  // namespace tarvex
