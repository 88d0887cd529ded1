// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "repositories/sales/sales_repository.h"
#include "repositories/support/repository_fixture.h"

namespace tarvex::testing {

/// A shop over a real database file: an administrator "admin" and a manager
/// "mara", an open turn, cash and card, a latte made of milk and beans and a
/// plain cookie, and a cart holding 2 lattes and 3 cookies (reserved) with
/// its active pre-sale. The sales repository comes from its provider.
class SalesRepositoryTest : public ::testing::Test {
 protected:
  void SetUp() override;

  Checkout cartCheckout() const;
  /// Checks the cart out through the repository; the sale's id.
  std::string sellCart();
  /// A stored sale outside any checkout (no pre-sale), one line of 2 cookies.
  std::string sellWithoutPreSale();
  /// Every figure a sale can move: sales, lines, stock, the turn, the cart and its pre-sales.
  std::string snapshot();
  double stockOf(const std::string& table, const std::string& id);

  RepositoryFixture f;
  std::shared_ptr<SalesRepository> sales;
  std::string turnId;
  std::string cartId;
  std::string preSaleId;
};

}  // namespace tarvex::testing
