/*
 * Checks how a Timestamp is built from numbers, calendar fields, doubles and text, how it
 * computes, compares, packs and prints, and how it reads the clocks. Many tests walk a table of
 * rows and hand the result to ExpectFields, which compares seconds and microseconds separately, so
 * a right instant in unnormalised form still fails. Negative times keep a positive microsecond
 * part: -1.25 s is -2 s and 750000 us. The tests on the TimestampClockTest fixture depend on the
 * static TimeOffset_, which is reset after each of them.
 */
#include "utils/Timestamp.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "utils/FixedText.h"

namespace {

// 2019-12-31T23:59:59Z and 2020-03-04T05:06:07Z in seconds since the epoch.
constexpr int64_t END_OF_2019 = 1577836799;
constexpr int64_t MARCH_4_2020 = 1583298367;

Timestamp At(int64_t seconds, int64_t micros) { return Timestamp(timeval{seconds, micros}); }

// buflen is what toString is told, not the size of buf, so it must stay within 128. The length
// returned has to match the terminated text, which catches a count that includes the terminator.
std::string Text(const Timestamp& t, int buflen, int precision) {
  char buf[128];
  int length = t.toString(buf, buflen, precision);
  EXPECT_EQ(size_t(length), strlen(buf));
  return buf;
}

void ExpectFields(const Timestamp& t, int64_t seconds, int64_t micros) {
  EXPECT_EQ(seconds, t.getTimeval().tv_sec);
  EXPECT_EQ(micros, t.getTimeval().tv_usec);
}

// The not-set time is an ordinary instant about a year before 1970, so it sorts before the epoch
// and prints like other times. Its microseconds are the highest normalised value, one below a
// whole second.
TEST(TimestampTest, ConstantsHaveTheirExactFields) {
  ExpectFields(Timestamp::NOT_SET_TIME, -32445541, 999999);
  ExpectFields(Timestamp::EPOCH_START_TIME, 0, 0);
  ExpectFields(Timestamp::TimeOffset_, 0, 0);
  EXPECT_EQ("1968-12-21T11:20:59.999999Z", Text(Timestamp::NOT_SET_TIME, 79, 6));
}

// These constructors do not carry: 1500000 us stay beside 7 s instead of becoming 8 s and 500000
// us. Normalising is left to the arithmetic.
TEST(TimestampTest, SecondsAndMicrosAreKeptAsGiven) {
  ExpectFields(Timestamp(7, 1500000u), 7, 1500000);
  ExpectFields(Timestamp(timeval{-3, 42}), -3, 42);
  ExpectFields(Timestamp(), 0, 0);
}

// The expected seconds are UTC, so the result must not depend on the time zone of the machine.
// Months count from 1 and years are written in full, unlike in struct tm. Second 60 is no error
// here and carries into the next day.
TEST(TimestampTest, CalendarFieldsGiveTheUtcInstant) {
  struct Row {
    int year, month, day, hour, minute, second;
    int64_t seconds;
  } rows[] = {
      {2019, 12, 31, 23, 59, 59, END_OF_2019},
      {2020, 3, 4, 5, 6, 7, MARCH_4_2020},
      {1970, 1, 1, 0, 0, 0, 0},
      {1969, 12, 31, 23, 59, 59, -1},
      {1968, 12, 21, 11, 20, 59, -32445541},
      {2019, 12, 31, 23, 59, 60, END_OF_2019 + 1},  // carries like timegm
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.seconds);
    ExpectFields(Timestamp(row.year, row.month, row.day, row.hour, row.minute, row.second),
                 row.seconds, 0);
  }
}

