// AuvMath: the vehicle software's small numeric routines that the conversion uses: byte-order
// reversal for big-endian blob elements, the sign of a difference for value comparisons, and
// linear interpolation between two samples for interpolated tables. Static templates only.
#pragma once

#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

class AuvMath {
public:
  // The same bytes in reverse order; floats and doubles are reversed through their bit patterns,
  // so the result may be any bit pattern (including a NaN).
  template <typename T>
  static T FlipEndian(T value) {
    static_assert(std::is_arithmetic<T>::value, "FlipEndian takes integers and floats");
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (size_t i = 0, j = sizeof(T) - 1; i < j; ++i, --j) {
      unsigned char byte = bytes[i];
      bytes[i] = bytes[j];
      bytes[j] = byte;
    }
    T flipped;
    std::memcpy(&flipped, bytes, sizeof(T));
    return flipped;
  }

  // NaN for NaN, 0 for zero (either sign), -1 for a negative and 1 for a positive value.
  template <typename T>
  static T Sign(const T& x) {
    static_assert(std::is_floating_point<T>::value, "Sign takes float or double");
    if (std::isnan(x)) return x;
    if (x == T(0)) return T(0);
    return x < T(0) ? T(-1) : T(1);
  }

  // The value at `x` on the line through (x0, y0) and (x1, y1); NaN when x1 equals x0.
  template <typename T>
  static T Interpolate1D(const T& x, const T& y0, const T& y1, const T& x0, const T& x1) {
    static_assert(std::is_floating_point<T>::value, "Interpolate1D takes float or double");
    T span = x1 - x0;
    if (span == T(0)) return std::numeric_limits<T>::quiet_NaN();
    return y0 + (y1 - y0) * ((x - x0) / span);
  }
};
