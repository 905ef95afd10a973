// FixedText, and through it Str's number text, must be exactly C's "%.*f" cut to the buffer,
// whatever the value: checked against snprintf over deterministic pseudo-random doubles of every
// exponent, exact and near rounding ties, decimal-looking values, subnormals, huge values, the
// limits of the exact integer path and the special values, at every precision the system uses and
// at a few far beyond them.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "utils/FixedText.h"
#include "utils/Str.h"

namespace {

// The number text cut to 30 characters, as every Str of a double is.
constexpr size_t TEXT_BUFFER = 31;
constexpr unsigned MAX_CHECKED_PRECISION = 17;

// SplitMix64: a fixed seed gives the same values on every run.
class Random {
public:
  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, bound).
  uint64_t below(uint64_t bound) { return next() % bound; }

private:
  uint64_t state_ = 0x5EED;
};

double FromBits(uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::string Reference(double value, unsigned precision) {
  char text[TEXT_BUFFER];
  snprintf(text, sizeof text, "%.*f", static_cast<int>(precision), value);
  return text;
}

std::string Bits(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  char text[40];
  snprintf(text, sizeof text, "%a (0x%016llx)", value, static_cast<unsigned long long>(bits));
  return text;
}

// Counts mismatches of FixedText and of Str at `precision`, reporting the first few in full.
void ExpectSameText(const std::vector<double>& values, unsigned precision, int& failures) {
  Str reused("seed text");
  for (double value : values) {
    const std::string expected = Reference(value, precision);
    char text[TEXT_BUFFER];
    const size_t length = FixedText::Format(value, precision, text, sizeof text);
    reused.intoString(value, precision);
    const bool same = std::string(text, length) == expected && text[length] == 0 &&
                      std::string(reused.cStr(), reused.length()) == expected;
    if (!same && ++failures <= 10) {
      ADD_FAILURE() << Bits(value) << " at precision " << precision << ": expected \"" << expected
                    << "\", made \"" << text << "\", Str \"" << reused.cStr() << "\"";
    }
  }
}

void ExpectSameTextUpTo17(const std::vector<double>& values) {
  int failures = 0;
  for (unsigned precision = 0; precision <= MAX_CHECKED_PRECISION; ++precision) {
    ExpectSameText(values, precision, failures);
  }
  EXPECT_EQ(failures, 0);
}

TEST(FixedTextTest, SpecialValuesAsPrintf) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<double> values = {
      0.0, -0.0, inf, -inf, std::nan(""), -std::nan(""), FromBits(0x7FF0000000000001ull),
      FromBits(0xFFF8000000000123ull), DBL_MIN, -DBL_MIN, DBL_TRUE_MIN, -DBL_TRUE_MIN, DBL_MAX,
      -DBL_MAX, 1e30, -1e30, 1e29, 9.999999999999999e29, 123456789012345678901234567.0,
      9007199254740993.0, 9007199254740992.0, 0.5, 1.5, 2.5, -2.5, 0.05, 0.15, 0.25, 0.35,
      -0.0000004, -0.0000005, -0.0000006, 0.9999995, 0.99999949999999994, 999999.5, 1e-300};
  ExpectSameTextUpTo17(values);
  // Beyond the checked precisions: long fractions are cut, absurd ones clamped.
  int failures = 0;
  for (unsigned precision : {18u, 20u, 25u, 29u, 30u, 40u, 100u, 1074u}) {
    ExpectSameText(values, precision, failures);
  }
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(std::string(Str(-0.0, 6).cStr()), "-0.000000");
  EXPECT_EQ(std::string(Str(-std::nan(""), 3).cStr()), "-nan");
}

TEST(FixedTextTest, RandomBitPatternsOfEveryExponent) {
  // Uniform over all 2^64 patterns: every exponent, subnormals, NaNs and infinities.
  Random random;
  std::vector<double> values;
  for (int i = 0; i < 150; ++i) values.push_back(FromBits(random.next()));
  ExpectSameTextUpTo17(values);
}

TEST(FixedTextTest, RandomValuesOfPrintableSize) {
  // Exponents 2^-70 .. 2^100: the text mostly fits 30 characters and is not cut.
  Random random;
  std::vector<double> values;
  for (int i = 0; i < 1500; ++i) {
    const uint64_t sign = random.below(2) << 63;
    const uint64_t exponent = 1023 - 70 + random.below(171);
    const uint64_t fraction = random.next() & ((1ull << 52) - 1);
    values.push_back(FromBits(sign | exponent << 52 | fraction));
  }
  ExpectSameTextUpTo17(values);
}

