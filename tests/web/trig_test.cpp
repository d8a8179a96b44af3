// The cannon's cosines and sines must be the same bits on every machine: the
// table against a reference computed in extended precision.
#include <gtest/gtest.h>

#include <cmath>

#include "game.h"

TEST(WholeDegrees, AreTheCorrectlyRoundedValues) {
    for (int d = 0; d <= 90; d++) {
        const double a = static_cast<double>(d) * PI / 180;
        const long double wide = a;
        EXPECT_EQ(CosDegrees(d), static_cast<double>(std::cos(wide))) << d << " degrees";
        EXPECT_EQ(SinDegrees(d), static_cast<double>(std::sin(wide))) << d << " degrees";
    }
}

TEST(WholeDegrees, OtherAnglesGoToTheLibrary) {
    for (double d : {-1.0, 30.5, 90.25, 91.0, 180.0}) {
        EXPECT_EQ(CosDegrees(d), std::cos(d * PI / 180)) << d;
        EXPECT_EQ(SinDegrees(d), std::sin(d * PI / 180)) << d;
    }
    EXPECT_TRUE(std::isnan(CosDegrees(NAN)));
}
