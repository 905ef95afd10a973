/*
 * Checks how FileLogWriter puts the output of an inner LogWriter into a named file or an open
 * stream. Most tests give it a RecordingLogWriter with short known texts, write entries, close the
 * writer or let it go out of scope, and then compare the bytes on disk with the writer's counters.
 * Failures are provoked with an impossible path, the full device and a file-size limit; they must
 * show in hasFailed, in the process-wide AnyFailed and as a single queued syslog message. Since
 * the message queue and the failure flag are shared by all tests, the fixture clears both before
 * and after each one.
 */
#include "writers/FileLogWriter.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "io/FileEncoder.h"
#include "dispatch/LogQueue.h"
#include "support/QueuedMessages.h"
#include "support/RecordingLogWriter.h"
#include "support/TempDir.h"
#include "support/TestLogEntry.h"
#include "io/CodedStr.h"

using testing_support::DrainSyslogMessages;
using testing_support::FileExists;
using testing_support::Message;
using testing_support::ReadFile;
using testing_support::RecordingLogWriter;
using testing_support::TempDir;
using testing_support::TestLogEntry;
using testing_support::WriteFile;

namespace {

// Empties the queue; the messages of the file writers' facility.
std::vector<Message> DrainWriterMessages() { return DrainSyslogMessages("krovnal"); }

// Sends standard output into a file for the lifetime of the object.
class StdoutCapture {
public:
  // Flushing first keeps text printed earlier out of the capture file. The duplicate in saved_ is
  // the way back; closing file afterwards is harmless, because descriptor 1 then refers to the
  // same open file.
  explicit StdoutCapture(const std::string& path) : path_(path) {
    std::fflush(stdout);
    saved_ = ::dup(STDOUT_FILENO);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ::dup2(::fileno(file), STDOUT_FILENO);
    std::fclose(file);
  }
  ~StdoutCapture() { restore(); }
  // Restores standard output and returns what was printed meanwhile.
  std::string finish() {
    restore();
    return ReadFile(path_);
  }

private:
  // Runs from both finish and the destructor; saved_ at -1 makes the second call do nothing. The
  // flush must precede the switch back, or buffered text would reach the real standard output
  // instead of the capture file.
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stdout);
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
    saved_ = -1;
  }

  std::string path_;
  int saved_ = -1;
};

// A FileEncoder that records the files it is asked to encode and succeeds as told.
class RecordingEncoder : public FileEncoder {
public:
  // The writer deletes the encoder, so results go to variables of the test, which are still there
  // to be checked afterwards.
  RecordingEncoder(bool succeed, std::vector<std::string>* encoded, int* deletions)
      : succeed_(succeed), encoded_(encoded), deletions_(deletions) {}
  ~RecordingEncoder() override { ++*deletions_; }
  bool encode(const char* inFilename, const char*, const char*) override {
    encoded_->push_back(inFilename);
    return succeed_;
  }

private:
  bool succeed_;
  std::vector<std::string>* encoded_;
  int* deletions_;
};

class FileLogWriterTest : public ::testing::Test {
protected:
  // AnyFailed is static and would otherwise carry a failure from one test into the next, as would
  // messages left in the queue.
  void SetUp() override {
    LogQueue::FlushQueues(true);
    FileLogWriter::ClearAnyFailed();
  }
  void TearDown() override {
    LogQueue::FlushQueues(true);
    FileLogWriter::ClearAnyFailed();
  }

  // A recording inner writer that writes recognisable bytes.
  RecordingLogWriter* makeInner() {
    // The writer given this object becomes its owner, and deletions_ records when it is deleted.
    // Header and footer are 2 bytes each and an entry is 6, the numbers behind the byte counts
    // below.
    auto* inner = new RecordingLogWriter(&deletions_);
    inner->header = "H\n";
    inner->payload = "entry\n";
    inner->footer = "F\n";
    return inner;
  }