TEST(TimestampTest, DoubleSecondsRoundToTheNearestMicrosecond) {
  struct Row {
    double value;
    int64_t seconds, micros;
  } rows[] = {
      {1.5, 1, 500000},
      {2.9999996, 3, 0},
      {-1.5, -2, 500000},
      {-0.25, -1, 750000},
      {-2.9999996, -3, 0},
      {1.0000004, 1, 0},
      {1.0000006, 1, 1},
      {-0.0000004, 0, 0},
      {-0.0000006, -1, 999999},
      {1577836799.25, END_OF_2019, 250000},
      {0.0, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    ExpectFields(Timestamp(row.value), row.seconds, row.micros);
    // Assigning a double has to follow the same rounding as constructing from one.
    Timestamp assigned;
    assigned = row.value;
    ExpectFields(assigned, row.seconds, row.micros);
  }
}

// NaN is no time at all, and the other values lie outside the range of 64-bit seconds, where a
// plain conversion to an integer is undefined. -1e19 is just past the lower end of about -9.22e18.
TEST(TimestampTest, DoubleWithoutARepresentableTimeIsNotSet) {
  const double values[] = {std::nan(""), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(), 1e300, -1e19};
  for (double value : values) {
    SCOPED_TRACE(value);
    EXPECT_EQ(Timestamp::NOT_SET_TIME, Timestamp(value));
  }
}

// As a double the constant is -32445540.000001. Doubles of that size lie about 4 ns apart, so
// rounding to the nearest microsecond recovers 999999, where cutting off could lose one.
TEST(TimestampTest, NotSetTimeSurvivesItsDoubleForm) {
  EXPECT_EQ(Timestamp::NOT_SET_TIME, Timestamp(Timestamp::NOT_SET_TIME.asDouble()));
}

// The fraction is cut after six digits, not rounded, so .1234567 gives 123456, and a shorter one
// is scaled, so .25 gives 250000. Text after the seconds that does not start with a point, such as
// ",5" or " .5", is ignored here, while ParseExact refuses it.
TEST(TimestampTest, TextInEveryLayoutParses) {
  struct Row {
    const char* text;
    int64_t seconds, micros;
  } rows[] = {
      {"2019-12-31T23:59:59", END_OF_2019, 0},
      {"2019-12-31 23:59:59.25", END_OF_2019, 250000},
      {"12/31/2019 23:59:59", END_OF_2019, 0},
      {"2019/12/31 23:59:59", END_OF_2019, 0},
      {"12-31-2019 23:59:59", END_OF_2019, 0},
      {"20191231T235959", END_OF_2019, 0},
      {"20191231235959", END_OF_2019, 0},
      {"20191231 235959", END_OF_2019, 0},
      {"2019/12/31T23:59:59", END_OF_2019, 0},
      {"12/31/2019T23:59:59", END_OF_2019, 0},
      {"12-31-2019T23:59:59", END_OF_2019, 0},
      {"2019-12-31 235959", END_OF_2019, 0},
      {"2019-12-31T235959", END_OF_2019, 0},
      {"2019-12-31T23:59:59Z", END_OF_2019, 0},
      {"2019-12-31T23:59:59.5Z", END_OF_2019, 500000},
      {"2019-12-31T23:59:59.1234567", END_OF_2019, 123456},
      {"2019-12-31T23:59:59.000001", END_OF_2019, 1},
      {"2019-12-31T23:59:59.", END_OF_2019, 0},
      {"2019-12-31T23:59:59,5", END_OF_2019, 0},
      {"2019-12-31T23:59:59 .5", END_OF_2019, 0},
      {"2020-03-04T05:06:07.123", MARCH_4_2020, 123000},
      {"1970-01-01T00:00:00", 0, 0},
      {"1969-12-31T23:59:59", -1, 0},
      {"2020-02-29T12:00:00", 1582977600, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    ExpectFields(Timestamp(row.text), row.seconds, row.micros);
  }
}

// The layout is chosen by the characters found in the text, and a mismatch with it fails the whole
// parse. The date and time in front of " UTC" would fit the layout with a blank, yet the later "T"
// rules that out.
TEST(TimestampTest, TextThatDoesNotParseIsNotSet) {
  const char* texts[] = {
      "2019-12-31",               // a time of day is required
      "2019/12/31",
      "20191231",
      "",
      "abc",
      "2019-12-31 23:59:59 UTC",  // the "T" of "UTC" asks for a "T" separator
      "2019-13-01T00:00:00",      // month out of range
      "2019-12-31T25:00:00",      // hour out of range
      "2019-12-31T23:59",         // no seconds
      "31.12.2019 23:59:59",      // neither "-" nor "/": read as year, month, day digits
      "2019-12-31T23:5959",       // minutes and seconds run together
      "12/31/2019-23:59:59",      // the "-" picks a "-" date layout
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Timestamp::NOT_SET_TIME, Timestamp(text));
  }
  // The cast picks the constructor from text. A null pointer is treated like text that does not
  // parse.
  EXPECT_EQ(Timestamp::NOT_SET_TIME, Timestamp(static_cast<const char*>(nullptr)));
}

// ParseExact reports success apart from the value and is stricter than the constructor: the text
// must end with the time, followed at most by one "Z", and the day must exist. 2020-02-29 passes
// because 2020 is a leap year, and 2019-02-29 does not.
TEST(TimestampTest, ExactParseTakesWholeRealTimesOnly) {
  struct Row {
    const char* text;
    bool exact;
  } rows[] = {
      {"2019-12-31T23:59:59", true},
      {"2019-12-31 23:59:59.25", true},
      {"12/31/2019 23:59:59", true},
      {"20191231T235959", true},
      {"2019-12-31T23:59:59Z", true},
      {"2019-12-31T23:59:59.5Z", true},
      {"2020-02-29T12:00:00", true},
      {"1969-12-31T23:59:59", true},
      {"2019-12-31T23:59:59.", false},     // a point without digits
      {"2019-12-31T23:59:59,5", false},    // something after the time
      {"2019-12-31T23:59:59 .5", false},
      {"2019-12-31T23:59:59ZZ", false},
      {"2019-12-31T23:59:59.5 ", false},
      {"2019-02-29T12:00:00", false},      // no such day
      {"2019-04-31T12:00:00", false},
      {"2019-12-31T24:00:00", false},      // hour out of range
      {"2019-12-31T23:60:00", false},
      {"2019-12-31T23:59:60", false},      // no leap second
      {"2019-12-31", false},               // what the text constructor does not take either
      {"", false},
      {"2019-13-01T00:00:00", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    // None of the accepted rows yields this start value, so a missing assignment on success shows
    // up as well as a stray one on failure.
    Timestamp time = Timestamp::EPOCH_START_TIME;
    EXPECT_EQ(row.exact, Timestamp::ParseExact(row.text, time));
    if (row.exact) {
      EXPECT_EQ(Timestamp(row.text), time);
    } else {
      EXPECT_EQ(Timestamp::EPOCH_START_TIME, time) << "left as it was";
    }
  }
  Timestamp time;
  EXPECT_FALSE(Timestamp::ParseExact(nullptr, time));
}

// Results have microseconds in 0 .. 999999, and the seconds carry the sign. For 1.5 - 2.75 the
// fields alone give -1 s and -250000 us, and borrowing a second makes that -2 s and 750000 us. The
// 1048575 in the last rows is 2^20 - 1, the most that the low 20 bits of the compact form can
// hold.
TEST(TimestampTest, ArithmeticNormalises) {
  enum Op { ADD, SUBTRACT };
  struct Row {
    int64_t aSeconds, aMicros;
    Op op;
    int64_t bSeconds, bMicros;
    int64_t seconds, micros;
  } rows[] = {
      {1, 500000, SUBTRACT, 2, 750000, -2, 750000},
      {2, 250000, SUBTRACT, 1, 500000, 0, 750000},
      {2, 500000, SUBTRACT, 1, 500000, 1, 0},
      {0, 0, SUBTRACT, 0, 1, -1, 999999},
      {0, 750000, ADD, 0, 500000, 1, 250000},
      {-1, 750000, ADD, 0, 250000, 0, 0},
      {-2, 750000, ADD, 2, 750000, 1, 500000},
      {END_OF_2019, 999999, ADD, 0, 1, END_OF_2019 + 1, 0},
      // Operands outside 0 .. 999999 still give normalised results.
      {5, 1048575, ADD, 0, 0, 6, 48575},
      {5, 1048575, SUBTRACT, 6, 0, 0, 48575},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.aSeconds << "." << row.aMicros
                                    << (row.op == ADD ? " + " : " - ") << row.bSeconds << "."
                                    << row.bMicros);
    Timestamp a = At(row.aSeconds, row.aMicros);
    Timespan b(timeval{row.bSeconds, row.bMicros});
    Timestamp result = row.op == ADD ? a + b : a - b;
    ExpectFields(result, row.seconds, row.micros);
    Timestamp inPlace = a;
    row.op == ADD ? inPlace += b : inPlace -= b;
    ExpectFields(inPlace, row.seconds, row.micros);
    // A Timestamp or a bare timeval may also stand on the right of a minus, and the result must be
    // the same as with a Timespan.
    if (row.op == SUBTRACT) {
      ExpectFields(a - Timestamp(b.getTimeval()), row.seconds, row.micros);
      ExpectFields(a - b.getTimeval(), row.seconds, row.micros);
    }
  }
}

// The compact form is seconds times 2^20 plus microseconds, so -1.25 s, held as -2 s and 750000
// us, packs to -2097152 + 750000 = -1347152. It is not the plain count of microseconds, which
// would be -1250000.
TEST(TimestampTest, TimeMinusTimeIsASpan) {
  Timespan span = Timestamp(1.5) - Timestamp(2.75);
  ExpectFields(span, -2, 750000);
  EXPECT_EQ(-1.25, span.asDouble());
  EXPECT_EQ(-2 * (int64_t(1) << 20) + 750000, span.asCompactMicros());
  EXPECT_EQ(-1347152, span.asCompactMicros());
}

// Seconds decide first and microseconds break a tie, so 4 s and 999999 us come before 5 s and 0
// us. This matches the order in time as long as both operands are normalised.
TEST(TimestampTest, ComparisonsOrderBySecondsThenMicros) {
  struct Row {
    Timestamp a, b;
    int order;  // -1: a before b, 0: equal, 1: a after b
  } rows[] = {
      {At(5, 100), At(5, 200), -1},
      {At(5, 200), At(5, 100), 1},
      {At(5, 100), At(5, 100), 0},
      {At(4, 999999), At(5, 0), -1},
      {At(-1, 999999), At(0, 0), -1},
      {At(-2, 0), At(-1, 0), -1},
      {Timestamp::NOT_SET_TIME, Timestamp::EPOCH_START_TIME, -1},
      {Timestamp::NOT_SET_TIME, At(-32445541, 999999), 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.a.asDouble() << " vs " << row.b.asDouble());
    // The six operators are all checked against the one expected order, so a row also shows when
    // two of them contradict each other.
    EXPECT_EQ(row.order == 0, row.a == row.b);
    EXPECT_EQ(row.order != 0, row.a != row.b);
    EXPECT_EQ(row.order < 0, row.a < row.b);
    EXPECT_EQ(row.order <= 0, row.a <= row.b);
    EXPECT_EQ(row.order > 0, row.a > row.b);
    EXPECT_EQ(row.order >= 0, row.a >= row.b);
  }
}

TEST(TimestampTest, NumericViews) {
  Timestamp t = At(END_OF_2019, 250000);
  // A quarter of a second is exact in binary, so the double can be compared for equality.
  EXPECT_EQ(1577836799.25, t.asDouble());
  // In single precision the seconds round to a multiple of 128 and the fraction is lost.
  EXPECT_EQ(1577836800.0, t.asFloat());
  EXPECT_EQ(1.5, Timestamp(1.5).asFloat());
  // A tenth is not exact in binary. The result has to be the float nearest to 0.1, which differs
  // from the double 0.1.
  EXPECT_EQ(double(0.1f), At(0, 100000).asFloat());
  EXPECT_NE(0.1, At(0, 100000).asFloat());
  EXPECT_EQ(int64_t(1577836799250000), t.asMicros());
  // This is the plain count, -2 * 1000000 + 750000, unlike the compact form with its factor of
  // 2^20.
  EXPECT_EQ(-1250000, At(-2, 750000).asMicros());
  EXPECT_EQ(END_OF_2019, t.asTimeT());
  // struct tm counts years from 1900 and months from 0, so 2019 reads 119 and December reads 11.
  struct tm fields = t.asStructTm();
  EXPECT_EQ(119, fields.tm_year);
  EXPECT_EQ(11, fields.tm_mon);
  EXPECT_EQ(31, fields.tm_mday);
  EXPECT_EQ(23, fields.tm_hour);
  EXPECT_EQ(59, fields.tm_min);
  EXPECT_EQ(59, fields.tm_sec);
}

// Nanoseconds are cut to whole microseconds, 123456789 to 123456, so the way back gives 123456000
// and the last three digits are lost.
TEST(TimestampTest, TimespecConversions) {
  Timestamp t;
  t.fromTimespec(timespec{5, 123456789});
  ExpectFields(t, 5, 123456);
  timespec ts = At(5, 123456).toTimespec();
  EXPECT_EQ(5, ts.tv_sec);
  EXPECT_EQ(123456000, ts.tv_nsec);
}

// A compact millisecond is 1024 compact microseconds, rounded to the nearest with halves going up:
// 999936 / 1024 is 976.5 and gives 977, while 999935 gives 976. Unpacking 977 yields 1000448 us,
// more than a second, which carries to 1 s and 448 us. Negative values work alike: -48577 gives
// -47, which unpacks to -48128, that is -1 s and 1000448 us, and carries to 0 s and 448 us.
TEST(TimestampTest, CompactForms) {
  struct Row {
    int64_t seconds, micros;
    int64_t compactMicros, compactMillis;
    int64_t backSeconds, backMicros;  // after a round trip through compact milliseconds
  } rows[] = {
      {1, 500000, 1548576, 1512, 1, 499712},
      {0, 999936, 999936, 977, 1, 448},
      {0, 999935, 999935, 976, 0, 999424},
      {0, 512, 512, 1, 0, 1024},
      {0, 511, 511, 0, 0, 0},
      {0, 0, 0, 0, 0, 0},
      {-2, 750000, -1347152, -1316, -2, 749568},
      {-1, 750000, -298576, -292, -1, 749568},
      {-1, 999999, -48577, -47, 0, 448},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.seconds << "." << row.micros);
    Timestamp t = At(row.seconds, row.micros);
    EXPECT_EQ(row.compactMicros, t.asCompactMicros());
    EXPECT_EQ(row.compactMillis, t.asCompactMillis());
    // FromMicros splits the packed value into fields, and adding the same value to the epoch must
    // lead to the same time.
    ExpectFields(Timestamp::FromMicros(row.compactMicros), row.seconds, row.micros);
    Timestamp viaMicros = Timestamp::EPOCH_START_TIME;
    ExpectFields(viaMicros.addFromMicros(row.compactMicros), row.seconds, row.micros);
    Timestamp viaMillis = Timestamp::EPOCH_START_TIME;
    ExpectFields(viaMillis.addFromMillis(row.compactMillis), row.backSeconds, row.backMicros);
  }
}

