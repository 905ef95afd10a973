/*
 * Pins down a length-counted string class: construction, buffer reuse, comparison, searching,
 * splitting, editing and number formatting. Contents are mostly compared through a helper that
 * copies by length, so zero bytes inside a string count. Buffer reuse is observed through the
 * address returned by cStr. Many tests run tables of edge cases, often through both the plain-text
 * and the Str overload of a method, which are expected to agree.
 */
#include "utils/Str.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The value is 2^32 - 1 even where size_t has 64 bits, so it differs there from std::string::npos.
const size_t NO_POS = Str::NO_POS;

// Built from data and length, because a plain C string would stop at the first zero byte and hide
// what follows.
std::string Bytes(const Str& s) { return std::string(s.data(), s.length()); }

// ---- construction ----

TEST(StrTest, NoPosIsTwoToTheThirtyTwoMinusOne) { EXPECT_EQ(NO_POS, 4294967295u); }

TEST(StrTest, NullAndEmptyTextAreEmptyAndEqual) {
  Str fromNull(nullptr);
  Str fromEmpty("");
  EXPECT_EQ(fromNull.length(), 0u);
  EXPECT_EQ(fromEmpty.length(), 0u);
  EXPECT_EQ(fromNull.compare(fromEmpty), 0);
  EXPECT_TRUE(fromNull == fromEmpty);
  EXPECT_STREQ(fromNull.cStr(), "");
  EXPECT_EQ(Str::EMPTY_STR.length(), 0u);
  EXPECT_STREQ(Str::EMPTY_STR.cStr(), "");
}

TEST(StrTest, EmptyStringsShareOneBuffer) {
  Str a;
  Str b("");
  Str c("abc");
  c.set("");
  // Addresses are compared, not contents: an empty string uses the common buffer, and one that
  // becomes empty returns to it.
  EXPECT_EQ(a.cStr(), b.cStr());
  EXPECT_EQ(a.cStr(), c.cStr());
  EXPECT_EQ(a.cStr(), Str::EMPTY_STR.cStr());
}

TEST(StrTest, ExplicitLengthKeepsZeroBytes) {
  const char bytes[] = {'a', 0, 'b', 'c'};
  Str s(bytes, 4);
  EXPECT_EQ(s.length(), 4u);
  EXPECT_EQ(Bytes(s), std::string(bytes, 4));
  // The terminator lies beyond the counted length, also when the content holds zero bytes of its
  // own.
  EXPECT_EQ(s.cStr()[4], 0);
}

TEST(StrTest, NullTextWithLengthGivesZeroBytes) {
  Str s(nullptr, 5);
  ASSERT_EQ(s.length(), 5u);
  EXPECT_EQ(Bytes(s), std::string(5, '\0'));
  EXPECT_EQ(s.cStr()[5], 0);
}

TEST(StrTest, RangeConstructorAndSubstr) {
  struct Row {
    const char* text;
    size_t offset;
    size_t count;
    const char* expected;
  };
  const Row rows[] = {
      {"abcdef", 2, NO_POS, "cdef"}, {"abcdef", 2, 100, "cdef"}, {"abcdef", 7, NO_POS, ""},
      {"abcdef", 6, NO_POS, ""},     {"abcdef", 0, 3, "abc"},    {"abcdef", 1, 0, ""},
      {"abcdef", 5, 1, "f"},         {"", 0, NO_POS, ""},        {"abcdef", 3, NO_POS - 1, "def"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.text) + " @" + std::to_string(row.offset));
    Str source(row.text);
    // A count past the end is cut to what is left, and an offset past the end gives an empty
    // string. With offset 3 and count NO_POS - 1 the sum no longer fits 32 bits, yet the result
    // must be "def".
    EXPECT_EQ(Bytes(source.substr(row.offset, row.count)), row.expected);
    EXPECT_EQ(Bytes(Str(source, row.offset, row.count)), row.expected);
  }
}

TEST(StrTest, BoolText) {
  EXPECT_EQ(Bytes(Str(true)), "1");
  EXPECT_EQ(Bytes(Str(false)), "0");
}

