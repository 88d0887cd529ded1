// SPDX-License-Identifier: MIT
#pragma once
// The plain HTTP(S) GET the demo photo fetcher uses for the image services
// of the deployment's setting: its User-Agent, an 8-second limit, and a cap
// on the body (a picture, not a download).
#include "data/demo/demo_photo_fetcher.h"

namespace tarvex {

/// Each call makes one request on a session shared by the returned function's copies.
demo::DemoHttpGet demoPhotoHttpGet();

}  // namespace tarvex
