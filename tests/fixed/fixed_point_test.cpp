#include "fixed/fixed_point.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

class Tables : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BuildTables(); }
};

TEST(FracMul, KeepsTopWordAndDropsLowTerm) {
    struct Case { int32_t a, b, expected; };
    const Case cases[] = {
        {2147483647, 2147483647, 1073741822},  // one below the exact floor
        {INT32_MIN, 2147483647, -1073741823},
        {INT32_MIN, INT32_MIN, 1073741824},
        {65535, 65535, 0},                     // only al*bl is non-zero: dropped
        {0, -5, 0},
        {123456789, 0, 0},
        {-2147483647, 2147483647, -1073741822},
        {2147483647, -2147483647, -1073741822},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FracMul(c.a, c.b), c.expected) << c.a << " * " << c.b;
    }
}

TEST(FracMul, NegatingAnOperandNegatesTheResult) {
    const int32_t values[] = {1, 77777, 1 << 20, 987654321, 2147483647};
    for (int32_t a : values) {
        for (int32_t b : values) {
            const int32_t r = FracMul(a, b);
            EXPECT_EQ(FracMul(-a, b), -r);
            EXPECT_EQ(FracMul(a, -b), -r);
            EXPECT_EQ(FracMul(-a, -b), r);
        }
    }
}

TEST_F(Tables, HoldTheirReferenceEntries) {
    struct Case { const char* table; int index; int32_t expected; };
    const Case cases[] = {
        {"cos", 0, 2147483647}, {"cos", 1, 2147443221}, {"cos", 256, 0},
        {"cos", 512, -2147483647}, {"sin", 0, 0}, {"sin", 1, 13176711},
        {"sin", 256, 2147483647}, {"sin", 768, -2147483647},
        {"win", 0, 600}, {"win", 1, 609}, {"win", 256, 12054}, {"win", 511, 32766},
        {"win", 512, 32767}, {"win", 513, 32766}, {"win", 1023, 609},
    };
    for (const Case& c : cases) {
        const std::string t = c.table;
        const int32_t got = t == "cos" ? CosTable[c.index]
                          : t == "sin" ? SinTable[c.index]
                                       : WindowTable[c.index];
        EXPECT_EQ(got, c.expected) << t << "[" << c.index << "]";
    }
}

TEST_F(Tables, WindowIsSymmetricAbout512) {
    for (int j = 1; j < kTableSize; ++j) {
        EXPECT_EQ(WindowTable[j], WindowTable[kTableSize - j]) << j;
    }
}

TEST_F(Tables, PhaseAccessorsReadTheTopTenBits) {
    EXPECT_EQ(PhaseCos(0), 2147483647);
    EXPECT_EQ(PhaseSin(0), 0);
    EXPECT_EQ(PhaseCos(1u << 29), -2147483647);
    EXPECT_EQ(PhaseSin(3u << 28), -2147483647);
    EXPECT_EQ(PhaseCos((1u << 20) - 1), CosTable[0]);  // no interpolation
    EXPECT_EQ(PhaseSin(kPhaseMask), SinTable[1023]);
    EXPECT_EQ(WindowValue(3, 8), WindowTable[12]);
    EXPECT_EQ(GaussWindow().Value(700, 10), WindowTable[700]);
}

}  // namespace
}  // namespace qx