  TempDir dir_;
  int deletions_ = 0;
  TestLogEntry entry_;
};

TEST_F(FileLogWriterTest, WritesHeaderEntriesAndFooterIntoTheNamedFile) {
  const std::string path = dir_.file("out.asc");
  RecordingLogWriter* inner = makeInner();
  {
    FileLogWriter writer(Str(path.c_str()), inner, false, nullptr);
    EXPECT_TRUE(writer.valid());
    EXPECT_EQ(writer.getFilename(), path.c_str());
    EXPECT_EQ(inner->headers, 1);
    // The writer registers itself as holder, so a fresh inner writer has exactly one.
    EXPECT_EQ(inner->getParentCount(), 1);
    EXPECT_EQ(writer.write(&entry_, nullptr), 6u);
    EXPECT_EQ(writer.write(&entry_, nullptr), 6u);
    ASSERT_EQ(inner->calls.size(), 2u);
    EXPECT_EQ(inner->calls[0].entry, &entry_);
    EXPECT_EQ(writer.getEntriesWritten(), 2u);
    // The header counts towards the file size: 2 bytes, then two entries of 6.
    EXPECT_EQ(writer.getBytesInFile(), 2u + 12u);
    // Closing writes the footer and empties the name. The inner writer stays alive until the
    // FileLogWriter is destroyed, so it can still be examined, and the destructor must not add a
    // second footer.
    writer.close();
    EXPECT_FALSE(writer.valid());
    EXPECT_EQ(writer.getFilename().length(), 0u);
    EXPECT_EQ(writer.write(&entry_, nullptr), 0u);
    EXPECT_EQ(inner->footers, 1);
  }
  EXPECT_EQ(ReadFile(path), "H\nentry\nentry\nF\n");
  EXPECT_EQ(deletions_, 1);
  EXPECT_TRUE(DrainWriterMessages().empty());
  EXPECT_FALSE(FileLogWriter::AnyFailed());
}

TEST_F(FileLogWriterTest, PassesTheRequestedUnitOn) {
  RecordingLogWriter* inner = makeInner();
  FileLogWriter writer(Str(dir_.file("u.asc").c_str()), inner, false, nullptr);
  // Any distinct address will do, since the pointer is just passed on and compared.
  const Unit* unit = reinterpret_cast<const Unit*>(&deletions_);
  writer.write(&entry_, unit);
  ASSERT_EQ(inner->calls.size(), 1u);
  EXPECT_EQ(inner->calls[0].unit, unit);
}

// An entry counts as written once it has been handed to the inner writer, even if that returns 0.
// The byte count stays at the 2 of the header.
TEST_F(FileLogWriterTest, CountsEntriesEvenWhenNoBytesCameBack) {
  RecordingLogWriter* inner = makeInner();
  inner->payload.clear();
  FileLogWriter writer(Str(dir_.file("n.asc").c_str()), inner, false, nullptr);
  EXPECT_EQ(writer.write(&entry_, nullptr), 0u);
  EXPECT_EQ(writer.getEntriesWritten(), 1u);
  EXPECT_EQ(writer.getBytesInFile(), 2u);
}

TEST_F(FileLogWriterTest, InnerWriterSharedWithAnotherHolderSurvives) {
  RecordingLogWriter* inner = makeInner();
  // The test becomes a second holder: the count goes from 1 to 2 and back to 1 when the writer
  // goes, and the final Release deletes the object.
  inner->addParent();
  {
    FileLogWriter writer(Str(dir_.file("s.asc").c_str()), inner, false, nullptr);
    EXPECT_EQ(inner->getParentCount(), 2);
  }
  EXPECT_EQ(deletions_, 0);
  EXPECT_EQ(inner->getParentCount(), 1);
  LogWriter::Release(inner);
  EXPECT_EQ(deletions_, 1);
}

