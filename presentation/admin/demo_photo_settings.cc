// SPDX-License-Identifier: MIT
#include "presentation/admin/demo_photo_settings.h"

#include <cstdlib>
#include <string>

#include "network/client/demo_photo_http.h"

namespace tarvex {

// Turns environment variables into the settings the demo run fetches its pictures with: a starting
// set, public or empty, over which the individually named services are laid. A set left wholly
// empty becomes none, which the run takes as no download.
std::optional<demo::DemoPhotoSources> demoPhotoSourcesFromEnvironment() {
  const char* choice = std::getenv("TARVEX_DEMO_PHOTOS");
  // Null is tested first because a string can't be built from it; the match is exact, so "Public"
  // doesn't count.
  const bool usePublic = choice != nullptr && std::string(choice) == "public";
  const demo::DemoPhotoSources named = demo::DemoPhotoSources::fromEnvironment(
      usePublic ? demo::DemoPhotoSources::publicServices() : demo::DemoPhotoSources{});
  if (named.encyclopedia.empty() && named.foodImages.empty() && named.mediaFiles.empty() && named.avatars.empty())
    return std::nullopt;
  return named;
}

const Provider<DemoPhotoSettings> demoPhotoSettingsProvider(
    [](Ref&) {
      return DemoPhotoSettings{.sources = demoPhotoSourcesFromEnvironment(), .get = demoPhotoHttpGet(),
                               .clock = systemClock()};
    },
    {.name = "demoPhotoSettingsProvider"});

}  // namespace tarvex
