// SPDX-License-Identifier: MIT
// The demo café on a real database file: the master data's counts, the day
// walk's shape, repeatability from the same state, the generated pictures,
// the schedule rules and the all-or-nothing run.
#include "data/demo/demo_generator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "bench/demo_shop.h"
#include "core/security/password_hasher.h"
#include "data/demo/demo_calendar.h"
#include "data/demo/demo_seed.h"
#include "support/database_rows.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"

namespace tarvex {
namespace {

using testing::runUntilComplete;

// A Wednesday mid-afternoon, so today has sales and an open turn.
const DateTime kDemoNow = demo::atLocal(demo::LocalDay{2026, 5, 13}, 15, 20);

// Expects a query whose first column is an integer, as COUNT gives; any other type makes
// `std::get` throw. COUNT returns one row even for an empty table, so `front` has something to
// read.
std::int64_t countOn(AppDatabase& db, const std::string& sqlCountQuery) {
  return std::get<std::int64_t>(testing::selectOn(db, sqlCountQuery).front().at(0));
}
// The table name is pasted into the SQL because SQLite cannot bind a name as a parameter.
std::int64_t rowsOf(AppDatabase& db, const std::string& table) { return countOn(db, "SELECT COUNT(*) FROM " + table); }

// Turns each row into one string with a bar after every column, so whole results compare as lists:
// a key 'locale' with the value 'de' becomes "locale|de|".
std::vector<std::string> rowsText(AppDatabase& db, const std::string& sql) {
  std::vector<std::string> rows;
  for (const auto& row : testing::selectOn(db, sql)) {
    std::string text;
    for (std::size_t i = 0; i < row.size(); ++i) {
      std::visit([&text](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        // Only text and numbers are written out; a NULL leaves nothing but its bar and so reads
        // like an empty string. `std::to_string` gives reals six decimals, so smaller differences
        // don't show.
        if constexpr (std::is_same_v<V, std::string>) text += v;
        else if constexpr (std::is_arithmetic_v<V>) text += std::to_string(v);
        text += '|';
      }, row.at(i));
    }
    rows.push_back(std::move(text));
  }
  return rows;
}

class DemoGeneratorTest : public ::testing::Test {
 protected:
  // The body of a destructor runs before the members go, so every database is closed while the
  // folder with its files still exists.
  ~DemoGeneratorTest() override {
    for (auto& db : opened) runUntilComplete(db->close());
  }
  // The list keeps a share of each database, so the destructor can close it even if the test has
  // dropped its own pointer.
  std::shared_ptr<AppDatabase> open(const char* name) {
    opened.push_back(std::make_shared<AppDatabase>(
        AppDatabase::Options{(folder.path() / name).string(), nullptr, false}));
    return opened.back();
  }
  // Time, seed and password are fixed, so two calls differ only in the state of the database they
  // start from.
  DemoRunSummary generate(AppDatabase& db) {
    return runUntilComplete(generateDemoShop(
        db, DemoRunOptions{.now = kDemoNow, .seed = 20260512, .password = "pass-Word-42", .photos = {}, .avatarFolder = {}},
        false), std::chrono::seconds(120));  // its speed is the benchmark's; a busy machine takes longer
  }