TEST_F(FileLogWriterTest, WithoutAppendTheOldFileIsRemovedNotRewritten) {
  const std::string path = dir_.file("old.asc");
  const std::string other = dir_.file("link.asc");
  ASSERT_TRUE(WriteFile(path, "old contents\n"));
  // The hard link tells removal from truncation: both names share one file, so rewriting it in
  // place would change link.asc too, whereas removing out the name leaves the old contents
  // reachable there.
  ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
  {
    FileLogWriter writer(Str(path.c_str()), makeInner(), false, nullptr);
    EXPECT_EQ(writer.getBytesInFile(), 2u);
    writer.write(&entry_, nullptr);
  }
  EXPECT_EQ(ReadFile(path), "H\nentry\nF\n");
  EXPECT_EQ(ReadFile(other), "old contents\n");
}

TEST_F(FileLogWriterTest, WithoutAppendADeviceIsWrittenNotRemoved) {
  const std::string path = dir_.file("null");
  // Creating a device node usually needs privileges, so the test is skipped where that is refused.
  if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
    GTEST_SKIP() << "cannot create a device node here";
  }
  {
    FileLogWriter writer(Str(path.c_str()), makeInner(), false, nullptr);
    EXPECT_TRUE(writer.valid());
    writer.write(&entry_, nullptr);
  }
  struct stat info;
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // Had the writer removed the node, opening the path would have created a regular file.
  EXPECT_TRUE(S_ISCHR(info.st_mode));
}

// The size starts from the 10 bytes already there and grows by 6 to 16. The footer is still
// written at the end, although no header was.
TEST_F(FileLogWriterTest, AppendingToANonEmptyFileWritesNoHeader) {
  const std::string path = dir_.file("append.asc");
  ASSERT_TRUE(WriteFile(path, "0123456789"));
  RecordingLogWriter* inner = makeInner();
  {
    FileLogWriter writer(Str(path.c_str()), inner, true, nullptr);
    EXPECT_EQ(inner->headers, 0);
    EXPECT_EQ(writer.getBytesInFile(), 10u);
    writer.write(&entry_, nullptr);
    EXPECT_EQ(writer.getBytesInFile(), 16u);
  }
  EXPECT_EQ(ReadFile(path), "0123456789entry\nF\n");
}

// Append mode decides on the header by size: with nothing in the file yet, it starts like a new
// one.
TEST_F(FileLogWriterTest, AppendingToAMissingOrEmptyFileWritesTheHeader) {
  const std::string missing = dir_.file("missing.asc");
  const std::string empty = dir_.file("empty.asc");
  ASSERT_TRUE(WriteFile(empty, ""));
  for (const std::string& path : {missing, empty}) {
    SCOPED_TRACE(path);
    RecordingLogWriter* inner = makeInner();
    { FileLogWriter writer(Str(path.c_str()), inner, true, nullptr); }
    EXPECT_EQ(ReadFile(path), "H\nF\n");
  }
}

// An empty name is no failure: the writer is merely not valid, writes return 0 and the inner
// writer is not called.
TEST_F(FileLogWriterTest, EmptyNameOpensNothing) {
  RecordingLogWriter* inner = makeInner();
  FileLogWriter writer(Str(), inner, false, nullptr);
  EXPECT_FALSE(writer.valid());
  EXPECT_EQ(inner->headers, 0);
  EXPECT_EQ(writer.write(&entry_, nullptr), 0u);
  EXPECT_TRUE(inner->calls.empty());
  EXPECT_FALSE(writer.hasFailed());
}

// The inner writer is released with the FileLogWriter, but the stream is not closed, so the later
// printf still arrives after the footer.
TEST_F(FileLogWriterTest, StandardOutputWriterWritesHeaderAndFooterAndLeavesItOpen) {
  StdoutCapture capture(dir_.file("stdout.txt"));
  RecordingLogWriter* inner = makeInner();
  {
    FileLogWriter writer(stdout, inner);
    EXPECT_EQ(inner->headers, 1);
    EXPECT_EQ(writer.getFilename().length(), 0u);
    writer.write(&entry_, nullptr);
  }
  EXPECT_EQ(deletions_, 1);
  std::printf("still usable\n");
  EXPECT_EQ(capture.finish(), "H\nentry\nF\nstill usable\n");
}

