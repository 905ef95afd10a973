// The progress line of a long conversion: when it appears, what it says, that it is cleared and
// makes way for messages, and, with the program itself, that it is drawn on a terminal and
// never into a pipe.
#include "driver/ProgressLine.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "driver/ProgressPausingLogWriter.h"
#include "support/RecordingLogWriter.h"
#include "support/TempDir.h"
#include "support/TestLogEntry.h"

namespace {

using testing_support::ReadFile;
using testing_support::RecordingLogWriter;
using testing_support::TempDir;
using testing_support::TestLogEntry;

// A progress line on a memory stream, with a clock the test sets.
class Drawn {
public:
  explicit Drawn(bool enabled = true, size_t width = 60)
      : stream_(open_memstream(&buffer_, &size_)),
        line_(stream_, enabled, [this] { return now; }, width) {}
  ~Drawn() {
    line_.clear();  // the line's own clearing would come after the stream is gone
    std::fclose(stream_);
    std::free(buffer_);
  }
  // What was drawn since the last call.
  std::string take() {
    std::fflush(stream_);
    const std::string all(buffer_, size_);
    const std::string fresh = all.substr(taken_);
    taken_ = all.size();
    return fresh;
  }

  double now = 100.0;

private:
  char* buffer_ = nullptr;
  size_t size_ = 0;
  size_t taken_ = 0;
  FILE* stream_;

public:
  ProgressLine line_;
};

TEST(ProgressLineTest, AppearsAfterASecondAndIsRedrawnAtMostFourTimesASecond) {
  Drawn drawn;
  drawn.line_.startInput(Str("Logs/latest/slate"), 2000000);
  drawn.now = 100.5;
  drawn.line_.update(500000);
  EXPECT_EQ("", drawn.take());  // the run is younger than a second
  drawn.now = 101.0;
  drawn.line_.update(1000000);
  EXPECT_EQ("\rReading Logs/latest/slate: 50% of 2.0 MB, 1.0 MB/s", drawn.take());
  EXPECT_TRUE(drawn.line_.shown());
  drawn.now = 101.2;
  drawn.line_.update(1500000);
  EXPECT_EQ("", drawn.take());  // too soon
  drawn.now = 101.25;
  drawn.line_.update(1500000);
  EXPECT_EQ("\rReading Logs/latest/slate: 75% of 2.0 MB, 1.2 MB/s", drawn.take());
}

TEST(ProgressLineTest, ShorterLineCoversTheLongerOneAndClearingBlanksIt) {
  Drawn drawn;
  drawn.line_.startInput(Str("run"), 0);  // a pipe: no size known
  drawn.now = 102.0;
  drawn.line_.update(12345678);
  const std::string first = "\rReading run: 12.3 MB, 6.2 MB/s";
  EXPECT_EQ(first, drawn.take());
  // The next input starts afresh: a shorter line is padded over the longer one.
  drawn.line_.startInput(Str("r"), 0);
  drawn.now = 102.1;
  drawn.line_.update(1000);
  EXPECT_EQ("", drawn.take());  // the input is too young for a rate
  drawn.now = 103.0;
  drawn.line_.update(1000);
  const std::string second = "Reading r: 0.0 MB, 0.0 MB/s";
  EXPECT_EQ("\r" + second + std::string(first.size() - 1 - second.size(), ' '), drawn.take());
  drawn.line_.clear();
  EXPECT_EQ("\r" + std::string(first.size() - 1, ' ') + "\r", drawn.take());
  EXPECT_FALSE(drawn.line_.shown());
  drawn.line_.clear();
  EXPECT_EQ("", drawn.take());  // nothing to clear
}

TEST(ProgressLineTest, DisabledLineDrawsNothing) {
  Drawn drawn(false);
  drawn.line_.startInput(Str("slate"), 100);
  drawn.now = 200.0;
  drawn.line_.update(50);
  drawn.line_.clear();
  EXPECT_EQ("", drawn.take());
  EXPECT_FALSE(drawn.line_.shown());
}

struct TextRow {
  const char* name;
  size_t bytesRead;
  off_t totalBytes;
  double seconds;
  size_t width;
  const char* text;
  const char* lead = ProgressLine::READING;
};

TEST(ProgressLineTest, TextFitsTheTerminal) {
  const TextRow rows[] = {
      {"slate", 250000, 1000000, 0.5, 80, "Reading slate: 25% of 1.0 MB, 0.5 MB/s"},
      // Damage is read again after a resynchronisation: the share never passes 100%.
      {"slate", 1500000, 1000000, 1.0, 80, "Reading slate: 100% of 1.0 MB, 1.5 MB/s"},
      {"slate", 0, 0, 0.0, 80, "Reading slate: 0.0 MB"},
      // A long name loses its start; the figures stay whole.
      {"/very/long/directory/Logs/latest/slate", 1000000, 4000000, 2.0, 40,
       "Reading ...ate: 25% of 4.0 MB, 0.5 MB/s"},
      {"/a/b", 1000000, 4000000, 2.0, 20, "Reading ...: 25% of"},
      // The pass that lists the variables before the conversion.
      {"slate", 500000, 1000000, 1.0, 80, "Listing the variables of slate: 50% of 1.0 MB, 0.5 MB/s",
       "Listing the variables of "},
  };
  for (const TextRow& row : rows) {
    const Str text = ProgressLine::Text(Str(row.name), row.bytesRead, row.totalBytes, row.seconds,
                                        row.width, row.lead);
    EXPECT_STREQ(row.text, text.cStr()) << row.name << " " << row.width;
    EXPECT_LT(text.length(), row.width);
  }
}

TEST(ProgressLineTest, MessagesClearTheLineBeforeTheyArePrinted) {
  Drawn drawn;
  drawn.line_.startInput(Str("slate"), 0);
  drawn.now = 101.0;
  drawn.line_.update(1000000);
  ASSERT_TRUE(drawn.line_.shown());
  drawn.take();
  auto* printer = new RecordingLogWriter();
  ProgressPausingLogWriter pausing(printer, drawn.line_);
  TestLogEntry message(LogEntry::SYSLOG_LOG_ENTRY);
  pausing.write(&message, nullptr);
  ASSERT_EQ(1u, printer->calls.size());
  EXPECT_EQ(&message, printer->calls[0].entry);
  EXPECT_FALSE(drawn.line_.shown());
  const std::string cleared = drawn.take();
  EXPECT_EQ('\r', cleared.front());
  EXPECT_EQ('\r', cleared.back());
}

// ---------------------------------------------------------------------------------------------
// The program: progress on a terminal, none into a pipe.

// The bundled example mission, fed through a named pipe in two halves a little more than a
// second apart, so that the conversion lasts long enough for the line to appear.
class SlowInput {
public:
  explicit SlowInput(const std::string& fifo) : fifo_(fifo) {
    log_ = ReadFile(std::string(KROVNAL_SOURCE_DIR) + "/examples/Logs/latest/slate");
  }
  bool valid() const { return !log_.empty() && ::mkfifo(fifo_.c_str(), 0600) == 0; }
  // Blocks until the program opens the pipe; writes the log, pausing in the middle.
  bool feed() const {
    const int fd = ::open(fifo_.c_str(), O_WRONLY);
    if (fd < 0) return false;
    const size_t half = log_.size() / 2;
    bool ok = writeAll(fd, log_.data(), half);
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));
    ok = writeAll(fd, log_.data() + half, log_.size() - half) && ok;
    return ::close(fd) == 0 && ok;
  }

