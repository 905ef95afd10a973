/*
 * Checks that Timespan holds a signed duration as whole seconds rounded down plus a microsecond
 * count that moves forward from there, and that sums, ordering, compact forms and sleeping respect
 * this layout. Most tests build spans from doubles or raw fields and compare the stored fields,
 * since a numeric view alone could hide a wrong split. One reserved pair of fields marks an
 * invalid span, and its numeric views read as NaN. The sleep tests take a monotonic reading before
 * the call and compare it with one taken after.
 */
#include "utils/Timespan.h"

#include <ctime>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

void ExpectFields(const Timestamp& t, int64_t seconds, int64_t micros) {
  EXPECT_EQ(seconds, t.getTimeval().tv_sec);
  EXPECT_EQ(micros, t.getTimeval().tv_usec);
}

// Passes the fields on without normalising, which lets a test build spans such as 0 s and 1010000
// us.
Timespan Span(int64_t seconds, int64_t micros) { return Timespan(timeval{seconds, micros}); }

Timestamp MonoNow() {
  Timestamp t;
  t.setToMonoTime();
  return t;
}

TEST(TimespanTest, ConstantsHaveTheirExactFields) {
  // A microsecond field of 1000001 lies outside 0 .. 999999, so no normalised duration can equal
  // the marker.
  ExpectFields(Timespan::INVALID_TIMESPAN, -2147483647, 1000001);
  ExpectFields(Timespan::ZERO_TIMESPAN, 0, 0);
  ExpectFields(Timespan(), 0, 0);
}

TEST(TimespanTest, NegativeDurationsCarryTheSignInTheSeconds) {
  struct Row {
    double value;
    int64_t seconds, micros;
    // Differs from value where rounding to microseconds changes it: 2.9999996 is stored as 3 s and
    // 0 us and reads 3.0.
    double asDouble;
  } rows[] = {
      {-0.25, -1, 750000, -0.25},
      {-1.25, -2, 750000, -1.25},
      {-1.5, -2, 500000, -1.5},
      {-2.0, -2, 0, -2.0},
      {0.25, 0, 250000, 0.25},
      {2.9999996, 3, 0, 3.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    Timespan span(row.value);
    ExpectFields(span, row.seconds, row.micros);
    EXPECT_EQ(row.asDouble, span.asDouble());
    Timespan assigned;
    assigned = row.value;
    ExpectFields(assigned, row.seconds, row.micros);
  }
}

TEST(TimespanTest, InvalidReadsAsNaN) {
  EXPECT_TRUE(std::isnan(Timespan::INVALID_TIMESPAN.asDouble()));
  EXPECT_TRUE(std::isnan(Timespan::INVALID_TIMESPAN.asFloat()));
  // Through the base class too: the numeric views are virtual.
  const Timestamp& asTime = Timespan::INVALID_TIMESPAN;
  EXPECT_TRUE(std::isnan(asTime.asDouble()));
  EXPECT_TRUE(std::isnan(asTime.asFloat()));
  // The same fields in a point in time are an ordinary (if odd) instant.
  Timestamp sameFields(-2147483647, 1000001u);
  EXPECT_EQ(-2147483647.0 + 1.000001, sameFields.asDouble());
  // An out-of-range microsecond field does not make a span invalid by itself; the seconds must
  // match the marker too.
  EXPECT_FALSE(std::isnan(Timespan(-1, 1000000u).asDouble()));
}

TEST(TimespanTest, DoubleWithoutADurationIsInvalid) {
  const double values[] = {std::nan(""), std::numeric_limits<double>::infinity(), -1e300};
  for (double value : values) {
    SCOPED_TRACE(value);
    EXPECT_EQ(Timespan::INVALID_TIMESPAN, Timespan(value));
    EXPECT_TRUE(std::isnan(Timespan(value).asDouble()));
  }
}

TEST(TimespanTest, SpansAddAndSubtractInPlace) {
  enum Op { ADD, SUBTRACT };
  struct Row {
    int64_t aSeconds, aMicros;
    Op op;
    int64_t bSeconds, bMicros;
    int64_t seconds, micros;
  } rows[] = {
      {-1, 750000, ADD, -1, 750000, -1, 500000},
      {-1, 750000, SUBTRACT, -1, 750000, 0, 0},
      {0, 250000, SUBTRACT, 0, 500000, -1, 750000},
      {1, 500000, SUBTRACT, 2, 750000, -2, 750000},
      {0, 600000, ADD, 0, 600000, 1, 200000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.aSeconds << "." << row.aMicros
                                    << (row.op == ADD ? " + " : " - ") << row.bSeconds << "."
                                    << row.bMicros);
    Timespan a = Span(row.aSeconds, row.aMicros);
    Timespan b = Span(row.bSeconds, row.bMicros);
    // Must run before the in-place form below changes a. For 1.5 - 2.75 the raw differences are -1
    // s and -250000 us; borrowing a second gives -2 s and 750000 us.
    Timespan result = row.op == ADD ? a + b : a - b;
    ExpectFields(result, row.seconds, row.micros);
    row.op == ADD ? a += b : a -= b;
    ExpectFields(a, row.seconds, row.micros);
  }
}

TEST(TimespanTest, NegativeSpansInCompactForms) {
  Timespan quarter(-0.25);
  EXPECT_EQ(-(int64_t(1) << 20) + 750000, quarter.asCompactMicros());
  // 750000 us is 732 units of 1024 us (remainder 432, below the half).
  EXPECT_EQ(-1024 + 732, quarter.asCompactMillis());
  Timestamp base(100, 0u);
  // The add works in place, so each check uses its own copy of base.
  ExpectFields(Timestamp(base).addFromMicros(quarter.asCompactMicros()), 99, 750000);
  ExpectFields(Timestamp(base).addFromMillis(quarter.asCompactMillis()), 99, 749568);
}

TEST(TimespanTest, ComparesLikeTimes) {
  EXPECT_LT(Span(-2, 750000), Span(-1, 0));
  EXPECT_LT(Span(-1, 0), Span(-1, 1));
  EXPECT_GT(Span(0, 1), Timespan::ZERO_TIMESPAN);
  EXPECT_EQ(Span(-2147483647, 1000001), Timespan::INVALID_TIMESPAN);
  // Equality looks at the fields, so one microsecond away from the marker is already a different
  // span.
  EXPECT_NE(Span(-2147483647, 1000000), Timespan::INVALID_TIMESPAN);
}

TEST(TimespanTest, SleepForWaitsAtLeastTheSpan) {
  Timestamp before = MonoNow();
  Timespan(0.02).sleepFor();
  EXPECT_GE(MonoNow() - before, Timespan(0.02));
}

TEST(TimespanTest, SleepForOfANonPositiveSpanReturnsAtOnce) {
  Timestamp before = MonoNow();
  Span(-3600, 0).sleepFor();
  // This is -1 us: the microseconds are positive, so only the seconds show that there is nothing
  // to wait for.
  Span(-1, 999999).sleepFor();
  Timespan::ZERO_TIMESPAN.sleepFor();
  Timespan::INVALID_TIMESPAN.sleepFor();
  EXPECT_LT(MonoNow() - before, Timespan(1.0));
}

TEST(TimespanTest, SleepForNormalisesMicrosBeyondASecond) {
  // 0 s and 1010000 us is 1.01 s; handed to the system unnormalised it would not sleep at all.
  Timestamp before = MonoNow();
  Span(0, 1010000).sleepFor();
  EXPECT_GE(MonoNow() - before, Timespan(1.01));
}

}  // namespace