TEST(StrTest, CopyAndMove) {
  Str original("hello");
  Str copy(original);
  EXPECT_EQ(Bytes(copy), "hello");
  // A copy has a buffer of its own, so changing one string cannot affect the other.
  EXPECT_NE(copy.cStr(), original.cStr());
  Str moved(std::move(copy));
  EXPECT_EQ(Bytes(moved), "hello");
  // The source of a move is left as a valid empty string, still readable through cStr.
  EXPECT_EQ(copy.length(), 0u);
  EXPECT_STREQ(copy.cStr(), "");
  Str target("x");
  target = std::move(moved);
  EXPECT_EQ(Bytes(target), "hello");
  EXPECT_EQ(moved.length(), 0u);
}

// ---- assignment and buffer reuse ----

TEST(StrTest, SetPadsWithZerosBeyondMaxCopyLength) {
  Str s;
  // The second argument is the resulting length, the third how many bytes are taken from the text:
  // two are copied and the other four become zeros.
  s.set("abcdef", 6, 2);
  EXPECT_EQ(Bytes(s), std::string("ab\0\0\0\0", 6));
  s.set(nullptr, 3);
  EXPECT_EQ(Bytes(s), std::string(3, '\0'));
  // NO_POS takes the length from the text, here 3, so one byte is copied and two are filled with
  // zeros.
  s.set("xyz", NO_POS, 1);
  EXPECT_EQ(Bytes(s), std::string("x\0\0", 3));
}

TEST(StrTest, SetFromOwnBuffer) {
  Str same("abcdef");
  // Source and target overlap by all but one byte, so the copy within the reused buffer must cope
  // with overlapping memory.
  same.set(same.cStr() + 1);  // 5 bytes: same rounded size, buffer reused
  EXPECT_EQ(Bytes(same), "bcdef");
  Str smaller("abcdefgh");
  // The text lies in the buffer being replaced, so that buffer may be released only after the
  // copy.
  smaller.set(smaller.cStr() + 6);  // 2 bytes: new buffer
  EXPECT_EQ(Bytes(smaller), "gh");
  Str self("abc");
  const Str& alias = self;  // assigned through another name, as code that cannot see it does
  self = alias;
  EXPECT_EQ(Bytes(self), "abc");
}

TEST(StrTest, BufferReusedWhileRoundedSizeIsUnchanged) {
  // Lengths 4 to 7 share the 8-byte size; 3 and 8 do not.
  Str s("abcd");
  const char* buffer = s.cStr();
  // The size includes the terminator: 7 characters need 8 bytes and still fit, while 8 characters
  // need 9 and force a new buffer.
  s = "abcdefg";
  EXPECT_EQ(s.cStr(), buffer);
  s = "abcde";
  EXPECT_EQ(s.cStr(), buffer);
  s = "abcdefgh";
  EXPECT_NE(s.cStr(), buffer);
  const char* eight = s.cStr();
  s = "abc";
  EXPECT_NE(s.cStr(), eight);
  EXPECT_EQ(Bytes(s), "abc");
}

TEST(StrTest, NumbersOfEqualWidthReuseTheBuffer) {
  Str s(1234);
  const char* buffer = s.cStr();
  // Every value in the loop has four digits, so with the terminator it takes 5 bytes and stays in
  // the 8-byte size.
  for (int value = 1000; value < 10000; value += 37) {
    s.intoString(value);
    ASSERT_EQ(s.cStr(), buffer);
  }
  s.intoString(12.5, 1);  // "12.5": still four characters
  EXPECT_EQ(s.cStr(), buffer);
  EXPECT_EQ(Bytes(s), "12.5");
}

// ---- appending ----

TEST(StrTest, Appending) {
  Str s("a");
  s += Str("b");
  s += "c";
  s += 12;
  // The cast selects the size_t overload; a bare 34 would repeat the int case above.
  s += static_cast<size_t>(34);
  // Appended with the default six decimals as "1.500000"; the 1 that follows it in the result
  // comes from true.
  s += 1.5;
  s += true;
  s.append(Str("z"));
  EXPECT_EQ(Bytes(s), "abc12341.5000001z");
  Str t;
  t << "x" << -1 << false << Str("y");
  EXPECT_EQ(Bytes(t), "x-10y");
  EXPECT_EQ(t.cStr()[t.length()], 0);
}