// Compact microseconds lose nothing for a normalised span, while compact milliseconds may be off
// by half a unit, which is 512 us. Two of the bases have 999999 us, where adding a single
// microsecond already carries.
TEST(TimestampTest, CompactRoundTripsStayWithinTheirBounds) {
  const Timestamp bases[] = {Timestamp::EPOCH_START_TIME, At(END_OF_2019, 999999),
                             Timestamp::NOT_SET_TIME};
  const int64_t deltaSeconds[] = {-3, -1, 0, 1, 86400};
  for (const Timestamp& base : bases) {
    for (int64_t seconds : deltaSeconds) {
      // The step is odd, so the values run through many different remainders modulo 1024 and
      // rounding is met in both directions.
      for (int64_t micros = 0; micros < 1000000; micros += 997) {
        Timespan delta(timeval{seconds, micros});
        Timestamp time = base + delta;
        Timespan packed = time - base;
        Timestamp viaMicros = base;
        viaMicros.addFromMicros(packed.asCompactMicros());
        ASSERT_EQ(time, viaMicros) << seconds << "." << micros;
        Timestamp viaMillis = base;
        viaMillis.addFromMillis(packed.asCompactMillis());
        int64_t error = (viaMillis - time).asMicros();
        ASSERT_LE(std::llabs(error), 512) << seconds << "." << micros;
        // The difference above is normalised by the subtraction and would hide a missing carry, so
        // the fields of the sum are checked as well.
        ASSERT_GE(viaMillis.getTimeval().tv_usec, 0);
        ASSERT_LT(viaMillis.getTimeval().tv_usec, 1000000);
      }
    }
  }
}