// An explicit close ends the output; the rejected write and the destructor add nothing after the
// footer.
TEST_F(FileLogWriterTest, StandardOutputCloseWritesTheFooterOnce) {
  StdoutCapture capture(dir_.file("stdout.txt"));
  RecordingLogWriter* inner = makeInner();
  {
    FileLogWriter writer(stdout, inner);
    writer.close();
    EXPECT_FALSE(writer.valid());
    EXPECT_EQ(writer.write(&entry_, nullptr), 0u);
  }
  EXPECT_EQ(capture.finish(), "H\nF\n");
}

TEST_F(FileLogWriterTest, FlushPerCycleFlushesOnlyAfterBytesWereWritten) {
  const std::string path = dir_.file("cycle.asc");
  RecordingLogWriter* inner = makeInner();
  FileLogWriter writer(Str(path.c_str()), inner, false, nullptr);
  writer.setFlushFreq(FileLogWriter::FLUSH_PER_CYCLE);
  // Bytes reach the stream's buffer but the inner writer reports none: no flush is due.
  inner->reportedBytes = 0;
  writer.write(&entry_, nullptr);
  writer.endCycle();
  EXPECT_EQ(ReadFile(path), "");
  // With -1 the recorder's write counts as output again. It is endCycle, not the write, that then
  // flushes, and the bytes held back earlier go out too.
  inner->reportedBytes = -1;
  writer.write(&entry_, nullptr);
  EXPECT_EQ(ReadFile(path), "");
  writer.endCycle();
  EXPECT_EQ(ReadFile(path), "H\nentry\nentry\n");
  // The end of a cycle is used for flushing and is not passed to the inner writer.
  EXPECT_EQ(inner->endCycles, 0);
}

// No flush frequency is set, so this is the default: reading the file by name shows nothing until
// close flushes header, entry and footer together.
TEST_F(FileLogWriterTest, FlushOnceKeepsBytesBufferedUntilClose) {
  const std::string path = dir_.file("once.asc");
  FileLogWriter writer(Str(path.c_str()), makeInner(), false, nullptr);
  writer.write(&entry_, nullptr);
  writer.endCycle();
  EXPECT_EQ(ReadFile(path), "");
  writer.close();
  EXPECT_EQ(ReadFile(path), "H\nentry\nF\n");
}

TEST_F(FileLogWriterTest, FlushPerWriteFlushesEveryWrite) {
  const std::string path = dir_.file("write.asc");
  FileLogWriter writer(Str(path.c_str()), makeInner(), false, nullptr);
  writer.setFlushFreq(FileLogWriter::FLUSH_PER_WRITE);
  writer.write(&entry_, nullptr);
  // The writer is still open, so the header and entry can be here only because the write flushed
  // them; the footer has yet to come.
  EXPECT_EQ(ReadFile(path), "H\nentry\n");
}

TEST_F(FileLogWriterTest, ResetInputsIsForwarded) {
  RecordingLogWriter* inner = makeInner();
  FileLogWriter writer(Str(dir_.file("r.asc").c_str()), inner, false, nullptr);
  writer.resetInputs();
  EXPECT_EQ(inner->resets, 1);
  // A direct writeFooter does nothing and returns 0; the inner footer is left to the closing of
  // the file.
  EXPECT_EQ(writer.writeFooter(), 0u);
  EXPECT_EQ(inner->footers, 0);
}