TEST(StrTest, AppendingToItself) {
  Str s("abc");
  // The source is the string's own buffer, which has to grow. Its bytes must be read before the
  // old buffer goes, and the length must be the one from before the append.
  s += s;
  EXPECT_EQ(Bytes(s), "abcabc");
  // Here the source is a plain pointer into the middle of that buffer, which comparing two Str
  // objects would not detect.
  s += s.cStr() + 3;
  EXPECT_EQ(Bytes(s), "abcabcabc");
}

TEST(StrTest, AppendingNothingKeepsEmptyShared) {
  Str s;
  s += "";
  s += Str::EMPTY_STR;
  s += static_cast<const char*>(nullptr);
  // Appending nothing must not allocate, so the string still uses the common empty buffer.
  EXPECT_EQ(s.cStr(), Str::EMPTY_STR.cStr());
}

TEST(StrTest, Concatenation) {
  EXPECT_EQ(Bytes(Str("ab") + Str("cd")), "abcd");
  // With plain text on the left this cannot be a member call, so it needs a free operator.
  EXPECT_EQ(Bytes("ab" + Str("cd")), "abcd");
  EXPECT_EQ(Bytes(Str("ab") + "cd"), "abcd");
  EXPECT_EQ(Bytes(Str() + Str()), "");
}

// ---- comparison ----

int Sign(int value) { return (value > 0) - (value < 0); }

TEST(StrTest, CompareWithStr) {
  struct Row {
    const char* left;
    const char* right;
    int sign;
  };
  const Row rows[] = {
      {"", "", 0},       {"", "a", -1},     {"a", "", 1},      {"ab", "abc", -1},
      {"abd", "abc", 1}, {"abc", "abc", 0}, {"abc", "abd", -1}, {"b", "abc", 1},
      {"\xff", "a", 1},  {"A", "a", -1},
  };
  // Bytes compare as unsigned values: 0xFF ranks above 'a' although a signed char would make it
  // negative. A string that is a prefix of another ranks below it.
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.left) + " vs " + row.right);
    Str left(row.left);
    Str right(row.right);
    EXPECT_EQ(Sign(left.compare(right)), row.sign);
    EXPECT_EQ(left == right, row.sign == 0);
    EXPECT_EQ(left != right, row.sign != 0);
    EXPECT_EQ(left < right, row.sign < 0);
    EXPECT_EQ(Sign(left.compare(row.right)), row.sign);
    EXPECT_EQ(left == row.right, row.sign == 0);
    EXPECT_EQ(left != row.right, row.sign != 0);
  }
}

TEST(StrTest, CompareReturnsLengthDifferenceForPrefixes) {
  // If the shorter string matches the start of the longer one, the result is the difference in
  // length: 2 - 5 = -3.
  EXPECT_EQ(Str("ab").compare(Str("abcde")), -3);
  EXPECT_EQ(Str("abcde").compare(Str("ab")), 3);
  EXPECT_EQ(Str("ab").compare("abcd"), -2);
  EXPECT_GT(Str("abcd").compare("a"), 0);  // the text's end is a difference
}

TEST(StrTest, CompareWithNullText) {
  EXPECT_EQ(Str().compare(static_cast<const char*>(nullptr)), 0);
  // A null text counts as empty, so a string with content ranks above it.
  EXPECT_EQ(Str("a").compare(static_cast<const char*>(nullptr)), 1);
  EXPECT_TRUE(Str() == static_cast<const char*>(nullptr));
}

TEST(StrTest, CompareWithStrSeesEmbeddedZeros) {
  // The explicit length carries the zero byte into the Str. A comparison that stopped at the zero
  // would call these two equal. The temporary std::string lives until the end of the statement,
  // long enough to be copied from.
  Str a(std::string("a\0b", 3).c_str(), 3);
  Str b(std::string("a\0c", 3).c_str(), 3);
  EXPECT_LT(a.compare(b), 0);
}

// ---- searching ----

TEST(StrTest, FindChar) {
  struct Row {
    const char* text;
    char c;
    size_t offset;
    size_t expected;
  };
  const Row rows[] = {
      {"abcabc", 'b', 0, 1}, {"abcabc", 'b', 2, 4},      {"abcabc", 'b', 5, NO_POS},
      {"abc", 'x', 0, NO_POS}, {"abc", 'a', 3, NO_POS},  {"abc", 'a', 10, NO_POS},
      {"", 'a', 0, NO_POS},  {"abc", 'c', 2, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.text) + " " + row.c + " @" + std::to_string(row.offset));
    // The cast selects the single-character overload. An offset at or past the end finds nothing
    // and is not an error.
    EXPECT_EQ(Str(row.text).find(static_cast<unsigned char>(row.c), row.offset), row.expected);
  }
}

