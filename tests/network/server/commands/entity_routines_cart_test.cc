// SPDX-License-Identifier: MIT
// The custom actions of "cart": instances and their lines, by line or by product.
#include <gtest/gtest.h>

#include <string>

#include "network/server/point_of_sale_fixture.h"

namespace tarvex {
namespace {

// Runs the cart's custom actions one after another on the point-of-sale data and reads the outcome
// back with SQL. Each test is a single story: a step starts from the rows the previous one left,
// so moving or removing a step changes the later expectations. One follows the lines of cart c1,
// the other the carts themselves and the refusals.
class CartActionsTest : public testing::PointOfSaleTest {
 protected:
  // Prints the lines from oldest to newest, such as "p1x3 immediate, p1x1". Joining a space to a
  // NULL strategy gives NULL, which COALESCE turns into nothing, so an unsent line shows no
  // suffix.
  std::string lines() {
    return text("SELECT group_concat(product_id || 'x' || quantity || COALESCE(' ' || send_strategy, ''), ', ') "
                "FROM (SELECT * FROM cart_items ORDER BY rowid)");
  }
};

TEST_F(CartActionsTest, LinesAreAddedByProductOrByLine) {
  // ci1 holds two coffees, not yet sent: another coffee grows it.
  EXPECT_EQ(custom("cart", "addItem", Json{{"productId", "p1"}, {"quantity", 1}}, "c1").first.resultEntityId, "c1");
  EXPECT_EQ(lines(), "p1x3");
  // Once sent to the kitchen it never grows again.
  custom("cart", "updateItemSendStrategy", Json{{"cartItemId", "ci1"}, {"sendStrategy", "immediate"}}, "c1");
  custom("cart", "addItem", Json{{"productId", "p1"}, {"quantity", 1}}, "c1");
  // The sent line keeps its 3 and the new coffee gets a line of its own.
  EXPECT_EQ(lines(), "p1x3 immediate, p1x1");
  custom("cart", "addItem", Json{{"productId", "p2"}, {"quantity", 2}, {"cartItemId", "toast"}}, "c1");
  // The line id given with the product becomes the id of the new line.
  EXPECT_EQ(text("SELECT quantity FROM cart_items WHERE id = 'toast'"), "2");

  // By product the newest line of any send strategy: 3 goes to 2, 1 goes away.
  custom("cart", "removeItem", Json{{"productId", "p2"}}, "c1");
  EXPECT_EQ(text("SELECT quantity FROM cart_items WHERE id = 'toast'"), "1");
  custom("cart", "removeItem", Json{{"productId", "p2"}}, "c1");
  // Taking one from a quantity of 1 removes the row instead of leaving it at 0.
  EXPECT_EQ(lines(), "p1x3 immediate, p1x1");
  custom("cart", "updateItemQuantity", Json{{"productId", "p1"}, {"quantity", 0}}, "c1");
  custom("cart", "incrementItemQuantity", Json{{"cartItemId", "ci1"}});
  // Setting the quantity to 0 by product hits the newest coffee line and keeps it as a row, unlike
  // a removal. The increment names its line, so it needs no cart id.
  EXPECT_EQ(lines(), "p1x4 immediate, p1x0");
  custom("cart", "updateItemNotes", Json{{"cartItemId", "ci1"}, {"notes", "bien caliente"}});
  custom("cart", "updateItemDiscount", Json{{"productId", "p1"}, {"discountType", "fixed"}, {"discountValue", 1}}, "c1");
  // The notes went to ci1 by line id, the discount to the newer line by product.
  EXPECT_EQ(text("SELECT group_concat(COALESCE(notes, '-') || ' ' || COALESCE(discount_type, '-'), ', ') "
                 "FROM (SELECT * FROM cart_items ORDER BY rowid)"),
            "bien caliente -, - fixed");
  // A line that is not there changes nothing.
  custom("cart", "removeItem", Json{{"cartItemId", "nada"}});
  custom("cart", "removeItem", Json{{"cartItemId", "ci1"}});
  EXPECT_EQ(lines(), "p1x0");
  custom("cart", "clearCart", Json::object(), "c1");
  EXPECT_EQ(lines(), "");
}

TEST_F(CartActionsTest, InstancesAreCreatedFoundAndChanged) {
  const std::string made = *custom("cart", "createCartInstance", Json{{"userId", "luis"}, {"name", "Barra"}})
                                .first.resultEntityId;
  // A cart created this way starts inactive.
  EXPECT_EQ(text("SELECT is_active || ' ' || name FROM cart_instances WHERE id = '" + made + "'"), "0 Barra");
  // Luis has only an inactive one: it is his default.
  const auto [found, ops] = custom("cart", "ensureDefaultCartInstance", Json{{"userId", "luis"}});
  EXPECT_EQ(found.resultEntityId, made);
  EXPECT_EQ(found.resultData->at("id"), made);
  const std::string fresh = *custom("cart", "ensureDefaultCartInstance", Json{{"userId", "mara"}, {"name", "Caja"}})
                                 .first.resultEntityId;
  // Mara had no cart, so one is made for her, and unlike a plainly created cart it is active at
  // once.
  EXPECT_EQ(text("SELECT is_active || ' ' || name FROM cart_instances WHERE id = '" + fresh + "'"), "1 Caja");

  custom("cart", "updateInstanceDiscount", Json{{"discountType", "percentage"}, {"discountValue", 10}}, "c1");
  custom("cart", "updateInstanceCustomer", Json{{"customerName", "Marta"}}, "c1");
  EXPECT_EQ(text("SELECT discount_type || ' ' || discount_value || ' ' || selected_customer_name FROM cart_instances "
                 "WHERE id = 'c1'"),
            "percentage 10.0 Marta");

  // The refusals cover a missing cart id, an unknown send strategy, a quantity given as text and
  // an unknown action. Only the last one has its wording pinned.
  EXPECT_NE(failure("cart", "clearCart", Json::object()), "");  // no entity id
  EXPECT_NE(failure("cart", "updateItemSendStrategy", Json{{"cartItemId", "ci1"}, {"sendStrategy", "later"}}), "");
  EXPECT_NE(failure("cart", "addItem", Json{{"productId", "p1"}, {"quantity", "1"}}, "c1"), "");
  EXPECT_EQ(failure("cart", "empty", Json::object()), "Unknown cart custom action: empty");
}

}  // namespace
}  // namespace tarvex