// The low 20 bits reach 1048575, which is more microseconds than a second has. FromMicros keeps
// such a value as it is, while the add methods normalise it: 5 s and 1048575 us become 6 s and
// 48575 us. Likewise 1023 compact milliseconds are 1047552 us, or 1 s and 47552 us.
TEST(TimestampTest, CompactLowBitsBeyondASecondCarryWhenAdded) {
  int64_t micros = 5 * (int64_t(1) << 20) + 1048575;
  ExpectFields(Timestamp::FromMicros(micros), 5, 1048575);
  Timestamp base = Timestamp::EPOCH_START_TIME;
  ExpectFields(base.addFromMicros(micros), 6, 48575);
  Timestamp millisBase = Timestamp::EPOCH_START_TIME;
  ExpectFields(millisBase.addFromMillis(1023), 1, 47552);
  Timestamp notSet = Timestamp::NOT_SET_TIME;
  ExpectFields(notSet.addFromMicros(1), -32445540, 0);
}

// A precision of zero or less prints no decimals, and more than six prints six. Without decimals
// the microseconds are dropped, so 999999 us still reads 59 seconds. With decimals they are
// rounded, and a carry may change the whole date, as from 2019-12-31T23:59:59 to
// 2020-01-01T00:00:00.
TEST(TimestampTest, IsoTextWithDecimals) {
  struct Row {
    Timestamp time;
    int precision;
    const char* text;
  } rows[] = {
      {At(END_OF_2019, 250000), 3, "2019-12-31T23:59:59.250Z"},
      {At(END_OF_2019, 250000), 0, "2019-12-31T23:59:59Z"},
      {At(END_OF_2019, 250000), -2, "2019-12-31T23:59:59Z"},
      {At(END_OF_2019, 123456), 6, "2019-12-31T23:59:59.123456Z"},
      {At(END_OF_2019, 123456), 9, "2019-12-31T23:59:59.123456Z"},
      {At(END_OF_2019, 123456), 1, "2019-12-31T23:59:59.1Z"},
      {At(MARCH_4_2020, 123000), 3, "2020-03-04T05:06:07.123Z"},
      {At(0, 0), 3, "1970-01-01T00:00:00.000Z"},
      {At(-1, 500000), 1, "1969-12-31T23:59:59.5Z"},
      // The fraction is a float: 0.0025 is just below the half and rounds down.
      {At(END_OF_2019, 2500), 3, "2019-12-31T23:59:59.002Z"},
      {At(END_OF_2019, 999500), 3, "2019-12-31T23:59:59.999Z"},
      // Exact halves round to the even digit, as printf does.
      {At(END_OF_2019, 250000), 1, "2019-12-31T23:59:59.2Z"},
      {At(END_OF_2019, 750000), 1, "2019-12-31T23:59:59.8Z"},
      {At(END_OF_2019, 125000), 2, "2019-12-31T23:59:59.12Z"},
      // A fraction that rounds up to a whole second advances the seconds printed.
      {At(END_OF_2019, 999600), 3, "2020-01-01T00:00:00.000Z"},
      {At(END_OF_2019, 999999), 5, "2020-01-01T00:00:00.00000Z"},
      {At(END_OF_2019, 999999), 6, "2019-12-31T23:59:59.999999Z"},
      {At(END_OF_2019, 999999), 0, "2019-12-31T23:59:59Z"},
      {Timestamp::NOT_SET_TIME, 3, "1968-12-21T11:21:00.000Z"},
      // Fields outside 0 .. 999999 print the instant they denote.
      {At(5, 1500000), 3, "1970-01-01T00:00:06.500Z"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    // The form that fills a buffer and the form that returns a text object must agree.
    EXPECT_EQ(row.text, Text(row.time, 79, row.precision));
    EXPECT_EQ(row.text, std::string(row.time.toString(row.precision).cStr()));
  }
}

// Checks the text at `decimals` against "%.*f" of the microseconds as a float divided by 1e6 in
// single precision; when that reads 1.0... the seconds printed advance and the decimals read 0.
void ExpectSinglePrecisionDecimals(int64_t micros, int decimals) {
  char reference[16];
  snprintf(reference, sizeof reference, "%.*f", decimals, double(float(micros) / 1000000.0f));
  // The reference reads like 0.250 or 1.000. Its first digit selects the second that is expected,
  // and the rest from the point on is appended to it.
  std::string expected = reference[0] == '1' ? "2020-01-01T00:00:00" : "2019-12-31T23:59:59";
  expected += std::string(reference + 1) + "Z";
  char buf[79];
  At(END_OF_2019, micros).toString(buf, sizeof buf, decimals);
  ASSERT_EQ(expected, buf) << micros << " at " << decimals;
}

TEST(TimestampTest, DecimalsAreThoseOfTheSinglePrecisionFraction) {
  for (int decimals = 1; decimals <= 6; ++decimals) {
    for (int64_t micros = 0; micros < 1000000; micros += 31) {
      // An ASSERT in the helper leaves only the helper. The wrapper stops this test too, instead
      // of repeating a failure for thousands of values.
      ASSERT_NO_FATAL_FAILURE(ExpectSinglePrecisionDecimals(micros, decimals));
    }
  }
  // Every count next to a half of the last decimal, where float and decimal rounding part.
  for (int decimals = 1; decimals <= 3; ++decimals) {
    // The unit is one step of the last decimal in microseconds. With two decimals it is 10000, so
    // the halves are 5000, 15000, 25000 and so on, and each is checked from 4 below to 4 above.
    int64_t unit = decimals == 1 ? 100000 : decimals == 2 ? 10000 : 1000;
    for (int64_t half = unit / 2; half < 1000000; half += unit) {
      for (int64_t micros = half - 4; micros <= half + 4; ++micros) {
        ASSERT_NO_FATAL_FAILURE(ExpectSinglePrecisionDecimals(micros, decimals));
      }
    }
  }
}

// The text lines' time columns, made from the texts kept per second, are the general paths'
// text wherever they are made that way: random times of the whole range, every boundary of the
// last decimal and its neighbours, fractions that carry into the next second, the edges of the
// range, seconds visited out of order and precisions interleaved (the kept texts must follow).
TEST(TimestampTest, TimeColumnsAreTheGeneralPathsText) {
  // The fixed start makes the sequence the same in each run, so a failure can be repeated.
  uint64_t state = 12345;
  auto below = [&state](uint64_t bound) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return (z ^ (z >> 31)) % bound;
  };
  // 4294967295 is the last second that fits into 32 bits, and 4294967296 and -1 lie just outside.
  // The microseconds 1000000 and -1 are outside a normalised fraction, and 999994 and 999995 lie
  // next to the half where five decimals may carry.
  std::vector<timeval> times = {{0, 0},          {0, 5},          {0, 999999},   {4294967295, 0},
                                {4294967295, 999999}, {4294967296, 0}, {-1, 0}, {1600000000, 800690},
                                {1600000000, 999995}, {1600000000, 999994}, {1600000000, 1000000},
                                {1600000000, -1}};
  for (int i = 0; i < 100000; ++i) {
    // A third of the times fall on any 32-bit second. The others stay on one second for 1000
    // rounds before they step on, so the texts kept for a second are both reused and replaced.
    const int64_t base = i % 3 == 0 ? int64_t(below(uint64_t(1) << 32)) : 1600000000 + i / 1000;
    int64_t micros = int64_t(below(1000000));
    // Lands on a whole or half millisecond or one microsecond to either side: 123456 may become
    // 123000 + 500 - 1 = 123499. Below the first millisecond this can reach -1, which is raised to
    // 0 further down.
    if (i % 4 == 1) micros = micros / 1000 * 1000 + int64_t(below(2)) * 500 + int64_t(below(3)) - 1;
    // A last digit of 5 is the half of the fifth decimal.
    if (i % 4 == 3) micros = micros / 10 * 10 + 5;
    if (micros < 0) micros = 0;
    times.push_back({base, micros});
  }
  size_t mismatches = 0;
  size_t fast = 0;
  for (const timeval& time : times) {
    const Timestamp stamp(time);
    for (int precision = 0; precision <= 7; ++precision) {
      char expected[120];
      // The general path builds the expected text: the ISO time, a comma, then the seconds with
      // the same precision. The limits of 79 and 31 bytes and the comma together stay within the
      // 120 bytes of the buffer.
      const int timeLength = stamp.toString(expected, 79, precision);
      size_t length = size_t(timeLength);
      expected[length++] = ',';
      length += FixedText::FormatSeconds(time.tv_sec, time.tv_usec, unsigned(precision),
                                         expected + length, 31);
      char columns[Timestamp::COLUMNS_TEXT_ROOM];
      const size_t made = stamp.columnsText(columns, precision);
      // A result of 0 means that no text was made for this time and precision and the general path
      // has to be used. That is not a mismatch.
      if (made == 0) continue;
      ++fast;
      // The count goes up for each difference, while only the first five are printed.
      if (std::string(columns, made) != std::string(expected, length) && ++mismatches <= 5) {
        ADD_FAILURE() << time.tv_sec << " s " << time.tv_usec << " us at " << precision << ": "
                      << std::string(columns, made) << " instead of "
                      << std::string(expected, length);
      }
    }
  }
  EXPECT_EQ(mismatches, 0u);
  // Without this check the loop would also pass if columnsText returned 0 throughout. Eight
  // precisions are tried for each time, and on average more than three must give a text.
  EXPECT_GT(fast, times.size() * 3);  // most times at 1 to 6 decimals take the kept texts
  char columns[Timestamp::COLUMNS_TEXT_ROOM];
  // The literal text does not depend on the code that built the expected texts above.
  const size_t made = Timestamp(1600000000, 800690u).columnsText(columns, 5);
  EXPECT_EQ(std::string(columns, made), "2020-09-13T12:26:40.80069Z,1600000000.80069");
}

