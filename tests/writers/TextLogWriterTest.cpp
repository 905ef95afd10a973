/*
 * Checks the bytes and return values of TextLogWriter, which writes an entry's toString() text and
 * a line feed to a stream. MemoryOutStream captures the output and can refuse or cut off writes,
 * while TestLogEntry and TextEntry supply known renderings. The last test goes through
 * FileLogWriter, which gives the writer its stream and has the header written ahead of the first
 * entry.
 */
#include "writers/TextLogWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "format/DirectoryEntry.h"
#include "writers/FileLogWriter.h"
#include "support/MemoryStreams.h"
#include "support/TempDir.h"
#include "support/TestLogEntry.h"

using testing_support::MemoryOutStream;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::TestLogEntry;

namespace {

// An entry whose rendering is given text, so that empty and multi-line renderings can be tried;
// it remembers the unit it was rendered in.
class TextEntry : public LogEntry {
public:
  explicit TextEntry(const Str& text)
      : LogEntry(SYSLOG_LOG_ENTRY, Timestamp(1600000000, 0)), text_(text) {}
  unsigned int write(Timestamp&, OutStream&) const override { return 0; }
  Str toString(const Unit* unit) const override {
    unit_ = unit;
    return text_;
  }
  // Mutable because toString() is const and still has to note the unit it was given.
  mutable const Unit* unit_ = nullptr;

private:
  Str text_;
};

// The version record the header must hold: "*v ", the version in effect in four upper-case
// hexadecimal digits, a line feed.
std::string VersionRecord() {
  char digits[8];
  // The mask limits the number to 16 bits, so %04X gives exactly four digits.
  std::snprintf(digits, sizeof digits, "%04X", DirectoryEntry::CurrentLogVersion_ & 0xFFFF);
  return std::string("*v ") + digits + "\n";
}

TEST(TextLogWriterTest, WritesTheRenderingAndOneLineFeed) {
  MemoryOutStream out;
  TextLogWriter writer(out, false);
  TestLogEntry first(LogEntry::DATA_LOG_ENTRY, Timestamp(1600000000, 0), 7);
  TestLogEntry second(LogEntry::DATA_LOG_ENTRY, Timestamp(1600000000, 0), 12);
  EXPECT_EQ(writer.write(&first, nullptr), 8u);
  EXPECT_EQ(writer.write(&second, nullptr), 9u);
  EXPECT_EQ(out.bytes(), "entry 7\nentry 12\n");
}

TEST(TextLogWriterTest, PassesTheUnitToTheRendering) {
  MemoryOutStream out;
  TextLogWriter writer(out, false);
  TextEntry entry(Str("x"));
  // A made-up address that must not be dereferenced; it serves to compare identity and nothing
  // else.
  const Unit* unit = reinterpret_cast<const Unit*>(&out);
  writer.write(&entry, unit);
  EXPECT_EQ(entry.unit_, unit);
}

TEST(TextLogWriterTest, EmptyRenderingWritesNoLine) {
  MemoryOutStream out;
  TextLogWriter writer(out, false);
  TextEntry entry(Str(""));
  // Not even the line feed is written, so an entry without text leaves no blank line.
  EXPECT_EQ(writer.write(&entry, nullptr), 0u);
  EXPECT_EQ(out.bytes(), "");
}

TEST(TextLogWriterTest, MultiLineRenderingIsWrittenUnchanged) {
  MemoryOutStream out;
  TextLogWriter writer(out, false);
  TextEntry entry(Str("one\ntwo\n"));
  // Eight bytes of text plus the line feed, which is added even though the text already ends in
  // one; a blank line results.
  EXPECT_EQ(writer.write(&entry, nullptr), 9u);
  EXPECT_EQ(out.bytes(), "one\ntwo\n\n");
}

TEST(TextLogWriterTest, RenderingWithZeroBytesIsWrittenWhole) {
  MemoryOutStream out;
  TextLogWriter writer(out, false);
  // The length is given because a C text would end at the zero byte.
  TextEntry entry(Str("a\0b", 3));
  EXPECT_EQ(writer.write(&entry, nullptr), 4u);
  EXPECT_EQ(out.bytes(), std::string("a\0b\n", 4));
}

TEST(TextLogWriterTest, NullEntryWritesNothing) {
  MemoryOutStream out;
  TextLogWriter writer(out, false);
  EXPECT_EQ(writer.write(nullptr, nullptr), 0u);
  EXPECT_EQ(out.bytes(), "");
}

TEST(TextLogWriterTest, WithoutAStreamOrOverAnUnwritableOneNothingIsWritten) {
  TestLogEntry entry;
  // Asks for a directory header, so the zero from writeHeader() is due to the absent stream and
  // not to the setting.
  TextLogWriter detached(true);
  EXPECT_FALSE(detached.isValid());
  EXPECT_EQ(detached.writeHeader(), 0u);
  EXPECT_EQ(detached.write(&entry, nullptr), 0u);

  MemoryOutStream out;
  out.setWritable(false);
  TextLogWriter closed(out, true);
  EXPECT_EQ(closed.writeHeader(), 0u);
  EXPECT_EQ(closed.write(&entry, nullptr), 0u);
  EXPECT_EQ(out.bytes(), "");
}

TEST(TextLogWriterTest, ShortWriteReturnsTheBytesTheStreamTook) {
  MemoryOutStream out;
  out.setCapacity(4);
  TextLogWriter writer(out, false);
  TestLogEntry entry(LogEntry::DATA_LOG_ENTRY, Timestamp(1600000000, 0), 7);
  // The rendering and its line feed need eight bytes, but the count returned is what was taken.
  EXPECT_EQ(writer.write(&entry, nullptr), 4u);
  EXPECT_EQ(out.bytes(), "entr");
}

TEST(TextLogWriterTest, HeaderIsAVersionRecordOnlyWithDirectory) {
  MemoryOutStream with;
  TextLogWriter withDirectory(with, true);
  EXPECT_EQ(withDirectory.writeHeader(), VersionRecord().size());
  EXPECT_EQ(with.bytes(), VersionRecord());
  EXPECT_EQ(withDirectory.writeFooter(), 0u);

  MemoryOutStream without;
  TextLogWriter plain(without, false);
  EXPECT_EQ(plain.writeHeader(), 0u);
  EXPECT_EQ(without.bytes(), "");
}

TEST(TextLogWriterTest, FileWriterGivesItTheFile) {
  TempDir dir;
  const std::string path = dir.file("out.asc");
  TestLogEntry entry(LogEntry::DATA_LOG_ENTRY, Timestamp(1600000000, 0), 3);
  {
    // The text writer starts without a stream and gets the file's. Nothing here calls
    // writeHeader(), yet the version record comes first in the file; the 8 returned covers the
    // entry alone. The block ends before the file is read, so that the writer is finished with it.
    FileLogWriter file(Str(path.c_str()), new TextLogWriter(true), false, nullptr);
    EXPECT_EQ(file.write(&entry, nullptr), 8u);
  }
  EXPECT_EQ(ReadFile(path), VersionRecord() + "entry 3\n");
}

}  // namespace
