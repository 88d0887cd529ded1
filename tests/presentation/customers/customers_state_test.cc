// SPDX-License-Identifier: MIT
// The customers screen's summary, its dialog's checks and what a draft
// stores, and the search over a real database.
#include "presentation/customers/customers_state.h"

#include <gtest/gtest.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "support/failure_of.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"

namespace tarvex {
namespace {

// Follows customers from the sales summary through the edit dialog to the search on a real
// database file. The first two tests use plain values: sales are grouped by customer id, and a
// draft is checked before customerOfDraft merges it with the stored row. The last one saves
// through a provider container and reads the search provider back as the query changes. The helper
// fills just the fields the summary needs; a sale without a customer carries an empty customerId.
Sale customerSale(const char* id, double total, std::optional<std::string> customer) {
  Sale sale;
  sale.id = id;
  sale.total = total;
  sale.customerId = std::move(customer);
  return sale;
}

TEST(CustomerSalesSummaryTest, EverySaleCountsAndTheThreeBestCustomersAreNamed) {
  const std::vector<Customer> listed = {{.id = "ana", .name = "Ana"}, {.id = "luis", .name = "Luis"}};
  // By total the order is hidden 40, luis 30, ana 10 + 12.5 = 22.5 and last 1, so the fourth drops
  // out. Ana has the most sales yet comes third, because the total decides. The sale without a
  // customer adds its 5 to the total but has no place in the ranking.
  const std::vector<Sale> sales = {customerSale("s1", 10, "ana"),   customerSale("s2", 5, std::nullopt),
                                   customerSale("s3", 30, "luis"),  customerSale("s4", 12.5, "ana"),
                                   customerSale("s5", 40, "hidden"), customerSale("s6", 1, "last")};
  const CustomerSalesSummary summary = customerSalesSummary(listed, sales);
  // Counts the listed customers, not the four different ids that occur in the sales.
  EXPECT_EQ(summary.customers, 2);
  EXPECT_EQ(summary.sales, 6) << "with or without a customer";
  EXPECT_DOUBLE_EQ(summary.total, 98.5);
  EXPECT_EQ(summary.top, (std::vector<CustomerTotal>{{"hidden", "hidden", 40, 1}, {"luis", "Luis", 30, 1},
                                                     {"ana", "Ana", 22.5, 2}}))
      << "a customer the search hides is shown by its id";
  // A sale without a customer forms no group of its own, so nobody is ranked.
  EXPECT_TRUE(customerSalesSummary({}, {customerSale("s", 3, std::nullopt)}).top.empty());
}

TEST(CustomerDraftTest, TheChecksAndWhatADraftStores) {
  const auto l10n = lookupAppLocalizations(Locale("en"));
  CustomerDraft draft{.name = "  ", .email = "ana@@x"};
  CustomerDraftErrors errors = customerDraftErrors(*l10n, draft);
  EXPECT_EQ(errors.name, std::string(l10n->sElNombreEsObligatorio()));
  EXPECT_EQ(errors.email, std::string(l10n->validationEmail()));
  EXPECT_FALSE(errors.discount) << "no kind chosen: the hidden value is not checked";
  draft = {.name = "Ana", .email = " ana@example.com ", .discountKind = CustomerDiscountKind::percentage,
           .discountText = "100.5"};
  errors = customerDraftErrors(*l10n, draft);
  EXPECT_FALSE(errors.email) << "blanks around a valid address pass";
  EXPECT_EQ(errors.discount, std::string(l10n->sElPorcentajeNoPuedeSuperar100()));

  const DateTime created = DateTime::fromSeconds(1'700'000'000);
  const Customer stored{.id = "c1", .name = "Ana", .defaultDiscountType = "percentage", .defaultDiscountValue = 12.34,
                        .createdAt = created};
  // Starts from the text the dialog would show for the stored discount, so the later check on
  // 12.34 covers the whole way through the field and back.
  const CustomerDraft opened{.name = " Ana María ", .phone = "  ", .email = " ana@example.com ",
                             .discountKind = CustomerDiscountKind::percentage,
                             .discountText = discountFieldStart(stored.defaultDiscountValue)};
  // With a stored customer given, the new id is ignored and the later time does not replace
  // createdAt.
  const Customer saved = customerOfDraft(opened, stored, DateTime::fromSeconds(1'800'000'000), "c-new");
  EXPECT_EQ(saved.id, "c1");
  EXPECT_EQ(saved.createdAt, created) << "editing keeps the customer's place and age";
  EXPECT_EQ(saved.name, "Ana María");
  EXPECT_EQ(saved.phone, "  ") << "stored as typed";
  EXPECT_EQ(saved.email, " ana@example.com ");
  EXPECT_FALSE(saved.address);
  EXPECT_EQ(saved.defaultDiscountValue, 12.34) << "opening and saving never changes a stored discount";
  CustomerDraft none = opened;
  none.discountKind.reset();
  // Without a stored customer the same call creates one: it takes the id passed in, and the time
  // passed in becomes createdAt.
  const Customer plain = customerOfDraft(none, std::nullopt, created, "c-new");
  EXPECT_FALSE(plain.defaultDiscountType);
  EXPECT_EQ(plain.defaultDiscountValue, 12.34) << "the hidden field's number is kept";
  EXPECT_FALSE(plain.updatedAt);
  EXPECT_EQ(plain.id, "c-new");
  EXPECT_EQ(plain.createdAt, created);
}

TEST(CustomersSearchTest, TheSearchFollowsTheQueryAndTheTableAndARefusedDraftStoresNothing) {
  // The refusal message is looked up in the default locale, which is process-wide state; it is
  // cleared again at the end so that later tests do not inherit it.
  setDefaultLocaleName("en");
  // Declared before the database so that it is destroyed after it, while the file inside is no
  // longer in use.
  testing::TemporaryFolder folder;
  auto database = std::make_shared<AppDatabase>(AppDatabase::Options{(folder.path() / "db.sqlite").string(), nullptr, false});
  {
    ProviderContainer container({databaseProvider.overrideWithValue(database)});
    // That nothing was stored shows further down: a row left by this attempt would make the search
    // hold three customers, and names(2) would time out.
    EXPECT_EQ(testing::failureOf([&] { testing::runUntilComplete(saveCustomer(container, std::nullopt, {.name = " "})); }),
              std::string(currentL10n()->sElNombreEsObligatorio()));
    testing::runUntilComplete(saveCustomer(container, std::nullopt, {.name = "José"}));
    testing::runUntilComplete(saveCustomer(container, std::nullopt, {.name = "Mariana"}));
    // Listened to, as the screen does.
    Subscription heard = container.listen(customersSearchProvider, [](const AsyncValue<std::vector<Customer>>&) {});
    // Read, not the last value heard: until the next idle a changed query
    // still has the previous text's list, which may have the same length.
    const auto names = [&](std::size_t count) {
      AsyncValue<std::vector<Customer>> found;
      testing::runUntil(
          [&] {
            found = container.read(customersSearchProvider);
            return found.hasValue() && found.value().size() == count;
          },
          testing::kDefaultTimeout, "the search never held " + std::to_string(count));
      std::vector<std::string> out;
      for (const Customer& c : found.value()) out.push_back(c.name);
      return out;
    };
    EXPECT_EQ(names(2).size(), 2u);
    container.read(customersSearchQueryProvider.notifier())->set("jose");
    EXPECT_EQ(names(1), std::vector<std::string>{"José"});
    container.read(customersSearchQueryProvider.notifier())->set("ANA");
    EXPECT_EQ(names(1), std::vector<std::string>{"Mariana"});
    container.read(customersSearchQueryProvider.notifier())->set(" ");
    EXPECT_EQ(names(0), std::vector<std::string>{}) << "blanks are searched for, not ignored";
  }
  // The inner block has ended by now, so the subscription and the container are gone before the
  // database closes under them.
  testing::runUntilComplete(database->close());
  clearDefaultLocaleName();
}

}  // namespace
}  // namespace tarvex