TEST(FixedTextTest, ValuesOfFewSignificantBits) {
  // What the logs mostly hold: floats widened to double, small integers and short binary
  // fractions, of either sign, around every exponent up to 2^33.
  Random random;
  std::vector<double> values = {4294967295.0, 4294967295.5, 4294967296.0, 4294967295.9999999,
                                0.5, 0.25, 0.125, 1.0 / 1024, 3.0, -7.0, 1.0 / (1ull << 34),
                                1.0 / (1ull << 35), 0.0000005, 0.00000049999999999999};
  for (int i = 0; i < 3000; ++i) {
    const uint64_t sign = random.below(2) << 31;
    const uint64_t exponent = 127 - 40 + random.below(74);
    const uint64_t fraction = random.next() & ((1u << 23) - 1);
    const uint32_t floatBits = static_cast<uint32_t>(sign | exponent << 23 | fraction);
    float narrow;
    std::memcpy(&narrow, &floatBits, sizeof narrow);
    values.push_back(double(narrow));
    values.push_back(double(int64_t(random.below(1ull << 33)) - (int64_t(1) << 32)) /
                     double(1ull << random.below(36)));
  }
  ExpectSameTextUpTo17(values);
}

TEST(FixedTextTest, ExactTiesAndTheirNeighbours) {
  // j / 2^(p+1) with j odd has a 5 exactly one place after the p-th decimal: printf rounds it
  // to even; its neighbours one step away round away from it.
  Random random;
  int failures = 0;
  for (unsigned precision = 0; precision <= MAX_CHECKED_PRECISION; ++precision) {
    std::vector<double> values;
    for (int i = 0; i < 300; ++i) {
      const uint64_t odd = (random.below(1ull << (i % 2 == 0 ? 20 : 45)) << 1) | 1;
      const double tie = std::ldexp(static_cast<double>(odd), -static_cast<int>(precision + 1));
      for (double value : {tie, -tie, std::nextafter(tie, 0.0), std::nextafter(tie, 1e300)}) {
        values.push_back(value);
      }
    }
    ExpectSameText(values, precision, failures);
  }
  EXPECT_EQ(failures, 0);
}

TEST(FixedTextTest, DecimalValuesNearRoundingBoundaries) {
  // The doubles nearest to decimals with a 5 (or 4 and 9s) just past the printed digits, the
  // values sensors and clocks produce, with their neighbours.
  Random random;
  int failures = 0;
  for (unsigned precision = 0; precision <= MAX_CHECKED_PRECISION; ++precision) {
    std::vector<double> values;
    for (int i = 0; i < 150; ++i) {
      const unsigned long long digits = random.below(i % 3 == 0 ? 1000ull : 10000000000000ull);
      const unsigned long long whole = random.below(i % 2 == 0 ? 10ull : 2000000000ull);
      char text[80];
      for (const char* tail : {"5", "50000001", "49999999", "5000000000000000001"}) {
        snprintf(text, sizeof text, "%llu.%0*llu%s", whole, static_cast<int>(precision), digits,
                 tail);
        if (precision == 0) snprintf(text, sizeof text, "%llu.%s", whole, tail);
        const double value = std::strtod(text, nullptr);
        for (double v : {value, -value, std::nextafter(value, 0.0), std::nextafter(value, 1e300)}) {
          values.push_back(v);
        }
      }
    }
    ExpectSameText(values, precision, failures);
  }
  EXPECT_EQ(failures, 0);
}

TEST(FixedTextTest, SubnormalsAndHugeValues) {
  Random random;
  std::vector<double> values;
  for (int i = 0; i < 25; ++i) {
    const uint64_t sign = random.below(2) << 63;
    values.push_back(FromBits(sign | (random.next() & ((1ull << 52) - 1))));  // subnormal
    values.push_back(FromBits(sign | (2046 - random.below(40)) << 52 |
                              (random.next() & ((1ull << 52) - 1))));  // near DBL_MAX
  }
  ExpectSameTextUpTo17(values);
}