TEST(StrTest, FindText) {
  struct Row {
    const char* text;
    const char* needle;
    size_t offset;
    size_t expected;
  };
  const Row rows[] = {
      {"abcabc", "bc", 0, 1},     {"abcabc", "bc", 2, 4},     {"abcabc", "bc", 5, NO_POS},
      {"abc", "x", 10, NO_POS},   {"abc", "abcd", 0, NO_POS}, {"abc", "abc", 0, 0},
      {"abc", "", 0, 0},          {"abc", "", 3, 3},          {"abc", "", 4, NO_POS},
      {"aaab", "aab", 0, 1},      {"", "a", 0, NO_POS},       {"", "", 0, 0},
      {"a.b.c", ".", 2, 3},       {"abc", "c", 2, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.text) + " / " + row.needle + " @" + std::to_string(row.offset));
    Str s(row.text);
    // An empty needle is found at the offset itself as long as that is not past the end: offset 3
    // in "abc" gives 3, offset 4 gives NO_POS.
    EXPECT_EQ(s.find(row.needle, row.offset), row.expected);
    EXPECT_EQ(s.find(Str(row.needle), row.offset), row.expected);
  }
}

TEST(StrTest, FindLastOf) {
  struct Row {
    const char* text;
    const char* needle;
    size_t expected;
  };
  const Row rows[] = {
      {"a/b/c", "/", 3},   {"name", "/", NO_POS}, {"abcabc", "abc", 3}, {"abcabc", "ca", 2},
      {"abc", "", 3},      {"", "", 0},           {"ab", "abc", NO_POS}, {"", "a", NO_POS},
      {"aaa", "aa", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.text) + " / " + row.needle);
    Str s(row.text);
    // Despite the likeness to find_last_of in std::string, the needle is matched as a whole: "ca"
    // in "abcabc" is found at 2. An empty needle gives the length.
    EXPECT_EQ(s.findLastOf(row.needle), row.expected);
    EXPECT_EQ(s.findLastOf(Str(row.needle)), row.expected);
    if (strlen(row.needle) == 1) {
      EXPECT_EQ(s.findLastOf(static_cast<unsigned char>(row.needle[0])), row.expected);
    }
  }
}

TEST(StrTest, StaticCharSearches) {
  EXPECT_EQ(Str::Find("a/b/c", '/'), 1u);
  EXPECT_EQ(Str::FindLastOf("a/b/c", '/'), 3u);
  // The third argument limits how many characters are looked at, it is not a start: the first
  // character of "a/b/c" holds no slash, and in the first three the last slash is at 1.
  EXPECT_EQ(Str::Find("a/b/c", '/', 1), NO_POS);
  EXPECT_EQ(Str::FindLastOf("a/b/c", '/', 3), 1u);
  EXPECT_EQ(Str::Find("", '/'), NO_POS);
  EXPECT_EQ(Str::FindLastOf("", '/'), NO_POS);
  EXPECT_EQ(Str::Find(nullptr, '/'), NO_POS);
  EXPECT_EQ(Str::FindLastOf(nullptr, '/'), NO_POS);
  EXPECT_EQ(Str::Find("abc", 'x'), NO_POS);
}

TEST(StrTest, StartsWithIgnoresCaseEndsWithDoesNot) {
  struct Row {
    const char* text;
    const char* affix;
    bool starts;
    bool ends;
  };
  const Row rows[] = {
      {"abcdef", "ABC", true, false}, {"abcdef", "abc", true, false}, {"x.nc", ".NC", false, false},
      {"x.nc", ".nc", false, true},   {"ab", "abc", false, false},    {"abc", "", true, true},
      {"", "", true, true},           {"", "a", false, false},        {"abc", "abc", true, true},
      {"abc", "abd", false, false},   {"a[c", "A{C", false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.text) + " / " + row.affix);
    Str s(row.text);
    // The "a[c" row guards the case folding: '[' and '{' differ by the same bit as upper and lower
    // case letters, but they are not letters and must not match.
    EXPECT_EQ(s.startsWith(row.affix), row.starts);
    EXPECT_EQ(s.startsWith(Str(row.affix)), row.starts);
    EXPECT_EQ(s.endsWith(Str(row.affix)), row.ends);
  }
  // Only the first two characters of the affix count, so the x is ignored.
  EXPECT_TRUE(Str("abcdef").startsWith("ABx", 2));
  EXPECT_FALSE(Str("ab").startsWith("ab", 5));  // longer than the string
}