TEST_F(FileLogWriterTest, ResetFilenameFinishesTheOldFileAndStartsTheNewOne) {
  const std::string first = dir_.file("first.asc");
  const std::string second = dir_.file("second.asc");
  std::vector<std::string> encoded;
  int encoderDeletions = 0;
  {
    FileLogWriter writer(Str(first.c_str()), makeInner(), false,
                         new RecordingEncoder(true, &encoded, &encoderDeletions));
    writer.write(&entry_, nullptr);
    // Changing the name closes the first file with its footer and encodes it before the second is
    // opened with a header of its own. The entry count restarts at 0, while inner writer and
    // encoder are kept for both files.
    writer.resetFilename(Str(second.c_str()));
    EXPECT_EQ(writer.getFilename(), second.c_str());
    EXPECT_EQ(writer.getEntriesWritten(), 0u);
    writer.write(&entry_, nullptr);
  }
  EXPECT_EQ(ReadFile(first), "H\nentry\nF\n");
  EXPECT_EQ(ReadFile(second), "H\nentry\nF\n");
  EXPECT_EQ(encoded, (std::vector<std::string>{first, second}));
  EXPECT_EQ(encoderDeletions, 1);
}

TEST_F(FileLogWriterTest, EncoderRunsOnceOnTheClosedFile) {
  const std::string path = dir_.file("track.kml");
  std::vector<std::string> encoded;
  int encoderDeletions = 0;
  {
    FileLogWriter writer(Str(path.c_str()), makeInner(), false,
                         new RecordingEncoder(true, &encoded, &encoderDeletions));
    writer.close();
    ASSERT_EQ(encoded.size(), 1u);
    // The encoder is called with the name of a file that is complete, footer included. The
    // destructor that follows must not encode it again.
    EXPECT_EQ(ReadFile(encoded[0]), "H\nF\n");
  }
  EXPECT_EQ(encoded.size(), 1u);
  EXPECT_EQ(encoderDeletions, 1);
}

TEST_F(FileLogWriterTest, FailedEncodingIsPrintedAndTheFileStays) {
  const std::string path = dir_.file("track.kml");
  std::vector<std::string> encoded;
  int encoderDeletions = 0;
  // The capture encloses the writer's scope, because encoding happens in the destructor and its
  // error is printed there.
  StdoutCapture capture(dir_.file("stdout.txt"));
  {
    FileLogWriter writer(Str(path.c_str()), makeInner(), false,
                         new RecordingEncoder(false, &encoded, &encoderDeletions));
  }
  EXPECT_EQ(capture.finish(), "Error encoding " + path + "\n");
  EXPECT_EQ(ReadFile(path), "H\nF\n");
}

// The directory does not exist, so opening fails. Later writes and the close are ignored: no
// header, entry or footer reaches the inner writer, the encoder is not run, and the failure is
// reported just once.
TEST_F(FileLogWriterTest, FileThatCannotBeCreatedIsReportedOnce) {
  const std::string path = dir_.file("no-such-dir/out.asc");
  RecordingLogWriter* inner = makeInner();
  std::vector<std::string> encoded;
  int encoderDeletions = 0;
  {
    FileLogWriter writer(Str(path.c_str()), inner, false,
                         new RecordingEncoder(true, &encoded, &encoderDeletions));
    EXPECT_FALSE(writer.valid());
    EXPECT_TRUE(writer.hasFailed());
    EXPECT_TRUE(FileLogWriter::AnyFailed());
    EXPECT_EQ(inner->headers, 0);
    EXPECT_EQ(writer.write(&entry_, nullptr), 0u);
    EXPECT_EQ(writer.write(&entry_, nullptr), 0u);
    EXPECT_TRUE(inner->calls.empty());
    writer.close();
    EXPECT_EQ(inner->footers, 0);
  }
  EXPECT_TRUE(encoded.empty());
  const std::vector<Message> messages = DrainWriterMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text,
            "Could not create output file " + path + ": No such file or directory");
  EXPECT_EQ(messages[0].severity, Syslog::ERROR);
}