TEST(FixedTextTest, LimitsOfTheExactPath) {
  // Around 2^53 (the integer part's limit), and fractions so small that their scaled product
  // lies just above or below half of the last decimal (shifts around 111).
  std::vector<double> values;
  const double limit = 9007199254740992.0;
  for (double value : {limit, std::nextafter(limit, 0.0), limit - 0.5, limit / 2 + 0.5,
                       std::nextafter(limit / 2, 0.0), 4503599627370495.5, 999999999999999.5,
                       99999999999999.99, 0.99999999999999999}) {
    values.push_back(value);
    values.push_back(-value);
  }
  Random random;
  for (int exponent = 45; exponent <= 75; ++exponent) {
    values.push_back(std::ldexp(1.0, -exponent));
    for (int i = 0; i < 4; ++i) {
      const double significand = static_cast<double>((random.next() >> 11) | (1ull << 52));
      values.push_back(std::ldexp(significand, -52 - exponent));
    }
  }
  ExpectSameTextUpTo17(values);
}

TEST(FixedTextTest, ShortBuffersKeepTheFirstCharacters) {
  const double values[] = {-4503599627370495.123, 3.25, -0.0, std::nan(""), 1e300, 0.5};
  for (double value : values) {
    for (unsigned precision : {0u, 3u, 17u, 20u}) {
      for (size_t size = 1; size <= 40; ++size) {
        SCOPED_TRACE(Bits(value) + " precision " + std::to_string(precision) + " buffer " +
                     std::to_string(size));
        char expected[48];
        snprintf(expected, size, "%.*f", static_cast<int>(precision), value);
        char text[48];
        std::memset(text, 'q', sizeof text);
        const size_t length = FixedText::Format(value, precision, text, size);
        EXPECT_EQ(std::string(text), std::string(expected));
        EXPECT_EQ(length, strlen(expected));
        EXPECT_EQ(text[size], 'q');  // nothing written past the buffer
      }
    }
  }
  char untouched = 'q';
  EXPECT_EQ(FixedText::Format(1.0, 6, &untouched, 0), 0u);
  EXPECT_EQ(untouched, 'q');
}

TEST(FixedTextTest, StrAppendingUsesSixDecimals) {
  Random random;
  for (int i = 0; i < 200; ++i) {
    const double value = std::ldexp(static_cast<double>(random.next() >> 11), -40) - 4000.0;
    Str text("v=");
    text += value;
    EXPECT_EQ(std::string(text.cStr()), "v=" + Reference(value, 6)) << Bits(value);
  }
}

}  // namespace

// The epoch seconds made from a time's integers must be the double's text: random times of the
// whole fast range, every rounding boundary of the last decimal and its neighbours, carries into
// the next second, the edges of the range and times outside it, at every precision the text
// outputs use and beyond.
TEST(FixedTextTest, EpochSecondsAsTheDoublesText) {
  struct Time {
    int64_t seconds;
    int64_t micros;
  };
  std::vector<Time> times = {{0, 0},           {0, 5},          {0, 999999},
                             {4294967295, 999999}, {4294967295, 500000}, {4294967296, 5},
                             {-1, 5},          {-32445541, 999999}, {1600000002, 1000000},
                             {1600000002, -1}, {1797634840, 646495}};
  Random random;
  for (int i = 0; i < 200000; ++i) {
    const int64_t seconds = static_cast<int64_t>(random.below(uint64_t(1) << 32));
    int64_t micros = static_cast<int64_t>(random.below(1000000));
    // Every other time on a boundary of some precision: ...5, ...50, ...500 microseconds.
    if (i % 2 == 1) micros = micros / 1000 * 1000 + static_cast<int64_t>(random.below(2)) * 500;
    if (i % 4 == 3) micros = micros / 10 * 10 + 5;
    times.push_back({seconds, micros});
  }
  size_t mismatches = 0;
  for (const Time& time : times) {
    for (unsigned precision = 0; precision <= 8; ++precision) {
      char text[TEXT_BUFFER];
      const size_t length =
          FixedText::FormatSeconds(time.seconds, time.micros, precision, text, sizeof text);
      const double value = double(time.seconds) + double(time.micros) / 1000000.0;
      const std::string expected = Reference(value, precision);
      if (std::string(text, length) != expected || text[length] != 0) {
        if (++mismatches <= 5) {
          ADD_FAILURE() << time.seconds << " s " << time.micros << " us at " << precision
                        << ": " << std::string(text, length) << " instead of " << expected;
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0u);
}
