// Directory entries: decoding every record type with its registration in the slate, the version
// records and their range check, every diagnostic, the invalid tag, records met twice, writing the
// same bytes back, and the text renderings.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/DataAccess.h"
#include "data/ElementURI.h"
#include "data/Slate.h"
#include "data/UniversalURI.h"
#include "format/DirectoryEntry.h"
#include "dispatch/LogQueue.h"
#include "dispatch/Logger.h"
#include "format/SyslogEntry.h"
#include "support/MemoryStreams.h"
#include "io/CodedStr.h"

namespace {

using testing_support::MemoryInStream;
using testing_support::MemoryOutStream;
using testing_support::ToHex;

// Copies by length, so the result does not depend on a terminating NUL in the Str.
std::string Text(const Str& s) { return std::string(s.data(), s.length()); }

using Message = std::pair<Syslog::Severity, std::string>;

// The record without its leading "*a"; tests put that in front and edit single fields. The line
// end belongs to the record, since the round trip compares the written bytes exactly.
const char ACCESS_LINE[] =
    " code=0007 owner=0003 element=0012 universal=3FFF unitName=\"meter\" type=05 size=0002"
    " fl=05\n";
// How the entry made from ACCESS_LINE renders: the same fields, but with rw=01 where the record
// carries fl=05, and no line end.
const char ACCESS_TEXT[] =
    "ACCESSOR <a code=0007 owner=0003 element=0012 universal=3FFF unitName=\"meter\" type=05"
    " size=0002 rw=01";

// Returns the bytes that write produced and, if asked, the count it reported, so a test can check
// one against the other.
std::string Written(const LogEntry& entry, unsigned* count = nullptr) {
  MemoryOutStream out;
  Timestamp timeBase = Timestamp::NOT_SET_TIME;
  const unsigned written = entry.write(timeBase, out);
  if (count != nullptr) *count = written;
  return out.bytes();
}

// Encodes a tag as the stream does, letting tests put a wrong tag before a record and take its
// encoded length as the expected position.
std::string CompactTag(unsigned short tag) {
  MemoryOutStream out;
  out.writeUShortCompact(tag);
  return out.bytes();
}

// Each test starts from an empty directory holding the catalogue without codes, with version 8
// in effect and nothing queued.
class DirectoryEntryTest : public ::testing::Test {
protected:
  // Reset runs on both sides of each test because the version in effect, the Slate directory and
  // the log queue are static or shared state that outlives the fixture. Some tests also give a
  // code to the global UniversalURI::DEPTH, which the next test must not see.
  void SetUp() override {
    Reset();
    logger_.reset(new Logger("DirectoryEntryTest"));
  }
  void TearDown() override {
    logger_.reset();
    Reset();
  }

  static void Reset() {
    DirectoryEntry::CurrentLogVersion_ = 8;
    Slate::ClearDirectory();
    ElementURI::AttachDirectory(&Slate::CodifyElementURI, &Slate::FindElementURI);
    Slate::Uninitialize();
    LogQueue::Instance().clear(true);
  }

  // Decodes one record from `in`: the tag, then DirectoryEntry::Read.
  std::unique_ptr<DirectoryEntry> decode(MemoryInStream& in, bool& error) {
    // For a well-formed record the tag is the single byte '*' (0x2A), so Read starts at the record
    // letter.
    unsigned short tag = 0;
    in.readUShortCompact(tag);
    // Cleared here for every call, so a test that passes in true still learns only whether Read
    // raised the flag.
    error = false;
    // The caller owns what Read returns. Null is an ordinary result: it stands for a malformed
    // record, an unknown letter or a record already known.
    return std::unique_ptr<DirectoryEntry>(
        DirectoryEntry::Read(Timestamp::NOT_SET_TIME, in, tag, *logger_, error));
  }
  std::unique_ptr<DirectoryEntry> decode(const std::string& bytes, bool& error) {
    // The stream name turns up in the expected "Got version" messages, so changing it breaks those
    // comparisons.
    MemoryInStream in(bytes, "test.log");
    return decode(in, error);
  }
  // For input whose tag is valid. Malformed bodies go through here too: they yield null and a
  // logged message but leave the error flag clear, which only an invalid tag raises in these
  // tests.
  std::unique_ptr<DirectoryEntry> decode(const std::string& bytes) {
    bool error = false;
    std::unique_ptr<DirectoryEntry> entry = decode(bytes, error);
    EXPECT_FALSE(error);
    return entry;
  }