// A text that does not fit is left empty or loses its "Z", but it stays terminated, and the length
// returned is that of what was written. The full text with three decimals has 24 characters and so
// needs 25 bytes.
TEST(TimestampTest, IsoTextNeverOverrunsItsBuffer) {
  struct Row {
    int buflen, precision;
    const char* text;
  } rows[] = {
      {21, 0, "2019-12-31T23:59:59Z"},
      {20, 0, ""},  // the date needs 20 bytes with its terminator
      {25, 3, "2019-12-31T23:59:59.250Z"},
      {24, 3, "2019-12-31T23:59:59.250"},  // the date fits, the "Z" does not
      {23, 3, ""},
      {1, 0, ""},
      {1, 3, ""},
  };
  Timestamp t = At(END_OF_2019, 250000);
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.buflen << "/" << row.precision);
    char buf[64];
    // The filler reveals a write past the limit: the bytes from buflen on must still be '#'
    // afterwards.
    memset(buf, '#', sizeof buf);
    int length = t.toString(buf, row.buflen, row.precision);
    EXPECT_EQ(std::string(row.text), buf);
    EXPECT_EQ(int(strlen(row.text)), length);
    for (size_t i = size_t(row.buflen); i < sizeof buf; ++i) ASSERT_EQ('#', buf[i]) << i;
  }
  // A length of 0 leaves no room even for a terminator, so nothing may be written. A null buffer
  // gives 0 as well.
  char untouched = '#';
  EXPECT_EQ(0, t.toString(&untouched, 0, 3));
  EXPECT_EQ('#', untouched);
  EXPECT_EQ(0, t.toString(nullptr, 79, 3));
}

