// SPDX-License-Identifier: MIT
#pragma once
#include <string>

namespace tarvex {

// The text of a real in text forms and messages: the shortest decimal that
// reads back as the same number, always with a fractional part ("16.0",
// "0.1", "-0.0"); exponent form below 1e-6 and from 1e21 on in magnitude
// ("1e-7", "1.5e+22"); "NaN", "Infinity", "-Infinity".
std::string formatReal(double value);

// A real with exactly `decimals` digits after the point, rounded ("12.50").
std::string formatFixed(double value, int decimals);

}  // namespace tarvex
