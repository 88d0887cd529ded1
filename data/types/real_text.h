// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace tarvex {

/// @brief The text of a real in row and value-set text forms.
///
/// The shortest decimal that reads back as the same number, with ".0" on a
/// whole number (5.0), in exponent form below 1e-6 and from 1e21 on in
/// magnitude (1e-7, 1e+21, 1.5e+22); "NaN", "Infinity", "-Infinity", "-0.0".
std::string realText(double value);

}  // namespace tarvex
