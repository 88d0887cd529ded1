// SPDX-License-Identifier: MIT
#include "data/enums/enum_label.h"

namespace tarvex {

std::string enumLabelText(std::string_view /*key*/, std::string_view spanish) { return std::string(spanish); }

}  // namespace tarvex
