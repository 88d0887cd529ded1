// SPDX-License-Identifier: MIT
// Selling until the disk is full: the payment that finds no room is named
// as a full disk, stores nothing of itself and leaves the cart as it was;
// once space is freed the same cart is paid, once. The full disk is SQLite's
// page limit (always here), and a real small file system where one can be
// mounted.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "data/tables/payment_methods.h"
#include "presentation/pos/cart_fixture.h"
#include "presentation/pos/cart_notifier.h"
#include "support/small_filesystem.h"

namespace tarvex::testing {
namespace {

constexpr int kSalesAtMost = 400;

class Till {
 public:
  explicit Till(CartFixture& f) : f_(f) {
    f_.addProduct("dish", 10, 1'000'000);
    const auto rows =
        runUntilComplete(f_.database->customSelect("SELECT id FROM payment_methods WHERE label = 'Efectivo'"));
    cash_ = std::get<std::string>(rows.front().at(0));
    f_.signIn("ana", UserRole::admin);
    cart_ = f_.openCart();
  }

  CartNotifier& cart() { return *cart_; }
  CartInstanceViewModel active() { return cart_->requireState().activeInstance(); }

  void addDishes(int units) {
    for (int i = 0; i < units; ++i) runUntilComplete(cart_->addToCart(f_.product("dish")));
  }
  std::optional<std::string> pay() {
    const double total = active().grandTotal();
    return runUntilComplete(
        cart_->processPayment(CartNotifier::Payment{.method = cash_, .amountPaid = total, .change = 0, .total = total}));
  }

  std::int64_t count(const std::string& sql) {
    return std::get<std::int64_t>(runUntilComplete(f_.database->customSelect(sql)).front().at(0));
  }
  double real(const std::string& sql) {
    const sqlite::SqlValue value = runUntilComplete(f_.database->customSelect(sql)).front().at(0);
    if (const auto* r = std::get_if<double>(&value)) return *r;
    if (const auto* i = std::get_if<std::int64_t>(&value)) return static_cast<double>(*i);
    return 0;
  }

  /// Sells 1, 2, 3, 1, ... dishes per sale, with room to spare while they go
  /// into the cart (`roomToAdd`) and `beforePaying` right before each payment,
  /// until a payment is refused; the cart keeps that sale's dishes. Returns
  /// the sales stored, or nothing when no payment was refused.
  std::optional<int> sellUntilRefused(const std::function<void()>& roomToAdd,
                                      const std::function<void(int sale)>& beforePaying) {
    for (int sale = 0; sale < kSalesAtMost; ++sale) {
      roomToAdd();
      addDishes(1 + sale % 3);
      const std::size_t messagesBefore = f_.messages.size();
      beforePaying(sale);
      if (!pay()) {
        refusal_ = f_.messages.size() > messagesBefore ? f_.messages.back() : "no message";
        refusedUnits_ = 1 + sale % 3;
        return sale;
      }
    }
    return std::nullopt;
  }

  /// What the refused payment left: its message, the cart as it was, and
  /// only whole sales stored.
  void expectRefusedAndWhole(int stored) {
    const double cartUnits = refusedUnits_;
    EXPECT_EQ(refusal_, std::string(AppLocalizationsEn().errDiskFull()));
    EXPECT_FALSE(cart_->paymentInProgress());
    EXPECT_DOUBLE_EQ(activeQuantityOf(*cart_, "dish"), cartUnits);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sales"), stored);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sales s WHERE NOT EXISTS "
                    "(SELECT 1 FROM sale_items i WHERE i.sale_id = s.id)"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM pre_sales WHERE status = 'paid'"), stored);
    EXPECT_DOUBLE_EQ(real("SELECT accumulated_sales FROM working_turns WHERE id = 'turn'"),
                     real("SELECT COALESCE(SUM(total), 0) FROM sales"));
    // Stock went to the stored sales and to the cart, nowhere else.
    EXPECT_DOUBLE_EQ(real("SELECT stock FROM products WHERE id = 'dish'"),
                     1'000'000 - real("SELECT COALESCE(SUM(quantity), 0) FROM sale_items") - cartUnits);
  }

  /// The same cart, paid once space is back.
  void expectPaidOnceAgain(int stored) {
    const std::optional<std::string> sold = pay();
    ASSERT_TRUE(sold.has_value()) << f_.messages.back();
    EXPECT_EQ(count("SELECT COUNT(*) FROM sales"), stored + 1);
    EXPECT_TRUE(active().items.empty());
    EXPECT_EQ(pay(), std::nullopt);  // an empty cart: nothing more is sold
    EXPECT_EQ(count("SELECT COUNT(*) FROM sales"), stored + 1);
  }

 private:
  CartFixture& f_;
  std::shared_ptr<CartNotifier> cart_;
  std::string cash_;
  std::string refusal_;
  int refusedUnits_ = 0;
};

/// Empties the write-ahead log into the database file and cuts it to
/// nothing, so that the next write needs new room on the disk: a log that
/// has wrapped reuses its own blocks, and a full disk would go unnoticed.
void emptyTheLog(CartFixture& f) {
  const auto row = runUntilComplete(f.database->customSelect("PRAGMA wal_checkpoint(TRUNCATE)")).front();
  ASSERT_EQ(std::get<std::int64_t>(row.at(0)), 0) << "a reader kept the log from being emptied";
  ASSERT_EQ(std::get<std::int64_t>(row.at(1)), 0);
}

std::int64_t pageCount(CartFixture& f) {
  return std::get<std::int64_t>(runUntilComplete(f.database->customSelect("PRAGMA page_count")).front().at(0));
}

TEST(CartCheckoutDiskFull, AtThePageLimitThePaymentIsRefusedWholeAndPaidOnceSpaceIsBack) {
  CartFixture f;
  Till till(f);
  // Each payment may use the pages the file has, none more: within a few
  // sales one needs a new page.
  const auto noLimit = [&] { runUntilComplete(f.database->customStatement("PRAGMA max_page_count = 1073741823")); };
  const std::optional<int> stored = till.sellUntilRefused(noLimit, [&](int) {
    runUntilComplete(f.database->customStatement("PRAGMA max_page_count = " + std::to_string(pageCount(f))));
  });
  ASSERT_TRUE(stored.has_value()) << "the page limit never refused a payment";
  ASSERT_GT(*stored, 0);
  RecordProperty("sales_before_full", *stored);
  till.expectRefusedAndWhole(*stored);

  noLimit();
  till.expectPaidOnceAgain(*stored);
}

TEST(CartCheckoutDiskFull, OnASmallFileSystemThePaymentIsRefusedWholeAndPaidOnceSpaceIsBack) {
  std::string whyNot;
  const auto disk = SmallFilesystem::mount(8 * 1024, whyNot);
  if (!disk) GTEST_SKIP() << whyNot;
  CartFixture f(true, {}, disk->path() / "my_database.sqlite");
  Till till(f);
  // The dishes go into the cart with room to spare; then the log is emptied
  // and the disk filled to a little less free space before each payment
  // than before the last.
  const std::optional<int> stored = till.sellUntilRefused([&] { disk->freeSpace(); }, [&](int sale) {
    emptyTheLog(f);
    disk->fillLeaving(std::max(0, 640 - 16 * sale));
  });
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  ASSERT_TRUE(stored.has_value()) << "the disk never filled";
  ASSERT_GT(*stored, 0);
  RecordProperty("sales_before_full", *stored);
  till.expectRefusedAndWhole(*stored);

  disk->freeSpace();
  till.expectPaidOnceAgain(*stored);
}

}  // namespace
}  // namespace tarvex::testing
