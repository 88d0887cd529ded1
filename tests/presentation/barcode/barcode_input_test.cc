// SPDX-License-Identifier: MIT
// Keyboard-scanner input: which keys make a code, how the idle time ends
// one, and what the sales screen's scan does to the cart.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "presentation/barcode/barcode_buffer.h"
#include "presentation/barcode/barcode_key_map.h"
#include "presentation/barcode/barcode_scan_action.h"
#include "presentation/pos/cart_fixture.h"
#include "support/manual_clock.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;

// Checks three steps of scanner input: turning a key into a code character, collecting keys until
// Enter or an idle pause ends the code, and adding the scanned product to the cart. The buffer
// tests press keys one by one and move a manual clock, so the pause needs no real waiting, and
// finished codes land in a vector through the callback. The scan tests store products and codes
// before opening the cart, then compare each scan's outcome with the cart and the stock.
BarcodeKey barcodeLabel(std::string label) { return BarcodeKey{.label = std::move(label)}; }

TEST(BarcodeKeyMap, DigitsLettersAndTheCodeSymbolsOnly) {
  struct Case {
    BarcodeKey key;
    std::optional<char> character;
  };
  // The second keypad case has no label, so its '0' must come from keypadDigit. Enter gives no
  // character here because the buffer handles it as the end of a code.
  const std::vector<Case> cases{
      {barcodeLabel("7"), '7'},
      {BarcodeKey{.keypadDigit = 4, .label = "4"}, '4'},
      {BarcodeKey{.keypadDigit = 0}, '0'},
      {barcodeLabel("a"), 'A'},
      {barcodeLabel("Z"), 'Z'},
      {barcodeLabel("-"), '-'},
      {barcodeLabel("."), '.'},
      {barcodeLabel("_"), '_'},
      {barcodeLabel("/"), '/'},
      {barcodeLabel("+"), '+'},
      {barcodeLabel("$"), '$'},
      {barcodeLabel("%"), '%'},
      {barcodeLabel("*"), '*'},
      {barcodeLabel(" "), ' '},
      {barcodeLabel("#"), std::nullopt},
      {barcodeLabel("é"), std::nullopt},
      {barcodeLabel("ñ"), std::nullopt},
      {barcodeLabel("F1"), std::nullopt},
      {barcodeLabel(""), std::nullopt},
      {BarcodeKey{.isEnter = true}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(barcodeCharacter(c.key), c.character) << "label \"" << c.key.label << "\"";
}

class BarcodeBufferTest : public ::testing::Test {
 protected:
  // The clock also advances after the last key, so that much of the idle time has already passed
  // when this returns.
  void type(const std::string& text, Clock::Duration between) {
    for (char c : text) {
      EXPECT_TRUE(buffer.press(barcodeLabel(std::string(1, c)))) << c;
      clock->advance(between);
    }
  }
  std::shared_ptr<testing::ManualClock> clock = std::make_shared<testing::ManualClock>();
  std::vector<std::string> codes;
  // Declared last because it is built from clock and its callback writes to codes; members are
  // destroyed in reverse order, so both outlive it.
  BarcodeBuffer buffer{clock, [this](const std::string& code) { codes.push_back(code); }};
};

TEST_F(BarcodeBufferTest, AFastCodeEndsWithEnterOrAfterTheIdleTime) {
  type("7501234567890", 5ms);
  EXPECT_TRUE(buffer.press(BarcodeKey{.isEnter = true}));
  EXPECT_EQ(codes, std::vector<std::string>{"7501234567890"});
  clock->advance(500ms);
  EXPECT_EQ(codes.size(), 1u) << "delivered once";

  type("4006381333931", 20ms);
  EXPECT_EQ(codes.size(), 1u) << "a key came within 100 ms every time";
  // The last digit was already followed by 20 ms, so 80 ms more reaches exactly the 100 ms that
  // end a code.
  clock->advance(80ms);
  EXPECT_EQ(codes, (std::vector<std::string>{"7501234567890", "4006381333931"}));
  EXPECT_EQ(clock->pendingTimers(), 0u);
}

TEST_F(BarcodeBufferTest, SlowKeysAreCodesOfTheirOwnAndBlanksAndOtherCharactersAreDropped) {
  type("12", 150ms);
  EXPECT_EQ(codes, (std::vector<std::string>{"1", "2"}));
  codes.clear();

  EXPECT_TRUE(buffer.press(BarcodeKey{.isEnter = true})) << "Enter with nothing collected is still taken";
  EXPECT_TRUE(codes.empty());
  EXPECT_TRUE(buffer.press(barcodeLabel(" ")));
  EXPECT_TRUE(buffer.press(barcodeLabel("a")));
  // The refused key neither joins the code nor ends it: the letters on either side still come out
  // together as AB.
  EXPECT_FALSE(buffer.press(barcodeLabel("#"))) << "passed on";
  EXPECT_TRUE(buffer.press(barcodeLabel("b")));
  EXPECT_TRUE(buffer.press(barcodeLabel(" ")));
  EXPECT_TRUE(buffer.press(BarcodeKey{.isEnter = true}));
  EXPECT_TRUE(buffer.press(barcodeLabel(" ")));
  clock->advance(100ms);
  EXPECT_EQ(codes, std::vector<std::string>{"AB"}) << "trimmed; a lone blank is no code";
}

TEST(BarcodeBufferLifetime, AHalfCollectedCodeGoesWithTheBuffer) {
  auto clock = std::make_shared<testing::ManualClock>();
  std::vector<std::string> codes;
  {
    // The inner block destroys the buffer while its timer is pending. The clock and codes live on,
    // so a timer left behind would show up in the checks below.
    BarcodeBuffer buffer(clock, [&](const std::string& code) { codes.push_back(code); });
    buffer.press(barcodeLabel("9"));
    EXPECT_EQ(clock->pendingTimers(), 1u);
  }
  EXPECT_EQ(clock->pendingTimers(), 0u);
  clock->advance(1s);
  EXPECT_TRUE(codes.empty());
}

class BarcodeScanActionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fx.signIn("ana", UserRole::admin);
    fx.addProduct("latte", 3.5, 2);
    fx.addProduct("empty", 1.0, 0);
    setCode("latte", "7501");
    setCode("empty", "7502");
    cart = fx.openCart();
  }
  void setCode(const std::string& id, const std::string& code) {
    testing::runUntilComplete(fx.database->products().update(ProductsCompanion{.code = std::optional<std::string>(code)},
                                                             "id = ?", {sqlite::SqlValue(id)}));
  }
  BarcodeScanOutcome scan(const std::string& code) {
    return testing::runUntilComplete(addScannedProductToCart(*fx.container, code));
  }
  double quantityOf(const std::string& productId) { return testing::activeQuantityOf(*cart, productId); }

  testing::CartFixture fx;
  std::shared_ptr<CartNotifier> cart;
};

