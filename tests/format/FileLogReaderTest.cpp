/*
 * Exercises FileLogReader by writing small logs into a temporary directory, opening a reader on a
 * base path and checking which file it opened, how many entries it decoded and what it logged. The
 * candidates for a name are the named file, its four-digit numbered files, their .bak copies and,
 * when a priority list is set, the same numbers under other stems. Which file supplied an entry is
 * mostly judged from the queued log messages, so a test has to read before it drains them. The
 * Slate directory, the log queue and the priority list are static state shared by the tests, and
 * the fixture resets or restores them around each one. The last tests drive the reader through
 * Slate::ReadDirectory and check what was registered.
 */
#include "format/FileLogReader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "data/Slate.h"
#include "format/BinaryLogReader.h"
#include "format/DirectoryEntry.h"
#include "dispatch/LogQueue.h"
#include "dispatch/Logger.h"
#include "support/LogBuilder.h"
#include "support/MemoryStreams.h"
#include "support/QueuedMessages.h"
#include "support/TempDir.h"
#include "utils/FlexArray.h"
#include "utils/Timestamp.h"

namespace {

using testing_support::DrainMessages;
using testing_support::FileExists;
using testing_support::HasMessageStartingWith;
using testing_support::LogBuilder;
using testing_support::TempDir;
using testing_support::WriteFile;

// `count` version records: each decodes to an entry and logs "Got version 8 from <file>", which
// tells which file was read.
std::string VersionLog(int count) {
  LogBuilder log;
  for (int i = 0; i < count; ++i) log.version();
  return log.bytes();
}

// A decoder that counts its destruction and never reads anything.
class IdleReader : public LogReader {
public:
  // The counter belongs to the caller and must outlive the reader, because the destructor writes
  // through the pointer.
  explicit IdleReader(int* deletions) : deletions_(deletions) {}
  ~IdleReader() override { ++*deletions_; }
  unsigned read() override { return 0; }
  // Exposes the inherited stream pointer so that a test can see whether FileLogReader handed one
  // over.
  InStream* stream() const { return logStream_; }

private:
  int* deletions_;
};

// GoogleTest builds a new fixture for each test, so dir_ is a separate directory each time and
// files written by one test cannot satisfy a lookup in another.
class FileLogReaderTest : public ::testing::Test {
protected:
  void SetUp() override {
    Slate::ClearDirectory();
    DirectoryEntry::CurrentLogVersion_ = 8;
    // Clears messages left from earlier work, since FilesRead() and the message checks look at
    // whatever is in the queue.
    LogQueue::FlushQueues(true);
    // Only the pointer is saved. Tests install lists that live on their own stack, and these are
    // gone by the time TearDown runs, so the saved pointer has to be put back before another
    // reader consults the list.
    savedList_ = FileLogReader::PriorityList_;
  }
  void TearDown() override {
    FileLogReader::SetPriorityList(savedList_);
    LogQueue::FlushQueues(true);
    Slate::ClearDirectory();
  }

  std::string Path(const std::string& name) const { return dir_.file(name); }
  void Write(const std::string& name, const std::string& bytes) const {
    // A fatal assertion returns only from this helper, not from the calling test: the test is
    // marked as failed but its next statement still runs.
    ASSERT_TRUE(WriteFile(Path(name), bytes)) << name;
  }

  // A file reader over a binary reader without engines.
  FileLogReader* Open(const std::string& path) {
    // The caller owns the returned reader, and the reader owns the decoder passed to it, so
    // deleting the reader frees both.
    return new FileLogReader(Str(path.c_str()),
                             new BinaryLogReader(logger_, none_, none_, noName_, nullptr,
                                                 nullptr));
  }

  // Calls read() until MAX_EMPTY_READS calls in a row return 0, as readToEnd() does; the results
  // in order.
  static std::vector<unsigned> ReadAll(FileLogReader& reader) {
    std::vector<unsigned> results;
    // A successful read resets the count, so only consecutive zeros end the loop. Results of 1, 0,
    // 1 leave misses at 0, 1, 0, and a full run of zeros must still follow before it stops.
    for (unsigned misses = 0; misses < FileLogReader::MAX_EMPTY_READS;) {
      const unsigned count = reader.read();
      results.push_back(count);
      misses = count == 0 ? misses + 1 : 0;
    }
    return results;
  }

