// String values: construction, the count-prefixed encoding and its decoding, byte access, the
// refused numeric operations, comparison and setting from other values.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "data/DoubleValue.h"
#include "data/FloatValue.h"
#include "data/IntValue.h"
#include "data/StrValue.h"
#include "support/MemoryStreams.h"
#include "units/Units.h"

namespace {

using testing_support::FromHex;
using testing_support::MemoryInStream;
using testing_support::MemoryOutStream;

// Builds the string from pointer and length, not from a terminated pointer, so that texts with
// zero bytes inside, such as "a\0b", are compared at full length.
std::string Text(const Str& s) { return std::string(s.data(), s.length()); }

// Returns the bytes the stream collected and, when count is given, what toStream returned. That
// number includes the 2-byte prefix: "abc" gives 5.
std::string Encode(const StrValue& value, unsigned* count = nullptr) {
  MemoryOutStream out;
  unsigned written = value.toStream(out);
  if (count != nullptr) *count = written;
  return out.bytes();
}

// Decodes a count-prefixed string the way a data record reader does: the 2-byte length, then
// fromBinary with that length.
std::unique_ptr<StrValue> Decode(const std::string& bytes) {
  MemoryInStream in(bytes);
  unsigned short length = 0;
  in.readShort(length);
  // A null result marks input that ends too early, here inside the length prefix and below inside
  // the body.
  if (in.bytesRead() != 2) return nullptr;
  std::string body(length, '\0');
  in.read(&body[0], length);
  // This needs bytesRead to count the latest read alone: for "abc" it must be 3 here, not 5 with
  // the prefix added. An empty text reads 0 bytes and passes as well.
  if (in.bytesRead() != length) return nullptr;
  std::unique_ptr<StrValue> value(new StrValue());
  value->fromBinary(body.data(), length);
  return value;
}

TEST(StrValueTest, DefaultIsEmptyTextInUnitNone) {
  StrValue value;
  EXPECT_EQ("", Text(value.asString()));
  EXPECT_EQ(0u, value.getTypeSize());
  EXPECT_EQ(STRVALUE, value.getBinaryType());
  // Units are compared by address: the value has to refer to the shared constant itself.
  EXPECT_EQ(&Units::NONE, &value.getUnit());
}

TEST(StrValueTest, Constructors) {
  StrValue fromStr(Str("abc"));
  EXPECT_EQ("abc", Text(fromStr.asString()));
  EXPECT_EQ(3u, fromStr.getTypeSize());
  EXPECT_EQ(&Units::NONE, &fromStr.getUnit());

  StrValue terminated("hello");
  EXPECT_EQ("hello", Text(terminated.asString()));
  EXPECT_EQ(5u, terminated.getTypeSize());

  // The length is given because the text has a zero byte in the middle; a scan for the terminator
  // would stop after "a".
  StrValue withZero("a\0b", 3, Units::METER);
  EXPECT_EQ(std::string("a\0b", 3), Text(withZero.asString()));
  EXPECT_EQ(3u, withZero.getTypeSize());
  EXPECT_EQ(&Units::METER, &withZero.getUnit());
  EXPECT_EQ(STRVALUE, withZero.getBinaryType());
}

TEST(StrValueTest, EncodingIsCountThenBytes) {
  unsigned count = 0;
  EXPECT_EQ(FromHex("03 00 61 62 63"), Encode(StrValue("abc"), &count));
  EXPECT_EQ(5u, count);
  EXPECT_EQ(FromHex("00 00"), Encode(StrValue(), &count));
  EXPECT_EQ(2u, count);
  // 300 is 0x012C and the prefix goes out low byte first, hence 2C 01. The count is 2 + 300 = 302.
  std::string long300(300, 'x');
  EXPECT_EQ(FromHex("2C 01") + long300, Encode(StrValue(long300.c_str()), &count));
  EXPECT_EQ(302u, count);
}

TEST(StrValueTest, EncodingKeepsTheLow16BitsOfTheLength) {
  // 65539 is 0x10003, whose low 16 bits are 3. The body is cut to match the prefix, so three bytes
  // follow it and the count is 5, which keeps the record readable by Decode.
  std::string huge(65536 + 3, 'y');
  unsigned count = 0;
  std::string bytes = Encode(StrValue(huge.data(), huge.size()), &count);
  EXPECT_EQ(FromHex("03 00") + "yyy", bytes);
  EXPECT_EQ(5u, count);
}

TEST(StrValueTest, DecodesWhatItEncodes) {
  // The third text mixes a zero byte, 0xFF and a control byte, so it needs its explicit length of
  // 4. The last one, 1000 bytes long, needs both bytes of the prefix.
  const std::string texts[] = {"abc", "", std::string("\0\xFF\x01z", 4), std::string(1000, 'q')};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.size());
    std::unique_ptr<StrValue> back = Decode(Encode(StrValue(text.data(), text.size())));
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(text, Text(back->asString()));
    EXPECT_EQ(text.size(), back->getTypeSize());
  }
  // Bytes written by hand check the decoder on its own; a round trip alone would pass if both
  // directions shared the same mistake.
  std::unique_ptr<StrValue> abc = Decode(FromHex("03 00 61 62 63"));
  ASSERT_NE(nullptr, abc);
  EXPECT_EQ("abc", Text(abc->asString()));
}