// These texts cut the time to the second, the minute and the hour without rounding. The not-set
// time therefore ends in 112059 here, while toString with three decimals rounds it up to 11:21:00.
TEST(TimestampTest, CompactTexts) {
  struct Row {
    Timestamp time;
    const char *small, *smaller, *dateHour;
  } rows[] = {
      {At(END_OF_2019, 999999), "20191231T235959", "201912312359", "2019123123"},
      {At(MARCH_4_2020, 123000), "20200304T050607", "202003040506", "2020030405"},
      {At(0, 0), "19700101T000000", "197001010000", "1970010100"},
      {Timestamp::NOT_SET_TIME, "19681221T112059", "196812211120", "1968122111"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.small);
    EXPECT_STREQ(row.small, row.time.toSmallString().cStr());
    EXPECT_STREQ(row.smaller, row.time.toSmallerString().cStr());
    EXPECT_STREQ(row.dateHour, row.time.toDateHourString().cStr());
  }
}

// The year of this time does not fit the int in struct tm, so there are no calendar fields to
// print and each form has to give an empty text.
TEST(TimestampTest, TextOfATimeBeyondTheCalendarIsEmpty) {
  Timestamp far = At(std::numeric_limits<int64_t>::max(), 0);
  EXPECT_EQ("", Text(far, 79, 3));
  EXPECT_EQ(0u, far.toString(3).length());
  EXPECT_EQ(0u, far.toSmallString().length());
  EXPECT_EQ(0u, far.toSmallerString().length());
  EXPECT_EQ(0u, far.toDateHourString().length());
  // The next ordinary time prints normally.
  EXPECT_EQ("2019-12-31T23:59:59.250Z", Text(At(END_OF_2019, 250000), 79, 3));
}