  // Declared before `opened`, so it is destroyed after it and the files outlast the objects that
  // use them.
  testing::TemporaryFolder folder;
  std::vector<std::shared_ptr<AppDatabase>> opened;
};

TEST_F(DemoGeneratorTest, AnEmptyDatabaseGetsTheWholeCafe) {
  auto db = open("shop.sqlite");
  const DemoRunSummary summary = generate(*db);

  const std::pair<const char*, std::int64_t> expected[] = {
      {"users", 5}, {"currencies", 3}, {"exchange_rates", 56}, {"taxes", 1}, {"areas", 3},
      {"product_categories", 8}, {"suppliers", 7}, {"ingredients", 56}, {"products", 61}, {"customers", 18},
      {"fixed_expenses", 10}, {"expense_categories", 16}, {"payment_methods", 4}, {"cart_instances", 2},
      {"user_areas", 1}};
  for (const auto& [table, rows] : expected) EXPECT_EQ(rowsOf(*db, table), rows) << table;
  EXPECT_EQ(summary.demoUsersCreated, 5);
  // The built-in methods only, the house account among them.
  EXPECT_EQ(countOn(*db, "SELECT COUNT(*) FROM payment_methods WHERE label IN "
                         "('Efectivo','Tarjeta','Transferencia','Cuenta casa')"), 4);
  // Each demo password is stored hashed, never in clear.
  for (const auto& row : testing::selectOn(*db, "SELECT password FROM users")) {
    // The inequality alone would accept any altered text; the verification shows that the stored
    // value still belongs to this password.
    const auto stored = std::get<std::string>(row.at(0));
    EXPECT_NE(stored, "pass-Word-42");
    EXPECT_TRUE(PasswordHasher::verify("pass-Word-42", stored));
  }
  // Past days: closed turns, none on a Monday; today's turn open with its carts and kitchen orders.
  EXPECT_EQ(countOn(*db, "SELECT COUNT(*) FROM working_turns WHERE end_time IS NULL"), 1);
  // One row more than the closed turns: the turn still open today, counted just above.
  EXPECT_EQ(rowsOf(*db, "working_turns"), summary.turnsClosed + 1);
  EXPECT_GT(summary.turnsClosed, 140);
  // strftime's %w counts from Sunday as 0, so '1' is Monday. The 'localtime' modifier matters
  // because a turn near midnight can fall on another day in UTC.
  EXPECT_EQ(countOn(*db, "SELECT COUNT(*) FROM working_turns WHERE strftime('%w', start_time, 'unixepoch', "
                         "'localtime') = '1'"), 0);
  // Two carts exist in all, by the table above, and exactly one of them is active.
  EXPECT_EQ(countOn(*db, "SELECT COUNT(*) FROM cart_instances WHERE is_active = 1"), 1);
  EXPECT_GT(countOn(*db, "SELECT COUNT(*) FROM comandas WHERE status = 'enPreparacion'"), 0);
  // Nothing may carry a time later than the demo's own now, or the kitchen would show orders from
  // the future.
  EXPECT_EQ(countOn(*db, "SELECT COUNT(*) FROM comandas WHERE updated_at > " +
                             std::to_string(kDemoNow.secondsSinceEpoch())), 0);
  // Sales before now only; returns 8 to 11 in the last 45 days; back-dated rows.
  EXPECT_EQ(rowsOf(*db, "sales"), summary.sales);
  EXPECT_EQ(countOn(*db, "SELECT COUNT(*) FROM sales WHERE created_at > " +
                             std::to_string(kDemoNow.secondsSinceEpoch())), 0);
  EXPECT_GE(rowsOf(*db, "sale_returns"), 8);
  EXPECT_LE(rowsOf(*db, "sale_returns"), 11);
  // 100 * 86400 is 8,640,000 seconds, so at least one purchase must be more than a hundred days
  // old.
  EXPECT_GT(countOn(*db, "SELECT COUNT(*) FROM purchases WHERE created_at < " +
                             std::to_string(kDemoNow.secondsSinceEpoch() - 100 * 86400)), 0);
  EXPECT_GT(countOn(*db, "SELECT COUNT(*) FROM sales WHERE currency_id IN (SELECT id FROM currencies WHERE is_base = 0)"), 0);
  // Only cash sales may lack evidence. Without a method labelled 'Efectivo' the comparison would
  // be NULL and the count zero for the wrong reason; the check of the four labels above rules that
  // out.
  EXPECT_EQ(countOn(*db, "SELECT COUNT(*) FROM sales WHERE evidence IS NULL AND payment_method != "
                         "(SELECT id FROM payment_methods WHERE label = 'Efectivo')"), 0);
  // The inactive product carries no tax; the unknown recipe ingredient adds no row.
  EXPECT_EQ(countOn(*db, "SELECT COUNT(*) FROM products WHERE active = 0 AND tax_id IS NOT NULL"), 0);
  // The reverse of the check before it: together they say that a product has a tax exactly when it
  // is active.
  EXPECT_EQ(countOn(*db, "SELECT COUNT(*) FROM products WHERE active = 1 AND tax_id IS NULL"), 0);
  // What the audit summaries read.
  EXPECT_GT(countOn(*db, "SELECT COUNT(*) FROM audit_logs WHERE entity_type = 'workingTurn' AND action = "
                         "'openWorkingTurn' AND details LIKE 'Efectivo inicial: %'"), 140);
  // A closing as the app writes it: the notes as the reason first, then the declared cash of that turn.
  EXPECT_EQ(countOn(*db, "SELECT COUNT(*) FROM audit_logs a JOIN working_turns t ON t.id = a.entity_id "
                         "WHERE a.entity_type = 'workingTurn' AND a.action = 'closeWorkingTurn' AND a.details = "
                         "CASE WHEN t.notes IS NULL THEN '' ELSE 'Motivo: ' || t.notes || char(10) END || "
                         "'Efectivo declarado: ' || printf('%.2f', t.declared_cash)"),
            summary.turnsClosed);
  // The join above counts only closings whose text matches exactly: for notes 'x' and 1234.5
  // declared, "Motivo: x", a line break and "Efectivo declarado: 1234.50". This count has no
  // condition on the text, so equal totals leave no closing with a different wording.
  EXPECT_EQ(countOn(*db, "SELECT COUNT(*) FROM audit_logs WHERE action = 'closeWorkingTurn'"), summary.turnsClosed);
  EXPECT_GT(countOn(*db, "SELECT COUNT(*) FROM audit_logs WHERE action = 'closeWorkingTurn' AND details LIKE 'Motivo: %'"),
            0)
      << "some closings were short and say why";
}

TEST_F(DemoGeneratorTest, TheSameRunFromTheSameStateWritesTheSameRows) {
  auto first = open("first.sqlite");
  auto second = open("second.sqlite");
  generate(*first);
  generate(*second);
  // The second file must end up equal to the first, which had a single run, so a repeated run has
  // to replace the demo rows rather than add to them.
  generate(*second);  // a second run over the first run's rows
  // The queries leave the ids out and sort by the values themselves, so the comparison covers the
  // figures and neither the identifiers nor the order of insertion.
  const char* shapes[] = {
      "SELECT name, code, unitary_price_buy, stock FROM products ORDER BY code",
      "SELECT total, amount_paid, change, created_at, tax_amount, discount FROM sales ORDER BY created_at, total",
      "SELECT start_time, end_time, initial_cash, declared_cash, accumulated_sales FROM working_turns ORDER BY start_time",
      "SELECT name, stock FROM ingredients ORDER BY name",
      "SELECT rate, created_at FROM exchange_rates ORDER BY created_at, rate",
      "SELECT category, amount, created_at FROM expenses ORDER BY created_at, amount",
      "SELECT total, created_at FROM sale_returns ORDER BY created_at"};
  for (const char* sql : shapes) {
    EXPECT_EQ(rowsText(*first, sql), rowsText(*second, sql)) << sql;
  }
  EXPECT_EQ(rowsOf(*second, "users"), 5);
}

TEST_F(DemoGeneratorTest, AFailingStepLeavesTheDatabaseAsItWas) {
  auto db = open("shop.sqlite");
  generate(*db);
  auto& reopened = db;
  // Makes any insert of a return fail, which breaks the next run partway through its work.
  testing::execOn(*reopened, "CREATE TRIGGER no_returns BEFORE INSERT ON sale_returns BEGIN SELECT RAISE(ABORT, 'x'); END");
  const std::int64_t sales = rowsOf(*reopened, "sales");
  EXPECT_THROW(generate(*reopened), std::exception);
  // A run replaces earlier demo rows, so an unchanged count means that its removals were taken
  // back along with its inserts.
  EXPECT_EQ(rowsOf(*reopened, "sales"), sales);
  EXPECT_EQ(rowsOf(*reopened, "products"), 61);
}

TEST_F(DemoGeneratorTest, TheWindowKeepsTheLanguageAndThemeItsUserChose) {
  auto chosen = open("chosen.sqlite");
  auto fresh = open("fresh.sqlite");
  // Three settings stored before the run: the first two are the user's choice and must survive,
  // the business name must be overwritten.
  testing::execOn(*chosen, "INSERT INTO app_settings (key, value, updated_at) VALUES ('locale', 'de', 0), "
                           "('themeMode', 'dark', 0), ('businessName', 'Mein Laden', 0)");
  generate(*chosen);
  generate(*fresh);
  const std::string settings = "SELECT key, value FROM app_settings WHERE key IN "
                               "('locale', 'themeMode', 'businessName') ORDER BY key";
  const std::vector<std::string> kept = rowsText(*chosen, settings);
  // An ASSERT, because the lines below index three rows. Sorted by key they are businessName,
  // locale and themeMode.
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_NE(kept[0], "businessName|Mein Laden|") << "the business is the demo cafe's";
  EXPECT_EQ(kept[1], "locale|de|");
  EXPECT_EQ(kept[2], "themeMode|dark|");
  EXPECT_EQ(rowsText(*fresh, settings).size(), 1u) << "no language or theme chosen: none written";
}

TEST(DemoPictures, ADiscOnALightShadePerRow) {
  // The result is a BMP file held in memory. Its size is 54 bytes of headers plus 96 * 96 * 3 =
  // 27,648 bytes of pixels. A row takes 288 bytes, already a multiple of four, so the format asks
  // for no padding.
  const Bytes picture = demo::generatedPicture(3);
  ASSERT_EQ(picture.size(), 27702u);
  EXPECT_EQ(picture[0], 'B');
  EXPECT_EQ(picture[1], 'M');
  // In the BMP header, byte 10 starts the offset of the pixel data, byte 18 the width and byte 28
  // the bits per pixel. Each value here fits in the lowest byte of its little-endian field.
  EXPECT_EQ(picture[10], 54);
  EXPECT_EQ(picture[18], 96);
  EXPECT_EQ(picture[28], 24);
  // Row 3: R = 201 mod 170 = 31, G = 303 mod 170 = 133, B = 447 mod 170 = 107.
  EXPECT_EQ((std::vector<int>{picture[54], picture[55], picture[56]}), (std::vector<int>{237, 255, 161}));
  // Light around the disc (the corners, the pixel 12 along the top row),
  // dark inside it; no checkerboard, which would read as transparency.
  const auto pixel = [&](int row, int column) {
    // Skips the headers, then whole rows, then three bytes per pixel: row 47, column 14 is at 54 +
    // 13,536 + 42 = 13,632.
    const std::size_t at = 54 + static_cast<std::size_t>(row) * 288 + static_cast<std::size_t>(column) * 3;
    return std::vector<int>{picture[at], picture[at + 1], picture[at + 2]};
  };
  // In the file's order of blue, green, red. The light shade is the base colour plus 130, capped
  // at 255: 107 becomes 237, 133 becomes 255 and 31 becomes 161. The dark shade is the base plus
  // 60: 167, 193 and 91.
  const std::vector<int> light{237, 255, 161}, dark{167, 193, 91};
  // Column 14 lies 33 pixels from 47 and is still light, while row 16 in the next list lies 31
  // away and is dark, so the two lists hold the disc's edge between them.
  for (const auto& [row, column] : {std::pair{0, 12}, std::pair{12, 0}, std::pair{95, 95}, std::pair{47, 14}})
    EXPECT_EQ(pixel(row, column), light) << row << "," << column;
  for (const auto& [row, column] : {std::pair{47, 47}, std::pair{16, 47}, std::pair{47, 78}, std::pair{36, 36}})
    EXPECT_EQ(pixel(row, column), dark) << row << "," << column;
  EXPECT_NE(demo::generatedPicture(4), picture);
}

TEST(DemoPictures, AvatarFilesOnlyForCanonicalIds) {
  const std::filesystem::path folder = "/data/avatars";
  EXPECT_EQ(demo::avatarFileFor(folder, "0f8fad5b-d9cb-469f-a165-70867728950e"),
            folder / "user_0f8fad5b-d9cb-469f-a165-70867728950e.jpg");
  // Each id breaks one rule: a path climbing out of the folder, capital letters, too short, empty,
  // a valid id with a tail, and a letter where the first hyphen belongs. The id becomes part of a
  // file name, so none may give a path.
  for (const char* id : {"../../etc/passwd", "0F8FAD5B-D9CB-469F-A165-70867728950E", "u1", "",
                         "0f8fad5b-d9cb-469f-a165-70867728950e/../x", "0f8fad5bxd9cb-469f-a165-70867728950e"}) {
    EXPECT_FALSE(demo::avatarFileFor(folder, id).has_value()) << id;
  }
}

TEST(DemoSchedules, LastScheduledDatesFollowTheirIntervals) {
  using demo::LocalDay;
  // The start of the range is also the anchor from which the intervals are counted.
  const DateTime from = demo::atLocal(LocalDay{2026, 1, 7}, 10);  // a Wednesday
  const DateTime to = demo::atLocal(LocalDay{2026, 5, 13}, 15);
  struct Case {
    const char* schedule;
    FixedExpenseFrequency frequency;
    int interval;
    LocalDay expected;
  };
  // Every third month from January gives January and April; July would be past the end. From 7
  // January to 13 May is 126 days or 18 weeks, an even number, so a two-week rhythm lands on the
  // last day itself. The last Friday before Wednesday 13 May is the 8th.
  const Case cases[] = {
      {R"({"daysOfMonth":[10]})", FixedExpenseFrequency::monthly, 3, {2026, 4, 10}},  // Jan + 3 months
      {R"({"daysOfMonth": [ 1 ]})", FixedExpenseFrequency::monthly, 1, {2026, 5, 1}},
      {R"({"daysOfWeek":[3]})", FixedExpenseFrequency::weekly, 2, {2026, 5, 13}},     // week 18 after the anchor
      {R"({"daysOfWeek":[5]})", FixedExpenseFrequency::weekly, 1, {2026, 5, 8}},
  };
  for (const Case& c : cases) {
    // The schedule yields a date without a time, so the expected value is local midnight, although
    // the range ends at 15:00.
    EXPECT_EQ(demo::lastScheduledDate(c.schedule, c.frequency, c.interval, from, to),
              std::optional<DateTime>(demo::atLocal(c.expected, 0)))
        << c.schedule << " every " << c.interval;
  }
  // An entry that is no number is passed over and the ones after it still count; below, a key that
  // is absent gives an empty list.
  EXPECT_EQ(demo::scheduleList(R"({"daysOfWeek":[1, x, 7]})", "daysOfWeek"), (std::vector<int>{1, 7}));
  EXPECT_TRUE(demo::scheduleList(R"({"months":[1]})", "daysOfMonth").empty());
}

}  // namespace
}  // namespace tarvex
