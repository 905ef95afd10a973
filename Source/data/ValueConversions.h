// Number conversions shared by the numeric value families: the machine's float-to-integer
// truncation made well defined, the comparison result of a floating difference, and the helpers
// for the bit patterns of the truncated encodings.
#pragma once

#include <climits>
#include <cstdint>
#include <cstring>

#include "utils/AuvMath.h"

namespace value_conversions {

// Truncation toward zero. NaN and values outside the int range give INT_MIN, which is what the
// processor's conversion instruction yields, without the undefined behaviour of a plain cast.
inline int TruncateToInt(double x) {
  if (!(x > -2147483649.0 && x < 2147483648.0)) return INT_MIN;
  return static_cast<int>(x);
}

// The comparison result of a floating difference: -1, 0 or 1 by its sign, INT_MIN for NaN.
inline int CompareResult(double difference) {
  const double sign = AuvMath::Sign(difference);
  return sign != sign ? INT_MIN : static_cast<int>(sign);
}

// The negation of a comparison result; INT_MIN (not comparable) stays INT_MIN.
inline int NegateComparison(int result) {
  return result == INT_MIN ? INT_MIN : -result;
}

// The 32-bit two's complement difference a - b, wrapping like the machine's subtraction.
inline int WrappingDifference(int a, int b) {
  return static_cast<int>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

inline uint32_t FloatBits(float x) {
  uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

inline float BitsToFloat(uint32_t bits) {
  float x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

inline uint64_t DoubleBits(double x) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

inline double BitsToDouble(uint64_t bits) {
  double x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

}  // namespace value_conversions

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "value encodings are copied as the host's little-endian bytes");