// The fifth digit makes the text 28 characters long instead of 27, which the returned text object
// has to hold.
TEST(TimestampTest, FiveDigitYearsPrintWhole) {
  // 10000-01-01T00:00:00Z
  Timestamp t = At(253402300800, 123456);
  EXPECT_STREQ("10000-01-01T00:00:00.123456Z", t.toString(6).cStr());
}

// Restores the process-wide clock offset after each test.
class TimestampClockTest : public testing::Test {
protected:
  // googletest runs this even after a failed ASSERT, so a shifted clock does not reach the next
  // test.
  void TearDown() override { Timestamp::TimeOffset_ = Timespan::ZERO_TIMESPAN; }

  // Reads the system clock directly and so leaves TimeOffset_ out, which makes it a reference for
  // the real time.
  static Timestamp RealNow() {
    timeval tv;
    gettimeofday(&tv, nullptr);
    return Timestamp(tv);
  }
  static Timestamp MonoNow() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return Timestamp().fromTimespec(ts);
  }
};

// The readings are taken in order between two direct ones while TimeOffset_ is zero. The test
// relies on the system clock not being set back while it runs.
TEST_F(TimestampClockTest, NowReadsTheTimeOfDay) {
  Timestamp before = RealNow();
  Timestamp now = Timestamp::Now();
  Timestamp current;
  current.setToCurrentTime();
  Timestamp after = RealNow();
  EXPECT_LE(before, now);
  EXPECT_LE(now, current);
  EXPECT_LE(current, after);
}