  // The files named in the "Got version" messages queued so far, in order.
  static std::vector<std::string> FilesRead() {
    // Draining empties the queue, so a second call reports only files read since the first. A file
    // appears once per version record, not once per opening: two records in slate0000 give its
    // name twice.
    const std::string prefix = "Got version 8 from ";
    std::vector<std::string> files;
    for (const std::string& message : DrainMessages()) {
      if (message.compare(0, prefix.size(), prefix) == 0) {
        files.push_back(message.substr(prefix.size()));
      }
    }
    return files;
  }

  TempDir dir_;
  Logger logger_{"FileReaderTest"};
  const Timestamp none_ = Timestamp::NOT_SET_TIME;
  const Str noName_;
  FlexArray<char*>* savedList_ = nullptr;
};

TEST_F(FileLogReaderTest, ReadsTheNamedFileOneEntryPerCall) {
  Write("slate", VersionLog(3));
  Write("slate0000", VersionLog(1));  // not read: the named file exists
  std::unique_ptr<FileLogReader> reader(Open(Path("slate")));
  EXPECT_TRUE(reader->valid());
  EXPECT_TRUE(reader->isValid());
  EXPECT_EQ(Path("slate"), reader->getFilename().cStr());
  EXPECT_EQ(1u, reader->read());
  EXPECT_EQ(1u, reader->read());
  EXPECT_EQ(1u, reader->read());
  EXPECT_EQ(0u, reader->read());
  EXPECT_FALSE(reader->valid());
  // Reading past the end stays at 0 and does not go on to slate0000. The message check below
  // confirms this, as all three names are the named file.
  EXPECT_EQ(0u, reader->read());
  EXPECT_EQ(3u, reader->getEntriesRead());
  EXPECT_EQ((std::vector<std::string>(3, Path("slate"))), FilesRead());
}

TEST_F(FileLogReaderTest, MissingInputOpensNothing) {
  std::unique_ptr<FileLogReader> reader(Open(Path("slate")));
  EXPECT_FALSE(reader->valid());
  EXPECT_FALSE(reader->isValid());
  const std::vector<unsigned> results = ReadAll(*reader);
  // Twenty results mean that no call produced an entry, because a single success would have
  // lengthened the list. This also pins MAX_EMPTY_READS to 20.
  EXPECT_EQ(20u, results.size());
  EXPECT_EQ(0u, reader->getEntriesRead());
  EXPECT_TRUE(DrainMessages().empty());
}

TEST_F(FileLogReaderTest, EmptyNamedFileIsReadAsItIs) {
  Write("slate", "");
  Write("slate0000", VersionLog(1));
  std::unique_ptr<FileLogReader> reader(Open(Path("slate")));
  // An existing named file wins even when it has no bytes, so slate0000 is not consulted. An empty
  // numbered file is treated differently: it gives way to its backup copy.
  EXPECT_TRUE(reader->valid());
  reader->readToEnd();
  EXPECT_EQ(0u, reader->getEntriesRead());
}

TEST_F(FileLogReaderTest, DirectoryIsNoLog) {
  // A directory opens for reading on some systems but yields nothing: it counts as missing, so a
  // directory named like the input gives way to the numbered series, and one in a series to its
  // backup copy.
  ASSERT_EQ(0, mkdir(Path("slate").c_str(), 0755));
  ASSERT_EQ(0, mkdir(Path("slate0001").c_str(), 0755));
  Write("slate0000", VersionLog(1));
  Write("slate0001.bak", VersionLog(1));
  std::unique_ptr<FileLogReader> reader(Open(Path("slate")));
  EXPECT_EQ(Path("slate0000"), reader->getFilename().cStr());
  reader->readToEnd();
  EXPECT_EQ(2u, reader->getEntriesRead());
  // The second name lacks .bak although the entry came from the backup copy, since a copy in the
  // series is reported under the numbered name.
  EXPECT_EQ((std::vector<std::string>{Path("slate0000"), Path("slate0001")}), FilesRead());

  // Here the input is the temporary directory itself, and neither it nor a numbered name derived
  // from it yields a log.
  std::unique_ptr<FileLogReader> lone(Open(dir_.path()));
  EXPECT_FALSE(lone->valid());
  lone->readToEnd();
  EXPECT_EQ(0u, lone->getEntriesRead());
}

TEST_F(FileLogReaderTest, NumberedSeriesIsReadAcrossAGap) {
  Write("slate0000", VersionLog(2));
  Write("slate0002", VersionLog(1));
  std::unique_ptr<FileLogReader> reader(Open(Path("slate")));
  EXPECT_TRUE(reader->valid());
  EXPECT_EQ(Path("slate0000"), reader->getFilename().cStr());
  EXPECT_EQ(1u, reader->read());
  EXPECT_EQ(1u, reader->read());
  EXPECT_EQ(0u, reader->read());  // end of 0000, and 0001 is missing
  EXPECT_EQ(1u, reader->read());  // 0002
  EXPECT_EQ(Path("slate0002"), reader->getFilename().cStr());
  reader->readToEnd();
  // The total covers the entries taken by the direct read() calls as well as those from
  // readToEnd(): two from 0000 and one from 0002.
  EXPECT_EQ(3u, reader->getEntriesRead());
  EXPECT_EQ((std::vector<std::string>{Path("slate0000"), Path("slate0000"), Path("slate0002")}),
            FilesRead());
}

TEST_F(FileLogReaderTest, TwentyEmptyReadsBridgeNineteenMissingFiles) {
  struct Row {
    int secondNumber;
    unsigned entries;
  };
  // The call that meets the end of 0000 also finds 0001 missing, and each later call tries one
  // more number. With 0020 as the second file, 0001 to 0019 give 19 zeros and the next call reads
  // it, for 2 entries. With 0021, 0001 to 0020 give 20 zeros, so readToEnd() stops first with 1.
  const Row rows[] = {{20, 2}, {21, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.secondNumber);
    // Each row needs its own directory, otherwise slate0020 from the first row would be found in
    // the second.
    TempDir dir;
    ASSERT_TRUE(WriteFile(dir.file("slate0000"), VersionLog(1)));
    char second[16];
    std::snprintf(second, sizeof second, "slate%04d", row.secondNumber);
    ASSERT_TRUE(WriteFile(dir.file(second), VersionLog(1)));
    std::unique_ptr<FileLogReader> reader(Open(dir.file("slate")));
    EXPECT_EQ(row.entries, reader->readToEnd());
    EXPECT_EQ(row.entries, reader->getEntriesRead());
  }
}

TEST_F(FileLogReaderTest, BackupCopyStandsInForAMissingOrEmptyFile) {
  struct Row {
    const char* name;
    bool numberedEmpty;   // slate0000 exists but is empty
    bool backup;          // slate0000.bak exists
    unsigned entries;
  };
  const Row rows[] = {
      {"missing, with copy", false, true, 2},
      {"empty, with copy", true, true, 2},
      {"empty, without copy", true, false, 0},
      {"missing, without copy", false, false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    if (row.numberedEmpty) {
      ASSERT_TRUE(WriteFile(dir.file("slate0000"), ""));
    }
    if (row.backup) {
      ASSERT_TRUE(WriteFile(dir.file("slate0000.bak"), VersionLog(2)));
    }
    std::unique_ptr<FileLogReader> reader(Open(dir.file("slate")));
    // In these rows the copy is the only file with content, so the reader is valid exactly when
    // the copy exists. An empty slate0000 alone counts as missing.
    EXPECT_EQ(row.backup, reader->valid());
    reader->readToEnd();
    EXPECT_EQ(row.entries, reader->getEntriesRead());
    // Called for rows without a copy too, so that the queue is drained before the next row.
    const std::vector<std::string> files = FilesRead();
    if (row.backup) {
      // The copy is read under the numbered name.
      EXPECT_EQ((std::vector<std::string>(2, dir.file("slate0000"))), files);
    }
  }
}

TEST_F(FileLogReaderTest, BackupCopyInTheMiddleOfASeries) {
  Write("slate0000", VersionLog(1));
  Write("slate0001", VersionLog(1));
  Write("slate0003.bak", VersionLog(1));
  // Number 0002 has neither a file nor a copy, so the search must carry on past it and then accept
  // the copy of 0003.
  std::unique_ptr<FileLogReader> reader(Open(Path("slate")));
  reader->readToEnd();
  EXPECT_EQ(3u, reader->getEntriesRead());
  EXPECT_EQ((std::vector<std::string>{Path("slate0000"), Path("slate0001"), Path("slate0003")}),
            FilesRead());
}

TEST_F(FileLogReaderTest, PriorityStemsAreTriedInOrder) {
  // The list holds plain char pointers, so the stems are writable arrays rather than literals, and
  // they must stay alive as long as the list is in use.
  char courier[] = "Courier", express[] = "Express", priority[] = "Priority", normal[] = "Normal";
  FlexArray<char*> stems(false);
  for (char* stem : {courier, express, priority, normal}) stems.push(stem);
  FileLogReader::SetPriorityList(&stems);
  struct Row {
    std::vector<std::string> present;
    const char* opened;  // null: nothing
  };
  // For each stem the plain file is tried and then its .bak copy, before the next stem:
  // Courier0000.bak beats Express0000. The input's own name comes before the stems, so
  // slate0000.bak beats Courier0000. A copy found by stem keeps .bak in the reported name, while
  // the input's own copy does not. Courier0001 alone opens nothing at construction, as the series
  // starts at 0000.
  const Row rows[] = {
      {{"Courier0000", "Express0000"}, "Courier0000"},
      {{"Courier0000.bak", "Express0000"}, "Courier0000.bak"},
      {{"Express0000", "Priority0000.bak"}, "Express0000"},
      {{"Priority0000.bak", "Normal0000"}, "Priority0000.bak"},
      {{"Normal0000.bak"}, "Normal0000.bak"},
      {{"slate0000.bak", "Courier0000"}, "slate0000"},
      {{"Courier0001"}, nullptr},
      {{}, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.opened == nullptr ? "nothing" : row.opened);
    TempDir dir;
    for (const std::string& name : row.present) {
      ASSERT_TRUE(WriteFile(dir.file(name), VersionLog(1)));
    }
    std::unique_ptr<FileLogReader> reader(Open(dir.file("slate")));
    EXPECT_EQ(row.opened != nullptr, reader->valid());
    // The guard is needed because building a std::string from a null pointer is undefined.
    if (row.opened != nullptr) {
      EXPECT_EQ(dir.file(row.opened), reader->getFilename().cStr());
      EXPECT_EQ(1u, reader->read());
    }
    DrainMessages();
  }
}

TEST_F(FileLogReaderTest, PriorityStemsKeepTheNumberAcrossTheSeries) {
  char courier[] = "Courier", normal[] = "Normal";
  FlexArray<char*> stems(false);
  stems.push(courier);
  stems.push(normal);
  FileLogReader::SetPriorityList(&stems);
  Write("slate0000", VersionLog(1));
  Write("Normal0001", VersionLog(1));
  Write("Courier0003", VersionLog(1));
  std::unique_ptr<FileLogReader> reader(Open(Path("slate")));
  reader->readToEnd();
  // The stems are searched afresh at each number: 0001 is found under Normal, 0002 nowhere, and
  // 0003 under Courier again. The second stem's success at 0001 does not fix the choice for later
  // numbers.
  EXPECT_EQ((std::vector<std::string>{Path("slate0000"), Path("Normal0001"), Path("Courier0003")}),
            FilesRead());
}

TEST_F(FileLogReaderTest, DirectoryFilesAreNeverLookedUpByStem) {
  char courier[] = "Courier";
  FlexArray<char*> stems(false);
  stems.push(courier);
  FileLogReader::SetPriorityList(&stems);
  Write("Courier0000", VersionLog(1));
  // Courier0000 exists and its stem is listed, yet the .dir name does not fall back to it. The
  // second half opens a plain name in the same directory to show that the lookup itself works.
  std::unique_ptr<FileLogReader> directory(Open(Path("slate.dir")));
  EXPECT_FALSE(directory->valid());
  directory->readToEnd();
  EXPECT_EQ(0u, directory->getEntriesRead());

  std::unique_ptr<FileLogReader> log(Open(Path("slate")));
  EXPECT_TRUE(log->valid());
  EXPECT_EQ(Path("Courier0000"), log->getFilename().cStr());
}

TEST_F(FileLogReaderTest, WithoutPriorityListNoStemIsTried) {
  // Set explicitly so that the result does not depend on the list in place before the test.
  FileLogReader::SetPriorityList(nullptr);
  Write("Courier0000", VersionLog(1));
  std::unique_ptr<FileLogReader> reader(Open(Path("slate")));
  EXPECT_FALSE(reader->valid());
}

TEST_F(FileLogReaderTest, StemsNeedADirectoryInTheName) {
  char courier[] = "Courier";
  FlexArray<char*> stems(false);
  stems.push(courier);
  FileLogReader::SetPriorityList(&stems);
  // With a null buffer getcwd allocates the result, which is why it is released with free below.
  char* previous = ::getcwd(nullptr, 0);
  ASSERT_NE(nullptr, previous);
  // The working directory belongs to the whole process. From here until it is restored the test
  // body has no fatal assertion, so an early return cannot leave later tests in the temporary
  // directory. The results are copied into locals and checked after the switch back.
  ASSERT_EQ(0, ::chdir(dir_.path().c_str()));
  Write("Courier0000", VersionLog(1));
  // On a POSIX system the backslash is an ordinary character, so this is one file in dir_, not a
  // file in a subdirectory. The reader still treats it as a separator and puts the stem after it,
  // whereas the bare name has no separator and finds nothing although Courier0000 is present.
  Write("logs\\Courier0000", VersionLog(1));
  std::unique_ptr<FileLogReader> bare(Open("slate"));
  std::unique_ptr<FileLogReader> backslash(Open("logs\\slate"));
  const bool bareOpened = bare->valid();
  const bool backslashOpened = backslash->valid();
  const std::string backslashName = backslash->getFilename().cStr();
  bare.reset();
  backslash.reset();
  EXPECT_EQ(0, ::chdir(previous));
  std::free(previous);
  EXPECT_FALSE(bareOpened);
  EXPECT_TRUE(backslashOpened);
  EXPECT_EQ("logs\\Courier0000", backslashName);
}

TEST_F(FileLogReaderTest, NumberedNamesAreLimitedTo254Characters) {
  struct Row {
    size_t length;  // of the numbered name
    bool opened;
  };
  const Row rows[] = {{254, true}, {255, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.length);
    TempDir dir;
    const std::string prefix = dir.path() + "/";
    // Keeps the unsigned subtraction below from wrapping round when the temporary path is long.
    ASSERT_LT(prefix.size() + 4, row.length);
    // The four digits are part of the limit. With a prefix of 20 characters and a length of 254,
    // the base gets 230 fill characters, making 250, and the number brings it to 254.
    const std::string base = prefix + std::string(row.length - 4 - prefix.size(), 'x');
    ASSERT_TRUE(WriteFile(base + "0000", VersionLog(1)));
    // Shows that the file is really on disk, so the failure at 255 comes from the reader's limit
    // and not from the file system.
    ASSERT_TRUE(FileExists(base + "0000"));
    std::unique_ptr<FileLogReader> reader(Open(base));
    EXPECT_EQ(row.opened, reader->valid());
    reader->readToEnd();
    EXPECT_EQ(row.opened ? 1u : 0u, reader->getEntriesRead());
    DrainMessages();
  }
}

TEST_F(FileLogReaderTest, ResynchronisesOneByteAtATime) {
  LogBuilder log;
  log.version().raw("\x94\x94\x94").version();  // three tags of an unknown accessor
  Write("slate", log.bytes());
  std::unique_ptr<FileLogReader> reader(Open(Path("slate")));
  EXPECT_EQ(1u, reader->read());
  EXPECT_EQ(1u, reader->read());  // the damaged stretch is passed within this call
  EXPECT_EQ(0u, reader->read());
  EXPECT_EQ(2u, reader->getEntriesRead());
  int unknown = 0;
  for (const std::string& message : DrainMessages()) {
    if (message.rfind("No DataAccessor found for code 0x", 0) == 0) ++unknown;
  }
  // One message per damaged byte shows that the reader moved forward a single byte after each
  // error. A larger step would give fewer messages and could jump over the start of the next
  // record.
  EXPECT_EQ(3, unknown);
}

TEST_F(FileLogReaderTest, ResynchronisationFindsTheRecordInsideTheDamage) {
  // A directory tag other than 21 in two bytes: after the error, the byte after its start is the
  // one-byte tag of a data record, whose accessor is unknown, then the record follows.
  LogBuilder log;
  log.version().raw("\x15\x04").version();
  Write("slate", log.bytes());
  std::unique_ptr<FileLogReader> reader(Open(Path("slate")));
  reader->readToEnd();
  // Both version records count and the damaged bytes add nothing, although they were decoded twice
  // from different starting points.
  EXPECT_EQ(2u, reader->getEntriesRead());
  const std::vector<std::string> messages = DrainMessages();
  EXPECT_TRUE(HasMessageStartingWith(messages, "Invalid directory entry starting with code 0x105"));
  EXPECT_TRUE(HasMessageStartingWith(messages, "No DataAccessor found for code 0x0"));
}

TEST_F(FileLogReaderTest, ErrorAtTheVeryEndDoesNotSeek) {
  LogBuilder log;
  log.version().raw("\x15\x04");  // the record letter is missing: the error meets the end
  Write("slate", log.bytes());
  std::unique_ptr<FileLogReader> reader(Open(Path("slate")));
  reader->readToEnd();
  EXPECT_EQ(1u, reader->getEntriesRead());
  const std::vector<std::string> messages = DrainMessages();
  EXPECT_TRUE(HasMessageStartingWith(messages, "Invalid directory entry starting with code 0x105"));
  EXPECT_TRUE(HasMessageStartingWith(messages, "Failed to read directory type."));
  // The second damaged byte would give this message if it were retried as a tag, as in the
  // previous test. Its absence shows that no step back was made once the error had met the end of
  // the file.
  EXPECT_FALSE(HasMessageStartingWith(messages, "No DataAccessor found"));
}

TEST_F(FileLogReaderTest, OwnsItsDecoderAndGivesItTheStream) {
  int deletions = 0;
  auto* decoder = new IdleReader(&deletions);
  {
    Write("slate", VersionLog(1));
    // The inner scope destroys the reader before the counter is checked. The raw decoder pointer
    // may be used only inside it, because the reader deletes the decoder.
    FileLogReader reader(Str(Path("slate").c_str()), decoder);
    EXPECT_NE(nullptr, decoder->stream());
    EXPECT_TRUE(decoder->isValid());
  }
  EXPECT_EQ(1, deletions);

  auto* unopened = new IdleReader(&deletions);
  {
    FileLogReader reader(Str(Path("nothing").c_str()), unopened);
    EXPECT_NE(nullptr, unopened->stream());  // given even when nothing opened
    EXPECT_FALSE(unopened->isValid());
  }
  // Both decoders share the counter, so 2 means that each was deleted once, including the one
  // whose file did not open.
  EXPECT_EQ(2, deletions);
}

TEST_F(FileLogReaderTest, WithoutDecoderNothingIsRead) {
  Write("slate", VersionLog(1));
  FileLogReader reader(Str(Path("slate").c_str()), nullptr);
  // Opening the file does not depend on a decoder, so the reader is valid here even though read()
  // has nothing to decode with and returns 0.
  EXPECT_TRUE(reader.valid());
  EXPECT_EQ(0u, reader.read());
  EXPECT_EQ(0u, reader.getEntriesRead());
}

TEST_F(FileLogReaderTest, DirectoryPassRegistersTheDirectoryAndMarksItRead) {
  LogBuilder log;
  log.version().name(1, "Nav").element(0, "Nav", "depth").accessor(1, 1, 0).cycle(
      Timestamp(1600000000, 0));
  Write("slate.dir", log.bytes());
  Slate::ReadDirectory(Str(Path("slate.dir").c_str()));
  EXPECT_TRUE(Slate::DirectoryRead_);
  EXPECT_NE(nullptr, Slate::GetDataAccess(1));
  EXPECT_NE(nullptr, Slate::GetElementURI(0));
  // Fatal, because the next line dereferences the result.
  ASSERT_NE(nullptr, Slate::FindCodedName(Str("Nav")));
  EXPECT_EQ(1, Slate::FindCodedName(Str("Nav"))->getCode());
}

TEST_F(FileLogReaderTest, DirectoryPassOverAMissingFileStillMarksItRead) {
  // SetUp cleared the directory, so the flag starts out false and the later check proves that this
  // pass set it.
  EXPECT_FALSE(Slate::DirectoryRead_);
  Slate::ReadDirectory(Str(Path("missing.dir").c_str()));
  EXPECT_TRUE(Slate::DirectoryRead_);
  EXPECT_EQ(nullptr, Slate::GetDataAccess(1));
}

TEST_F(FileLogReaderTest, DirectoryPassReadsANumberedSeries) {
  LogBuilder first;
  first.version().name(1, "Nav");
  LogBuilder second;
  // The second file has no version record of its own. Finding both names afterwards shows that a
  // single pass runs on through the series and keeps what the first file registered.
  second.name(2, "Mission");
  Write("slate0000", first.bytes());
  Write("slate0001", second.bytes());
  Slate::ReadDirectory(Str(Path("slate").c_str()));
  EXPECT_NE(nullptr, Slate::FindCodedName(Str("Nav")));
  EXPECT_NE(nullptr, Slate::FindCodedName(Str("Mission")));
}

}  // namespace