private:
  static bool writeAll(int fd, const char* bytes, size_t count) {
    while (count > 0) {
      const ssize_t written = ::write(fd, bytes, count);
      if (written <= 0) return false;
      bytes += written;
      count -= size_t(written);
    }
    return true;
  }

  std::string fifo_;
  std::string log_;
};

struct Converted {
  int status = -1;
  std::string err;  // what reached standard error
};

// Runs the program on the slow input with standard error on a pseudo-terminal (`terminal`) or a
// pipe, standard output into a file of `work`.
Converted ConvertSlowly(const TempDir& work, bool terminal) {
  Converted converted;
  SlowInput input(work.file("fifo"));
  if (!input.valid()) return converted;
  int readEnd = -1;
  int writeEnd = -1;
  if (terminal) {
    struct winsize size = {};
    size.ws_col = 100;
    size.ws_row = 24;
    if (::openpty(&readEnd, &writeEnd, nullptr, nullptr, &size) != 0) return converted;
  } else {
    int ends[2];
    if (::pipe(ends) != 0) return converted;
    readEnd = ends[0];
    writeEnd = ends[1];
  }
  const std::string out = work.file("out.txt");
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int nullFd = ::open("/dev/null", O_RDONLY);
    if (outFd < 0 || nullFd < 0 || ::chdir(work.path().c_str()) != 0) _exit(126);
    ::dup2(nullFd, STDIN_FILENO);
    ::dup2(outFd, STDOUT_FILENO);
    ::dup2(writeEnd, STDERR_FILENO);
    ::close(readEnd);
    const char* argv[] = {KROVNAL_EXE, "-O", "-o", "fifo.asc", "fifo", nullptr};
    ::execv(KROVNAL_EXE, const_cast<char* const*>(argv));
    _exit(127);
  }
  ::close(writeEnd);
  std::thread feeder([&input] { input.feed(); });
  char buffer[4096];
  for (;;) {
    const ssize_t count = ::read(readEnd, buffer, sizeof buffer);
    if (count > 0) {
      converted.err.append(buffer, size_t(count));
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // the end of the pipe, or EIO once the terminal's last writer is gone
    }
  }
  feeder.join();
  ::close(readEnd);
  int status = 0;
  if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) converted.status = WEXITSTATUS(status);
  return converted;
}

TEST(ProgressLineTest, ProgramDrawsTheLineOnATerminalAndClearsIt) {
  TempDir work;
  const Converted converted = ConvertSlowly(work, true);
  ASSERT_EQ(0, converted.status) << converted.err;
  // A pipe's size is not known: the line tells the bytes read and the rate.
  const std::string& err = converted.err;
  const size_t first = err.find("\rReading fifo: ");
  ASSERT_NE(std::string::npos, first) << err;
  EXPECT_NE(std::string::npos, err.find(" MB/s", first)) << err;
  // Nothing but the line: it ends blanked out, the cursor back at the start of the line.
  EXPECT_EQ(0u, first) << err;
  const size_t lastDraw = err.rfind("\rReading fifo: ");
  const size_t clearing = err.find('\r', lastDraw + 1);
  ASSERT_NE(std::string::npos, clearing) << err;
  EXPECT_EQ("\r" + std::string(clearing - lastDraw - 1, ' ') + "\r", err.substr(clearing)) << err;
  EXPECT_EQ(std::string::npos, err.find('\n')) << err;
  // The conversion itself is complete.
  EXPECT_NE(std::string::npos, ReadFile(work.file("out.txt")).find("Krovnal done.\n"));
}

TEST(ProgressLineTest, ProgramDrawsNoLineIntoAPipe) {
  TempDir work;
  const Converted converted = ConvertSlowly(work, false);
  ASSERT_EQ(0, converted.status) << converted.err;
  EXPECT_EQ("", converted.err);
  EXPECT_NE(std::string::npos, ReadFile(work.file("out.txt")).find("Krovnal done.\n"));
}

}  // namespace
