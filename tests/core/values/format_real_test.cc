// SPDX-License-Identifier: MIT
#include "core/values/format_real.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tarvex {
namespace {

struct RealCase {
  double value;
  const char* text;
};

class FormatReal : public ::testing::TestWithParam<RealCase> {};

TEST_P(FormatReal, ShortestRoundTripWithAFraction) { EXPECT_EQ(formatReal(GetParam().value), GetParam().text); }

// The rows bracket both switches to exponent form: 1e20 is still written out but 1e21 is not, and
// 0.000001 is but 1e-7 is not.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatReal,
    ::testing::Values(RealCase{16.0, "16.0"}, RealCase{0.0, "0.0"}, RealCase{-0.0, "-0.0"}, RealCase{0.1, "0.1"},
                      RealCase{0.1 + 0.2, "0.30000000000000004"}, RealCase{-12.5, "-12.5"},
                      RealCase{1234567.0, "1234567.0"}, RealCase{1e20, "100000000000000000000.0"},
                      RealCase{1e21, "1e+21"}, RealCase{1.5e22, "1.5e+22"}, RealCase{0.000001, "0.000001"},
                      RealCase{1e-7, "1e-7"}, RealCase{-2.5e-10, "-2.5e-10"},
                      RealCase{std::numeric_limits<double>::quiet_NaN(), "NaN"},
                      RealCase{std::numeric_limits<double>::infinity(), "Infinity"},
                      RealCase{-std::numeric_limits<double>::infinity(), "-Infinity"}));

}  // namespace
}  // namespace tarvex
