/*
 * Compares byte reversal, sign and straight-line interpolation with results worked out by hand.
 * Reversed floating-point values are judged by their bits, through FromBits and ToBits, since a
 * swapped double may be a NaN, which is unequal even to itself. The sign and interpolation tests
 * walk tables of rows and check NaN results separately, because a NaN row could not pass an
 * equality check.
 */
#include "utils/AuvMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// Copying the bytes avoids the undefined behaviour of reading a value through a pointer of another
// type; the equal sizes keep memcpy inside `bits`.
template <typename T, typename Bits>
T FromBits(Bits bits) {
  static_assert(sizeof(T) == sizeof(Bits), "same size");
  T value;
  std::memcpy(&value, &bits, sizeof(T));
  return value;
}

template <typename T, typename Bits>
Bits ToBits(T value) {
  Bits bits;
  std::memcpy(&bits, &value, sizeof(T));
  return bits;
}

TEST(AuvMathTest, FlipEndianIntegers) {
  EXPECT_EQ(AuvMath::FlipEndian<uint16_t>(0x0102), 0x0201);
  EXPECT_EQ(AuvMath::FlipEndian<int16_t>(0x0180), static_cast<int16_t>(0x8001));
  EXPECT_EQ(AuvMath::FlipEndian<uint32_t>(0x01020304u), 0x04030201u);
  // -2 is 0xFFFFFFFE, so its lowest byte FE moves to the top.
  EXPECT_EQ(AuvMath::FlipEndian<int32_t>(-2), static_cast<int32_t>(0xFEFFFFFFu));
  EXPECT_EQ(AuvMath::FlipEndian<uint64_t>(0x0102030405060708ull), 0x0807060504030201ull);
  EXPECT_EQ(AuvMath::FlipEndian<int64_t>(1), static_cast<int64_t>(0x0100000000000000ll));
  EXPECT_EQ(AuvMath::FlipEndian<uint8_t>(0xAB), 0xAB);
  EXPECT_EQ(AuvMath::FlipEndian<int8_t>(-5), -5);
}

TEST(AuvMathTest, FlipEndianFloatsReverseTheBitPattern) {
  float one = FromBits<float, uint32_t>(0x3F800000u);
  EXPECT_EQ((ToBits<float, uint32_t>(AuvMath::FlipEndian(one))), 0x0000803Fu);
  double d = FromBits<double, uint64_t>(0x3FF0000000000001ull);
  EXPECT_EQ((ToBits<double, uint64_t>(AuvMath::FlipEndian(d))), 0x010000000000F03Full);
}

TEST(AuvMathTest, FlipEndianTwiceIsIdentity) {
  const uint64_t patterns[] = {0x0ull, 0x7FF8000000000001ull, 0x123456789ABCDEF0ull, ~0ull};
  for (uint64_t bits : patterns) {
    SCOPED_TRACE(bits);
    double value = FromBits<double, uint64_t>(bits);
    EXPECT_EQ((ToBits<double, uint64_t>(AuvMath::FlipEndian(AuvMath::FlipEndian(value)))), bits);
  }
}

TEST(AuvMathTest, Sign) {
  struct Row {
    double x;
    double expected;
  };
  // The two zeros compare equal, so the sign of a returned zero is not checked. 1e-30 is still
  // nonzero as a float.
  const Row rows[] = {{-0.5, -1}, {0.0, 0}, {-0.0, 0}, {3, 1}, {1e-30, 1},
                      {-std::numeric_limits<double>::infinity(), -1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.x);
    EXPECT_EQ(AuvMath::Sign(row.x), row.expected);
    EXPECT_EQ(AuvMath::Sign(static_cast<float>(row.x)), static_cast<float>(row.expected));
  }
  EXPECT_TRUE(std::isnan(AuvMath::Sign(std::nan(""))));
  EXPECT_TRUE(std::isnan(AuvMath::Sign(std::nanf(""))));
}

TEST(AuvMathTest, Interpolate1D) {
  struct Row {
    double x, y0, y1, x0, x1, expected;
  };
  // An x outside x0..x1 extends the line instead of being clamped: 15 gives 10 + 15 * 10 / 10 =
  // 25. The last row falls: 4 + (2 - 1) * (0 - 4) / (3 - 1) = 2.
  const Row rows[] = {
      {5, 10, 20, 0, 10, 15}, {0, 10, 20, 0, 10, 10},  {10, 10, 20, 0, 10, 20},
      {15, 10, 20, 0, 10, 25}, {-5, 10, 20, 0, 10, 5}, {2, 4, 0, 1, 3, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.x);
    EXPECT_DOUBLE_EQ(AuvMath::Interpolate1D(row.x, row.y0, row.y1, row.x0, row.x1), row.expected);
  }
  EXPECT_FLOAT_EQ(AuvMath::Interpolate1D(5.0f, 10.0f, 20.0f, 0.0f, 10.0f), 15.0f);
  EXPECT_TRUE(std::isnan(AuvMath::Interpolate1D(5.0, 10.0, 20.0, 3.0, 3.0)));
  EXPECT_TRUE(std::isnan(AuvMath::Interpolate1D(5.0f, 10.0f, 20.0f, 3.0f, 3.0f)));
}

}  // namespace
