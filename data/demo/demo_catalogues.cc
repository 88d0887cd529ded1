// SPDX-License-Identifier: MIT
#include "data/demo/demo_catalogues.h"

#include <array>

namespace tarvex::demo {
namespace {

using U = UnitType;
using R = UserRole;
using F = FixedExpenseFrequency;

// Holds the fixed content of the demo café as literal tables and gives read-only access to them.
// Most tables are constexpr arrays reached through the accessors at the end; the products are
// built on first use because each row owns a recipe vector. Rows refer to one another by text
// alone: an ingredient gives its supplier's key, a product names its category, area and
// ingredients, and a user may name an area. The compiler checks none of these links, so renaming a
// row means searching the other tables for the old spelling.
constexpr BusinessProfile kBusiness{"Juniper & Oak Café", "418 Alder Street, Austin, TX 78704", "+1 512 555 0142",
                                    "74-3819265"};

// Both starting rates lie inside their bounds, 1.05 within 1.02 to 1.12 and 1.24 within 1.20 to
// 1.30, and a new start should keep to that. The four numbers are doubles filled by position, so
// swapping two of them still compiles; the order is start, minimum, maximum, volatility. The array
// size must grow with each added row, or the extra row is rejected, while too large a size pads
// the end with zeroed rows.
constexpr std::array<CurrencyWalk, 2> kForeign{{
    {"EUR", "Euro", "€", 1.05, 1.02, 1.12, 0.03},
    {"GBP", "British Pound", "£", 1.24, 1.20, 1.30, 0.025},
}};

// The names are link targets: buildProducts spells all three for ProductRow::area, and kUsers
// spells Kitchen. A colour such as 0xFF795548 equals 4286141768, above the signed 32-bit limit of
// 2147483647, hence the 64-bit field. Espresso Bar has the same icon code and colour as the
// category Hot Drinks, while Bakery shares only its icon code with the category of that name.
constexpr std::array<AreaRow, 3> kAreas{{
    {"Espresso Bar", "Coffee, tea and cold drinks", 61813, 0xFF795548},
    {"Kitchen", "Breakfast, lunch and hot food", 61769, 0xFFEF6C00},
    {"Bakery", "Fresh pastries and desserts", 61113, 0xFF7B1FA2},
}};

// Only the area worker has an area, and its text must equal an AreaRow name, here Kitchen. The
// manager, the two cashiers and the waiter carry std::nullopt, which says there is no area at all
// and so differs from an empty name.
constexpr std::array<DemoUserRow, 5> kUsers{{
    {"Marisol Vega", R::manager, std::nullopt},
    {"Caleb Turner", R::cashier, std::nullopt},
    {"Priya Raman", R::cashier, std::nullopt},
    {"Diego Alvarez", R::waiter, std::nullopt},
    {"Hannah Brooks", R::areaWorker, "Kitchen"},
}};

// The first column is a short key that IngredientRow::supplier repeats. The business name beside
// it can change without touching the ingredients; the key cannot. Each of the seven keys is used
// by at least one ingredient, for example dairy by Whole Milk and bakery by Flour Tortillas. All
// columns are string_views, so two swapped columns still compile. Payment terms and delivery days
// sit in the notes as free text, not as fields.
constexpr std::array<SupplierRow, 7> kSuppliers{{
    {"coffee", "Hill Country Roasters", "Owen Castillo", "+1 512 555 0181", "orders@hillcountryroasters.example",
     "2201 Burnet Rd, Austin, TX", "Net 15 — roasts ship Wednesdays"},
    {"dairy", "Bluebonnet Dairy Co.", "Laura Kim", "+1 512 555 0127", "sales@bluebonnetdairy.example",
     "87 Ranch Road 12, San Marcos, TX", "Net 7 — deliveries Tuesday and Thursday"},
    {"produce", "Green Acre Produce", "Samuel Ortiz", "+1 512 555 0163", "hello@greenacre.example",
     "1400 E 6th St, Austin, TX", "COD — deliveries Tuesday and Friday"},
    {"meat", "Lone Star Provisions", "Rachel Adams", "+1 512 555 0199", "cold-chain@lonestarprov.example",
     "9 Industrial Blvd, Round Rock, TX", "Net 14 — cold chain, Wednesday and Friday"},
    {"dry", "Capital Dry Goods", "Michael Chen", "+1 512 555 0114", "orders@capitaldry.example",
     "5120 Cameron Rd, Austin, TX", "Net 30 — every other Thursday"},
    {"bakery", "Pecan Street Bakehouse", "Elena Rossi", "+1 512 555 0176", "wholesale@pecanbakehouse.example",
     "310 Pecan St, Pflugerville, TX", "Net 15 — par-baked goods every other Tuesday"},
    {"beverage", "Riverbend Beverage Supply", "Jordan Lee", "+1 512 555 0158", "accounts@riverbendbev.example",
     "77 Riverside Dr, Austin, TX", "Net 30 — monthly syrup and sauce order"},
}};

// Every product names one of these eight rows in its second column, and each row has at least one
// product. Category and area are separate choices: the Sourdough Loaf has the category Bakery but
// no area, while the Desserts belong to the area Bakery. The text Bakery therefore occurs in both
// tables, and renaming it in one does not imply renaming it in the other.
constexpr std::array<CategoryRow, 8> kCategories{{
    {"Hot Drinks", 61813, 0xFF795548},
    {"Cold Drinks", 61812, 0xFF0288D1},
    {"Bakery", 61113, 0xFFEF6C00},
    {"Desserts", 61199, 0xFFC2185B},
    {"Breakfast", 61171, 0xFFF57F17},
    {"Lunch", 61864, 0xFFE64A19},
    {"Salads & Soups", 62185, 0xFF388E3C},
    {"Retail", 61821, 0xFF455A64},
}};

// Cost and both stock figures are counted in the unit that ends the row: flour costs 0.95 a
// kilogram, sea salt 0.004 a gram. Changing a unit therefore means rescaling the whole row and the
// recipes that use it. Moving basil from g to kg would turn 0.04, 400 and 120 into 40, 0.4 and
// 0.12, and a recipe's 3 into 0.003. Every row starts above its minimum stock. Goods counted by
// the piece can still be used in fractions: 0.15 of a sourdough loaf at 4.1 costs 0.615.
constexpr std::array<IngredientRow, 56> kIngredients{{
    {"Espresso Beans", 24.0, 22.0, 8.0, "coffee", U::kg},
    {"Cold Brew Concentrate", 9.5, 14.0, 4.0, "coffee", U::l},
    {"Black Tea Bags", 0.15, 220.0, 60.0, "coffee", U::piece},
    {"Chai Spice Mix", 12.0, 3.5, 1.0, "coffee", U::kg},
    {"Matcha Powder", 38.0, 1.8, 0.5, "coffee", U::kg},
    {"Whole Milk", 1.18, 55.0, 20.0, "dairy", U::l},
    {"Oat Milk", 2.65, 22.0, 8.0, "dairy", U::l},
    {"Heavy Cream", 3.85, 11.0, 4.0, "dairy", U::l},
    {"Unsalted Butter", 10.6, 14.0, 5.0, "dairy", U::kg},
    {"Cream Cheese", 8.9, 6.5, 2.0, "dairy", U::kg},
    {"Large Eggs", 0.34, 190.0, 60.0, "dairy", U::piece},
    {"Cheddar Cheese", 11.2, 4.5, 1.5, "dairy", U::kg},
    {"Parmesan Cheese", 16.4, 2.2, 0.8, "dairy", U::kg},
    {"Mozzarella", 12.8, 4.0, 1.5, "dairy", U::kg},
    {"Greek Yogurt", 5.6, 7.0, 3.0, "dairy", U::kg},
    {"Vanilla Ice Cream", 6.9, 8.0, 3.0, "dairy", U::l},
    {"Lemons", 0.38, 65.0, 20.0, "produce", U::piece},
    {"Strawberries", 6.8, 4.5, 1.5, "produce", U::kg},
    {"Blueberries", 9.9, 3.2, 1.0, "produce", U::kg},
    {"Bananas", 1.65, 11.0, 4.0, "produce", U::kg},
    {"Apples", 0.55, 40.0, 15.0, "produce", U::piece},
    {"Carrots", 1.4, 6.0, 2.0, "produce", U::kg},
    {"Avocados", 1.25, 36.0, 12.0, "produce", U::piece},
    {"Romaine Lettuce", 1.9, 18.0, 6.0, "produce", U::piece},
    {"Roma Tomatoes", 3.3, 8.0, 3.0, "produce", U::kg},
    {"Red Onions", 1.6, 6.0, 2.0, "produce", U::kg},
    {"Russet Potatoes", 1.1, 25.0, 8.0, "produce", U::kg},
    {"Fresh Basil", 0.04, 400.0, 120.0, "produce", U::g},
    {"Baby Spinach", 7.5, 3.0, 1.0, "produce", U::kg},
    {"Chicken Breast", 8.8, 9.0, 3.0, "meat", U::kg},
    {"Bacon", 9.6, 6.0, 2.0, "meat", U::kg},
    {"Smoked Ham", 10.2, 4.5, 1.5, "meat", U::kg},
    {"Ground Beef", 7.9, 8.0, 3.0, "meat", U::kg},
    {"Sliced Turkey", 11.5, 4.0, 1.5, "meat", U::kg},
    {"All-Purpose Flour", 0.95, 40.0, 12.0, "dry", U::kg},
    {"Bread Flour", 1.1, 30.0, 10.0, "dry", U::kg},
    {"Granulated Sugar", 1.05, 25.0, 8.0, "dry", U::kg},
    {"Brown Sugar", 1.6, 10.0, 3.0, "dry", U::kg},
    {"Baking Powder", 0.012, 900.0, 250.0, "dry", U::g},
    {"Active Dry Yeast", 0.02, 600.0, 200.0, "dry", U::g},
    {"Sea Salt", 0.004, 2500.0, 600.0, "dry", U::g},
    {"Ground Cinnamon", 0.03, 700.0, 200.0, "dry", U::g},
    {"Vanilla Extract", 0.09, 950.0, 250.0, "beverage", U::ml},
    {"Cocoa Powder", 9.8, 4.0, 1.5, "dry", U::kg},
    {"Dark Chocolate Chips", 8.4, 6.0, 2.0, "dry", U::kg},
    {"Rolled Oats", 2.3, 9.0, 3.0, "dry", U::kg},
    {"Maple Syrup", 14.5, 4.0, 1.5, "beverage", U::l},
    {"Olive Oil", 9.2, 6.0, 2.0, "dry", U::l},
    {"Honey", 11.8, 5.0, 2.0, "dry", U::kg},
    {"Flour Tortillas", 0.28, 120.0, 40.0, "bakery", U::piece},
    {"Brioche Buns", 0.62, 80.0, 24.0, "bakery", U::piece},
    {"Sourdough Bread", 4.1, 14.0, 5.0, "bakery", U::piece},
    {"Caesar Dressing", 6.2, 4.0, 1.5, "beverage", U::l},
    {"Mayonnaise", 4.8, 3.5, 1.0, "dry", U::l},
    {"Chocolate Syrup", 7.4, 5.0, 2.0, "beverage", U::l},
    {"Caramel Sauce", 8.1, 4.5, 1.5, "beverage", U::l},
}};

// Customers: the first ten join 172 … 74 days ago, the later ones more recently.
constexpr std::array<CustomerRow, 18> kCustomers{{
    {"Olivia Martinez", "+1 512 555 0201", "olivia.martinez@mail.example", "12 Elm Ct, Austin, TX",
     "Oat-milk latte every morning", std::nullopt, 172, 4.0},
    {"Ethan Walker", "+1 512 555 0202", "ethan.walker@mail.example", "88 Oak Hollow Dr, Austin, TX", std::nullopt,
     10.0, 165, 3.0},
    {"Sophia Nguyen", "+1 512 555 0203", "sophia.n@mail.example", "301 Barton Springs Rd, Austin, TX",
     "Orders for her office on Fridays", std::nullopt, 160, 3.5},
    {"Liam Johnson", "+1 512 555 0204", "liam.j@mail.example", "45 Cedar Ln, Austin, TX", std::nullopt, std::nullopt,
     150, 2.0},
    {"Ava Thompson", "+1 512 555 0205", "ava.thompson@mail.example", "920 S Lamar Blvd, Austin, TX", std::nullopt,
     5.0, 138, 3.0},
    {"Noah Patel", "+1 512 555 0206", "noah.patel@mail.example", "17 Willow Bend, Austin, TX", "Allergic to nuts",
     std::nullopt, 121, 2.0},
    {"Isabella Garcia", "+1 512 555 0207", "isa.garcia@mail.example", "603 Riverside Dr, Austin, TX", std::nullopt,
     std::nullopt, 110, 1.5},
    {"Mason Robinson", "+1 512 555 0208", "mason.r@mail.example", "2100 Guadalupe St, Austin, TX",
     "Student — studies here most afternoons", std::nullopt, 98, 3.0},
    {"Mia Clark", "+1 512 555 0209", "mia.clark@mail.example", "74 Magnolia Ave, Austin, TX", std::nullopt,
     std::nullopt, 86, 1.5},
    {"Lucas Lewis", "+1 512 555 0210", "lucas.lewis@mail.example", "5 Pecan Grove, Austin, TX", std::nullopt,
     std::nullopt, 74, 2.5},
    {"Charlotte Young", "+1 512 555 0211", "charlotte.y@mail.example", "330 E 38th St, Austin, TX", std::nullopt,
     std::nullopt, 66, 2.0},
    {"Benjamin Hall", "+1 512 555 0212", "ben.hall@mail.example", "1208 Red River St, Austin, TX", std::nullopt,
     std::nullopt, 58, 1.0},
    {"Amelia Allen", "+1 512 555 0213", "amelia.allen@mail.example", "41 Bluebonnet Ln, Austin, TX",
     "Likes a window table", std::nullopt, 49, 2.0},
    {"Henry King", "+1 512 555 0214", "henry.king@mail.example", "900 W 5th St, Austin, TX", std::nullopt,
     std::nullopt, 41, 1.0},
    {"Harper Wright", "+1 512 555 0215", "harper.w@mail.example", "62 Live Oak St, Austin, TX", std::nullopt,
     std::nullopt, 33, 1.5},
    {"Jack Scott", "+1 512 555 0216", "jack.scott@mail.example", "1550 Manor Rd, Austin, TX", std::nullopt,
     std::nullopt, 24, 1.0},
    {"Evelyn Green", "+1 512 555 0217", "evelyn.green@mail.example", "8 Sunset Trail, Austin, TX", std::nullopt,
     std::nullopt, 15, 1.0},
    {"Owen Baker", "+1 512 555 0218", "owen.baker@mail.example", "275 Congress Ave, Austin, TX", std::nullopt,
     std::nullopt, 6, 0.5},
}};

// Frequency and interval work together: monthly with 1 is every month, monthly with 3 is once a
// quarter, and weekly with 2 is every other week. The schedule is JSON whose key must fit the
// frequency, daysOfMonth for monthly rows and daysOfWeek for weekly ones. No day of the month goes
// past 20, so each exists in February too. The R glued to an opening quote is the raw-string
// prefix, not the UserRole alias above. Two categories occur twice, so the category is no unique
// key; the description tells such rows apart.
constexpr std::array<FixedExpenseRow, 10> kFixedExpenses{{
    {"Rent", 1850.0, F::monthly, 1, R"({"daysOfMonth":[1]})", "Monthly rent — 418 Alder Street storefront"},
    {"Utilities", 210.0, F::monthly, 1, R"({"daysOfMonth":[15]})", "Electricity — Austin Energy"},
    {"Utilities", 85.0, F::monthly, 1, R"({"daysOfMonth":[18]})", "Water — Austin Water"},
    {"Software & Subscriptions", 59.99, F::monthly, 1, R"({"daysOfMonth":[5]})", "Tarvex POS subscription"},
    {"Software & Subscriptions", 89.99, F::monthly, 1, R"({"daysOfMonth":[12]})", "Business internet — Lumen Fiber"},
    {"Payroll", 1450.0, F::weekly, 1, R"({"daysOfWeek":[5]})", "Weekly payroll — front of house"},
    {"Insurance", 240.0, F::monthly, 3, R"({"daysOfMonth":[10]})", "Business liability insurance — Lonestar Mutual"},
    {"Marketing", 75.0, F::weekly, 2, R"({"daysOfWeek":[3]})", "Social-media advertising"},
    {"Maintenance", 180.0, F::monthly, 3, R"({"daysOfMonth":[8]})", "Espresso machine preventive service"},
    {"Taxes", 620.0, F::monthly, 3, R"({"daysOfMonth":[20]})", "Quarterly sales-tax filing"},
}};

// One espresso portion: 0.018 kg of beans, or 18 g, which at 24.0 a kilogram costs 0.432. The
// espresso drinks and the Tiramisu Cup share it, so one edit here changes them all. Drip Coffee
// and Iced Coffee do not use it; they list 0.02 of the same beans themselves. The opening 22 kg
// leaves 14 kg above the minimum of 8, enough for about 777 portions.
constexpr RecipePart kShot{"Espresso Beans", 0.018};

// Columns run name, category, area, description, price, recipe, stock, minimum stock, weight,
// active. Name and category are both text, and several neighbours are numbers, so a slip in the
// order can still compile. Recipe quantities are for one item: a Latte takes 0.018 kg of beans and
// 0.22 l of milk, so 0.432 + 0.2596 = 0.6916 of ingredients against a price of 4.95. Weights
// compare products with each other: Latte, at 5.0, has ten times the weight of the Sourdough Loaf
// at 0.5.
std::vector<ProductRow> buildProducts() {
  // Kept as optionals so that a row can pass them straight into ProductRow::area. The last one has
  // no initializer and is therefore std::nullopt; it marks products without an area, such as the
  // Greek Yogurt Parfait and the three Retail items. The three texts must match kAreas letter for
  // letter.
  const std::optional<std::string_view> bar = "Espresso Bar", kitchen = "Kitchen", bakery = "Bakery", none;
  // Active bar drinks open at 200 and kitchen dishes at 50, both with a minimum of 0. Baked goods,
  // desserts and packaged items have smaller counts and a minimum above zero, such as 36 and 8 for
  // the Butter Croissant. Elements of a braced list are const, so the vector copies each row,
  // recipe included; demoProducts pays for this once and keeps the result.
  return {
      {"Espresso", "Hot Drinks", bar, "Double shot of our house-roasted blend", 3.25, {kShot}, 200.0, 0, 3.0, true},
      {"Americano", "Hot Drinks", bar, "Double espresso lengthened with hot water", 3.75, {kShot}, 200.0, 0, 2.4, true},
      {"Cortado", "Hot Drinks", bar, "Equal parts espresso and steamed milk", 4.25, {kShot, {"Whole Milk", 0.1}}, 200.0,
       0, 1.4, true},
      {"Latte", "Hot Drinks", bar, "Espresso with steamed milk and light foam", 4.95, {kShot, {"Whole Milk", 0.22}},
       200.0, 0, 5.0, true},
      {"Cappuccino", "Hot Drinks", bar, "Classic thirds: espresso, milk, foam", 4.5, {kShot, {"Whole Milk", 0.16}},
       200.0, 0, 3.2, true},
      {"Flat White", "Hot Drinks", bar, "Velvety micro-foam over a double ristretto", 4.85,
       {kShot, {"Whole Milk", 0.15}}, 200.0, 0, 2.2, true},
      {"Caramel Macchiato", "Hot Drinks", bar, "Vanilla milk marked with espresso and caramel", 5.5,
       {kShot, {"Whole Milk", 0.2}, {"Caramel Sauce", 0.03}, {"Vanilla Extract", 0.001}}, 200.0, 0, 1.6, true},
      {"Mocha", "Hot Drinks", bar, "Espresso, chocolate and steamed milk", 5.5,
       {kShot, {"Whole Milk", 0.2}, {"Chocolate Syrup", 0.03}}, 200.0, 0, 1.8, true},
      {"Chai Latte", "Hot Drinks", bar, "Spiced black tea with steamed milk", 4.75,
       {{"Chai Spice Mix", 0.012}, {"Black Tea Bags", 1}, {"Whole Milk", 0.2}}, 200.0, 0, 1.9, true},
      {"Matcha Latte", "Hot Drinks", bar, "Stone-ground matcha whisked into steamed milk", 5.25,
       {{"Matcha Powder", 0.004}, {"Oat Milk", 0.22}}, 200.0, 0, 1.3, true},
      {"Hot Chocolate", "Hot Drinks", bar, "Rich cocoa with whipped cream", 4.25,
       {{"Cocoa Powder", 0.02}, {"Whole Milk", 0.24}, {"Heavy Cream", 0.02}}, 200.0, 0, 1.2, true},
      {"Drip Coffee", "Hot Drinks", bar, "Fresh batch brew, refilled all morning", 2.75, {{"Espresso Beans", 0.02}},
       200.0, 0, 2.8, true},
      {"Pumpkin Spice Latte", "Hot Drinks", bar, "Autumn favourite with cinnamon and pumpkin spice", 5.75,
       {kShot, {"Whole Milk", 0.22}, {"Ground Cinnamon", 2}}, 200.0, 0, 1.0, true},
      {"Iced Latte", "Cold Drinks", bar, "Espresso over ice with cold milk", 5.25, {kShot, {"Whole Milk", 0.22}}, 200.0,
       0, 2.6, true},
      {"Iced Matcha Latte", "Cold Drinks", bar, "Matcha shaken with oat milk over ice", 5.5,
       {{"Matcha Powder", 0.004}, {"Oat Milk", 0.22}}, 200.0, 0, 1.1, true},
      {"Iced Coffee", "Cold Drinks", bar, "Chilled batch brew over ice", 3.5, {{"Espresso Beans", 0.02}}, 200.0, 0, 1.7,
       true},
      {"Cold Brew", "Cold Drinks", bar, "Steeped 18 hours, smooth and bold", 4.5, {{"Cold Brew Concentrate", 0.12}},
       200.0, 0, 2.1, true},
      {"Fresh Lemonade", "Cold Drinks", bar, "Squeezed to order with cane sugar", 3.95,
       {{"Lemons", 2}, {"Granulated Sugar", 0.03}}, 200.0, 0, 1.2, true},
      {"Iced Black Tea", "Cold Drinks", bar, "Brewed strong, served over ice", 3.25, {{"Black Tea Bags", 2}}, 200.0, 0,
       1.0, true},
      {"Berry Smoothie", "Cold Drinks", bar, "Strawberries, blueberries, banana and yogurt", 6.5,
       {{"Strawberries", 0.08}, {"Blueberries", 0.05}, {"Bananas", 0.1}, {"Greek Yogurt", 0.08}}, 200.0, 0, 0.9, true},
      {"Sunrise Smoothie", "Cold Drinks", bar, "Banana, apple and carrot with honey", 6.25,
       {{"Bananas", 0.1}, {"Apples", 1}, {"Carrots", 0.06}, {"Honey", 0.015}}, 200.0, 0, 0.7, true},
      {"Vanilla Milkshake", "Cold Drinks", bar, "Hand-spun vanilla ice cream and milk", 6.75,
       {{"Vanilla Ice Cream", 0.2}, {"Whole Milk", 0.12}, {"Vanilla Extract", 0.002}}, 200.0, 0, 0.8, true},
      {"Butter Croissant", "Bakery", bakery, "Laminated all-butter croissant", 3.75,
       {{"All-Purpose Flour", 0.06}, {"Unsalted Butter", 0.03}}, 36.0, 8, 3.0, true},
      {"Chocolate Croissant", "Bakery", bakery, "Croissant dough with dark chocolate batons", 4.25,
       {{"All-Purpose Flour", 0.06}, {"Unsalted Butter", 0.03}, {"Dark Chocolate Chips", 0.015}}, 30.0, 8, 2.2, true},
      {"Ham & Cheese Croissant", "Bakery", bakery, "Warm croissant with smoked ham and cheddar", 5.5,
       {{"All-Purpose Flour", 0.06}, {"Unsalted Butter", 0.03}, {"Smoked Ham", 0.04}, {"Cheddar Cheese", 0.02}}, 24.0,
       6, 1.4, true},
      {"Blueberry Muffin", "Bakery", bakery, "Bursting with blueberries, crumb top", 3.5,
       {{"All-Purpose Flour", 0.07}, {"Blueberries", 0.03}, {"Large Eggs", 1}, {"Granulated Sugar", 0.03}}, 30.0, 8,
       1.8, true},
      {"Cinnamon Roll", "Bakery", bakery, "Soft roll with cinnamon sugar and cream-cheese glaze", 4.5,
       {{"Bread Flour", 0.08}, {"Ground Cinnamon", 3}, {"Brown Sugar", 0.03}, {"Cream Cheese", 0.02}}, 24.0, 6, 1.9,
       true},
      {"Apple Turnover", "Bakery", bakery, "Flaky pastry with spiced apples", 4.0,
       {{"All-Purpose Flour", 0.05}, {"Unsalted Butter", 0.025}, {"Apples", 1}}, 20.0, 5, 0.9, true},
      {"Banana Bread Slice", "Bakery", bakery, "Moist banana bread, baked daily", 3.25,
       {{"All-Purpose Flour", 0.04}, {"Bananas", 0.06}, {"Large Eggs", 1}}, 24.0, 6, 1.2, true},
      {"Plain Bagel", "Bakery", bakery, "Boiled and baked New York style", 2.5, {{"Bread Flour", 0.09}}, 30.0, 8, 0.8,
       true},
      {"Bagel with Cream Cheese", "Bakery", bakery, "Toasted bagel with whipped cream cheese", 3.95,
       {{"Bread Flour", 0.09}, {"Cream Cheese", 0.03}}, 30.0, 8, 1.5, true},
      {"Sourdough Loaf", "Bakery", none, "Whole artisan loaf to take home", 8.5, {{"Sourdough Bread", 1}}, 12.0, 3, 0.5,
       true},
      {"Fudge Brownie", "Desserts", bakery, "Dense dark-chocolate brownie", 3.75,
       {{"Dark Chocolate Chips", 0.03}, {"Unsalted Butter", 0.02}, {"Granulated Sugar", 0.03}, {"Large Eggs", 1}}, 24.0,
       6, 1.6, true},
      {"Chocolate Chip Cookie", "Desserts", bakery, "Brown-butter cookie with sea salt", 2.75,
       {{"All-Purpose Flour", 0.03}, {"Dark Chocolate Chips", 0.015}, {"Brown Sugar", 0.015}, {"Sea Salt", 1}}, 40.0,
       10, 2.0, true},
      {"Carrot Cake Slice", "Desserts", bakery, "Spiced carrot cake with cream-cheese frosting", 5.25,
       {{"Carrots", 0.05}, {"All-Purpose Flour", 0.04}, {"Cream Cheese", 0.03}}, 16.0, 4, 0.9, true},
      {"Lemon Tart", "Desserts", bakery, "Buttery shell, bright lemon curd", 4.95,
       {{"Lemons", 1}, {"Large Eggs", 1}, {"Unsalted Butter", 0.02}}, 16.0, 4, 0.7, true},
      {"New York Cheesecake", "Desserts", bakery, "Classic baked cheesecake slice", 5.75,
       {{"Cream Cheese", 0.08}, {"Large Eggs", 1}, {"Granulated Sugar", 0.03}}, 14.0, 4, 1.0, true},
      {"Tiramisu Cup", "Desserts", bakery, "Espresso-soaked ladyfingers and mascarpone cream", 5.95,
       {kShot, {"Heavy Cream", 0.05}, {"Cocoa Powder", 0.003}}, 14.0, 4, 0.8, true},
      {"Vanilla Cupcake", "Desserts", bakery, "Vanilla sponge with buttercream", 3.5,
       {{"All-Purpose Flour", 0.03}, {"Unsalted Butter", 0.02}, {"Vanilla Extract", 2}}, 24.0, 6, 0.9, true},
      {"Avocado Toast", "Breakfast", kitchen, "Smashed avocado on sourdough with chili flakes", 9.5,
       {{"Avocados", 1}, {"Sourdough Bread", 0.15}, {"Olive Oil", 0.01}, {"Sea Salt", 1}}, 50.0, 0, 2.4, true},
      {"Breakfast Burrito", "Breakfast", kitchen, "Eggs, bacon, potatoes and cheddar in a flour tortilla", 9.25,
       {{"Flour Tortillas", 1}, {"Large Eggs", 2}, {"Bacon", 0.04}, {"Russet Potatoes", 0.1}, {"Cheddar Cheese", 0.03}},
       50.0, 0, 2.2, true},
      {"Buttermilk Pancakes", "Breakfast", kitchen, "Three fluffy pancakes with maple syrup", 10.5,
       {{"All-Purpose Flour", 0.12}, {"Large Eggs", 1}, {"Maple Syrup", 0.04}, {"Unsalted Butter", 0.015}}, 50.0, 0,
       1.5, true},
      {"French Toast", "Breakfast", kitchen, "Brioche dipped in vanilla custard", 10.25,
       {{"Brioche Buns", 2}, {"Large Eggs", 2}, {"Whole Milk", 0.05}, {"Maple Syrup", 0.03}}, 50.0, 0, 1.1, true},
      {"Eggs Benedict", "Breakfast", kitchen, "Poached eggs, ham and hollandaise on brioche", 12.5,
       {{"Large Eggs", 2}, {"Smoked Ham", 0.05}, {"Brioche Buns", 1}, {"Unsalted Butter", 0.03}}, 50.0, 0, 1.3, true},
      {"Greek Yogurt Parfait", "Breakfast", none, "Yogurt layered with berries, oats and honey", 6.5,
       {{"Greek Yogurt", 0.15}, {"Strawberries", 0.04}, {"Rolled Oats", 0.03}, {"Honey", 0.01}}, 20.0, 5, 1.2, true},
      {"Maple Oatmeal Bowl", "Breakfast", kitchen, "Steel-cut oats with banana and maple", 6.75,
       {{"Rolled Oats", 0.08}, {"Bananas", 0.08}, {"Maple Syrup", 0.02}}, 50.0, 0, 0.8, true},
      {"Club Sandwich", "Lunch", kitchen, "Turkey, bacon, lettuce and tomato on toasted sourdough", 12.95,
       {{"Sliced Turkey", 0.08}, {"Bacon", 0.03}, {"Romaine Lettuce", 0.2}, {"Roma Tomatoes", 0.05},
        {"Sourdough Bread", 0.2}, {"Mayonnaise", 0.015}},
       50.0, 0, 1.6, true},
      {"Grilled Chicken Sandwich", "Lunch", kitchen, "Herb chicken, basil mayo and tomato on brioche", 13.5,
       {{"Chicken Breast", 0.15}, {"Brioche Buns", 1}, {"Fresh Basil", 3}, {"Mayonnaise", 0.015}}, 50.0, 0, 1.5, true},
      {"Classic Cheeseburger", "Lunch", kitchen, "Quarter-pound patty, cheddar, onion on brioche", 13.95,
       {{"Ground Beef", 0.16}, {"Cheddar Cheese", 0.03}, {"Red Onions", 0.02}, {"Brioche Buns", 1}}, 50.0, 0, 1.8,
       true},
      {"Bacon Cheeseburger", "Lunch", kitchen, "Our cheeseburger with crisp bacon", 15.5,
       {{"Ground Beef", 0.16}, {"Cheddar Cheese", 0.03}, {"Bacon", 0.04}, {"Brioche Buns", 1}}, 50.0, 0, 1.4, true},
      {"Chicken Quesadilla", "Lunch", kitchen, "Grilled chicken, mozzarella and onion, with salsa", 11.75,
       {{"Flour Tortillas", 2}, {"Chicken Breast", 0.12}, {"Mozzarella", 0.05}, {"Red Onions", 0.02}}, 50.0, 0, 1.1,
       true},
      {"Margherita Flatbread", "Lunch", kitchen, "Tomato, mozzarella and fresh basil", 12.25,
       {{"Bread Flour", 0.12}, {"Roma Tomatoes", 0.08}, {"Mozzarella", 0.08}, {"Fresh Basil", 5}, {"Olive Oil", 0.01}},
       50.0, 0, 1.0, true},
      {"French Fries", "Lunch", kitchen, "Hand-cut russet fries with sea salt", 4.95,
       {{"Russet Potatoes", 0.25}, {"Olive Oil", 0.02}, {"Sea Salt", 2}}, 50.0, 0, 1.7, true},
      {"Caesar Salad", "Salads & Soups", kitchen, "Romaine, parmesan, croutons and Caesar dressing", 10.5,
       {{"Romaine Lettuce", 1}, {"Parmesan Cheese", 0.02}, {"Caesar Dressing", 0.04}, {"Sourdough Bread", 0.05}}, 50.0,
       0, 1.3, true},
      {"Cobb Salad", "Salads & Soups", kitchen, "Chicken, bacon, egg, avocado and blue-cheese crumble", 13.25,
       {{"Romaine Lettuce", 1}, {"Chicken Breast", 0.1}, {"Bacon", 0.03}, {"Large Eggs", 1}, {"Avocados", 0.5}}, 50.0,
       0, 1.0, true},
      {"House Salad", "Salads & Soups", kitchen, "Spinach, carrots, tomato and lemon vinaigrette", 8.5,
       {{"Baby Spinach", 0.06}, {"Carrots", 0.03}, {"Roma Tomatoes", 0.05}, {"Lemons", 0.5}, {"Olive Oil", 0.015}},
       50.0, 0, 0.8, true},
      {"Tomato Basil Soup", "Salads & Soups", kitchen, "Slow-simmered tomatoes with basil and cream", 6.95,
       {{"Roma Tomatoes", 0.2}, {"Fresh Basil", 4}, {"Heavy Cream", 0.03}, {"Red Onions", 0.03}}, 50.0, 0, 1.2, true},
      {"Cold Brew To-Go Bottle", "Retail", none, "32 oz bottle of our cold brew concentrate", 14.0,
       {{"Cold Brew Concentrate", 0.9}}, 18.0, 4, 0.6, true},
      {"House Blend Coffee Beans (12 oz)", "Retail", none, "Whole-bean bag of the house blend", 16.5,
       {{"Espresso Beans", 0.34}}, 24.0, 6, 0.8, true},
      {"Local Honey Jar (12 oz)", "Retail", none, "Raw wildflower honey from the Hill Country", 12.0,
       {{"Honey", 0.34}}, 15.0, 4, 0.4, true},
      // Off the menu until the holidays: no tax, never sold.
      {"Gingerbread Latte", "Hot Drinks", bar, "Seasonal latte with gingerbread syrup", 5.75,
       {kShot, {"Whole Milk", 0.22}, {"Molasses Syrup", 0.03}}, 0.0, 0, 0.0, false},
  };
}

}  // namespace

// Refers to the one static object, so callers may keep the reference but cannot change the profile
// through it.
const BusinessProfile& demoBusiness() { return kBusiness; }
// The array converts to a span of two rows without copying. The span stays valid for the whole run
// because the array has static storage, and the same holds for the span accessors below.
std::span<const CurrencyWalk> demoForeignCurrencies() { return kForeign; }
std::span<const AreaRow> demoAreas() { return kAreas; }
std::span<const DemoUserRow> demoUsers() { return kUsers; }
std::span<const SupplierRow> demoSuppliers() { return kSuppliers; }
std::span<const CategoryRow> demoProductCategories() { return kCategories; }
// Rows are only roughly grouped by supplier: Vanilla Extract, from beverage, stands among dry
// goods. Code that needs one supplier's goods must compare the key rather than take a run of rows.
std::span<const IngredientRow> demoIngredients() { return kIngredients; }
// Join ages fall from row to row, from 172 days down to 6, so walking the span meets customers in
// the order they joined. A new row belongs at its place in that order.
std::span<const CustomerRow> demoCustomers() { return kCustomers; }
std::span<const FixedExpenseRow> demoFixedExpenses() { return kFixedExpenses; }

// Every call refers to the same vector, so callers can hold on to rows and recipes without
// copying. It is const, so no caller can grow it and leave the others with dangling references.
const std::vector<ProductRow>& demoProducts() {
  // Built on the first call and once only; the language makes concurrent first callers wait. A
  // constexpr table would not work here, since the heap memory of a recipe vector may not outlive
  // constant evaluation.
  static const std::vector<ProductRow> products = buildProducts();
  return products;
}

// Names without an entry get a generic line instead of an error. Of the 56 ingredients, six have
// their own text and fifty take the default.
std::string_view demoIngredientDescription(std::string_view name) {
  // The keys repeat the spelling in kIngredients, so a name changed only there would quietly lose
  // its description.
  static constexpr std::pair<std::string_view, std::string_view> kDescriptions[] = {
      {"Espresso Beans", "House blend — medium-dark roast, notes of cocoa"},
      {"Whole Milk", "Local whole milk, delivered twice a week"},
      {"Oat Milk", "Barista blend oat milk"},
      {"Large Eggs", "Free-range large eggs"},
      {"Avocados", "Hass avocados — order ripe only"},
      {"Sourdough Bread", "Artisan sourdough loaves, par-baked"},
  };
  for (const auto& [key, text] : kDescriptions) {
    // The comparison is exact, so Whole Milk matches and whole milk does not. The returned view
    // points at a string literal and outlives the call.
    if (key == name) return text;
  }
  return "Standard stock item";
}

}  // namespace tarvex::demo
