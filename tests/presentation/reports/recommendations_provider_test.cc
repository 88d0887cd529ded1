// SPDX-License-Identifier: MIT
// The recommendations over a real database: the inputs gathered from the
// figures and the counts, and the list in priority order.
#include "presentation/reports/recommendations_provider.h"

#include <gtest/gtest.h>

#include "data/daos/app_settings_dao.h"
#include "reports_fixture.h"

namespace tarvex {
namespace {

// Reduces a list to its titles in order, so one comparison checks both content and priority order.
std::vector<std::string> titles(const std::vector<Recommendation>& list) {
  std::vector<std::string> out;
  for (const Recommendation& r : list) out.push_back(r.title);
  return out;
}

TEST(RecommendationsProvider, AnEmptyShopWithOneUserHearsOfSuppliersCustomersAndUsersInPriorityOrder) {
  testing::ReportsShop shop;
  // Written before anything listens, so the titles are expected in Spanish from the stored
  // setting.
  testing::runUntilComplete(shop.database->appSettingsDao().set("locale", "es"));
  auto keep = shop.container->listen(recommendationsProvider, [](const auto&) {});
  const std::vector<std::string> expected{"Sin proveedores registrados", "Sin clientes registrados", "Un solo usuario"};
  // Waits for the complete list, high, then medium, then low, so passing through loading or an
  // earlier value does no harm.
  testing::runUntil(
      [&] {
        const auto value = shop.container->read(recommendationsProvider);
        return value.hasValue() && titles(value.value()) == expected;
      },
      testing::kDefaultTimeout, "the empty shop's recommendations");
}

TEST(RecommendationsProvider, AFailedInputFailsTheWholeList) {
  // The lambda has no co_await or co_return, so it isn't a coroutine and throws during the call
  // itself. The remaining inputs are untouched, yet no partial list may appear.
  testing::ReportsShop shop({customerCountProvider.overrideWith(
      [](Ref) -> Task<std::int64_t> { throw std::runtime_error("customers unreadable"); })});
  auto keep = shop.container->listen(recommendationsProvider, [](const auto&) {});
  testing::runUntil([&] { return shop.container->read(recommendationsProvider).hasError(); },
                    testing::kDefaultTimeout, "the failure");
}

}  // namespace
}  // namespace tarvex