TEST_F(FileLogWriterTest, OpenReportsWhetherTheFileWasCreated) {
  FileLogWriter writer(Str(), makeInner(), false, nullptr);
  EXPECT_FALSE(writer.open(dir_.file("missing/x.asc").c_str(), false));
  EXPECT_TRUE(writer.hasFailed());
  EXPECT_TRUE(writer.open(dir_.file("x.asc").c_str(), false));
  EXPECT_FALSE(writer.hasFailed());
  // A successful open clears the writer's own failure, but AnyFailed remembers the earlier one
  // until ClearAnyFailed is called.
  EXPECT_TRUE(FileLogWriter::AnyFailed());
  EXPECT_EQ(DrainWriterMessages().size(), 1u);
}

TEST_F(FileLogWriterTest, FullDeviceIsReportedOnceAsAWriteFailure) {
  // Appending, so that the device node is never removed.
  RecordingLogWriter* inner = makeInner();
  inner->payload = std::string(1000, 'x');
  {
    FileLogWriter writer(Str("/dev/full"), inner, true, nullptr);
    ASSERT_TRUE(writer.valid());
    // Writes to the full device fail with "No space left on device" when the buffer is flushed. 50
    // entries of 1000 bytes plus the close give many chances to fail, yet one message is expected.
    for (int i = 0; i < 50; ++i) writer.write(&entry_, nullptr);
    writer.close();
    EXPECT_TRUE(writer.hasFailed());
  }
  EXPECT_TRUE(FileLogWriter::AnyFailed());
  EXPECT_TRUE(FileExists("/dev/full"));
  const std::vector<Message> messages = DrainWriterMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "Could not write output file /dev/full: No space left on device");
  EXPECT_EQ(messages[0].severity, Syslog::ERROR);
}

TEST_F(FileLogWriterTest, FailedStandardOutputIsReportedByThatName) {
  // A handle on the full device stands in for a standard output that cannot be written; being
  // no standard stream, it is closed by the writer.
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  RecordingLogWriter* inner = makeInner();
  // A single entry of 10000 bytes makes the failure visible right after write, before anything is
  // closed.
  inner->payload = std::string(10000, 'x');
  {
    FileLogWriter writer(full, inner);
    writer.write(&entry_, nullptr);
    EXPECT_TRUE(writer.hasFailed());
  }
  const std::vector<Message> messages = DrainWriterMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text,
            "Could not write output file standard output: No space left on device");
}

TEST_F(FileLogWriterTest, FailureAtTheFinalFlushIsReported) {
  // Everything fits the stream's buffer: only the flush on close meets the full device.
  RecordingLogWriter* inner = makeInner();
  {
    FileLogWriter writer(Str("/dev/full"), inner, true, nullptr);
    writer.write(&entry_, nullptr);
    // At this point a few bytes are merely buffered, so no error can be known yet; the message
    // comes from the destructor.
    EXPECT_FALSE(writer.hasFailed());
  }
  const std::vector<Message> messages = DrainWriterMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "Could not write output file /dev/full: No space left on device");
}

TEST_F(FileLogWriterTest, FailedFileIsNotEncoded) {
  std::vector<std::string> encoded;
  int encoderDeletions = 0;
  {
    FileLogWriter writer(Str("/dev/full"), makeInner(), true,
                         new RecordingEncoder(true, &encoded, &encoderDeletions));
    // Flushing on each write brings the failure out before the close, and the encoder must then be
    // skipped.
    writer.setFlushFreq(FileLogWriter::FLUSH_PER_WRITE);
    writer.write(&entry_, nullptr);
    EXPECT_TRUE(writer.hasFailed());
  }
  EXPECT_TRUE(encoded.empty());
}