  // The messages logged so far, in order; the queue is emptied.
  static std::vector<Message> Messages() {
    std::vector<Message> messages;
    // pop hands over ownership and gives null once the queue is empty. The type is checked before
    // the downcast; entries of other types are deleted without being reported.
    while (LogEntry* entry = LogQueue::Instance().pop()) {
      if (entry->getType() == LogEntry::SYSLOG_LOG_ENTRY) {
        const SyslogEntry* syslog = static_cast<const SyslogEntry*>(entry);
        // The text is copied into a std::string here, before the entry that holds it is deleted.
        messages.emplace_back(syslog->getSeverity(), Text(syslog->getMessage()));
      }
      delete entry;
    }
    return messages;
  }

  std::unique_ptr<Logger> logger_;
};

// ---- version records ----

TEST_F(DirectoryEntryTest, VersionInRangeBecomesTheVersionInEffect) {
  std::unique_ptr<DirectoryEntry> entry = decode("*v 0005\n");
  ASSERT_NE(nullptr, entry);
  EXPECT_EQ(DirectoryEntry::VERSION, entry->getDirectoryType());
  EXPECT_EQ(LogEntry::DIRECTORY_LOG_ENTRY, entry->getType());
  EXPECT_EQ(5, entry->getVersion());
  EXPECT_EQ("VERSION 5", Text(entry->toString(nullptr)));
  EXPECT_EQ(5, DirectoryEntry::CurrentLogVersion_);
  EXPECT_EQ(5, DirectoryEntry::GetCurrentLogVersion());
  const std::vector<Message> expected = {{Syslog::DEBUG, "Got version 5 from test.log"}};
  EXPECT_EQ(expected, Messages());

  // The older version now bounds what is accepted.
  std::unique_ptr<DirectoryEntry> newer = decode("*v 0008\n");
  ASSERT_NE(nullptr, newer);
  EXPECT_EQ("VERSION 8", Text(newer->toString(nullptr)));
  EXPECT_EQ(5, DirectoryEntry::CurrentLogVersion_);
  // The version message comes before the range check, so a refused version logs both. The upper
  // bound in the second message is the version in effect, now 5, not the initial 8. The entry is
  // still returned and still reports 8.
  const std::vector<Message> refused = {
      {Syslog::DEBUG, "Got version 8 from test.log"},
      {Syslog::CRITICAL, "Can only krovnal verisions 3 through 5"}};
  EXPECT_EQ(refused, Messages());
}

TEST_F(DirectoryEntryTest, VersionRangeBounds) {
  struct Case {
    const char* digits;
    int version;
    bool accepted;
  };
  // The four digits are hexadecimal, so 000A is 10, and FFFF must come out as 65535 rather than a
  // negative number. Both ends of the range, 3 and 8, are accepted.
  const Case cases[] = {
      {"0003", 3, true}, {"0008", 8, true}, {"0002", 2, false},
      {"0009", 9, false}, {"000A", 10, false}, {"0000", 0, false},
      {"FFFF", 65535, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.digits);
    // An accepted version lowers the upper bound for whatever follows. Without this line the first
    // case would leave 3 in effect and the second, 0008, would be refused.
    DirectoryEntry::CurrentLogVersion_ = 8;
    std::unique_ptr<DirectoryEntry> entry = decode(std::string("*v ") + c.digits + "\n");
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(c.version, entry->getVersion());
    EXPECT_EQ("VERSION " + std::to_string(c.version), Text(entry->toString(nullptr)));
    // A refused version leaves the one in effect untouched, here 8.
    EXPECT_EQ(c.accepted ? c.version : 8, DirectoryEntry::CurrentLogVersion_);
    std::vector<Message> expected = {
        {Syslog::DEBUG, "Got version " + std::to_string(c.version) + " from test.log"}};
    if (!c.accepted) {
      expected.emplace_back(Syslog::CRITICAL, "Can only krovnal verisions 3 through 8");
    }
    EXPECT_EQ(expected, Messages());
  }
}

TEST_F(DirectoryEntryTest, MalformedVersionRecords) {
  struct Case {
    const char* label;
    std::string bytes;
    const char* message;
  };
  // The cases follow the order of reading: blank, four digits, line end. Each stage has its own
  // message, and for the blank and the line end a wrong byte and the end of the stream are
  // reported alike.
  const Case cases[] = {
      {"no blank", "*v0008\n", "Missing space reading directory version"},
      {"end after letter", "*v", "Missing space reading directory version"},
      {"short digits", "*v 00", "Encountered eof while reading directory version"},
      {"no digits", "*v ", "Encountered eof while reading directory version"},
      {"end after digits", "*v 0008", "Missing newline reading directory version"},
      {"blank instead of line end", "*v 0008 ", "Missing newline reading directory version"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(nullptr, decode(c.bytes));
    const std::vector<Message> expected = {{Syslog::ERROR, c.message}};
    // Messages also empties the queue, so each case sees only its own message.
    EXPECT_EQ(expected, Messages());
    EXPECT_EQ(8, DirectoryEntry::CurrentLogVersion_);
  }
}

TEST_F(DirectoryEntryTest, VersionEntriesAreBuiltForTheVersionInEffect) {
  // The clock is read on both sides of the construction. The checks below use only "less than", so
  // equal readings pass on a coarse clock.
  const Timestamp before = Timestamp::Now();
  // Zero asks for the version in effect instead of naming a version. The cast is needed because a
  // plain 0 could also convert to one of the pointer types the other constructors take.
  DirectoryEntry current(static_cast<unsigned short>(0));
  const Timestamp after = Timestamp::Now();
  EXPECT_EQ(8, current.getVersion());
  EXPECT_FALSE(current.getTimestamp() < before);
  EXPECT_FALSE(after < current.getTimestamp());
  unsigned count = 0;
  // These bytes spell "*v 0008" and a newline: eight in all, matching the count below.
  EXPECT_EQ("2A 76 20 30 30 30 38 0A", ToHex(Written(current, &count)));
  EXPECT_EQ(8u, count);
  DirectoryEntry::CurrentLogVersion_ = 5;
  EXPECT_EQ("*v 0005\n", Written(DirectoryEntry(static_cast<unsigned short>(0))));
  // An explicit non-zero version is kept as given, even though 5 is in effect.
  EXPECT_EQ("*v 0007\n", Written(DirectoryEntry(static_cast<unsigned short>(7))));
  EXPECT_EQ(3, DirectoryEntry::GetMinimumLogVersion());
}

// ---- framing failures ----

TEST_F(DirectoryEntryTest, MissingRecordLetter) {
  EXPECT_EQ(nullptr, decode("*"));
  const std::vector<Message> expected = {{Syslog::ERROR, "Failed to read directory type."}};
  EXPECT_EQ(expected, Messages());
}

TEST_F(DirectoryEntryTest, UnknownLetterIsIgnoredSilently) {
  bool error = true;
  EXPECT_EQ(nullptr, decode("*x code=0001 name=\"Nav\"\n", error));
  // An unknown letter gives null with neither flag nor message, so a caller cannot tell it from a
  // repeated record.
  EXPECT_FALSE(error);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(DirectoryEntryTest, InvalidTagIsReportedWithItsPosition) {
  struct Case {
    unsigned short tag;
    const char* text;
  };
  const Case cases[] = {{5, "5"}, {0x1F5, "1F5"}, {0xFFFD, "FFFD"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The reported position is the number of bytes read once the tag is consumed, so for a tag at
    // the start it equals the encoded length. The message prints it in hexadecimal while to_string
    // gives decimal; the two agree because the length is below ten.
    const std::string tag = CompactTag(c.tag);
    bool error = false;
    std::unique_ptr<DirectoryEntry> entry = decode(tag + "v 0006\n", error);
    EXPECT_TRUE(error);
    // Decoding went on all the same.
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(6, entry->getVersion());
    const std::vector<Message> expected = {
        {Syslog::ERROR, std::string("Invalid directory entry starting with code 0x") + c.text +
                            " at byte 0x" + std::to_string(tag.size())},
        {Syslog::DEBUG, "Got version 6 from test.log"}};
    EXPECT_EQ(expected, Messages());
  }
}

TEST_F(DirectoryEntryTest, InvalidTagPositionCountsEveryByteRead) {
  const std::string first = std::string("*n code=0001 name=\"Nav\"\n");
  // One stream serves both decodes, so its position carries over from the first record. The
  // closing "x" is an unknown letter: the second decode returns null without a further message,
  // leaving only the one about the tag.
  MemoryInStream in(first + CompactTag(5) + "x", "test.log");
  bool error = false;
  ASSERT_NE(nullptr, decode(in, error));
  EXPECT_FALSE(error);
  EXPECT_EQ(nullptr, decode(in, error));
  EXPECT_TRUE(error);
  // The name record takes 24 bytes (0x18), the tag one more.
  ASSERT_EQ(24u, first.size());
  const std::vector<Message> expected = {
      {Syslog::ERROR, "Invalid directory entry starting with code 0x5 at byte 0x19"}};
  EXPECT_EQ(expected, Messages());
}

// ---- accessor, element and name records ----

TEST_F(DirectoryEntryTest, AccessorRecordRegistersTheRecord) {
  std::unique_ptr<DirectoryEntry> entry = decode(std::string("*a") + ACCESS_LINE);
  ASSERT_NE(nullptr, entry);
  EXPECT_EQ(DirectoryEntry::ACCESSOR, entry->getDirectoryType());
  ASSERT_NE(nullptr, entry->getDataAccess());
  // The entry and the directory share one object, found under the code from the record. The
  // getters for the other record types return null, or 0 for the version.
  EXPECT_EQ(entry->getDataAccess(), Slate::GetDataAccess(7));
  EXPECT_EQ(ACCESS_TEXT, Text(entry->toString(nullptr)));
  EXPECT_EQ(nullptr, entry->getElementURI());
  EXPECT_EQ(nullptr, entry->getName());
  EXPECT_EQ(0, entry->getVersion());
  EXPECT_TRUE(Messages().empty());
}

TEST_F(DirectoryEntryTest, EqualAccessorRecordsRenderWithTheLatestCode) {
  std::unique_ptr<DirectoryEntry> first = decode(std::string("*a") + ACCESS_LINE);
  std::string second = std::string("*a") + ACCESS_LINE;
  // The first "0007" in the line is the code field, so only the code changes. Records equal in all
  // else share one DataAccess, and the new entry renders with 0009.
  second.replace(second.find("0007"), 4, "0009");
  std::unique_ptr<DirectoryEntry> shared = decode(second);
  ASSERT_NE(nullptr, shared);
  EXPECT_EQ(first->getDataAccess(), shared->getDataAccess());
  std::string text = ACCESS_TEXT;
  text.replace(text.find("0007"), 4, "0009");
  EXPECT_EQ(text, Text(shared->toString(nullptr)));
}

TEST_F(DirectoryEntryTest, ElementRecordRegistersAndKeepsTheIdentifier) {
  std::unique_ptr<DirectoryEntry> entry = decode("*e code=0012 elementURI=\"Nav.depth\"\n");
  ASSERT_NE(nullptr, entry);
  EXPECT_EQ(DirectoryEntry::ELEMENT, entry->getDirectoryType());
  ASSERT_NE(nullptr, entry->getElementURI());
  // Codes in records are hexadecimal: code=0012 is found under 0x12, which is 18 in decimal.
  EXPECT_EQ(entry->getElementURI(), Slate::GetElementURI(0x12));
  EXPECT_EQ("ELEMENT 12 Nav.depth", Text(entry->toString(nullptr)));
  // The identifier outlives the directory (the decoder's store owns it).
  ElementURI* uri = entry->getElementURI();
  Slate::ClearDirectory();
  EXPECT_EQ("Nav.depth", Text(*uri));
  EXPECT_TRUE(Messages().empty());
}

TEST_F(DirectoryEntryTest, ElementRecordOfACatalogueUniversalGivesItTheCode) {
  std::unique_ptr<DirectoryEntry> entry = decode("*e code=0012 elementURI=\"depth\"\n");
  ASSERT_NE(nullptr, entry);
  // A name without a prefix that matches the catalogue resolves to the existing global object, and
  // the record's code is stored in that object. No separate ElementURI is created for the entry.
  EXPECT_EQ(&UniversalURI::DEPTH, entry->getElementURI());
  EXPECT_EQ(0x12, UniversalURI::DEPTH.getCode());
  EXPECT_EQ("ELEMENT 12 depth", Text(entry->toString(nullptr)));
}

TEST_F(DirectoryEntryTest, NameRecordRegistersTheName) {
  std::unique_ptr<DirectoryEntry> entry = decode("*n code=001F name=\"Nav\"\n");
  ASSERT_NE(nullptr, entry);
  EXPECT_EQ(DirectoryEntry::NAME, entry->getDirectoryType());
  ASSERT_NE(nullptr, entry->getName());
  EXPECT_EQ(entry->getName(), Slate::GetName(0x1F));
  EXPECT_EQ("NAME 1F Nav", Text(entry->toString(nullptr)));
  EXPECT_EQ(nullptr, entry->getDataAccess());
}

TEST_F(DirectoryEntryTest, CodesRenderWithoutLeadingZeros) {
  // The entries below are temporaries given pointers to these locals, so an entry must not free
  // the object it was built from.
  CodedStr first(Str("Slate"), 0);
  CodedStr none(Str("Nav"), 0x3FFF);
  ElementURI uri(0x0A0, "CTD", "temperature");
  // Code 0 still prints one digit; stripping leading zeros must not leave the field empty.
  EXPECT_EQ("NAME 0 Slate", Text(DirectoryEntry(&first).toString(nullptr)));
  EXPECT_EQ("NAME 3FFF Nav", Text(DirectoryEntry(&none).toString(nullptr)));
  EXPECT_EQ("ELEMENT A0 CTD.temperature", Text(DirectoryEntry(&uri).toString(nullptr)));
}

TEST_F(DirectoryEntryTest, MalformedBodiesAreReported) {
  struct Case {
    const char* label;
    std::string bytes;
    const char* message;
  };
  // One message per record type covers a failure anywhere in the body, whether a field is missing,
  // a value is unquoted, a key is misspelled or the stream ends straight after the letter.
  const Case cases[] = {
      {"accessor", "*a code=0007 owner=0003\n", "Encountered error while reading dataAccess"},
      {"accessor at end", "*a", "Encountered error while reading dataAccess"},
      {"element", "*e code=0012 elementURI=Nav.depth\n", "Encountered error while reading element"},
      {"element at end", "*e", "Encountered error while reading element"},
      {"name", "*n code=001F nam=\"Nav\"\n", "Encountered error while reading name"},
      {"name at end", "*n", "Encountered error while reading name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(nullptr, decode(c.bytes));
    const std::vector<Message> expected = {{Syslog::ERROR, c.message}};
    EXPECT_EQ(expected, Messages());
  }
  // Neither broken element record left a registration behind.
  EXPECT_EQ(0u, Slate::GetElementURICount());
}

TEST_F(DirectoryEntryTest, RecordsReadTwiceYieldEntriesOnce) {
  const std::string records[] = {
      std::string("*a") + ACCESS_LINE,
      "*e code=0012 elementURI=\"Nav.depth\"\n",
      "*e code=0013 elementURI=\"depth\"\n",
      "*n code=001F name=\"Nav\"\n",
  };
  for (const std::string& record : records) {
    SCOPED_TRACE(record);
    // The returned entry is destroyed at once, yet what it registered stays in the directory; the
    // second pass relies on that.
    EXPECT_NE(nullptr, decode(record));
  }
  const unsigned count = Slate::GetElementURICount();
  ElementURI* navDepth = Slate::GetElementURI(0x12);
  for (const std::string& record : records) {
    SCOPED_TRACE(record);
    bool error = true;
    // Reading a record again under the same code gives null with no error and no message, so null
    // alone must not be treated as failure. The registered objects stay the same ones, as the
    // pointer checks after the loop show.
    EXPECT_EQ(nullptr, decode(record, error));
    EXPECT_FALSE(error);
  }
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(count, Slate::GetElementURICount());
  EXPECT_EQ(navDepth, Slate::GetElementURI(0x12));
  EXPECT_EQ(&UniversalURI::DEPTH, Slate::GetElementURI(0x13));
}

// ---- writing ----

TEST_F(DirectoryEntryTest, ReadWriteReadRoundTripOfEveryRecordType) {
  // Each record is spelled exactly as the writer produces it, including the type field that the
  // shorter element records in other tests leave out. Input that omits it still decodes but would
  // not compare equal here.
  const std::string records[] = {
      std::string("*a") + ACCESS_LINE,
      "*a code=0008 owner=0001 element=0002 universal=0003 unitName=\"none\" type=FF size=0000"
      " fl=06\n",
      "*e code=0012 elementURI=\"Nav.depth\" type=00\n",
      "*e code=0005 elementURI=\"location_fix\" type=14 blobType=11 fixedSize=0002\n",
      "*e code=0006 elementURI=\"platform_orientation_matrix\" type=14 blobType=11"
      " fixedSize=0003,0003\n",
      "*n code=001F name=\"Nav\"\n",
      "*v 0008\n",
      "*v 0004\n",
  };
  for (const std::string& record : records) {
    SCOPED_TRACE(record);
    std::unique_ptr<DirectoryEntry> first = decode(record);
    ASSERT_NE(nullptr, first);
    unsigned count = 0;
    const std::string written = Written(*first, &count);
    EXPECT_EQ(record, written);
    EXPECT_EQ(record.size(), count);
    // The text is taken before the entry is destroyed and the directory cleared, so nothing from
    // the first decode is needed afterwards.
    const std::string text = Text(first->toString(nullptr));
    first.reset();
    // Without this reset the second decode would meet an already registered record and return
    // null. It also puts version 8 back in effect, so "*v 0004" is accepted both times.
    Reset();
    std::unique_ptr<DirectoryEntry> second = decode(written);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(text, Text(second->toString(nullptr)));
    Messages();
  }
}

TEST_F(DirectoryEntryTest, VersionRecordOfTheVersionInEffect) {
  const struct {
    int version;
    const char* record;
  } rows[] = {{8, "*v 0008\n"}, {5, "*v 0005\n"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.version);
    DirectoryEntry::CurrentLogVersion_ = row.version;
    MemoryOutStream out;
    // The static writer needs no entry: it takes the version in effect and produces the same eight
    // bytes as a version entry.
    EXPECT_EQ(8u, DirectoryEntry::WriteVersionRecord(out));
    EXPECT_EQ(row.record, out.bytes());
  }
}

TEST_F(DirectoryEntryTest, WritesToAStreamWithoutFile) {
  DirectoryEntry entry(static_cast<unsigned short>(8));
  MemoryOutStream out;
  out.setWritable(false);
  Timestamp timeBase = Timestamp::NOT_SET_TIME;
  // An unwritable stream shows up only as a count of 0; the caller has to check it.
  EXPECT_EQ(0u, entry.write(timeBase, out));
  EXPECT_TRUE(out.bytes().empty());
}

// A stream that stops taking bytes after earlier writes reports nothing written for any record,
// not the counts of its last successful write.
TEST_F(DirectoryEntryTest, WritesNothingOnceTheStreamIsClosed) {
  CodedStr name(Str("Nav"), 0x1F);
  ElementURI uri(0x12, "Nav", "depth");
  DataAccess access(3, 0x12, DataAccess::NO_CODE, nullptr, SHORT2, 2, DataAccessor::DATA_WRITER,
                    7);
  // Declared after the objects it points to, so the entries are destroyed before them.
  const DirectoryEntry entries[] = {DirectoryEntry(static_cast<unsigned short>(8)),
                                    DirectoryEntry(&name), DirectoryEntry(&uri),
                                    DirectoryEntry(&access)};
  for (const DirectoryEntry& entry : entries) {
    SCOPED_TRACE(entry.getDirectoryType());
    MemoryOutStream out;
    // Seven accepted bytes give the stream an earlier non-zero count, which write must not hand
    // back as its own.
    out.write("earlier", 7);
    out.setWritable(false);
    Timestamp timeBase = Timestamp::NOT_SET_TIME;
    EXPECT_EQ(0u, entry.write(timeBase, out));
    EXPECT_EQ("earlier", out.bytes());
  }
}

TEST_F(DirectoryEntryTest, DirectoryTypeTexts) {
  struct Case {
    int type;
    const char* text;
  };
  // The texts end in a blank because the code or version follows directly, as in "VERSION 5".
  // Values outside the enumeration, including 0, must give the fallback text.
  const Case cases[] = {{'a', "ACCESSOR "}, {'e', "ELEMENT "}, {'n', "NAME "},
                        {'v', "VERSION "},  {'x', "(undefined)"}, {0, "(undefined)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_STREQ(c.text, DirectoryEntry::DirectoryTypeToString(
                             static_cast<DirectoryEntry::DirectoryType>(c.type)));
  }
  // The enumerators are the character codes of the record letters a, e, n and v, so changing one
  // would change the record format.
  EXPECT_EQ(97, DirectoryEntry::ACCESSOR);
  EXPECT_EQ(101, DirectoryEntry::ELEMENT);
  EXPECT_EQ(110, DirectoryEntry::NAME);
  EXPECT_EQ(118, DirectoryEntry::VERSION);
}

TEST_F(DirectoryEntryTest, PoolRefusesAWrongSize) {
  // A request of any size but the entry's own is tried here with one byte too many, and it ends
  // the process with status 1 instead of throwing. EXPECT_EXIT runs the call in a child process,
  // so the test run itself goes on; the empty pattern accepts whatever is printed.
  EXPECT_EXIT(DirectoryEntry::operator new(sizeof(DirectoryEntry) + 1),
              ::testing::ExitedWithCode(1), "");
}

}  // namespace
