// SPDX-License-Identifier: MIT
#pragma once

namespace tarvex {

enum class ThemeBrightness { light, dark };

}  // namespace tarvex