// The offset is the target minus the present time, negative here because 2000 is past. Now()
// includes it and runs on from the target, while setToRealCurrentTime leaves it out. The 60
// seconds leave room for a slow machine.
TEST_F(TimestampClockTest, SetNowShiftsNowButNotTheRealTime) {
  Timestamp target(2000, 1, 1, 0, 0, 0);
  Timestamp realBefore = RealNow();
  Timespan offset = Timestamp::SetNow(target);
  EXPECT_EQ(Timestamp::TimeOffset_, offset);
  EXPECT_LT(offset, Timespan::ZERO_TIMESPAN);
  Timestamp now = Timestamp::Now();
  EXPECT_LE(target, now);
  EXPECT_LT(now, target + Timespan(60.0));
  Timestamp real;
  real.setToRealCurrentTime();
  EXPECT_LE(realBefore, real);
  EXPECT_LE(real, RealNow());
}

// The monotonic clock has an unspecified start and cannot be compared with Now(), so the reference
// readings come from the same clock.
TEST_F(TimestampClockTest, MonoTimeReadsTheMonotonicClock) {
  Timestamp before = MonoNow();
  Timestamp mono;
  mono.setToMonoTime();
  EXPECT_LE(before, mono);
  EXPECT_LE(mono, MonoNow());
}

// The clock moves on between the two calls, so the span is at least 10 s, and the upper limit
// allows for a delay of a minute.
TEST_F(TimestampClockTest, ElapsedIsNowMinusTheTime) {
  Timestamp past = Timestamp::Now() - Timespan(10.0);
  Timespan elapsed = past.elapsed();
  EXPECT_GE(elapsed, Timespan(10.0));
  EXPECT_LT(elapsed, Timespan(70.0));
}

// There is no upper limit on the wait, since a busy machine may wake the thread much later than
// the 20 ms asked for.
TEST_F(TimestampClockTest, SleepTillWaitsForTheTime) {
  Timestamp target = Timestamp::Now() + Timespan(0.02);
  target.sleepTill();
  EXPECT_LE(target, Timestamp::Now());
  // A time already past returns at once (a sleep of about an hour would hang the test).
  (Timestamp::Now() - Timespan(3600.0)).sleepTill();
}

}  // namespace