// ---- splitting ----

TEST(StrTest, Split) {
  struct Row {
    const char* text;
    const char* separator;
    std::vector<std::string> pieces;
  };
  const Row rows[] = {
      {"a,b,", ",", {"a", "b", ""}},
      {"", ",", {""}},
      {"abc", ",", {"abc"}},
      {",", ",", {"", ""}},
      {"a;;b", ";;", {"a", "b"}},
      {"a;;;b", ";;", {"a", ";b"}},
      {"1,2,3", ",", {"1", "2", "3"}},
      {",,", ",", {"", "", ""}},
      {"x--", "--", {"x", ""}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.text) + " at " + row.separator);
    Str s(row.text);
    for (int form = 0; form < 2; ++form) {
      // Starts at a value split cannot produce, so a count that was not written would show.
      int count = -1;
      Str* pieces = form == 0 ? s.split(count, row.separator) : s.split(count, Str(row.separator));
      ASSERT_NE(pieces, nullptr);
      ASSERT_EQ(count, static_cast<int>(row.pieces.size()));
      // There is one piece more than separators, so "a,b," ends with an empty piece and "" gives a
      // single empty one. Matching goes from left to right: "a;;;b" splits at the first two
      // semicolons and the third stays with b.
      for (int i = 0; i < count; ++i) EXPECT_EQ(Bytes(pieces[i]), row.pieces[i]) << i;
      // The caller owns the returned array and must release it with delete[].
      delete[] pieces;
    }
  }
}

TEST(StrTest, SplitWithExplicitSeparatorLength) {
  int count = 0;
  // Length 1 makes the separator ";" alone, so the comma stays in the second piece. The temporary
  // Str is gone when the pieces are read, so they must not point into its buffer.
  Str* pieces = Str("a;b,c").split(count, ";,", 1);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(Bytes(pieces[0]), "a");
  EXPECT_EQ(Bytes(pieces[1]), "b,c");
  delete[] pieces;
}

TEST(StrTest, SplitPiecesEndAtZeroByte) {
  Str s(std::string("ab\0c,d", 6).c_str(), 6);
  int count = 0;
  Str* pieces = s.split(count, ",");
  ASSERT_EQ(count, 2);
  // The first piece spans "ab", a zero byte and "c", but its text stops at the zero.
  EXPECT_EQ(Bytes(pieces[0]), "ab");
  EXPECT_EQ(Bytes(pieces[1]), "d");
  delete[] pieces;
}

TEST(StrTest, SplitWithEmptySeparatorGivesWholeString) {
  int count = 0;
  // An empty or null separator splits nowhere; the result is still an array that the caller must
  // release.
  Str* pieces = Str("abc").split(count, "");
  ASSERT_EQ(count, 1);
  EXPECT_EQ(Bytes(pieces[0]), "abc");
  delete[] pieces;
  pieces = Str("abc").split(count, static_cast<const char*>(nullptr));
  ASSERT_EQ(count, 1);
  EXPECT_EQ(Bytes(pieces[0]), "abc");
  delete[] pieces;
}

// ---- editing ----

TEST(StrTest, IndexAndSetChar) {
  Str s("abc");
  EXPECT_EQ(s[0], 'a');
  EXPECT_EQ(s[2], 'c');
  EXPECT_EQ(s[3], 0);
  EXPECT_EQ(s[1000], 0);
  EXPECT_TRUE(s.setChar(1, 'X'));
  // Index 3 is the terminator. Refusing the write keeps the string terminated.
  EXPECT_FALSE(s.setChar(3, 'Y'));
  EXPECT_EQ(Bytes(s), "aXc");
  EXPECT_EQ(s.cStr()[3], 0);
  Str empty;
  // The buffer of an empty string is shared, so a successful write here would change the other
  // empty strings too; the check below looks for that.
  EXPECT_FALSE(empty.setChar(0, 'x'));
  EXPECT_STREQ(Str::EMPTY_STR.cStr(), "");
}