TEST(StrValueTest, FromBinaryWithAndWithoutLength) {
  StrValue value("old text");
  // The length given here also becomes the new type size, replacing the 8 of "old text". The next
  // call depends on that.
  value.fromBinary("abcdef", 3);
  EXPECT_EQ("abc", Text(value.asString()));
  EXPECT_EQ(3u, value.getTypeSize());
  // Without a length the type size in effect is used.
  value.fromBinary("xyz123");
  // The call above left the type size at 3, so three of the six bytes are taken.
  EXPECT_EQ("xyz", Text(value.asString()));
  // A null source is accepted and gives that many zero bytes.
  value.fromBinary(nullptr, 2);
  EXPECT_EQ(std::string(2, '\0'), Text(value.asString()));
  value.fromBinary("ignored", 0);
  EXPECT_EQ("", Text(value.asString()));
  EXPECT_EQ(0u, value.getTypeSize());
}

TEST(StrValueTest, ByteAccessByIndex) {
  StrValue value("ab\xFF");
  double d = -7.0;
  EXPECT_TRUE(value.copyTo(Units::NONE, d, 1u));
  EXPECT_EQ(98.0, d);
  // The unit plays no part in byte access: 'a' comes back as its code 97 for METER too.
  EXPECT_TRUE(value.copyTo(Units::METER, d, 0u));
  EXPECT_EQ(97.0, d);
  EXPECT_TRUE(value.copyTo(Units::NONE, d, 2u));
  EXPECT_EQ(-1.0, d);  // signed 8-bit
  // Reset so that the 0.0 below can only come from the failed call. Index 3 equals the length and
  // is the first one out of range.
  d = -7.0;
  EXPECT_FALSE(value.copyTo(Units::NONE, d, 3u));
  EXPECT_EQ(0.0, d);
  StrValue abc("abc");
  EXPECT_TRUE(abc.copyTo(Units::NONE, d, 1u));
  EXPECT_EQ(98.0, d);
  EXPECT_FALSE(abc.copyTo(Units::NONE, d, 3u));
  EXPECT_EQ(0.0, d);
}

TEST(StrValueTest, NumericRequestsAreRefused) {
  StrValue value("12.5");
  const Unit& u = Units::NONE;
  // The outputs start at values a stray write would change. Unlike byte access with a bad index,
  // these refused calls must leave them as they were.
  bool b = true;
  unsigned char uc = 7;
  double d = 7.0;
  float f = 7.0f;
  int i = 7;
  EXPECT_FALSE(value.copyTo(u, b));
  EXPECT_FALSE(value.copyTo(u, uc));
  EXPECT_FALSE(value.copyTo(u, d));
  EXPECT_FALSE(value.copyTo(u, f));
  EXPECT_FALSE(value.copyTo(u, i));
  EXPECT_TRUE(b);
  EXPECT_EQ(7, uc);
  EXPECT_EQ(7.0, d);
  EXPECT_EQ(7.0f, f);
  EXPECT_EQ(7, i);

  // The text reads as 12.5, yet it is not parsed. The -1 is the fixed answer to any number here,
  // even 12.5 itself, and says nothing about order.
  EXPECT_EQ(-1, value.compare(u, true));
  EXPECT_EQ(-1, value.compare(u, static_cast<unsigned char>(12)));
  EXPECT_EQ(-1, value.compare(u, 12.5));
  EXPECT_EQ(-1, value.compare(u, 12.5f));
  EXPECT_EQ(-1, value.compare(u, 12));
  EXPECT_FALSE(value.equals(u, true));
  EXPECT_FALSE(value.equals(u, static_cast<unsigned char>(12)));
  EXPECT_FALSE(value.equals(u, 12.5));
  EXPECT_FALSE(value.equals(u, 12.5f));
  EXPECT_FALSE(value.equals(u, 12));

  // Raw numbers are refused and the text stays, while setFrom with a whole value object turns that
  // object into text, as SetFromOtherValues shows.
  EXPECT_FALSE(value.setFrom(u, true));
  EXPECT_FALSE(value.setFrom(u, static_cast<unsigned char>(1)));
  EXPECT_FALSE(value.setFrom(u, 1.0));
  EXPECT_FALSE(value.setFrom(u, 1.0f));
  EXPECT_FALSE(value.setFrom(u, 1));
  EXPECT_EQ("12.5", Text(value.asString()));

  EXPECT_FALSE(value.isNaN());
  Double other(Units::METER, 3.0, false);
  // With a string on either side there is no difference to give, so the answer is NaN, even for
  // the value against itself.
  EXPECT_TRUE(std::isnan(value.absDiff(&other)));
  EXPECT_TRUE(std::isnan(value.absDiff(&value)));
  EXPECT_TRUE(std::isnan(other.absDiff(&value)));
  // The 9.0 is a marker: minus and times on a string must not touch the result they are handed.
  Double result(Units::METER, 9.0, false);
  value.minus(&other, &result);
  value.times(2.0, &result);
  double held = 0.0;
  result.copyTo(Units::METER, held);
  EXPECT_EQ(9.0, held);
}

