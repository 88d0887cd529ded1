// SPDX-License-Identifier: MIT
#include "presentation/icons/payment_brand_icons.h"

namespace tarvex::PaymentBrandIcons {

// Keeps the table of payment brands and finds an entry by its id. The table is built on the first
// call of all() and shared by every later one; byId() walks it and hands out a pointer into it,
// which the caller must not free.
const std::vector<PaymentBrandIconEntry>& all() {
  // Being const, the vector never reallocates, so the addresses byId() gives stay fixed. Names and
  // keywords have to be lower case, because the picker lower-cases just the query: "VISA" finds
  // "visa", while a keyword written "Visa" could not be found.
  static const std::vector<PaymentBrandIconEntry> entries{
      {-1, "paypal", {"pago", "payment", "online", "digital"}, "assets/icons/payment_brands/paypal.svg"},
      {-2, "visa", {"tarjeta", "card", "credito", "debito"}, "assets/icons/payment_brands/visa.svg"},
      {-3, "mastercard", {"tarjeta", "card", "credito", "debito", "master"}, "assets/icons/payment_brands/mastercard.svg"},
      {-4, "apple_pay", {"pago", "apple", "movil", "nfc", "wallet"}, "assets/icons/payment_brands/apple_pay.svg"},
      {-5, "google_pay", {"pago", "google", "movil", "nfc", "wallet", "gpay"}, "assets/icons/payment_brands/google_pay.svg"},
      {-6, "amazon_pay", {"pago", "amazon", "online", "ecommerce"}, "assets/icons/payment_brands/amazon_pay.svg"},
      {-7, "bitcoin", {"crypto", "cripto", "btc", "blockchain", "digital"}, "assets/icons/payment_brands/bitcoin.svg"},
      {-8, "stripe", {"pago", "payment", "online", "gateway", "procesador"}, "assets/icons/payment_brands/stripe.svg"},
      {-9, "amex", {"tarjeta", "card", "american", "express", "credito"}, "assets/icons/payment_brands/amex.svg"},
      {-10, "diners_club", {"tarjeta", "card", "diners", "club", "credito"}, "assets/icons/payment_brands/diners_club.svg"},
      {-11, "discover", {"tarjeta", "card", "discover", "credito"}, "assets/icons/payment_brands/discover.svg"},
      {-12, "jcb", {"tarjeta", "card", "jcb", "japan", "credito"}, "assets/icons/payment_brands/jcb.svg"},
      {-13, "ethereum", {"crypto", "cripto", "eth", "blockchain", "digital"}, "assets/icons/payment_brands/ethereum.svg"},
      {-15, "pix", {"pago", "brasil", "instantaneo", "online", "digital"}, "assets/icons/payment_brands/pix.svg"},
      {-16, "venmo", {"pago", "usa", "online", "digital", "movil"}, "assets/icons/payment_brands/venmo.svg"},
      {-17, "cash_app", {"pago", "square", "cash", "app", "online", "digital"}, "assets/icons/payment_brands/cash_app.svg"},
      {-20, "phonepe", {"pago", "india", "upi", "movil", "digital"}, "assets/icons/payment_brands/phonepe.svg"},
      {-21, "alipay", {"pago", "china", "online", "digital", "ali"}, "assets/icons/payment_brands/alipay.svg"},
      {-22, "wechat", {"pago", "china", "wechat", "pay", "online", "digital"}, "assets/icons/payment_brands/wechat.svg"},
      {-24, "binance", {"crypto", "cripto", "exchange", "bnb", "digital"}, "assets/icons/payment_brands/binance.svg"},
  };
  return entries;
}

// An id cannot serve as an index, since the numbering has gaps: -15 sits at position 13, right
// after -13 at position 12.
const PaymentBrandIconEntry* byId(int id) {
  for (const PaymentBrandIconEntry& entry : all())
    if (entry.id == id) return &entry;
  // Reached for a gap such as -14 and for zero or positive codes; storedIconFor() draws the help
  // glyph for such a negative code.
  return nullptr;
}

}  // namespace tarvex::PaymentBrandIcons
