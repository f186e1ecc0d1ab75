#include "tuning/temperament.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

// Published cents above C of each temperament, tonic C, to three decimals.
// Sources:
//   Pythagorean (Eb..G#): Wikipedia, "Pythagorean tuning", the Eb-G# chain.
//   1/4-comma meantone: Wikipedia, "Quarter-comma meantone", table of the
//     Eb..G# scale (fifth 696.578).
//   1/6-comma meantone: fifth 701.955 - 21.506/6 = 698.371 (R. Walker, "How
//     to calculate the cents values for a mean tone scale from the size of
//     the comma"), the same Eb..G# chain.
//   Werckmeister III: Tonalsoft Encyclopedia, "Werckmeister", chain-of-fifths
//     table (tonalsoft.com/enc/w/werckmeister.aspx).
//   Kirnberger III: Wikipedia, "Kirnberger temperament", third temperament.
//   Vallotti: Wikipedia, "Vallotti temperament".
//   Young: Wikipedia, "Young temperament", second temperament (C-G-D-A-E-B-F#
//     each 1/6 Pythagorean comma narrow, the rest pure).
//   Just: Wikipedia, "Five-limit tuning", 12-tone scale 1/1 16/15 9/8 6/5
//     5/4 4/3 45/32 3/2 8/5 5/3 16/9 15/8.
TEST(Temperament, CentsMatchPublishedTables) {
    struct Case { Temperament t; double cents[12]; };
    const Case cases[] = {
        {Temperament::Equal, {0, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100}},
        {Temperament::Pythagorean, {0, 113.685, 203.910, 294.135, 407.820, 498.045, 611.730, 701.955,
                                    815.640, 905.865, 996.090, 1109.775}},
        {Temperament::Meantone4, {0, 76.049, 193.157, 310.265, 386.314, 503.422, 579.471, 696.578,
                                  772.627, 889.735, 1006.843, 1082.892}},
        {Temperament::Meantone6, {0, 88.594, 196.741, 304.888, 393.482, 501.629, 590.224, 698.371,
                                  786.965, 895.112, 1003.259, 1091.853}},
        {Temperament::Werckmeister3, {0, 90.225, 192.180, 294.135, 390.225, 498.045, 588.270, 696.090,
                                      792.180, 888.270, 996.090, 1092.180}},
        {Temperament::Kirnberger3, {0, 90.225, 193.157, 294.135, 386.314, 498.045, 590.224, 696.578,
                                    792.180, 889.735, 996.090, 1088.269}},
        {Temperament::Vallotti, {0, 94.135, 196.090, 298.045, 392.180, 501.955, 592.180, 698.045,
                                 796.090, 894.135, 1000.000, 1090.225}},
        {Temperament::Young, {0, 90.225, 196.090, 294.135, 392.180, 498.045, 588.270, 698.045,
                              792.180, 894.135, 996.090, 1090.225}},
        {Temperament::Just, {0, 111.731, 203.910, 315.641, 386.314, 498.045, 590.224, 701.955,
                             813.686, 884.359, 996.090, 1088.269}},
    };
    for (const Case& c : cases) {
        double cents[12];
        TemperamentCents(c.t, cents);
        for (int i = 0; i < 12; ++i) {
            EXPECT_NEAR(cents[i], c.cents[i], 0.0015) << TemperamentName(c.t) << " semitone " << i;
        }
    }
}

TEST(Temperament, NamesRoundTripAndUnknownIsRefused) {
    for (int i = 0; i < kTemperamentCount; ++i) {
        const Temperament t = static_cast<Temperament>(i);
        Temperament back = Temperament::Equal;
        ASSERT_TRUE(TemperamentByName(TemperamentName(t), &back)) << TemperamentName(t);
        EXPECT_EQ(back, t);
    }
    Temperament t = Temperament::Young;
    EXPECT_TRUE(TemperamentByName("Werckmeister3", &t));
    EXPECT_EQ(t, Temperament::Werckmeister3);
    for (const char* bad : {"", "werckmeister", "equal ", "meantone"}) {
        EXPECT_FALSE(TemperamentByName(bad, &t)) << bad;
    }
}

}  // namespace
}  // namespace qx
