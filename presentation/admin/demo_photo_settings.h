// SPDX-License-Identifier: MIT
#pragma once
// Where the demo run fetches its pictures: a setting of the deployment, read
// from the environment. Off unless the deployment turns it on: with
// TARVEX_DEMO_PHOTOS=public the public image services, and any of
// TARVEX_DEMO_PHOTOS_ENCYCLOPEDIA, _FOOD, _MEDIA, _AVATARS (base addresses)
// replaces one service or, alone, turns fetching on for those named.
// Without it every catalogue row gets its generated picture and no avatar.
#include <memory>
#include <optional>

#include "core/async/clock.h"
#include "core/providers/provider.h"
#include "data/demo/demo_photo_fetcher.h"

namespace tarvex {

struct DemoPhotoSettings {
  /// None: downloads off.
  std::optional<demo::DemoPhotoSources> sources;
  demo::DemoHttpGet get;
  std::shared_ptr<Clock> clock;
};

/// The environment's setting, the plain HTTP GET and the system clock; tests
/// override it with a local server.
extern const Provider<DemoPhotoSettings> demoPhotoSettingsProvider;

/// The sources the environment names; none when fetching is off.
std::optional<demo::DemoPhotoSources> demoPhotoSourcesFromEnvironment();

}  // namespace tarvex