TEST_F(BarcodeScanActionTest, OnlyAnAdditionThatHappenedCountsAsAdded) {
  const BarcodeScanOutcome added = scan("7501");
  EXPECT_EQ(added.kind, BarcodeScanOutcome::Kind::added);
  EXPECT_EQ(added.productName, "Producto latte");
  // Waits for the line instead of reading it at once, so the check does not rely on the cart's
  // state being up to date when the scan returns.
  fx.waitFor(*cart, [&](const CartStateViewModel&) { return quantityOf("latte") == 1; }, "the scanned line");
  EXPECT_EQ(fx.stockOf("latte"), 1);

  const BarcodeScanOutcome refused = scan("7502");
  EXPECT_EQ(refused.kind, BarcodeScanOutcome::Kind::refused) << "no stock: the cart said so, no success";
  EXPECT_EQ(quantityOf("empty"), 0);
  EXPECT_FALSE(fx.messages.empty());

  // "750" is the start of a stored code and "7501 " has a trailing blank; the lookup neither
  // matches prefixes nor trims.
  EXPECT_EQ(scan("750").kind, BarcodeScanOutcome::Kind::notFound) << "exact code only";
  EXPECT_EQ(scan("7501 ").kind, BarcodeScanOutcome::Kind::notFound);
}

}  // namespace
}  // namespace tarvex
