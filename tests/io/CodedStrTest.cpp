/*
 * Pins down the text form of a CodedStr: four hex digits after code=, then the name in quotes,
 * then one closing character. The write cases compare the returned count and the bytes collected
 * in a MemoryOutStream. The read cases pass bytes through a MemoryInStream to CodedStr::Read,
 * which returns a heap object the caller must free, or null when the input does not fit the form.
 * One case joins both directions by reading back what write produced.
 */
#include "io/CodedStr.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/MemoryStreams.h"

namespace {

using testing_support::MemoryInStream;
using testing_support::MemoryOutStream;

// Copies by length and does not stop at a 0 byte, so comparisons also catch a wrong length.
std::string Bytes(const Str& s) { return std::string(s.data(), s.length()); }

TEST(CodedStrTest, HoldsNameAndCode) {
  CodedStr name(Str("depth"), 0x01A2);
  EXPECT_EQ(Bytes(name), "depth");
  EXPECT_EQ(name.getCode(), 0x01A2);
  name.setCode(CodedStr::NO_CODE);
  EXPECT_EQ(name.getCode(), 16383);
  EXPECT_TRUE(name == "depth");
}

TEST(CodedStrTest, WritesTheTwentyFourByteLine) {
  MemoryOutStream out;
  CodedStr name(Str("depth"), 0x01A2);
  // 24 is 6 for the code label with its leading space, 4 digits, 7 for the name label with its
  // space and opening quote, 5 for depth, and 2 for the closing quote and newline.
  EXPECT_EQ(name.write(out), 24u);
  EXPECT_EQ(out.bytes(), " code=01A2 name=\"depth\"\n");
  EXPECT_EQ(out.bytes().size(), 24u);
}

TEST(CodedStrTest, WriteFormsOfCodesAndNames) {
  struct Row {
    unsigned short code;
    std::string name;
    std::string expected;
  };
  const Row rows[] = {
      {0x0000, "", " code=0000 name=\"\"\n"},
      {0xFFFE, "a.b", " code=FFFE name=\"a.b\"\n"},
      {CodedStr::NO_CODE, "x", " code=3FFF name=\"x\"\n"},
      {0x00AB, std::string("ab\0cd", 5), " code=00AB name=\"ab\"\n"},  // ends at the 0 byte
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.expected);
    MemoryOutStream out;
    // The explicit length carries all five bytes of the row with an embedded 0 into the Str; a
    // plain C string would already end there.
    CodedStr name(Str(row.name.data(), row.name.size()), row.code);
    EXPECT_EQ(name.write(out), row.expected.size());
    EXPECT_EQ(out.bytes(), row.expected);
  }
}

TEST(CodedStrTest, WriteToUnwritableStreamWritesNothing) {
  MemoryOutStream out;
  out.write("x");  // leaves a non-zero bytesWritten() behind
  out.clear();
  out.setWritable(false);
  // The result must be 0 even though the stream still holds the count of its earlier write.
  EXPECT_EQ(CodedStr(Str("depth"), 1).write(out), 0u);
  EXPECT_EQ(out.bytes(), "");
}

TEST(CodedStrTest, ReadsTheTwentyFourByteLine) {
  MemoryInStream in(" code=01A2 name=\"depth\"\n");
  std::unique_ptr<CodedStr> name(CodedStr::Read(in));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->getCode(), 0x01A2);
  EXPECT_EQ(Bytes(*name), "depth");
  EXPECT_EQ(in.remaining(), 0u);
}

TEST(CodedStrTest, WrittenFormsReadBack) {
  struct Row {
    unsigned short code;
    const char* name;
  };
  const Row rows[] = {
      {0x0000, ""}, {0x01A2, "depth"}, {0xFFFF, "Control.depthServo.x"}, {0x3FFF, "a b=c"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MemoryOutStream out;
    CodedStr(Str(row.name), row.code).write(out);
    // Two copies back to back: the second parses only if the first read consumed exactly its own
    // line, line end included.
    MemoryInStream in(out.bytes() + out.bytes());
    for (int copy = 0; copy < 2; ++copy) {
      std::unique_ptr<CodedStr> name(CodedStr::Read(in));
      ASSERT_NE(name, nullptr);
      EXPECT_EQ(name->getCode(), row.code);
      EXPECT_EQ(Bytes(*name), row.name);
    }
    EXPECT_EQ(in.remaining(), 0u);
  }
}

TEST(CodedStrTest, ReadAcceptsLowerCaseHexAndAnyLineEnd) {
  // The X stands where the newline would be. It must be consumed unchecked, or the second read
  // would start on it and not on the leading space.
  MemoryInStream in(" code=01a2 name=\"depth\"X code=0001 name=\"b\"");
  std::unique_ptr<CodedStr> first(CodedStr::Read(in));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->getCode(), 0x01A2);
  std::unique_ptr<CodedStr> second(CodedStr::Read(in));  // no line end at the end of the data
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(Bytes(*second), "b");
}

TEST(CodedStrTest, CodeIsTheHexTextValueOfItsFourCharacters) {
  struct Row {
    const char* code;
    unsigned short value;
  };
  // Conversion stops at the first character that is not a hex digit, so 01G2 gives 1 and ZZZZ
  // gives 0. A leading space is skipped, and -001 is -1, which wraps to 0xFFFF in an unsigned
  // short.
  const Row rows[] = {{"01G2", 0x0001}, {" 1A2", 0x01A2}, {"ZZZZ", 0x0000}, {"-001", 0xFFFF}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    MemoryInStream in(std::string(" code=") + row.code + " name=\"depth\"\n");
    std::unique_ptr<CodedStr> name(CodedStr::Read(in));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getCode(), row.value);
    EXPECT_EQ(Bytes(*name), "depth");
  }
}

TEST(CodedStrTest, LongestNameHas253Characters) {
  std::string longest(253, 'n');
  MemoryInStream in(" code=0001 name=\"" + longest + "\"\n");
  std::unique_ptr<CodedStr> name(CodedStr::Read(in));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(Bytes(*name), longest);
}

TEST(CodedStrTest, MalformedInputGivesNull) {
  struct Row {
    const char* what;
    std::string bytes;
  };
  // The three long names are well formed apart from their length, so they fail on the limit alone,
  // starting one past the accepted 253.
  const Row rows[] = {
      {"empty", ""},
      {"wrong code field", " kode=01A2 name=\"depth\"\n"},
      {"no leading space", "code=01A2 name=\"depth\"\n"},
      {"short code field", " cod"},
      {"no code", " code="},
      {"short code", " code=01A"},
      {"wrong name field", " code=01A2 nome=\"depth\"\n"},
      {"name without quote", " code=01A2 name=depth\n"},
      {"short name field", " code=01A2 nam"},
      {"unterminated name", " code=01A2 name=\"depth"},
      {"nothing after quote", " code=01A2 name=\""},
      {"name of 254", " code=01A2 name=\"" + std::string(254, 'n') + "\"\n"},
      {"name of 255", " code=01A2 name=\"" + std::string(255, 'n') + "\"\n"},
      {"name of 300", " code=01A2 name=\"" + std::string(300, 'n') + "\"\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    MemoryInStream in(row.bytes);
    EXPECT_EQ(CodedStr::Read(in), nullptr);
  }
}

TEST(CodedStrTest, ReadFromUnreadableStreamGivesNull) {
  MemoryInStream in(" code=01A2 name=\"depth\"\n");
  // The bytes are a valid line, so null can come only from the stream's state.
  in.setReadable(false);
  EXPECT_EQ(CodedStr::Read(in), nullptr);
}

}  // namespace
