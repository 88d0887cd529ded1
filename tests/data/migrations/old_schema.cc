// SPDX-License-Identifier: MIT
#include "data/migrations/old_schema.h"

#include <initializer_list>

namespace tarvex::testing {
namespace {

// SQLite accepts an expression as a default only within parentheses, hence the outer pair.
// strftime returns text, and the cast stores the Unix seconds as an integer.
const std::string kNow = "(CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))";

// Collects column definitions in call order, which becomes the column order of the table. Each
// call returns the same object, so a chain can start from a temporary, which lives until the
// createTable call around it has finished.
struct Columns {
  std::vector<std::string> defs;
  Columns& add(const std::string& def) {
    defs.push_back(def);
    return *this;
  }
  // The condition decides by version whether the column exists. A column left out leaves no gap,
  // and the ones after it keep their order.
  Columns& addIf(bool when, const std::string& def) {
    if (when) defs.push_back(def);
    return *this;
  }
};

// Joins the definitions with commas and adds the primary key as a table constraint. The key may
// name several columns, as in "product_id, ingredient_id", and an empty key adds no constraint,
// for a table whose column declares the key itself.
std::string createTable(const std::string& name, const Columns& columns,
                        const std::string& key = "id") {
  std::string sql = "CREATE TABLE " + name + " (";
  for (std::size_t i = 0; i < columns.defs.size(); ++i) {
    if (i > 0) sql += ", ";
    sql += columns.defs[i];
  }
  if (!key.empty()) sql += ", PRIMARY KEY (" + key + ")";
  return sql + ")";
}

// The rows written by oldRowsStatements leave this column out and rely on the default to satisfy
// NOT NULL.
std::string createdAt() { return "created_at INTEGER NOT NULL DEFAULT " + kNow; }
std::string boolean(const std::string& name, int dflt) {
  return name + " INTEGER NOT NULL DEFAULT " + std::to_string(dflt) + " CHECK (\"" + name +
         "\" IN (0, 1))";
}

}  // namespace

// Returns the statements that build an empty file as it stood at the given version. The conditions
// on the version mark where a table or column begins, ends or changes its type, so one list serves
// the whole range. Statement order matters: the dump test expects the tables of version 23 in
// exactly this order, and tables are mostly placed after those they refer to. To describe another
// change, add a condition at its version and leave the earlier branches as they are.
std::vector<std::string> oldSchemaStatements(int version) {
  const int v = version;
  // Files up to version 23 are dumped and wiped rather than upgraded. Here they differ by having
  // no kitchen order tables and one extra table that the application does not know.
  const bool legacy = v <= 23;
  std::vector<std::string> s;

  // Products, kitchen orders and user areas refer to this table, so it comes first. Its color
  // exists from version 38 on.
  s.push_back(createTable("areas", Columns{}
                                       .add("id TEXT NOT NULL")
                                       .add("name TEXT NOT NULL")
                                       .add("description TEXT NULL")
                                       .add("icon_code INTEGER NULL")
                                       .addIf(v >= 38, "color_value INTEGER NULL")
                                       .add(boolean("active", 1))
                                       .add(createdAt())
                                       .add("updated_at INTEGER NULL")));

  // Version 41 alone has this layout, with mode, type, is_default and sort_order. Below 41 neither
  // branch applies and there is no taxes table, which matches products having no tax_id there.
  if (v == 41) {
    s.push_back(createTable("taxes", Columns{}
                                         .add("id TEXT NOT NULL")
                                         .add("name TEXT NOT NULL")
                                         .add("rate REAL NOT NULL DEFAULT 0.0")
                                         .add("mode TEXT NOT NULL DEFAULT 'percentage'")
                                         .add("type TEXT NULL")
                                         .add(boolean("is_active", 1))
                                         .add(boolean("is_default", 0))
                                         .add("sort_order INTEGER NOT NULL DEFAULT 0")
                                         .add(createdAt())
                                         .add("updated_at INTEGER NULL")));
  } else if (v >= 42) {
    // From 42 on a validity period and a note replace the four columns of the first layout.
    // Version 42 itself still lacks the icon and the color, so 42, 43 and 41 each need a test of
    // their own to cover the three shapes.
    s.push_back(createTable("taxes", Columns{}
                                         .add("id TEXT NOT NULL")
                                         .add("name TEXT NOT NULL")
                                         .add("rate REAL NOT NULL DEFAULT 0.0")
                                         .add(boolean("is_active", 1))
                                         .add("start_date INTEGER NULL")
                                         .add("end_date INTEGER NULL")
                                         .add("note TEXT NULL")
                                         .addIf(v >= 43, "icon_code INTEGER NULL")
                                         .addIf(v >= 43, "color_value INTEGER NULL")
                                         .add(createdAt())
                                         .add("updated_at INTEGER NULL")));
  }

  // Uses the same limit as category_id in products, which refers to this table. The two conditions
  // must move together, or products would name a table that does not exist.
  if (v >= 45) {
    s.push_back(createTable("product_categories", Columns{}
                                                      .add("id TEXT NOT NULL")
                                                      .add("name TEXT NOT NULL UNIQUE")
                                                      .add("icon_code INTEGER NULL")
                                                      .add("color_value INTEGER NULL")
                                                      .add(createdAt())));
  }

  // Two changes fall one version apart. Up to 50 the stock is an integer and the code required; at
  // 51 the stock is REAL but the code still required; from 52 the code may be NULL. That matters
  // for products without a code, since UNIQUE admits many NULLs but just one empty string.
  s.push_back(createTable(
      "products",
      Columns{}
          .add("id TEXT NOT NULL")
          .add("name TEXT NOT NULL")
          .add(v <= 51 ? "code TEXT NOT NULL UNIQUE" : "code TEXT NULL UNIQUE")
          .add("unitary_price_buy REAL NOT NULL DEFAULT 0.0")
          .add("unitary_price_sell REAL NOT NULL DEFAULT 0.0")
          .add(v <= 50 ? "stock INTEGER NOT NULL DEFAULT 0" : "stock REAL NOT NULL DEFAULT 0.0")
          .add("stock_min INTEGER NOT NULL DEFAULT 0")
          .add("description TEXT NULL")
          .add("images BLOB NULL")
          .add("area_id TEXT NULL REFERENCES areas (id) ON DELETE SET NULL")
          .addIf(v >= 41, "tax_id TEXT NULL REFERENCES taxes (id) ON DELETE SET NULL")
          .addIf(v >= 45,
                 "category_id TEXT NULL REFERENCES product_categories (id) ON DELETE SET NULL")
          .add(boolean("active", 1))
          .add(createdAt())
          .add("updated_at INTEGER NULL")));

  // The code becomes optional at 52, as in products, but the stock is REAL at every version.
  // Price, stock and minimum have no default here, so an insert has to give all three.
  s.push_back(createTable(
      "ingredients",
      Columns{}
          .add("id TEXT NOT NULL")
          .add("name TEXT NOT NULL")
          .add(v <= 51 ? "code TEXT NOT NULL UNIQUE" : "code TEXT NULL UNIQUE")
          .add("unitary_price_buy REAL NOT NULL")
          .add("stock REAL NOT NULL")
          .add("stock_min REAL NOT NULL")
          .add("description TEXT NULL")
          .add("images BLOB NULL")
          .add("unit TEXT NOT NULL")
          .add(createdAt())
          .add("updated_at INTEGER NULL")));

  // The pair of ids is the key, so an ingredient appears at most once per product. With foreign
  // keys enforced, deleting either side removes the link.
  s.push_back(createTable(
      "product_ingredients",
      Columns{}
          .add("product_id TEXT NOT NULL REFERENCES products (id) ON DELETE CASCADE")
          .add("ingredient_id TEXT NOT NULL REFERENCES ingredients (id) ON DELETE CASCADE")
          .add("quantity REAL NOT NULL"),
      "product_id, ingredient_id"));

  // The pin exists up to version 45 and is gone from 46 on, so this condition runs the other way
  // from the ones that add a column. Rows that must fit every version cannot name it.
  s.push_back(createTable("users", Columns{}
                                       .add("id TEXT NOT NULL")
                                       .add("name TEXT NOT NULL UNIQUE")
                                       .add("password TEXT NOT NULL")
                                       .addIf(v <= 45, "pin TEXT NULL")
                                       .add("role TEXT NOT NULL DEFAULT 'cashier'")
                                       .add("avatar_path TEXT NULL")
                                       .add(createdAt())
                                       .add("updated_at INTEGER NULL")));

  // With foreign keys enforced, a user's permissions are deleted along with the user, unlike the
  // working turns below, which block the deletion.
  s.push_back(createTable("permissions",
                          Columns{}
                              .add("id TEXT NOT NULL")
                              .add("user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE")
                              .add("module TEXT NOT NULL")));

  // A turn needs the user who opened it, while the closing user, the end time and the declared
  // cash may be NULL. The two tax columns exist from 53 on and stand between older ones; the
  // comparison goes by name, so their place does not matter.
  s.push_back(createTable("working_turns",
                          Columns{}
                              .add("id TEXT NOT NULL")
                              .add("opened_by_user_id TEXT NOT NULL REFERENCES users (id)")
                              .add("closed_by_user_id TEXT NULL REFERENCES users (id)")
                              .add("start_time INTEGER NOT NULL")
                              .add("end_time INTEGER NULL")
                              .add("initial_cash REAL NOT NULL")
                              .addIf(v >= 53, "initial_tax REAL NOT NULL DEFAULT 0.0")
                              .add("accumulated_sales REAL NOT NULL DEFAULT 0.0")
                              .addIf(v >= 53, "tax_amount REAL NOT NULL DEFAULT 0.0")
                              .add("declared_cash REAL NULL")
                              .add("notes TEXT NULL")));

  // Comes before sales and exchange_rates, which both refer to it. The code is unique, but the
  // primary key and the references use the id.
  s.push_back(createTable("currencies", Columns{}
                                            .add("id TEXT NOT NULL")
                                            .add("code TEXT NOT NULL UNIQUE")
                                            .add("name TEXT NOT NULL")
                                            .add("exchange_rate REAL NOT NULL DEFAULT 1.0")
                                            .add("symbol TEXT NOT NULL DEFAULT '$'")
                                            .add(boolean("is_base", 0))));

  // No old row is written here. The dump test relies on that to see an empty table dumped as an
  // empty array instead of being left out.
  s.push_back(createTable("customers", Columns{}
                                           .add("id TEXT NOT NULL")
                                           .add("name TEXT NOT NULL")
                                           .add("phone TEXT NULL")
                                           .add("email TEXT NULL")
                                           .add("address TEXT NULL")
                                           .add("notes TEXT NULL")
                                           .add("default_discount_type TEXT NULL")
                                           .add("default_discount_value REAL NOT NULL DEFAULT 0.0")
                                           .add(createdAt())
                                           .add("updated_at INTEGER NULL")));

  // The payment method is plain text without a reference, so a sale can hold a value that matches
  // no method, and one of the old rows does. Returned totals begin at 31, one version after the
  // returned quantities of the sale lines, and the tax breakdown at 44.
  s.push_back(createTable(
      "sales", Columns{}
                   .add("id TEXT NOT NULL")
                   .add("subtotal REAL NOT NULL DEFAULT 0.0")
                   .add("discount REAL NOT NULL DEFAULT 0.0")
                   .add("discount_type TEXT NULL")
                   .add("discount_value REAL NOT NULL DEFAULT 0.0")
                   .add("tax_rate REAL NOT NULL DEFAULT 0.0")
                   .add("tax_amount REAL NOT NULL DEFAULT 0.0")
                   .add("total REAL NOT NULL")
                   .add("payment_method TEXT NOT NULL DEFAULT ''")
                   .add("amount_paid REAL NOT NULL")
                   .add("change REAL NOT NULL")
                   .add("evidence TEXT NULL")
                   .add(createdAt())
                   .add("working_turn_id TEXT NOT NULL REFERENCES working_turns (id)")
                   .add("currency_id TEXT NULL REFERENCES currencies (id)")
                   .add("exchange_rate REAL NOT NULL DEFAULT 1.0")
                   .add("customer_id TEXT NULL REFERENCES customers (id) ON DELETE SET NULL")
                   .add("served_by_user_id TEXT NULL REFERENCES users (id)")
                   .addIf(v >= 31, "returned_total REAL NOT NULL DEFAULT 0.0")
                   .addIf(v >= 44, "tax_breakdown TEXT NULL")));

  if (v <= 38) {
    // Before the rebuild of the sale lines: a line died with its sale and
    // kept a product reference that blocked deleting the product.
    s.push_back(createTable(
        "sale_items",
        Columns{}
            .add("id TEXT NOT NULL")
            .add("sale_id TEXT NOT NULL REFERENCES sales (id) ON DELETE CASCADE")
            .add("product_id TEXT NULL REFERENCES products (id)")
            .add("quantity INTEGER NOT NULL")
            .add("price REAL NOT NULL")
            .add("total REAL NOT NULL")
            .add("discount_type TEXT NULL")
            .add("discount_value REAL NOT NULL DEFAULT 0.0")
            .add("discount_amount REAL NOT NULL DEFAULT 0.0")
            .addIf(v >= 30, "returned_quantity INTEGER NOT NULL DEFAULT 0")));
  } else {
    // From 39 on the rules are the other way round: a sale with lines cannot be deleted while
    // foreign keys are enforced, and deleting a product leaves the line with a NULL product. The
    // returned quantity needs no condition, as this branch starts above 30.
    s.push_back(createTable(
        "sale_items",
        Columns{}
            .add("id TEXT NOT NULL")
            .add("sale_id TEXT NOT NULL REFERENCES sales (id)")
            .add("product_id TEXT NULL REFERENCES products (id) ON DELETE SET NULL")
            .add("quantity INTEGER NOT NULL")
            .add("price REAL NOT NULL")
            .add("total REAL NOT NULL")
            .add("discount_type TEXT NULL")
            .add("discount_value REAL NOT NULL DEFAULT 0.0")
            .add("discount_amount REAL NOT NULL DEFAULT 0.0")
            .add("returned_quantity INTEGER NOT NULL DEFAULT 0")));
  }

  // The selected customer, from 49 on, is stored as an id and a name without a reference, so
  // deleting the customer leaves both values as they were.
  s.push_back(createTable("cart_instances",
                          Columns{}
                              .add("id TEXT NOT NULL")
                              .add("user_id TEXT NOT NULL REFERENCES users (id)")
                              .add("name TEXT NOT NULL")
                              .add(boolean("is_active", 0))
                              .add("discount_type TEXT NULL")
                              .add("discount_value REAL NOT NULL DEFAULT 0.0")
                              .addIf(v >= 49, "selected_customer_id TEXT NULL")
                              .addIf(v >= 49, "selected_customer_name TEXT NULL")));

  // Lines go with their cart, but a product in a cart cannot be deleted while foreign keys are
  // enforced. The send strategy and the product dependency begin at 26, the version that also
  // brings pre_sales, and the notes at 47.
  s.push_back(createTable(
      "cart_items",
      Columns{}
          .add("id TEXT NOT NULL")
          .add("cart_instance_id TEXT NOT NULL REFERENCES cart_instances (id) ON DELETE CASCADE")
          .add("product_id TEXT NOT NULL REFERENCES products (id)")
          .add("quantity INTEGER NOT NULL")
          .add("discount_type TEXT NULL")
          .add("discount_value REAL NOT NULL DEFAULT 0.0")
          .addIf(v >= 26, "send_strategy TEXT NULL")
          .addIf(v >= 26, "depends_on_product_id TEXT NULL REFERENCES products (id)")
          .addIf(v >= 47, "notes TEXT NULL")));
  // Up to 49 a cart holds at most one line per product. From 50 on the same product may stand on
  // several lines, and comanda_items gets its cart_item_id at that same version.
  if (v <= 49) {
    s.push_back(
        "CREATE UNIQUE INDEX idx_cart_items_instance_product ON cart_items "
        "(cart_instance_id, product_id)");
  }

  // The entity is given as a type and an id without a reference, so a movement neither blocks the
  // deletion of what it names nor disappears with it. The user and the turn are real references.
  s.push_back(createTable("stock_movements",
                          Columns{}
                              .add("id TEXT NOT NULL")
                              .add("entity_type TEXT NOT NULL")
                              .add("entity_id TEXT NOT NULL")
                              .add("movement_type TEXT NOT NULL")
                              .add("quantity REAL NOT NULL")
                              .add("reason TEXT NULL")
                              .add("user_id TEXT NOT NULL REFERENCES users (id)")
                              .add("working_turn_id TEXT NULL REFERENCES working_turns (id)")
                              .add(createdAt())));

  // This table has no id column, so the key must be passed explicitly; the default would name a
  // column that does not exist and the statement would fail. Here updated_at is required and
  // defaults to the current time, while in the other tables it may be NULL.
  s.push_back(createTable("app_settings", Columns{}
                                              .add("key TEXT NOT NULL")
                                              .add("value TEXT NOT NULL")
                                              .add("updated_at INTEGER NOT NULL DEFAULT " + kNow),
                          "key"));

  // The supplier id is plain text without a reference, so it does not matter that suppliers is
  // created further down.
  s.push_back(createTable("purchases",
                          Columns{}
                              .add("id TEXT NOT NULL")
                              .add("supplier_id TEXT NULL")
                              .add("total REAL NOT NULL")
                              .add("notes TEXT NULL")
                              .add("user_id TEXT NOT NULL REFERENCES users (id)")
                              .add("working_turn_id TEXT NULL REFERENCES working_turns (id)")
                              .add(createdAt())));

  // Three shapes: up to 38 each line needs an ingredient; at 39 the ingredient may be NULL, but
  // there is no product column yet; from 40 on a line can name a product instead. The looser
  // reference lets a line outlive its ingredient.
  s.push_back(createTable(
      "purchase_items",
      Columns{}
          .add("id TEXT NOT NULL")
          .add("purchase_id TEXT NOT NULL REFERENCES purchases (id) ON DELETE CASCADE")
          .add(v <= 38 ? "ingredient_id TEXT NOT NULL REFERENCES ingredients (id)"
                       : "ingredient_id TEXT NULL REFERENCES ingredients (id) ON DELETE SET NULL")
          .addIf(v >= 40, "product_id TEXT NULL REFERENCES products (id) ON DELETE SET NULL")
          .add("quantity REAL NOT NULL")
          .add("unitary_price_buy REAL NOT NULL")
          .add("total REAL NOT NULL")));

  // Exists at every version, even where sale_items has no returned quantity and sales no returned
  // total. The reference has no ON DELETE rule, so a sale with a return cannot be deleted while
  // foreign keys are enforced.
  s.push_back(createTable("sale_returns", Columns{}
                                              .add("id TEXT NOT NULL")
                                              .add("sale_id TEXT NOT NULL REFERENCES sales (id)")
                                              .add("reason TEXT NOT NULL")
                                              .add("notes TEXT NULL")
                                              .add("user_id TEXT NOT NULL REFERENCES users (id)")
                                              .add(createdAt())
                                              .add("total REAL NOT NULL")));

  // Refers to the sale line and not to the product, so a line that was returned is held in place,
  // while deleting the return itself takes these rows with it.
  s.push_back(createTable(
      "sale_return_items",
      Columns{}
          .add("id TEXT NOT NULL")
          .add("return_id TEXT NOT NULL REFERENCES sale_returns (id) ON DELETE CASCADE")
          .add("sale_item_id TEXT NOT NULL REFERENCES sale_items (id)")
          .add("quantity INTEGER NOT NULL")));

  // No table declares a reference to this one, so deleting a supplier is not blocked and changes
  // no purchase.
  s.push_back(createTable("suppliers", Columns{}
                                           .add("id TEXT NOT NULL")
                                           .add("name TEXT NOT NULL")
                                           .add("contact TEXT NULL")
                                           .add("phone TEXT NULL")
                                           .add("email TEXT NULL")
                                           .add("address TEXT NULL")
                                           .add("notes TEXT NULL")
                                           .add(createdAt())
                                           .add("updated_at INTEGER NULL")));

  // The category is stored as text and is not tied to expense_categories. The user who was paid
  // appears at 56, together with the payroll tables.
  s.push_back(createTable("expenses",
                          Columns{}
                              .add("id TEXT NOT NULL")
                              .add("category TEXT NOT NULL")
                              .add("description TEXT NOT NULL")
                              .add("amount REAL NOT NULL")
                              .add("user_id TEXT NOT NULL REFERENCES users (id)")
                              .addIf(v >= 56, "paid_to_user_id TEXT NULL REFERENCES users (id)")
                              .add(createdAt())));

  // The old rows leave this table empty, so the categories that the wipe test counts afterwards
  // come from the seeding of the new schema.
  s.push_back(createTable("expense_categories", Columns{}
                                                    .add("id TEXT NOT NULL")
                                                    .add("name TEXT NOT NULL UNIQUE")
                                                    .add("icon_code INTEGER NULL")
                                                    .add("color_value INTEGER NULL")
                                                    .add(createdAt())));

  // The user may be NULL, and from 28 and 29 on the name and the role are stored beside the
  // reference. Versions 27, 28, 29 and 55 therefore give four different column sets.
  s.push_back(createTable("audit_logs",
                          Columns{}
                              .add("id TEXT NOT NULL")
                              .add("action TEXT NOT NULL")
                              .add("entity_type TEXT NOT NULL")
                              .add("entity_id TEXT NULL")
                              .add("details TEXT NULL")
                              .addIf(v >= 55, "reason TEXT NULL")
                              .add("user_id TEXT NULL REFERENCES users (id)")
                              .addIf(v >= 28, "user_name TEXT NULL")
                              .addIf(v >= 29, "user_role TEXT NULL")
                              .add(createdAt())));

  // The currency is not unique here, so one currency can have many rates, told apart by their
  // creation time.
  s.push_back(createTable("exchange_rates",
                          Columns{}
                              .add("id TEXT NOT NULL")
                              .add("currency_id TEXT NOT NULL REFERENCES currencies (id)")
                              .add("rate REAL NOT NULL")
                              .add(createdAt())));

  // Must come before comandas, which from the same version on requires a pre-sale. Deleting the
  // cart or the sale sets the reference to NULL and keeps the row.
  if (v >= 26) {
    s.push_back(createTable(
        "pre_sales",
        Columns{}
            .add("id TEXT NOT NULL")
            .add("cart_instance_id TEXT NULL REFERENCES cart_instances (id) ON DELETE SET NULL")
            .add("sale_id TEXT NULL REFERENCES sales (id) ON DELETE SET NULL")
            .add("status TEXT NOT NULL")
            .add(createdAt())
            .add("updated_at INTEGER NULL")));
  }

  if (legacy) {
    // Pre-step files had no kitchen orders yet.
  } else if (v <= 25) {
    // Reached for versions 24 and 25, where a kitchen order has no pre-sale and hangs on the area
    // and, optionally, the sale. At 25 the turn and its number are added behind updated_at, as the
    // last columns.
    s.push_back(createTable(
        "comandas",
        Columns{}
            .add("id TEXT NOT NULL")
            .add("area_id TEXT NOT NULL REFERENCES areas (id) ON DELETE CASCADE")
            .add("sale_id TEXT NULL REFERENCES sales (id) ON DELETE SET NULL")
            .add("status TEXT NOT NULL")
            .add(createdAt())
            .add("updated_at INTEGER NULL")
            .addIf(v >= 25,
                   "working_turn_id TEXT NULL REFERENCES working_turns(id) ON DELETE CASCADE")
            .addIf(v >= 25, "turn_number INTEGER NULL")));
  } else {
    // From 26 on every order needs a pre-sale and is deleted with it. The turn may be NULL up to
    // 31 and is required from 32 on, so rows for 32 and later must supply one. The priority begins
    // at 27.
    s.push_back(createTable(
        "comandas",
        Columns{}
            .add("id TEXT NOT NULL")
            .add("area_id TEXT NOT NULL REFERENCES areas (id) ON DELETE CASCADE")
            .add("pre_sale_id TEXT NOT NULL REFERENCES pre_sales (id) ON DELETE CASCADE")
            .add("sale_id TEXT NULL REFERENCES sales (id) ON DELETE SET NULL")
            .add(v <= 31 ? "working_turn_id TEXT NULL REFERENCES working_turns (id) ON DELETE CASCADE"
                         : "working_turn_id TEXT NOT NULL REFERENCES working_turns (id) ON DELETE "
                           "CASCADE")
            .add("status TEXT NOT NULL")
            .add("depends_on_product_id TEXT NULL REFERENCES products (id)")
            .add("cancellation_reason TEXT NULL")
            .add("turn_number INTEGER NULL")
            .addIf(v >= 27, "priority INTEGER NOT NULL DEFAULT 0")
            .add(createdAt())
            .add("updated_at INTEGER NULL")));
  }

  // Begins at 24 together with comandas, whose deletion removes the items. The cart item id, from
  // 50 on, has no reference, so the cart line can be deleted while the kitchen item stays.
  if (!legacy) {
    s.push_back(createTable(
        "comanda_items",
        Columns{}
            .add("id TEXT NOT NULL")
            .add("comanda_id TEXT NOT NULL REFERENCES comandas (id) ON DELETE CASCADE")
            .add("product_id TEXT NOT NULL REFERENCES products (id)")
            .add("quantity INTEGER NOT NULL")
            .add("notes TEXT NULL")
            .addIf(v >= 50, "cart_item_id TEXT NULL")));
  }

  // Uses an id of its own as key where product_ingredients uses the pair, so the table itself does
  // not stop the same user and area from being linked twice.
  s.push_back(createTable("user_areas",
                          Columns{}
                              .add("id TEXT NOT NULL")
                              .add("user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE")
                              .add("area_id TEXT NOT NULL REFERENCES areas (id) ON DELETE CASCADE")));

  // AUTOINCREMENT is allowed only on a column declared INTEGER PRIMARY KEY, so the key stands in
  // the column and the empty last argument suppresses the table constraint; two primary keys would
  // be an error. SQLite also creates its own sqlite_sequence table for this, which the dump must
  // leave out. The op_type from 48 on has a default, so inserts that do not name it work at every
  // version.
  s.push_back(createTable("sync_logs",
                          Columns{}
                              .add("id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT")
                              .add("command_type TEXT NOT NULL")
                              .addIf(v >= 48, "op_type TEXT NOT NULL DEFAULT 'update'")
                              .add("entity_type TEXT NOT NULL")
                              .add("entity_id TEXT NULL")
                              .add("payload TEXT NOT NULL")
                              .add("user_id TEXT NULL")
                              .add("connection_id TEXT NULL")
                              .add(createdAt()),
                          ""));

  // Begins at 32. Like stock_movements it names its entity by type and id without a reference,
  // requires a user and leaves the turn optional.
  if (v >= 32) {
    s.push_back(createTable("mermas",
                            Columns{}
                                .add("id TEXT NOT NULL")
                                .add("entity_type TEXT NOT NULL")
                                .add("entity_id TEXT NOT NULL")
                                .add("reason TEXT NOT NULL")
                                .add("quantity REAL NOT NULL")
                                .add("description TEXT NULL")
                                .add("user_id TEXT NOT NULL REFERENCES users (id)")
                                .add("working_turn_id TEXT NULL REFERENCES working_turns (id)")
                                .add(createdAt())));
  }

  if (v == 34) {
    // The first layout of fixed expenses, discarded by the next upgrade.
    s.push_back(createTable("fixed_expenses", Columns{}
                                                  .add("id TEXT NOT NULL")
                                                  .add("description TEXT NOT NULL")
                                                  .add("amount REAL NOT NULL")
                                                  .add("frequency TEXT NOT NULL")
                                                  .add(createdAt())));
  } else if (v >= 35) {
    // From 35 on the category, user and schedule data are required and have no default, so an
    // insert written for the layout of version 34 fails here.
    s.push_back(createTable("fixed_expenses",
                            Columns{}
                                .add("id TEXT NOT NULL")
                                .add("category TEXT NOT NULL")
                                .add("description TEXT NOT NULL")
                                .add("amount REAL NOT NULL")
                                .add("user_id TEXT NOT NULL REFERENCES users (id)")
                                .add("frequency TEXT NOT NULL")
                                .add("frequency_interval INTEGER NOT NULL DEFAULT 1")
                                .add("schedule_data TEXT NOT NULL")
                                .add("last_generated_date INTEGER NULL")
                                .add("end_date INTEGER NULL")
                                .add(boolean("active", 1))
                                .add(createdAt())));
  }

  // The key column exists at version 36 alone; from 37 on a method is known by its id. The
  // creation default is written with 'now' instead of the shared constant, and the flags have no
  // CHECK, so the table carries the differences in wording that the shape comparison has to
  // tolerate.
  if (v >= 36) {
    s.push_back(createTable(
        "payment_methods",
        Columns{}
            .add("id TEXT NOT NULL")
            .addIf(v == 36, "key TEXT NOT NULL UNIQUE")
            .add("label TEXT NOT NULL")
            .add("icon_code INTEGER NOT NULL DEFAULT 59209")
            .add("color_value INTEGER NOT NULL DEFAULT 10132110")
            .add("requires_evidence INTEGER NOT NULL DEFAULT 0")
            .add("is_built_in INTEGER NOT NULL DEFAULT 0")
            .add("active INTEGER NOT NULL DEFAULT 1")
            .add("sort_order INTEGER NOT NULL DEFAULT 0")
            .add("created_at INTEGER NOT NULL DEFAULT (cast(strftime('%s', 'now') as integer))")
            .add("updated_at INTEGER NULL")));
  }

  // Begins at 54. Snapshots are deleted with their turn, and the data may be NULL, so a row can
  // record a snapshot without any content.
  if (v >= 54) {
    s.push_back(createTable(
        "working_turn_inventory_snapshots",
        Columns{}
            .add("id TEXT NOT NULL")
            .add("working_turn_id TEXT NOT NULL REFERENCES working_turns (id) ON DELETE CASCADE")
            .add("snapshot_type TEXT NOT NULL")
            .add("snapshot_data TEXT NULL")
            .add(createdAt())));
  }

  if (v >= 56) {
    // The pay fields may all be NULL, and the table does not check that the one matching
    // pay_period is filled in.
    s.push_back(createTable("employee_payroll_config",
                            Columns{}
                                .add("id TEXT NOT NULL")
                                .add("user_id TEXT NOT NULL REFERENCES users (id)")
                                .add("pay_period TEXT NOT NULL")
                                .add("custom_days INTEGER NULL")
                                .add("fixed_amount REAL NULL")
                                .add("commission_percent REAL NULL")
                                .add("hourly_rate REAL NULL")
                                .add(boolean("active", 1))
                                .add(createdAt())
                                .add("updated_at INTEGER NULL")));
    // The generated expense is a plain id without a reference, so deleting that expense neither is
    // blocked nor clears the value. Payment time and expense may stay NULL.
    s.push_back(createTable("payroll_runs", Columns{}
                                                .add("id TEXT NOT NULL")
                                                .add("user_id TEXT NOT NULL REFERENCES users (id)")
                                                .add("period_start INTEGER NOT NULL")
                                                .add("period_end INTEGER NOT NULL")
                                                .add("status TEXT NOT NULL")
                                                .add("notes TEXT NULL")
                                                .add("generated_expense_id TEXT NULL")
                                                .add("paid_at INTEGER NULL")
                                                .add(createdAt())
                                                .add("updated_at INTEGER NULL")));
    // Comes after payroll_runs, to which it refers, and its rows are deleted with their run.
    s.push_back(createTable(
        "payroll_items",
        Columns{}
            .add("id TEXT NOT NULL")
            .add("run_id TEXT NOT NULL REFERENCES payroll_runs (id) ON DELETE CASCADE")
            .add("concept TEXT NOT NULL")
            .add("amount REAL NOT NULL")
            .add("description TEXT NULL")
            .add(boolean("suggested", 0))
            .add(createdAt())));
  }

  // The column exists in every version but the index only from 24 on. Indexes are part of the
  // compared shape by name, so an upgraded file and a new one must agree on this one.
  if (v >= 24) s.push_back("CREATE INDEX idx_sales_created_at ON sales (created_at)");
  // A table that the current schema does not contain. The wipe test expects it to be there still
  // afterwards and takes it out of the shape before comparing with a new file; the dump leaves it
  // out.
  if (legacy) s.push_back("CREATE TABLE legacy_notes (id INTEGER PRIMARY KEY, body TEXT)");
  return s;
}

// Returns a small set of linked rows that satisfies the schema of the given version. Parents come
// before children, so the inserts also pass with foreign keys enforced. Each insert names its
// columns and, outside the version branches, uses those present at every version, so a column
// added by a condition above must be nullable or have a default, or be filled in here.
std::vector<std::string> oldRowsStatements(int version) {
  const int v = version;
  const bool legacy = v <= 23;
  std::vector<std::string> r;
  r.push_back("INSERT INTO areas (id, name) VALUES ('a1', 'Cocina')");
  // The admin opens the turns and serves a sale, the cashier owns the cart. The dump test looks
  // for the password of the first row, so the order of the two matters.
  r.push_back(
      "INSERT INTO users (id, name, password, role) VALUES ('admin', 'admin', 'hash-a', 'admin'), "
      "('cashier', 'caja', 'hash-c', 'cashier')");
  // Both turns lack an end time and a closing user. The sales and, from 32 on, the kitchen orders
  // belong to t1, while no other row refers to t2.
  r.push_back(
      "INSERT INTO working_turns (id, opened_by_user_id, start_time, initial_cash) VALUES "
      "('t1', 'admin', 1700000000, 100.0), ('t2', 'admin', 1700100000, 50.0)");
  // Up to 51 the code is required, so a missing one is an empty string; from 52 on it is NULL. One
  // empty string per table is all that UNIQUE allows, so it goes to p1 and i1, and p2 has a real
  // code.
  const std::string code = v <= 51 ? "''" : "NULL";
  // The image begins with a zero byte, so it would be cut short if it were handled as a C string.
  // Its three bytes 00 FF 10 become AP8Q in the dump. The second product covers NULL for the image
  // and the area.
  r.push_back(
      "INSERT INTO products (id, name, code, unitary_price_sell, stock, images, area_id) VALUES "
      "('p1', 'Cafe', " + code + ", 1.5, 5, X'00FF10', 'a1'), "
      "('p2', 'Te', 'P-2', 1.0, 3, NULL, NULL)");
  r.push_back(
      "INSERT INTO ingredients (id, name, code, unitary_price_buy, stock, stock_min, unit) VALUES "
      "('i1', 'Leche', " + code + ", 0.8, 10.5, 2.0, 'liter')");
  // Needs p1 and i1 from the inserts above, as both columns are references and together form the
  // key.
  r.push_back(
      "INSERT INTO product_ingredients (product_id, ingredient_id, quantity) VALUES ('p1', 'i1', "
      "0.2)");
  // Up to 36 a sale holds the word "cash", which at 36 is also the key of a payment method. From
  // 37 on it holds the id pm-cash.
  const bool methodIds = v >= 37;
  // The second sale has a payment text that matches no id, key or label at any version, and no
  // serving user. Making the first piece a std::string is needed because two character pointers
  // cannot be added.
  r.push_back(std::string("INSERT INTO sales (id, total, payment_method, amount_paid, change, "
                          "working_turn_id, served_by_user_id) VALUES ('s1', 3.0, '") +
              (methodIds ? "pm-cash" : "cash") +
              "', 5.0, 2.0, 't1', 'admin'), ('s2', 1.0, 'efectivo-viejo', 1.0, 0.0, 't1', NULL)");
  // Two pieces at 1.5 give the 3.0 that s1 has as its total. The sale s2 has no lines.
  r.push_back(
      "INSERT INTO sale_items (id, sale_id, product_id, quantity, price, total) VALUES "
      "('si1', 's1', 'p1', 2, 1.5, 3.0)");
  r.push_back("INSERT INTO app_settings (key, value) VALUES ('businessName', 'Cafe Tarvex')");
  r.push_back(
      "INSERT INTO cart_instances (id, user_id, name, is_active) VALUES ('cart1', 'cashier', "
      "'Cliente 1', 1)");
  // The cart line uses p2, while the sold line uses p1, so both products are held by a reference
  // from another table.
  r.push_back(
      "INSERT INTO cart_items (id, cart_instance_id, product_id, quantity) VALUES ('cit1', "
      "'cart1', 'p2', 1)");
  // The ids are left to AUTOINCREMENT and become 1 and 2 in a new file. The op_type is not named,
  // so from 48 on both rows get 'update', whatever their command type.
  r.push_back(
      "INSERT INTO sync_logs (command_type, entity_type, entity_id, payload) VALUES "
      "('create', 'sale', 's1', '{}'), ('custom', 'sale', 's1', '{}')");

  // At 36 the extra column and its values are spliced in, so the first row reads ('pm-cash',
  // 'cash', 'Efectivo', 1, 0); from 37 on it is ('pm-cash', 'Efectivo', 1, 0). Icon and color are
  // left to the table's defaults.
  if (v >= 36) {
    r.push_back(
        std::string("INSERT INTO payment_methods (id, ") + (v == 36 ? "key, " : "") +
        "label, is_built_in, sort_order) VALUES ('pm-cash', " + (v == 36 ? "'cash', " : "") +
        "'Efectivo', 1, 0), ('pm-card', " + (v == 36 ? "'card', " : "") + "'Tarjeta', 1, 1)");
  }

  // The remaining rows go into pre_sales, comandas and comanda_items, which do not exist up to
  // version 23, so the inserts would fail.
  if (legacy) return r;
  // One pre-sale is paid and tied to s1, the other is active without a sale. They must exist
  // before the kitchen orders below, which need one each.
  if (v >= 26) {
    r.push_back(
        "INSERT INTO pre_sales (id, sale_id, status) VALUES ('ps1', 's1', 'paid'), "
        "('ps2', NULL, 'active')");
  }
  if (v <= 25) {
    // For versions 24 and 25 there is no pre-sale to name. At 25 the turn column exists but stays
    // NULL, which gives orders without a turn.
    r.push_back(
        "INSERT INTO comandas (id, area_id, sale_id, status) VALUES ('c1', 'a1', 's1', "
        "'listo'), ('c2', 'a1', NULL, 'pendiente')");
  } else {
    // Up to 31 the turn may be NULL and is left so on purpose, which gives the step to 32, where
    // it is required, rows without a value to deal with. From 32 on NULL would be refused, so t1
    // is used.
    const std::string turn = v <= 31 ? "NULL" : "'t1'";
    r.push_back(
        "INSERT INTO comandas (id, area_id, pre_sale_id, sale_id, working_turn_id, status) "
        "VALUES ('c1', 'a1', 'ps1', 's1', " + turn + ", 'listo'), ('c2', 'a1', 'ps2', NULL, " +
        turn + ", 'pendiente')");
  }
  // One item for each order: c1 holds the two pieces of p1 sold in s1, and c2 the single p2 that
  // is also in the cart. The cart item id of 50 and later stays NULL.
  r.push_back(
      "INSERT INTO comanda_items (id, comanda_id, product_id, quantity) VALUES "
      "('ci1', 'c1', 'p1', 2), ('ci2', 'c2', 'p2', 1)");
  return r;
}

}  // namespace tarvex::testing
