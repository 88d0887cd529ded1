// SPDX-License-Identifier: MIT
#include "repositories/navigation/sub_navigation.h"

#include <gtest/gtest.h>

#include "core/providers/provider_container.h"

namespace tarvex {
namespace {

// Checks that the collapsed choice is stored separately for each key, starts as no choice, which
// differs from false, and outlasts a pump of the container with nobody listening.
TEST(SubNavigationTest, EachKeyKeepsItsOwnChoiceFromNoChoiceOn) {
  ProviderContainer container;
  EXPECT_EQ(container.read(subNavigationCollapsedProvider("Reportes")), std::nullopt);
  container.read(subNavigationCollapsedProvider("Reportes").notifier())->set(true);
  EXPECT_EQ(container.read(subNavigationCollapsedProvider("Reportes")), true);
  EXPECT_EQ(container.read(subNavigationCollapsedProvider("Ajustes")), std::nullopt);
  // A key given as a std::string reaches the same notifier object as the literal, so keys are
  // compared by their text.
  EXPECT_EQ(container.read(subNavigationCollapsedProvider(std::string("Reportes")).notifier()),
            container.read(subNavigationCollapsedProvider("Reportes").notifier()));
  container.pump();
  EXPECT_EQ(container.read(subNavigationCollapsedProvider("Reportes")), true) << "never disposed";
  // An explicit false is kept as a choice and does not return to nullopt.
  container.read(subNavigationCollapsedProvider("Reportes").notifier())->set(false);
  EXPECT_EQ(container.read(subNavigationCollapsedProvider("Reportes")), false);

  const SubNavigationDestination d{.icon = "view-list-symbolic", .selectedIcon = "view-list", .label = "Ventas"};
  EXPECT_EQ(valueText(d), "SubNavigationDestination(icon: view-list-symbolic, selectedIcon: view-list, label: Ventas)");
}

}  // namespace
}  // namespace tarvex
