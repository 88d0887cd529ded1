// SPDX-License-Identifier: MIT
// The deployment's setting of the demo photo sources, read from the
// environment: off unless named, the public services on request, and one
// service replaced or named alone.
#include "presentation/admin/demo_photo_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

namespace tarvex {
namespace {

// Reads the demo photo sources from real environment variables and checks which combinations turn
// them on. Each case states its whole environment, and the helper below sets it, reads it and
// clears it again, so the cases don't depend on each other or on the shell.
constexpr const char* kVariables[] = {"TARVEX_DEMO_PHOTOS", "TARVEX_DEMO_PHOTOS_ENCYCLOPEDIA", "TARVEX_DEMO_PHOTOS_FOOD",
                                      "TARVEX_DEMO_PHOTOS_MEDIA", "TARVEX_DEMO_PHOTOS_AVATARS"};

// Clears every known variable before setting the given ones, then again after reading. A variable
// missing from kVariables would escape both passes.
std::optional<demo::DemoPhotoSources> sourcesWith(const std::map<std::string, std::string>& environment) {
  for (const char* variable : kVariables) unsetenv(variable);
  for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
  auto sources = demoPhotoSourcesFromEnvironment();
  for (const char* variable : kVariables) unsetenv(variable);
  return sources;
}

TEST(DemoPhotoSettings, OffUnlessTheDeploymentNamesItsSources) {
  const demo::DemoPhotoSources publicServices = demo::DemoPhotoSources::publicServices();
  EXPECT_FALSE(sourcesWith({}).has_value());
  EXPECT_FALSE(sourcesWith({{"TARVEX_DEMO_PHOTOS", "off"}}).has_value());

  const auto all = sourcesWith({{"TARVEX_DEMO_PHOTOS", "public"}});
  ASSERT_TRUE(all.has_value());
  EXPECT_EQ(all->encyclopedia, publicServices.encyclopedia);
  EXPECT_EQ(all->avatars, publicServices.avatars);

  // The variable of a single service wins over the public set, and the other services keep their
  // public address.
  const auto mirrored = sourcesWith({{"TARVEX_DEMO_PHOTOS", "public"}, {"TARVEX_DEMO_PHOTOS_AVATARS", "http://10.0.0.5"}});
  ASSERT_TRUE(mirrored.has_value());
  EXPECT_EQ(mirrored->avatars, "http://10.0.0.5");
  EXPECT_EQ(mirrored->foodImages, publicServices.foodImages);

  // The variable of one service is enough to turn the sources on, without the general one.
  const auto alone = sourcesWith({{"TARVEX_DEMO_PHOTOS_FOOD", "http://pictures.local"}});
  ASSERT_TRUE(alone.has_value());
  EXPECT_EQ(alone->foodImages, "http://pictures.local");
  EXPECT_EQ(alone->encyclopedia, "");
  EXPECT_EQ(alone->avatars, "");
}

}  // namespace
}  // namespace tarvex