TEST_F(FileLogWriterTest, FlushPerWriteReportsTheFirstFailedFlush) {
  RecordingLogWriter* inner = makeInner();
  FileLogWriter writer(Str("/dev/full"), inner, true, nullptr);
  writer.setFlushFreq(FileLogWriter::FLUSH_PER_WRITE);
  writer.write(&entry_, nullptr);
  EXPECT_TRUE(writer.hasFailed());
  // The second write and the close meet a writer that has already failed and must not queue
  // another message.
  writer.write(&entry_, nullptr);
  writer.close();
  EXPECT_EQ(DrainWriterMessages().size(), 1u);
}

// Exit statuses of the file-size limit child.
enum ChildResult {
  CHILD_OK = 0,
  // Starts at 10 to stay clear of 0 for success and of 1, which the child returns when the limit
  // cannot be set; the next ones are 11, 12 and 13.
  CHILD_NOT_FAILED = 10,
  CHILD_OTHER_FAILED,
  CHILD_WRONG_MESSAGES,
  CHILD_OTHER_FILE_WRONG,
};

// Runs in a forked child, because the limit and the ignored signal apply to the whole process and
// would disturb later tests.
int RunUnderFileSizeLimit(const std::string& big, const std::string& small) {
  struct rlimit limit;
  limit.rlim_cur = 4096;
  limit.rlim_max = 4096;
  // Exceeding the limit raises SIGXFSZ, which by default ends the process. Ignoring it makes the
  // write fail with "File too large" instead, which is the error under test.
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 1;
  ::signal(SIGXFSZ, SIG_IGN);
  // Drops messages the child inherited from the parent's queue, since exactly one is expected
  // below.
  LogQueue::FlushQueues(true);
  TestLogEntry entry;
  auto* bigInner = new RecordingLogWriter();
  bigInner->payload = std::string(100, 'b');
  auto* smallInner = new RecordingLogWriter();
  smallInner->payload = "s\n";
  FileLogWriter bigFile(Str(big.c_str()), bigInner, false, nullptr);
  FileLogWriter smallFile(Str(small.c_str()), smallInner, false, nullptr);
  // The writes alternate so that the small file goes on after the big one has failed: 200 times
  // 100 bytes pass the limit of 4096, while 200 times 2 make 400 and stay below it.
  for (int i = 0; i < 200; ++i) {
    bigFile.write(&entry, nullptr);
    smallFile.write(&entry, nullptr);
  }
  bigFile.close();
  smallFile.close();
  if (!bigFile.hasFailed()) return CHILD_NOT_FAILED;
  if (smallFile.hasFailed()) return CHILD_OTHER_FAILED;
  const std::vector<Message> messages = DrainWriterMessages();
  if (messages.size() != 1 ||
      messages[0].text != "Could not write output file " + big + ": File too large" ||
      messages[0].severity != Syslog::ERROR) {
    return CHILD_WRONG_MESSAGES;
  }
  std::string expected;
  // Neither header nor footer was given to this recorder, so the file holds the entries alone.
  for (int i = 0; i < 200; ++i) expected += "s\n";
  if (ReadFile(small) != expected) return CHILD_OTHER_FILE_WRONG;
  return CHILD_OK;
}

TEST_F(FileLogWriterTest, FileSizeLimitIsReportedAndOtherFilesGoOn) {
  const std::string big = dir_.file("big.asc");
  const std::string small = dir_.file("small.asc");
  // Flushes all streams before the fork, so that the child does not get a copy of pending output
  // that could be written twice.
  std::fflush(nullptr);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // Leaving by _exit skips the fixture's destructors and the rest of the test run, which belong to
  // the parent.
  if (child == 0) ::_exit(RunUnderFileSizeLimit(big, small));
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), CHILD_OK);
  struct stat info;
  ASSERT_EQ(::stat(big.c_str(), &info), 0);
  // The file is filled exactly to the limit: 40 whole entries make 4000 bytes and 96 bytes of the
  // next one still fit.
  EXPECT_EQ(info.st_size, 4096);
}

}  // namespace
