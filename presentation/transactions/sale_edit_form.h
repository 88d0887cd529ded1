// SPDX-License-Identifier: MIT
#pragma once
// The correction of a recorded sale without its widgets: the lines as edited,
// the payment, the discount and the reason, the totals they give (rounded to
// cents the way the sale will be stored) and the request that saves them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/enums/discount_type.h"
#include "data/models/payment_method_model.h"
#include "data/models/transaction_item.h"
#include "repositories/inventory/inventory_item_view_model.h"
#include "repositories/sales/sales_repository.h"

namespace tarvex {

/// One line of the dialog: a stored one (with its row) or one added here.
struct EditableSaleLine {
  std::optional<SaleItem> saleItem{};
  std::string productId{};  ///< empty when the stored line has no product
  std::string name{};
  std::int64_t quantity = 1;
  double price = 0.0;
  std::string priceText{};  ///< as typed; `price` is the last one that parsed (the stored one at first)
  std::optional<DiscountType> discountType{};
  double discountValue = 0.0;

  SaleEditItemDraft draft() const;
};

/// The figures of the edited sale as they will be stored.
struct SaleEditPreview {
  double subtotal = 0.0;
  double discount = 0.0;
  double tax = 0.0;
  double total = 0.0;
  bool operator==(const SaleEditPreview&) const = default;
};

/// Why the lines cannot change, or none when they can.
enum class SaleLinesLock { none, returns, checkout };

/// A number typed in a field: "," read as "."; none for anything else.
std::optional<double> parseTypedAmount(const std::string& text);

class SaleEditForm {
 public:
  /// The sale as loaded: its lines and every product (for names and additions).
  SaleEditForm(TransactionItem item, const std::vector<SaleItem>& lines, const std::vector<ProductViewModel>& products,
               bool linesLockedByCheckout);

  const TransactionItem& item() const { return item_; }
  const std::vector<EditableSaleLine>& lines() const { return lines_; }
  SaleLinesLock linesLock() const { return lock_; }
  bool linesEditable() const { return lock_ == SaleLinesLock::none; }

  // Lines; each is ignored while the lines are locked.
  void addProduct(const ProductViewModel& product);
  void stepQuantity(std::size_t line, int step);
  void setPriceText(std::size_t line, std::string text);
  void removeLine(std::size_t line);

  void setAmountPaidText(std::string text) { amountPaidText_ = std::move(text); }
  void setReferenceText(std::string text) { referenceText_ = std::move(text); }
  void setDiscountValueText(std::string text) { discountValueText_ = std::move(text); }
  void setReasonText(std::string text) { reasonText_ = std::move(text); }
  void setDiscountType(std::optional<DiscountType> type);
  void setPaymentMethod(std::string id);

  const std::string& amountPaidText() const { return amountPaidText_; }
  const std::string& referenceText() const { return referenceText_; }
  const std::string& discountValueText() const { return discountValueText_; }
  const std::string& reasonText() const { return reasonText_; }
  std::optional<DiscountType> discountType() const { return discountType_; }
  const std::string& paymentMethod() const { return paymentMethod_; }

  /// The stored figures of the edited sale; none when the typed figures cannot
  /// be stored (a fixed discount over a negative amount).
  std::optional<SaleEditPreview> preview() const;
  /// The change handed back: when the amount paid is above the new total.
  std::optional<double> change() const;
  /// A method needing a reference, or one no longer known, shows the field.
  bool showsReference(const std::vector<PaymentMethodModel>& methods) const;
  /// Any line, method or discount type changed, or a text differs from its loaded one.
  bool hasChanges() const;
  bool canSave(bool saving) const { return !saving && hasChanges(); }

  /// What the repository is asked to store.
  /// @throw Refusal reasonRequired for a blank reason, reasonTooLong for one
  ///   over the server's limit (nothing is sent then).
  SaleEditRequest request(const std::vector<PaymentMethodModel>& methods, std::optional<SaleEditor> editor) const;

 private:
  TransactionItem item_;
  std::vector<EditableSaleLine> lines_;
  std::vector<std::string> loadedLineIds_;
  SaleLinesLock lock_ = SaleLinesLock::none;
  std::string amountPaidText_, referenceText_, discountValueText_, reasonText_;
  std::string loadedAmountPaid_, loadedReference_, loadedDiscountValue_;
  std::optional<DiscountType> discountType_;
  std::string paymentMethod_;
  bool marked_ = false;
};

}  // namespace tarvex