TEST(StrTest, CaseMappingAndReplace) {
  Str s("Depth_1.x");
  s.toUpper();
  EXPECT_EQ(Bytes(s), "DEPTH_1.X");
  s.toLower();
  EXPECT_EQ(Bytes(s), "depth_1.x");
  s.replaceChar('.', '_');
  EXPECT_EQ(Bytes(s), "depth_1_x");
  Str empty;
  empty.toUpper();
  // Replaces the value of the terminator itself, so it shows that the replacement stops at the
  // length and leaves the shared empty buffer alone.
  empty.replaceChar(0, 'x');
  EXPECT_STREQ(Str::EMPTY_STR.cStr(), "");
}

TEST(StrTest, SetInsideNeverGrows) {
  struct Row {
    const char* text;
    size_t offset;
    size_t copyLength;
    const char* expected;
  };
  const Row rows[] = {
      {"XY", 1, NO_POS, "aXYdef"}, {"XYZ", 4, NO_POS, "abcdXY"}, {"XY", 6, NO_POS, "abcdef"},
      {"XY", 10, NO_POS, "abcdef"}, {"XYZ", 0, 1, "Xbcdef"},     {"", 0, NO_POS, "abcdef"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.text) + " @" + std::to_string(row.offset));
    Str s("abcdef");
    // Overwrites in place and cuts off what does not fit: "XYZ" at offset 4 of six characters
    // writes just X and Y.
    s.setInside(row.text, row.offset, row.copyLength);
    EXPECT_EQ(Bytes(s), row.expected);
    EXPECT_EQ(s.cStr()[6], 0);
  }
  Str s("abc");
  s.setInside(nullptr, 0);
  EXPECT_EQ(Bytes(s), "abc");
}

TEST(StrTest, AsHex) {
  // The casts are needed because char may be signed. Each byte must still give exactly two digits,
  // so 0xFF becomes "FF" and zero becomes "00".
  const char bytes[] = {0x00, 0x1F, static_cast<char>(0xAB), static_cast<char>(0xFF)};
  EXPECT_EQ(Bytes(Str(bytes, 4).asHex()), "001FABFF");
  EXPECT_EQ(Bytes(Str("A").asHex()), "41");
  EXPECT_EQ(Str().asHex().length(), 0u);
}

// ---- number text ----

TEST(StrTest, IntegerText) {
  struct Row {
    int value;
    unsigned radix;
    unsigned radixOffset;
    const char* expected;
  };
  // The offset is added to each digit before the character is chosen: 27 in radix 26 has the
  // digits 1 and 1, and 1 + 10 = 11 is B. In the last row the full text is a minus, a 1 and 31
  // zeros; the front is cut, so the zeros remain.
  const Row rows[] = {
      {7, 10, 0, "7"},
      {0, 10, 0, "0"},
      {-2147483647 - 1, 10, 0, "-2147483648"},
      {2147483647, 10, 0, "2147483647"},
      {255, 16, 0, "FF"},
      {-255, 16, 0, "-FF"},
      {15, 16, 0, "F"},
      {10, 0, 0, "10"},      // radix 0 is 10
      {5, 1, 0, "101"},      // radix 1 is 2
      {35, 36, 0, "Z"},
      {36, 36, 0, "10"},
      {-1, 10, 0, "-1"},
      {-10, 10, 0, "-10"},
      {0, 26, 10, "A"},      // offset shifts into the letters
      {27, 26, 10, "BB"},
      {-1, 2, 0, "-1"},
      {-2147483647 - 1, 2, 0, "0000000000000000000000000000000"},  // 31 of 33 characters fit
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.value) + " radix " + std::to_string(row.radix));
    EXPECT_EQ(Bytes(Str(row.value, row.radix, row.radixOffset)), row.expected);
    // Starts with a longer text, so leftovers from it would show in the result.
    Str reused("previous text");
    reused.intoString(row.value, row.radix, row.radixOffset);
    EXPECT_EQ(Bytes(reused), row.expected);
  }
}