TEST(StrValueTest, TextIsTheBytesWhateverTheUnit) {
  // NO_POS as the length takes the whole terminated text, which leaves room to name the unit.
  StrValue value("some text", Str::NO_POS, Units::METER);
  EXPECT_EQ("some text", Text(value.toString()));
  EXPECT_EQ("some text", Text(value.toString(Units::CENTIMETER)));
  EXPECT_EQ("some text", Text(value.toString(Units::NONE)));
}

TEST(StrValueTest, EqualsAndCompare) {
  StrValue abc("abc");
  StrValue abc2("abc");
  StrValue abd("abd");
  StrValue ab("ab");
  EXPECT_TRUE(abc.equals(abc2));
  EXPECT_FALSE(abc.equals(abd));
  EXPECT_FALSE(abc.equals(ab));
  EXPECT_EQ(0, abc.compare(abc2));
  // For differing texts only the sign is checked, not its size. A text also sorts after its own
  // prefix, as "abc" after "ab".
  EXPECT_LT(abc.compare(abd), 0);
  EXPECT_GT(abd.compare(abc), 0);
  EXPECT_GT(abc.compare(ab), 0);

  Int three(Units::COUNT, 3, false);
  EXPECT_FALSE(abc.equals(three));
  EXPECT_EQ(-1, abc.compare(three));
  StrValue cleared("abc");
  // Clearing the type makes the value unequal to "abc" although it was built from the same text,
  // and compare falls back to -1 as for a non-string.
  cleared.clearType();
  EXPECT_FALSE(abc.equals(cleared));
  EXPECT_EQ(-1, abc.compare(cleared));
}

TEST(StrValueTest, SetFromOtherValues) {
  StrValue value("abc");
  StrValue same("abc");
  EXPECT_TRUE(value.setFrom(same));
  EXPECT_EQ("abc", Text(value.asString()));

  StrValue longer("longer text");
  EXPECT_TRUE(value.setFrom(longer));
  EXPECT_EQ("longer text", Text(value.asString()));
  EXPECT_EQ(11u, value.getTypeSize());

  Double half(Units::METER, 0.5, false);
  EXPECT_TRUE(value.setFrom(half));
  // A number arrives as its own text, with six decimals, a space and the unit's short name: ten
  // characters, which become the type size.
  EXPECT_EQ("0.500000 m", Text(value.asString()));
  EXPECT_EQ(10u, value.getTypeSize());

  Double centimeters(Units::CENTIMETER, 12.0, true);
  EXPECT_TRUE(value.setFrom(centimeters));
  // The text keeps the source's own unit, so 12 cm is not turned into 0.12 m.
  EXPECT_EQ("12.000000 cm", Text(value.asString()));

  Int count(Units::COUNT, 42, false);
  EXPECT_TRUE(value.setFrom(count));
  EXPECT_EQ("42 count", Text(value.asString()));

  Float2 narrow(Units::METER, 1.0f, false);
  EXPECT_TRUE(value.setFrom(narrow));
  EXPECT_EQ("1.000000 m", Text(value.asString()));

  Double untyped(Units::METER, 2.0, false);
  // A source without a type is refused, and the text from the previous step stays.
  untyped.clearType();
  EXPECT_FALSE(value.setFrom(untyped));
  EXPECT_EQ("1.000000 m", Text(value.asString()));
}

TEST(StrValueTest, CopyToAnotherValueSetsIt) {
  StrValue source("payload");
  StrValue target("x");
  // This is setFrom seen from the source's side; the target grows from one byte to seven. A Double
  // target refuses the string.
  EXPECT_TRUE(source.copyTo(target));
  EXPECT_EQ("payload", Text(target.asString()));
  Double number(Units::METER, 1.0, false);
  EXPECT_FALSE(source.copyTo(number));
}

TEST(StrValueTest, CopyKeepsTheBytesInUnitNone) {
  StrValue original("abc\0def", 7, Units::METER);
  // The caller owns what copy returns, hence the unique_ptr.
  std::unique_ptr<DataValue> copy(original.copy());
  StrValue* text = dynamic_cast<StrValue*>(copy.get());
  ASSERT_NE(nullptr, text);
  EXPECT_EQ(std::string("abc\0def", 7), Text(text->asString()));
  EXPECT_EQ(7u, text->getTypeSize());
  // The copy does not take over METER, yet equals still holds below, so equality goes by the bytes
  // and not by the unit.
  EXPECT_EQ(&Units::NONE, &text->getUnit());
  EXPECT_TRUE(original.equals(*text));
}

TEST(StrValueTest, SetString) {
  StrValue value("abc");
  value.setString(Str("wxyz1"));
  EXPECT_EQ("wxyz1", Text(value.asString()));
  EXPECT_EQ(5u, value.getTypeSize());
  // The prefix follows the new length 5, not the 3 the value was built with.
  EXPECT_EQ(FromHex("05 00") + "wxyz1", Encode(value));
}

}  // namespace