TEST(StrTest, SizeTextIsNarrowedToInt) {
  EXPECT_EQ(Bytes(Str(static_cast<size_t>(42))), "42");
  EXPECT_EQ(Bytes(Str(static_cast<size_t>(255), 16)), "FF");
  // The value passes through an int: 4294967295 turns into -1, and 0x100000005 keeps its low 32
  // bits, which are 5.
  EXPECT_EQ(Bytes(Str(static_cast<size_t>(4294967295u))), "-1");
  EXPECT_EQ(Bytes(Str(static_cast<size_t>(0x100000005ull))), "5");
}

TEST(StrTest, IntToAsciiBufferLimits) {
  struct Row {
    int value;
    unsigned radix;
    unsigned bufSize;
    unsigned radixOffset;
    const char* expected;
    unsigned count;
  };
  // bufSize includes the terminator, and digits are kept from the right: 12345 in 4 bytes leaves
  // "345". A digit that, with its offset, passes 35 has no character and empties the whole result:
  // 79 in radix 40 is 1 and 39, while 80 is 2 and 0 and works.
  const Row rows[] = {
      {12345, 10, 4, 0, "345", 3},    // most significant digits lost
      {12345, 10, 6, 0, "12345", 5},
      {12345, 10, 5, 0, "2345", 4},
      {-123, 10, 4, 0, "123", 3},     // then the sign
      {-123, 10, 5, 0, "-123", 4},
      {7, 10, 2, 0, "7", 1},
      {7, 10, 1, 0, "", 0},           // only the terminator fits
      {12, 10, 1, 0, "", 0},
      {-5, 10, 2, 0, "5", 1},
      {20, 10, 10, 30, "WU", 2},      // digits 2 and 0 shifted by 30
      {60, 10, 10, 30, "", 0},        // digit 6 shifted beyond Z
      {5, 10, 10, 31, "", 0},
      {39, 40, 10, 0, "", 0},         // radix beyond the alphabet
      {79, 40, 10, 0, "", 0},
      {80, 40, 10, 0, "20", 2},
      {5, 40, 10, 0, "5", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.value) + " size " + std::to_string(row.bufSize));
    char buffer[16];
    // The filler makes any write past bufSize visible. The largest size in the table is 10, so the
    // byte checked after it still lies inside the 16.
    memset(buffer, 'q', sizeof buffer);
    unsigned count = Str::IntToAscii(row.value, buffer, row.radix, row.bufSize, row.radixOffset);
    EXPECT_EQ(count, row.count);
    EXPECT_STREQ(buffer, row.expected);
    EXPECT_EQ(buffer[row.bufSize], 'q');  // nothing written past the buffer
  }
}

TEST(StrTest, IntToAsciiWithEmptyBufferWritesNothing) {
  char buffer[2] = {'q', 'q'};
  // With size 0 there is no room even for the terminator, so the buffer must stay untouched.
  EXPECT_EQ(Str::IntToAscii(12345, buffer, 10, 0, 0), 0u);
  EXPECT_EQ(Str::IntToAscii(1, buffer, 10, 0, 0), 0u);
  EXPECT_EQ(buffer[0], 'q');
}

TEST(StrTest, DoubleText) {
  struct Row {
    double value;
    unsigned precision;
    const char* expected;
  };
  const Row rows[] = {
      {3.14159, 2, "3.14"},
      {1.0, 6, "1.000000"},
      {-0.5, 1, "-0.5"},
      {2.5, 0, "2"},
      {1e30, 6, "100000000000000001988462483865"},  // first 30 of 38 characters
      {0.1, 40, "0.1000000000000000055511151231"},
      {1.5, 4000000000u, "1.5000000000000000000000000000"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.expected);
    // The text is limited to 30 characters and cut at the end, unlike integers, which lose their
    // front. Asking for 40 or four billion decimals therefore gives 30 characters. 2.5 without
    // decimals gives "2", since a tie goes to the even digit.
    EXPECT_EQ(Bytes(Str(row.value, row.precision)), row.expected);
    Str reused("x");
    reused.intoString(row.value, row.precision);
    EXPECT_EQ(Bytes(reused), row.expected);
  }
  // Without a precision six decimals are written.
  EXPECT_EQ(Bytes(Str(1.0)), "1.000000");
  EXPECT_EQ(Bytes(Str(std::nan(""), 2)), "nan");
}

}  // namespace
