// Runs the built program on small binary logs in a scratch directory and compares every file it
// leaves, its standard output and its exit status with expectations written out here. The logs
// are encoded by hand below, independently of the program's own encoders, and the expected texts
// are spelled out line by line.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace {

using testing_support::FileExists;
using testing_support::Entries;
using testing_support::ProgramResult;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::TempDir;
using testing_support::WithoutMessageTimes;
using testing_support::WithoutSummary;
using testing_support::WriteFile;

// ---------------------------------------------------------------------------------------------
// Hand encoding of the binary log format.

const int64_t MICROS = 1000000;

// A time in microseconds since 1970.
constexpr int64_t At(int64_t seconds, int64_t micros) { return seconds * MICROS + micros; }

const int64_t C0 = At(1600000000, 250000);  // 2020-09-13T12:26:40.25Z
const int64_t C1 = At(1600000100, 250000);  // 2020-09-13T12:28:20.25Z
const int64_t C2 = At(1600000200, 250000);  // 2020-09-13T12:30:00.25Z
const int64_t C3 = At(1600000300, 250000);  // 2020-09-13T12:31:40.25Z

// The values are multiples of four because they are put unshifted into bits 2 to 4 of a syslog
// record's tag.
enum Severity { DEBUG = 0, INFO = 4, ERROR = 8, IMPORTANT = 12, CRITICAL = 16, FAULT = 20 };

// Compact unsigned 16-bit integer: 1 byte up to 127, 2 bytes up to 16383, else 3.
void PutCompact16(std::string& out, unsigned value) {
  // The low bits of the first byte tell the length: 0 for one byte, 01 for two, 11 for three. The
  // value 10 becomes the single byte 0x14.
  if (value < 128) {
    out += static_cast<char>(value << 1);
  } else if (value < 16384) {
    // 300 gives 300 * 4 + 1 = 1201 = 0x04B1, written low byte first as B1 04. The largest value
    // here, 16383, gives 65533 and still fits two bytes.
    const unsigned word = (value << 2) | 1;
    out += static_cast<char>(word & 0xFF);
    out += static_cast<char>(word >> 8);
  } else {
    // The marker byte 3 carries no part of the value, which follows whole in two bytes. Values
    // above 65535 do not fit.
    out += static_cast<char>(3);
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
  }
}

// Compact signed 64-bit integer: k bytes with a prefix of k-1 one-bits and a zero-bit.
void PutCompact64(std::string& out, int64_t value) {
  for (int k = 1; k <= 8; ++k) {
    // k bytes have 8k bits, of which k mark the length, leaving 7k for a signed value. One byte
    // therefore holds -64 to 63, two bytes -8192 to 8191.
    const int64_t limit = int64_t(1) << (7 * k - 1);
    if (value >= -limit && value < limit) {
      // Half a second with a value gives the field 1000001, which needs k = 3: shifted by 3 and
      // joined with the prefix 011 it is 0x7A120B, written 0B 12 7A. The cast to unsigned keeps
      // the shift of a negative value well defined.
      const uint64_t word = (static_cast<uint64_t>(value) << k) | ((uint64_t(1) << (k - 1)) - 1);
      for (int i = 0; i < k; ++i) out += static_cast<char>((word >> (8 * i)) & 0xFF);
      return;
    }
  }
  // Values beyond 55 bits plus sign get a first byte of eight one-bits and then all 64 bits, low
  // byte first.
  out += static_cast<char>(0xFF);
  const uint64_t word = static_cast<uint64_t>(value);
  for (int i = 0; i < 8; ++i) out += static_cast<char>((word >> (8 * i)) & 0xFF);
}

// Whole seconds (rounded down) and the microseconds left of a span.
void Split(int64_t span, int64_t& seconds, int64_t& micros) {
  seconds = span / MICROS;
  micros = span % MICROS;
  // C++ division rounds toward zero, so a negative span needs correcting. For -250000 it gives 0
  // and -250000, which become -1 second and 750000 microseconds; the microseconds thus stay
  // between 0 and 999999.
  if (micros < 0) {
    --seconds;
    micros += MICROS;
  }
}

int64_t MicroField(int64_t span) {
  int64_t seconds, micros;
  Split(span, seconds, micros);
  // The seconds sit above 20 bits of microseconds, which is enough as 999999 is below 1048576. A
  // span of 1.5 s gives 1048576 + 500000 = 1548576, not 1500000.
  return seconds * (int64_t(1) << 20) + micros;
}

int64_t MilliField(int64_t span) {
  int64_t seconds, micros;
  Split(span, seconds, micros);
  // Here the fraction counts units of 1024 microseconds in 10 bits, and bit 9 rounds it to the
  // nearest unit: 250000 gives 244, and 999999 gives 976 + 1 = 977, still below 1024.
  return seconds * 1024 + (micros >> 10) + ((micros >> 9) & 1);
}

std::string Hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value);
  return text;
}

// A binary log composed record by record; timed records are coded against the last cycle.
class HandLog {
public:
  HandLog& version() { return line("*v 0008"); }
  HandLog& name(unsigned code, const std::string& name) {
    return line("*n code=" + Hex4(code) + " name=\"" + name + "\"");
  }
  HandLog& element(unsigned code, const std::string& name) {
    return line("*e code=" + Hex4(code) + " elementURI=\"" + name + "\" type=00");
  }
  // A writer of an element in meters, DOUBLE8, micro precision.
  HandLog& accessor(unsigned code, unsigned owner, unsigned element) {
    return line("*a code=" + Hex4(code) + " owner=" + Hex4(owner) + " element=" + Hex4(element) +
                " universal=3FFF unitName=\"meter\" type=1F size=0008 fl=01");
  }
  HandLog& cycle(int64_t when) {
    // Later records store only their distance from this time, so a cycle has to come before the
    // records it times.
    base_ = when;
    int64_t seconds, micros;
    Split(when, seconds, micros);
    // The same packing as in MicroField, cut to seven bytes after the zero tag and written low
    // byte first. C0 packs to 0x5F5E10003D090 and is written 90 D0 03 00 E1 F5 05.
    const uint64_t packed = (static_cast<uint64_t>(seconds) << 20) + static_cast<uint64_t>(micros);
    bytes_ += '\0';
    for (int i = 0; i < 7; ++i) bytes_ += static_cast<char>((packed >> (8 * i)) & 0xFF);
    return *this;
  }
  HandLog& data(unsigned code, bool best, int64_t when, double value) {
    // The tag holds the accessor code above three low bits: 2 for a data record, plus 4 for the
    // best value, which the text shows as "==>" instead of "-->". Accessor 1 with the best value
    // gives 14, written 0x1C.
    PutCompact16(bytes_, code * 8 | (best ? 4 : 0) | 2);
    // The lowest bit of the time field tells whether a value follows: 1 here, 0 in same(), where
    // the reader has to repeat the accessor's last value.
    PutCompact64(bytes_, 2 * MicroField(when - base_) + 1);
    uint64_t bits;
    // Copies the bits of the number as they are; the loop then writes them low byte first,
    // whatever the byte order of the machine.
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i) bytes_ += static_cast<char>((bits >> (8 * i)) & 0xFF);
    return *this;
  }
  // A record of an unchanged value.
  HandLog& same(unsigned code, int64_t when) {
    // For accessor 1 the tag is 10, written 0x14. With a span of 21 microseconds the time field is
    // 42, written 0x54, so the whole record is two bytes.
    PutCompact16(bytes_, code * 8 | 2);
    PutCompact64(bytes_, 2 * MicroField(when - base_));
    return *this;
  }
  HandLog& syslog(unsigned facility, Severity severity, int64_t when, const std::string& text) {
    // The facility is the code of a name and sits above the five low bits: name 1 with ERROR gives
    // 32 + 8 + 3 = 43.
    PutCompact16(bytes_, facility * 32 | severity | 3);
    PutCompact64(bytes_, 2 * MilliField(when - base_) + 1);
    // The text has no closing zero; its length, written first, is what ends it.
    PutCompact16(bytes_, static_cast<unsigned>(text.size()));
    bytes_ += text;
    return *this;
  }
  // A mission run event: loop number, 0 stopped, -1 preempted.
  HandLog& run(unsigned actor, int64_t when, int loop) {
    PutCompact16(bytes_, 12 | actor * 16);
    PutCompact64(bytes_, 2 * MilliField(when - base_) + 1);
    bytes_ += static_cast<char>(4);
    // The loop number takes three bytes in two's complement, low byte first, so -1 is written FF
    // FF FF.
    const unsigned word = static_cast<unsigned>(loop);
    for (int i = 0; i < 3; ++i) bytes_ += static_cast<char>((word >> (8 * i)) & 0xFF);
    return *this;
  }
  // Adds bytes without touching the time base: records added after a raw cycle are still coded
  // against the last cycle() call.
  HandLog& raw(const std::string& bytes) {
    bytes_ += bytes;
    return *this;
  }

  const std::string& bytes() const { return bytes_; }
  size_t size() const { return bytes_.size(); }

private:
  HandLog& line(const std::string& text) {
    bytes_ += text + "\n";
    return *this;
  }

  std::string bytes_;
  // Until the first cycle() times are coded against 1970, so a log that leaves its cycles to
  // another file must still start its own records with one.
  int64_t base_ = 0;
};

// ---------------------------------------------------------------------------------------------
// The logs of the tests and their renderings.

// Nav (name 1) writes its depth (accessor 1) and speed (accessor 2); Mission is name 2.
HandLog& DiveDirectory(HandLog& log) {
  // Works on the caller's log and returns it, so that calls can be chained and the directory used
  // alone, in front of records or in a file of its own.
  return log.version()
      .name(1, "Nav")
      .name(2, "Mission")
      .element(0x12, "Nav.depth")
      .element(0x13, "Nav.speed")
      .accessor(1, 1, 0x12)
      .accessor(2, 1, 0x13);
}

HandLog& DiveRecords(HandLog& log) {
  // The records cover the cases the outputs must tell apart: best and ordinary values, an
  // unchanged value, and syslog texts of two severities. The speed comes only in the first cycle,
  // and the depth comes in all three.
  return log.cycle(C0)
      .data(1, true, C0 + 500000, 12.5)
      .data(2, false, C0 + 500000, 1.5)
      .syslog(1, INFO, C0 + 2 * MICROS, "hi")
      .cycle(C1)
      .same(1, C1 + 250000)
      .syslog(1, ERROR, C1 + MICROS, "low battery")
      .cycle(C2)
      .data(1, true, C2 + 500000, 13.25);
}

std::string DiveLog() {
  HandLog log;
  return DiveRecords(DiveDirectory(log)).bytes();
}

// The rendering is not a copy of the log: codes of names and elements lose their leading zeros,
// while accessor records keep most of their text but show fl=01 as rw=01 and drop the type and
// size of nothing else.
const char* const DIVE_DIRECTORY_TEXT =
    "VERSION 8\n"
    "NAME 1 Nav\n"
    "NAME 2 Mission\n"
    "ELEMENT 12 Nav.depth\n"
    "ELEMENT 13 Nav.speed\n"
    "ACCESSOR <a code=0001 owner=0001 element=0012 universal=3FFF unitName=\"meter\" type=1F "
    "size=0008 rw=01\n"
    "ACCESSOR <a code=0002 owner=0001 element=0013 universal=3FFF unitName=\"meter\" type=1F "
    "size=0008 rw=01\n";

// Cycle starts and data show five decimals of the second, syslog texts three. The record of
// 12:28:20.5 holds no value in the log; its 12.5 is repeated from the first cycle, and it has the
// plain arrow because same() never marks a best value.
const char* const DIVE_RECORDS_TEXT =
    "2020-09-13T12:26:40.25000Z,1600000000.25000 started cycle\n"
    "2020-09-13T12:26:40.75000Z,1600000000.75000 Nav==>Nav.depth=12.500000 m\n"
    "2020-09-13T12:26:40.75000Z,1600000000.75000 Nav-->Nav.speed=1.500000 m\n"
    "2020-09-13T12:26:42.250Z,1600000002.250 [Nav](INFO): hi\n"
    "2020-09-13T12:28:20.25000Z,1600000100.25000 started cycle\n"
    "2020-09-13T12:28:20.50000Z,1600000100.50000 Nav-->Nav.depth=12.500000 m\n"
    "2020-09-13T12:28:21.250Z,1600000101.250 [Nav](ERROR): low battery\n"
    "2020-09-13T12:30:00.25000Z,1600000200.25000 started cycle\n"
    "2020-09-13T12:30:00.75000Z,1600000200.75000 Nav==>Nav.depth=13.250000 m\n";

const char* const DIVE_SYSLOG_TEXT =
    "2020-09-13T12:26:42.250Z,1600000002.250 [Nav](INFO): hi\n"
    "2020-09-13T12:28:21.250Z,1600000101.250 [Nav](ERROR): low battery\n";

// First and last record of the dive log, as they appear in dated names.
const std::string DIVE_DATES = "202009131226_202009131230";

std::string DiveText() { return std::string(DIVE_DIRECTORY_TEXT) + DIVE_RECORDS_TEXT; }

// One element Nav.depth (accessor 1 of Nav, name 1).
HandLog& DepthDirectory(HandLog& log) {
  return log.version().name(1, "Nav").element(0x12, "Nav.depth").accessor(1, 1, 0x12);
}

const char* const DEPTH_DIRECTORY_TEXT =
    "VERSION 8\n"
    "NAME 1 Nav\n"
    "ELEMENT 12 Nav.depth\n"
    "ACCESSOR <a code=0001 owner=0001 element=0012 universal=3FFF unitName=\"meter\" type=1F "
    "size=0008 rw=01\n";

// ---------------------------------------------------------------------------------------------
// Running the program.

// The program's result, each message's time stamp removed from its standard output, and the
// summary that ends a run taken out into `summary` (checked by the tests about it).
ProgramResult RunWithoutTimes(const std::string& workDir, const std::vector<std::string>& args,
                              std::string* summary = nullptr) {
  ProgramResult result = RunProgram(workDir, args);
  result.out = WithoutSummary(WithoutMessageTimes(result.out), summary);
  return result;
}

std::string LinkTarget(const std::string& path) {
  char buffer[512];
  const ssize_t length = readlink(path.c_str(), buffer, sizeof buffer);
  // The marker text keeps "not a link" apart from a real target in failure output.
  return length < 0 ? std::string("<no link>") : std::string(buffer, size_t(length));
}

// Standard output of a run over one input that reads it and saves `saved`.
std::string ReadAndSaved(const std::string& input, const std::vector<std::string>& saved) {
  // The version message appears only when the log itself holds a version record. For runs that
  // rename nothing `saved` is empty, as the "Saved" line reports a renaming.
  std::string out = "[krovnal](INFO): Reading data from " + input + "\n" +
                    "[krovnal](DEBUG): Got version 8 from " + input + "\n";
  for (const std::string& name : saved) out += "[krovnal](INFO): Saved " + name + "\n";
  return out + "Krovnal done.\n";
}

class EndToEndTest : public ::testing::Test {
protected:
  void Put(const std::string& name, const std::string& bytes) {
    // A fatal check in a helper leaves only the helper, so a test goes on after a failed write;
    // the file's name in the message tells which one it was.
    ASSERT_TRUE(WriteFile(work_.file(name), bytes)) << name;
  }
  std::string Get(const std::string& name) const { return ReadFile(work_.file(name)); }
  ProgramResult Krovnal(const std::vector<std::string>& args) {
    // The scratch directory is the program's working directory, so the plain names in arguments
    // and messages refer to files made with Put().
    return RunWithoutTimes(work_.path(), args, &summary_);
  }

  TempDir work_;
  std::string summary_;  // of the last run
};

// ---------------------------------------------------------------------------------------------
// Default run, dated names and links.

TEST_F(EndToEndTest, DefaultInputAndOutputWithDatedName) {
  ASSERT_EQ(0, mkdir(work_.file("Logs").c_str(), 0755));
  ASSERT_EQ(0, mkdir(work_.file("Logs/latest").c_str(), 0755));
  Put("Logs/latest/slate", DiveLog());
  // No output option: the text rendering of the default input; -S only concerns the syslog output.
  const ProgramResult result = Krovnal({"-S", "d"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ("", result.err);
  const std::string dated = "Logs/latest/" + DIVE_DATES + ".asc";
  EXPECT_EQ(ReadAndSaved("Logs/latest/slate", {dated}), result.out);
  // The undated slate.asc must be gone and the input still there under its own name.
  EXPECT_EQ((std::vector<std::string>{DIVE_DATES + ".asc", "slate"}),
            Entries(work_.file("Logs/latest")));
  EXPECT_EQ(DiveText(), Get(dated));
}

TEST_F(EndToEndTest, LinkLeavesTheUndatedNamePointingAtTheDatedFile) {
  ASSERT_EQ(0, mkdir(work_.file("Logs").c_str(), 0755));
  ASSERT_EQ(0, mkdir(work_.file("Logs/latest").c_str(), 0755));
  Put("Logs/latest/slate", DiveLog());
  const ProgramResult result = Krovnal({"-y"});
  EXPECT_EQ(0, result.status);
  const std::string dated = "Logs/latest/" + DIVE_DATES + ".asc";
  EXPECT_EQ(
      "[krovnal](INFO): Reading data from Logs/latest/slate\n"
      "[krovnal](DEBUG): Got version 8 from Logs/latest/slate\n"
      "[krovnal](INFO): Saved " + dated + "\n"
      "[krovnal](INFO): Symlink: Logs/latest/slate.asc\n"
      "Krovnal done.\n",
      result.out);
  // The link's target has no directory part, since it is resolved from Logs/latest, where the link
  // itself lies.
  EXPECT_EQ(DIVE_DATES + ".asc", LinkTarget(work_.file("Logs/latest/slate.asc")));
  EXPECT_EQ(DiveText(), Get("Logs/latest/slate.asc"));
}

TEST_F(EndToEndTest, SecondRunRemovesTheDatedFileOfTheFirst) {
  Put("dive", DiveLog());
  ASSERT_EQ(0, Krovnal({"-a", "dive"}).status);
  // The same log cut after its second cycle: same first time, another last time.
  HandLog shorter;
  // The first run left a file ending in 202009131230. This log ends at the cycle of 12:28:20.25,
  // so the second run makes one ending in 1228, and the older one has to go because prefix and
  // extension match.
  DiveDirectory(shorter).cycle(C0).data(1, true, C0 + 500000, 12.5).cycle(C1);
  Put("dive", shorter.bytes());
  Put("dive_202009131226_202009131229.log", "kept: other extension");
  Put("dive_202009131227_202009131229.asc", "kept: other first time");
  const ProgramResult result = Krovnal({"-a", "dive"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ((std::vector<std::string>{"dive", "dive_202009131226_202009131228.asc",
                                      "dive_202009131226_202009131229.log",
                                      "dive_202009131227_202009131229.asc"}),
            Entries(work_.path()));
  EXPECT_EQ(std::string(DIVE_DIRECTORY_TEXT) +
                "2020-09-13T12:26:40.25000Z,1600000000.25000 started cycle\n"
                "2020-09-13T12:26:40.75000Z,1600000000.75000 Nav==>Nav.depth=12.500000 m\n"
                "2020-09-13T12:28:20.25000Z,1600000100.25000 started cycle\n",
            Get("dive_202009131226_202009131228.asc"));
}

TEST_F(EndToEndTest, UndatedNamesWithO) {
  Put("dive", DiveLog());
  const ProgramResult result = Krovnal({"-O", "-al", "dive"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(ReadAndSaved("dive", {}), result.out);
  // Without dates nothing is renamed, so both names are the input's name plus the extension.
  EXPECT_EQ((std::vector<std::string>{"dive", "dive.asc", "dive.log"}), Entries(work_.path()));
  EXPECT_EQ(DiveText(), Get("dive.asc"));
  EXPECT_EQ(DIVE_SYSLOG_TEXT, Get("dive.log"));
  // The summary names the files as they are, one line of a text output a record.
  const std::string text = DiveText();
  const std::string syslog = DIVE_SYSLOG_TEXT;
  // The text has 7 directory lines and 9 timed ones, hence 16 records read and written; the syslog
  // output has 2. The syslog output is listed first although -al names it second.
  EXPECT_EQ("Summary:\n"
            "  Input dive: " + std::to_string(std::count(text.begin(), text.end(), '\n')) +
                " records read, 0 bytes skipped\n"
            "  Output dive.log: " + std::to_string(std::count(syslog.begin(), syslog.end(), '\n')) +
                " records written\n"
            "  Output dive.asc: " + std::to_string(std::count(text.begin(), text.end(), '\n')) +
                " records written\n"
            "  Data from 2020-09-13T12:26:40.250Z to 2020-09-13T12:30:00.750Z\n",
            summary_);
}

TEST_F(EndToEndTest, OutputNameGetsTheDates) {
  Put("dive", DiveLog());
  const ProgramResult result = Krovnal({"-o", "run.asc", "dive"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(ReadAndSaved("dive", {"run_" + DIVE_DATES + ".asc"}), result.out);
  EXPECT_EQ((std::vector<std::string>{"dive", "run_" + DIVE_DATES + ".asc"}),
            Entries(work_.path()));
  EXPECT_EQ(DiveText(), Get("run_" + DIVE_DATES + ".asc"));
}

TEST_F(EndToEndTest, OutputNameWithoutDotKeepsItsName) {
  Put("dive", DiveLog());
  const ProgramResult result = Krovnal({"-o", "run", "-l", "dive"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(ReadAndSaved("dive", {}), result.out);
  // The name has no extension to put the dates in front of, so the file stays "run" and no "Saved"
  // line is expected.
  EXPECT_EQ(DIVE_SYSLOG_TEXT, Get("run"));
}

TEST_F(EndToEndTest, StandardOutputCarriesTheTextAndNothingIsRenamed) {
  Put("dive", DiveLog());
  // The name "stdout" selects the stream instead of a file. The messages have to move to standard
  // error, or they would mix with the converted text.
  const ProgramResult result = Krovnal({"-o", "stdout", "dive"});
  EXPECT_EQ(0, result.status);
  // The text alone; the program's own messages go to standard error.
  EXPECT_EQ(DiveText(), result.out);
  std::string summary;
  EXPECT_EQ(ReadAndSaved("dive", {}), WithoutSummary(WithoutMessageTimes(result.err), &summary));
  // Every record of the log is a line of the text.
  const std::string text = DiveText();
  const std::string records = std::to_string(std::count(text.begin(), text.end(), '\n'));
  EXPECT_EQ("Summary:\n"
            "  Input dive: " + records + " records read, 0 bytes skipped\n"
            "  Output standard output: " + records + " records written\n"
            "  Data from 2020-09-13T12:26:40.250Z to 2020-09-13T12:30:00.750Z\n",
            summary);
  EXPECT_EQ((std::vector<std::string>{"dive"}), Entries(work_.path()));
}

TEST_F(EndToEndTest, QuietPrintsOnlyErrors) {
  Put("dive", DiveLog());
  ProgramResult result = Krovnal({"-q", "dive"});
  EXPECT_EQ(0, result.status);
  // Even the closing "Krovnal done." is left out, yet the file is still written and dated.
  EXPECT_EQ("", result.out);
  EXPECT_EQ(DiveText(), Get("dive_" + DIVE_DATES + ".asc"));

  // An error still gets through -q, and the status tells of the missing input as it does in a run
  // that is not quiet.
  result = Krovnal({"-q", "-o", "none.asc", "nothing"});
  EXPECT_EQ(2, result.status);
  EXPECT_EQ("[krovnal](ERROR): Could not open input nothing\n", result.out);
}

// ---------------------------------------------------------------------------------------------
// Selections.

struct SeverityRow {
  const char* letter;
  std::vector<int> lines;  // indices into SEVERITY_LINES
};

const char* const SEVERITY_LINES[] = {
    "2020-09-13T12:26:41.250Z,1600000001.250 [Nav](DEBUG): debug\n",
    "2020-09-13T12:26:42.250Z,1600000002.250 [Nav](INFO): info\n",
    "2020-09-13T12:26:43.250Z,1600000003.250 [Nav](ERROR): error\n",
    "2020-09-13T12:26:44.250Z,1600000004.250 [Nav](IMPORTANT): important\n",
    "2020-09-13T12:26:45.250Z,1600000005.250 [Nav](CRITICAL): critical\n",
    "2020-09-13T12:26:46.250Z,1600000006.250 [Nav](FAULT): fault\n",
};

// The letters d, i, e and m each take their own severity and those above it. x takes nothing.
const SeverityRow SEVERITY_ROWS[] = {
    {"x", {}},
    {"d", {0, 1, 2, 3, 4, 5}},
    {"i", {1, 2, 3, 4, 5}},
    {"e", {2, 3, 4, 5}},
    {"m", {3, 4, 5}},
    {"f", {4, 5}},  // fault and above takes critical too
    {"c", {4}},     // critical alone
};

TEST_F(EndToEndTest, SyslogOutputBySeverityLetter) {
  HandLog log;
  log.version().name(1, "Nav").cycle(C0);
  const Severity severities[] = {DEBUG, INFO, ERROR, IMPORTANT, CRITICAL, FAULT};
  const char* const texts[] = {"debug", "info", "error", "important", "critical", "fault"};
  // The texts are one second apart, so that text i carries the time 12:26:41.25 plus i seconds
  // found in SEVERITY_LINES.
  for (int i = 0; i < 6; ++i) log.syslog(1, severities[i], C0 + (i + 1) * MICROS, texts[i]);
  Put("sev", log.bytes());
  for (const SeverityRow& row : SEVERITY_ROWS) {
    SCOPED_TRACE(row.letter);
    const ProgramResult result = Krovnal({"-l", "-S", row.letter, "sev"});
    EXPECT_EQ(0, result.status);
    // The dates are the same even for x, where the file stays empty: they do not depend on which
    // severities are written.
    const std::string dated = "sev_202009131226_202009131226.log";
    EXPECT_EQ(ReadAndSaved("sev", {dated}), result.out);
    std::string expected;
    for (int line : row.lines) expected += SEVERITY_LINES[line];
    EXPECT_EQ(expected, Get(dated));
    // The rows share one directory, so this also shows that a run replaces the dated file of the
    // row before instead of adding to it.
    EXPECT_EQ((std::vector<std::string>{"sev", dated}), Entries(work_.path()));
  }
}

struct WindowRow {
  const char* start;
  const char* end;
  const char* text;
  const char* dated;
};

const WindowRow WINDOW_ROWS[] = {
    // Both bounds are taken: the records at exactly the start and at exactly the end pass.
    {"2020-09-13T12:26:40.75", "2020-09-13T12:28:20.5",
     "2020-09-13T12:26:40.75000Z,1600000000.75000 Nav==>Nav.depth=12.500000 m\n"
     "2020-09-13T12:26:40.75000Z,1600000000.75000 Nav-->Nav.speed=1.500000 m\n"
     "2020-09-13T12:26:42.250Z,1600000002.250 [Nav](INFO): hi\n"
     "2020-09-13T12:28:20.25000Z,1600000100.25000 started cycle\n"
     "2020-09-13T12:28:20.50000Z,1600000100.50000 Nav-->Nav.depth=12.500000 m\n",
     "dive_202009131226_202009131228.asc"},
    // One microsecond inside each bound leaves those records out.
    {"2020-09-13T12:26:40.750001", "2020-09-13T12:28:20.499999",
     "2020-09-13T12:26:42.250Z,1600000002.250 [Nav](INFO): hi\n"
     "2020-09-13T12:28:20.25000Z,1600000100.25000 started cycle\n",
     "dive_202009131226_202009131228.asc"},
};

TEST_F(EndToEndTest, TimeWindowBoundsAreInclusive) {
  for (const WindowRow& row : WINDOW_ROWS) {
    SCOPED_TRACE(row.start);
    // Both rows produce the same dated name, so each gets a directory of its own and cannot find
    // the other's file.
    TempDir work;
    ASSERT_TRUE(WriteFile(work.file("dive"), DiveLog()));
    const ProgramResult result =
        RunWithoutTimes(work.path(), {"-s", row.start, "-e", row.end, "dive"});
    EXPECT_EQ(0, result.status);
    EXPECT_EQ(ReadAndSaved("dive", {row.dated}), result.out);
    // Directory entries carry the time they were decoded, long after the window.
    EXPECT_EQ(row.text, ReadFile(work.file(row.dated)));
  }
}

// The events bound the selection, and both bounds pass. Values 1 and 4 lie before the start and
// after the stop and are dropped, as are the cycle start and the directory lines. A preemption
// does not end the selection: value 3 comes after it and still passes.
TEST_F(EndToEndTest, WhileTheNamedComponentRuns) {
  HandLog log;
  log.version().name(1, "Nav").name(2, "Mission").element(0x12, "Nav.depth").accessor(1, 1, 0x12)
      .cycle(C0)
      .data(1, true, C0 + 500000, 1.0)
      .run(2, C0 + MICROS, 1)
      .data(1, true, C0 + 1500000, 2.0)
      .run(2, C0 + 2 * MICROS, -1)
      .data(1, true, C0 + 2500000, 3.0)
      .run(2, C0 + 3 * MICROS, 0)
      .data(1, true, C0 + 3500000, 4.0);
  Put("mission", log.bytes());
  const ProgramResult result = Krovnal({"-r", "Mission", "mission"});
  EXPECT_EQ(0, result.status);
  const std::string dated = "mission_202009131226_202009131226.asc";
  EXPECT_EQ(ReadAndSaved("mission", {dated}), result.out);
  EXPECT_EQ(
      "2020-09-13T12:26:41.250Z,1600000001.250 [Mission] Running Loop=1\n"
      "2020-09-13T12:26:41.75000Z,1600000001.75000 Nav==>Nav.depth=2.000000 m\n"
      "2020-09-13T12:26:42.250Z,1600000002.250 [Mission] Preempted\n"
      "2020-09-13T12:26:42.75000Z,1600000002.75000 Nav==>Nav.depth=3.000000 m\n"
      "2020-09-13T12:26:43.250Z,1600000003.250 [Mission] Stopped\n",
      Get(dated));
}

TEST_F(EndToEndTest, TextOfChosenVariablesInTheirRequestedUnit) {
  Put("dive", DiveLog());
  // The unit in parentheses applies to the variable named before it: 12.5 m becomes 1250 cm.
  // Choosing a variable also drops the directory, cycle and syslog lines from the text.
  const ProgramResult result = Krovnal({"-a", "dive", "Nav.depth", "(cm)"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(
      "2020-09-13T12:26:40.75000Z,1600000000.75000 Nav==>Nav.depth=1250.000000 cm\n"
      "2020-09-13T12:28:20.50000Z,1600000100.50000 Nav-->Nav.depth=1250.000000 cm\n"
      "2020-09-13T12:30:00.75000Z,1600000200.75000 Nav==>Nav.depth=1325.000000 cm\n",
      Get("dive_" + DIVE_DATES + ".asc"));
}

// ---------------------------------------------------------------------------------------------
// Binary and directory outputs.

TEST_F(EndToEndTest, BinaryOutputReproducesTheLog) {
  Put("dive", DiveLog());
  const ProgramResult result = Krovnal({"-b", "dive"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(ReadAndSaved("dive", {"dive_" + DIVE_DATES + ".bin"}), result.out);
  // The log's own directory records are met again by the conversion and copied.
  EXPECT_EQ(DiveLog(), Get("dive_" + DIVE_DATES + ".bin"));
}

TEST_F(EndToEndTest, BinaryOutputOfChosenVariablesCanBeReadBack) {
  Put("dive", DiveLog());
  ASSERT_EQ(0, Krovnal({"-b", "-o", "depth.bin", "dive", "Nav.depth"}).status);
  // The directory and the cycle starts, which carry the time base, come with the chosen data.
  HandLog expected;
  // Speed and syslog records are gone. The record of an unchanged depth can stay as it is, because
  // the depth before it, which supplies its value, is kept as well.
  DiveDirectory(expected)
      .cycle(C0)
      .data(1, true, C0 + 500000, 12.5)
      .cycle(C1)
      .same(1, C1 + 250000)
      .cycle(C2)
      .data(1, true, C2 + 500000, 13.25);
  const std::string written = "depth_" + DIVE_DATES + ".bin";
  EXPECT_EQ(expected.bytes(), Get(written));

  // Reading the output back shows that it stands alone as a log: its own directory and cycles are
  // enough to name and time the values.
  const ProgramResult reread = Krovnal({"-O", "-o", "depth.asc", written});
  EXPECT_EQ(0, reread.status);
  EXPECT_EQ(std::string(DIVE_DIRECTORY_TEXT) +
                "2020-09-13T12:26:40.25000Z,1600000000.25000 started cycle\n"
                "2020-09-13T12:26:40.75000Z,1600000000.75000 Nav==>Nav.depth=12.500000 m\n"
                "2020-09-13T12:28:20.25000Z,1600000100.25000 started cycle\n"
                "2020-09-13T12:28:20.50000Z,1600000100.50000 Nav-->Nav.depth=12.500000 m\n"
                "2020-09-13T12:30:00.25000Z,1600000200.25000 started cycle\n"
                "2020-09-13T12:30:00.75000Z,1600000200.75000 Nav==>Nav.depth=13.250000 m\n",
            Get("depth.asc"));
}

TEST_F(EndToEndTest, DirectoryDumpHoldsTheLogsDirectoryAndKeepsItsName) {
  HandLog directory;
  DiveDirectory(directory);
  Put("dive", DiveLog());
  const ProgramResult result = Krovnal({"-d", "dive"});
  EXPECT_EQ(0, result.status);
  // Only the directory is read (by the slate), no records.
  EXPECT_EQ("[Slate](DEBUG): Got version 8 from dive\nKrovnal done.\n", result.out);
  // No timed record is read, so there are no dates and dive.dir keeps its name.
  EXPECT_EQ((std::vector<std::string>{"dive", "dive.dir"}), Entries(work_.path()));
  EXPECT_EQ(directory.bytes(), Get("dive.dir"));
}

// ---------------------------------------------------------------------------------------------
// Inputs.

TEST_F(EndToEndTest, DirectoryCompanionIsReadFirst) {
  // The log is split in two at its first cycle: the directory goes into dive.dir and the records
  // into dive. The version message then comes from the slate, and no version line appears for dive
  // itself.
  HandLog directory, records;
  DiveDirectory(directory);
  DiveRecords(records);
  Put("dive.dir", directory.bytes());
  Put("dive", records.bytes());
  const ProgramResult result = Krovnal({"dive"});
  EXPECT_EQ(0, result.status);
  const std::string dated = "dive_" + DIVE_DATES + ".asc";
  EXPECT_EQ(
      "[Slate](DEBUG): Got version 8 from dive.dir\n"
      "[krovnal](INFO): Reading data from dive\n"
      "[krovnal](INFO): Saved " + dated + "\n"
      "Krovnal done.\n",
      result.out);
  // The companion's directory is not an entry of the log.
  EXPECT_EQ(DIVE_RECORDS_TEXT, Get(dated));
}

// A numbered series: the first file holds the directory and the first cycle.
void PutSeries(const std::string& dir, const std::vector<std::string>& names) {
  HandLog first;
  // Only the first file has a directory; the others can be decoded only after it.
  DepthDirectory(first).cycle(C0).data(1, true, C0 + 500000, 1.0);
  HandLog second;
  second.cycle(C1).data(1, true, C1 + 500000, 2.0);
  HandLog third;
  third.cycle(C2).data(1, true, C2 + 500000, 3.0);
  // Contents go by position in `names`, not by the number in the name: in {"dive0000", "dive0020"}
  // the second file still holds the cycle of C1. There are three contents, so `names` may have at
  // most three entries.
  const std::string* contents[] = {&first.bytes(), &second.bytes(), &third.bytes()};
  for (size_t i = 0; i < names.size(); ++i) {
    ASSERT_TRUE(WriteFile(dir + "/" + names[i], *contents[i]));
  }
}

const char* const SERIES_LINES[] = {
    "2020-09-13T12:26:40.25000Z,1600000000.25000 started cycle\n"
    "2020-09-13T12:26:40.75000Z,1600000000.75000 Nav==>Nav.depth=1.000000 m\n",
    "2020-09-13T12:28:20.25000Z,1600000100.25000 started cycle\n"
    "2020-09-13T12:28:20.75000Z,1600000100.75000 Nav==>Nav.depth=2.000000 m\n",
    "2020-09-13T12:30:00.25000Z,1600000200.25000 started cycle\n"
    "2020-09-13T12:30:00.75000Z,1600000200.75000 Nav==>Nav.depth=3.000000 m\n",
};

// `files` are created in order, and the first `filesRead` of them must reach the output;
// `lastDate` is the minute of the last record in those.
struct SeriesRow {
  const char* name;
  std::vector<std::string> files;
  int filesRead;
  const char* lastDate;
  // The summary's lines of the input, and the time of the last record passed.
  const char* summaryOfInput;
  const char* lastTime;
};

// The first file holds 6 records (the version record, three directory records, a cycle start and a
// value), the others 2.
const SeriesRow SERIES_ROWS[] = {
    {"one missing", {"dive0000", "dive0002"}, 2, "202009131228",
     "  Input dive: 8 records read from 2 files (dive0000 to dive0002), 0 bytes skipped\n",
     "12:28:20.750Z"},
    {"nineteen missing are stepped over", {"dive0000", "dive0020"}, 2, "202009131228",
     "  Input dive: 8 records read from 2 files (dive0000 to dive0020), 0 bytes skipped\n",
     "12:28:20.750Z"},
    {"twenty missing end the series", {"dive0000", "dive0021"}, 1, "202009131226",
     "  Input dive: 6 records read from 1 file (dive0000), 0 bytes skipped\n"
     "  Input dive: not reached after a gap: dive0021\n",
     "12:26:40.750Z"},
    {"a backup copy stands in", {"dive0000", "dive0001.bak", "dive0002"}, 3, "202009131230",
     "  Input dive: 10 records read from 3 files (dive0000 to dive0002), 0 bytes skipped\n",
     "12:30:00.750Z"},
};

TEST_F(EndToEndTest, NumberedSeriesAcrossGapsAndBackups) {
  for (const SeriesRow& row : SERIES_ROWS) {
    SCOPED_TRACE(row.name);
    TempDir work;
    PutSeries(work.path(), row.files);
    // Named by its first file, which stands for the series.
    std::string summary;
    // The input message names the series, "dive", while the output is still named after the
    // argument, "dive0000".
    const ProgramResult result = RunWithoutTimes(work.path(), {"dive0000"}, &summary);
    EXPECT_EQ(0, result.status);
    const std::string dated = std::string("dive0000_202009131226_") + row.lastDate + ".asc";
    EXPECT_EQ(
        "[krovnal](INFO): Reading data from dive\n"
        "[krovnal](DEBUG): Got version 8 from dive0000\n"
        "[krovnal](INFO): Saved " + dated + "\n"
        "Krovnal done.\n",
        result.out);
    std::string expected = DEPTH_DIRECTORY_TEXT;
    for (int i = 0; i < row.filesRead; ++i) expected += SERIES_LINES[i];
    EXPECT_EQ(expected, ReadFile(work.file(dated)));
    // Every record read is a line of the text; the output is named by its final, dated name.
    const size_t lines = size_t(std::count(expected.begin(), expected.end(), '\n'));
    // The record count is taken from the expected text, so the two cannot drift apart: two files
    // give 6 + 2 = 8 lines.
    EXPECT_EQ(std::string("Summary:\n") + row.summaryOfInput + "  Output " + dated + ": " +
                  std::to_string(lines) + " records written\n"
                  "  Data from 2020-09-13T12:26:40.250Z to 2020-09-13T" + row.lastTime + "\n",
              summary);
  }
}

TEST_F(EndToEndTest, SeveralInputsEachWithItsOwnDirectory) {
  HandLog first;
  DepthDirectory(first).cycle(C0).data(1, true, C0 + 500000, 1.0);
  // The same codes mean other things in the second log.
  HandLog second;
  // Name 1, element 0x12 and accessor 1 are all used again. If the first directory were still in
  // force, the value 2.0 would be shown as Nav.depth instead of Ctl.gain.
  second.version().name(1, "Ctl").element(0x12, "Ctl.gain").accessor(1, 1, 0x12)
      .cycle(C1).data(1, true, C1 + 500000, 2.0);
  Put("a", first.bytes());
  Put("b", second.bytes());
  // The semicolon separates inputs. Both go into one output, whose dates run from the first
  // input's first record to the second one's last.
  const ProgramResult result = Krovnal({"-o", "all.asc", "a;b"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(
      "[krovnal](INFO): Reading data from a\n"
      "[krovnal](DEBUG): Got version 8 from a\n"
      "[krovnal](INFO): Reading data from b\n"
      "[krovnal](DEBUG): Got version 8 from b\n"
      "[krovnal](INFO): Saved all_202009131226_202009131228.asc\n"
      "Krovnal done.\n",
      result.out);
  EXPECT_EQ(std::string(DEPTH_DIRECTORY_TEXT) + SERIES_LINES[0] +
                "VERSION 8\n"
                "NAME 1 Ctl\n"
                "ELEMENT 12 Ctl.gain\n"
                "ACCESSOR <a code=0001 owner=0001 element=0012 universal=3FFF unitName=\"meter\" "
                "type=1F size=0008 rw=01\n"
                "2020-09-13T12:28:20.25000Z,1600000100.25000 started cycle\n"
                "2020-09-13T12:28:20.75000Z,1600000100.75000 Ctl==>Ctl.gain=2.000000 m\n",
            Get("all_202009131226_202009131228.asc"));
}

// ---------------------------------------------------------------------------------------------
// Damage and clock correction.

TEST_F(EndToEndTest, DamagedByteLosesTheRecordsUpToTheNextCycle) {
  HandLog log;
  DepthDirectory(log);
  // The directory is plain text of varying length, so the offset is measured here and the expected
  // positions are worked out from it.
  const size_t p = log.size();  // where the damaged cycle starts
  // A cycle of 2008-05-30T18:06:56.263172Z whose top byte was 0x04 and now reads 0x0C, which puts
  // it in 2076. Every byte of its time reads, on its own, as a data record of an unknown accessor.
  log.raw(std::string("\x00\x04\x04\x04\x24\x04\x84\x0C", 8));
  // Two records of an unchanged depth 21 microseconds after the lost cycle; their second byte
  // reads on its own as a data record of the unknown accessor 5.
  log.raw("\x14\x54\x14\x54");
  // A whole cycle start gives the reader a time base again, so this value comes through with its
  // right time.
  log.cycle(C1).data(1, true, C1 + 500000, 5.0);
  Put("damaged", log.bytes());

  const ProgramResult result = Krovnal({"damaged"});
  // The output is complete as far as the log allows, but the skipped bytes alone are enough for
  // status 4.
  EXPECT_EQ(4, result.status);
  // The position printed lies eight bytes past the byte where the record was tried: the cycle at p
  // is reported at p + 8, and the next byte, tried on its own, at p + 9.
  auto at = [p](size_t offset) {
    char text[16];
    std::snprintf(text, sizeof text, "%zX", p + offset);
    return std::string("[krovnal](ERROR): inStream at 0x") + text + "\n";
  };
  // A byte of 0x04 unpacks to 2, a data record of accessor 0; 0x24 unpacks to 18 = 2 * 8 + 2,
  // accessor 2. That is the order 0, 0, 0, 2, 0 expected below.
  auto unknown = [](const char* code) {
    return std::string("[krovnal](ERROR): No DataAccessor found for code 0x") + code + "\n";
  };
  const std::string outOfBounds =
      "[krovnal](ERROR): LogEntry timebase value of -32445540.00 is out of bounds.\n";
  // Only the records from 12:28:20.25 on pass, so that minute starts and ends the name; the lost
  // cycle has no part in it.
  const std::string dated = "damaged_202009131228_202009131228.asc";
  // Five messages of each kind are shown (numbers aside, "inStream at 0x" is one kind); the
  // others are counted. The depth records are timed against no cycle at all, hence before 1970.
  // Each of the twelve records that did not frame or had an impossible time skips one byte: the
  // eight of the damaged cycle and the four of the depth records.
  EXPECT_EQ("[krovnal](INFO): Reading data from damaged\n"
            "[krovnal](DEBUG): Got version 8 from damaged\n"
            "[krovnal](ERROR): EventEntry timebase value of 3359654400.00 is out of bounds.\n" +
                at(8) + unknown("0") + at(9) + unknown("0") + at(10) + unknown("0") + at(11) +
                unknown("2") + at(12) + unknown("0") + outOfBounds + outOfBounds +
                "[krovnal](ERROR): Left out 11 repeated messages while reading damaged\n"
                "[krovnal](INFO): Saved " + dated + "\n"
                "[krovnal](ERROR): Skipped 12 bytes that hold no record in damaged\n"
                "Krovnal done.\n",
            result.out);
  EXPECT_EQ(std::string(DEPTH_DIRECTORY_TEXT) +
                "2020-09-13T12:28:20.25000Z,1600000100.25000 started cycle\n"
                "2020-09-13T12:28:20.75000Z,1600000100.75000 Nav==>Nav.depth=5.000000 m\n",
            Get(dated));
}

// The fix is logged at 12:26:42.25 and says 12:28:20.5: everything after it moves by 98.25 s,
// also in the next input.
HandLog GpsLog() {
  HandLog log;
  // One value comes before the fix and must keep its time. The one at C0 + 3 s comes after it in
  // the same cycle, so the correction has to start in the middle of a cycle.
  DepthDirectory(log)
      .cycle(C0)
      .data(1, true, C0 + 500000, 1.0)
      .syslog(1, INFO, C0 + 2 * MICROS, "GPS fix at: 1600000100.5")
      .data(1, true, C0 + 3 * MICROS, 2.0)
      .cycle(C1)
      .data(1, true, C1 + 500000, 3.0);
  return log;
}

HandLog LaterLog() {
  HandLog log;
  // This log has no fix of its own, so a shift in its times can come only from the input before
  // it.
  DepthDirectory(log).cycle(C3).data(1, true, C3 + 500000, 4.0);
  return log;
}

const char* const GPS_START =
    "2020-09-13T12:26:40.25000Z,1600000000.25000 started cycle\n"
    "2020-09-13T12:26:40.75000Z,1600000000.75000 Nav==>Nav.depth=1.000000 m\n";

const char* const GPS_CORRECTED =
    "2020-09-13T12:28:20.500Z,1600000100.500 [Nav](INFO): GPS fix at: 1600000100.5\n"
    "2020-09-13T12:28:21.50000Z,1600000101.50000 Nav==>Nav.depth=2.000000 m\n"
    "2020-09-13T12:29:58.50000Z,1600000198.50000 started cycle\n"
    "2020-09-13T12:29:59.00000Z,1600000199.00000 Nav==>Nav.depth=3.000000 m\n";

const char* const GPS_LOCAL =
    "2020-09-13T12:26:42.250Z,1600000002.250 [Nav](INFO): GPS fix at: 1600000100.5\n"
    "2020-09-13T12:26:43.25000Z,1600000003.25000 Nav==>Nav.depth=2.000000 m\n"
    "2020-09-13T12:28:20.25000Z,1600000100.25000 started cycle\n"
    "2020-09-13T12:28:20.75000Z,1600000100.75000 Nav==>Nav.depth=3.000000 m\n";

TEST_F(EndToEndTest, GpsFixCorrectsTheClockUnlessLocalTimeIsAsked) {
  Put("gps", GpsLog().bytes());
  ProgramResult result = Krovnal({"gps"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(ReadAndSaved("gps", {"gps_202009131226_202009131229.asc"}), result.out);
  // Read before the second run, whose output has the same first time and extension and so removes
  // this file. The last record, moved to 12:29:59, is what puts 1229 in the name.
  EXPECT_EQ(std::string(DEPTH_DIRECTORY_TEXT) + GPS_START + GPS_CORRECTED,
            Get("gps_202009131226_202009131229.asc"));

  // With -L the fix is still shown as a text but moves nothing, so the last minute goes back to
  // 12:28.
  result = Krovnal({"-L", "gps"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(std::string(DEPTH_DIRECTORY_TEXT) + GPS_START + GPS_LOCAL,
            Get("gps_202009131226_202009131228.asc"));
}

TEST_F(EndToEndTest, ClockCorrectionIsCarriedToTheNextInput) {
  Put("gps", GpsLog().bytes());
  Put("later", LaterLog().bytes());
  // The shift found in gps must hold for later too: its cycle of 1600000300.25 becomes
  // 1600000398.5, which is 12:33:18.5.
  ProgramResult result = Krovnal({"-o", "both.asc", "gps;later"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(std::string(DEPTH_DIRECTORY_TEXT) + GPS_START + GPS_CORRECTED + DEPTH_DIRECTORY_TEXT +
                "2020-09-13T12:33:18.50000Z,1600000398.50000 started cycle\n"
                "2020-09-13T12:33:19.00000Z,1600000399.00000 Nav==>Nav.depth=4.000000 m\n",
            Get("both_202009131226_202009131233.asc"));

  // Local time leaves both inputs where they were logged, so the name ends at 12:31 and not 12:33.
  result = Krovnal({"-L", "-o", "both.asc", "gps;later"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(std::string(DEPTH_DIRECTORY_TEXT) + GPS_START + GPS_LOCAL + DEPTH_DIRECTORY_TEXT +
                "2020-09-13T12:31:40.25000Z,1600000300.25000 started cycle\n"
                "2020-09-13T12:31:40.75000Z,1600000300.75000 Nav==>Nav.depth=4.000000 m\n",
            Get("both_202009131226_202009131231.asc"));
}

// ---------------------------------------------------------------------------------------------
// Failures and exit statuses.

TEST_F(EndToEndTest, InputThatCannotBeOpenedEndsWithStatus2) {
  Put("dive", DiveLog());
  const ProgramResult result = Krovnal({"-o", "out.asc", "dive;nothing"});
  // One missing input is enough for status 2, even when another was converted in full and saved.
  EXPECT_EQ(2, result.status);
  const std::string dated = "out_" + DIVE_DATES + ".asc";
  EXPECT_EQ(
      "[krovnal](INFO): Reading data from dive\n"
      "[krovnal](DEBUG): Got version 8 from dive\n"
      "[krovnal](INFO): Reading data from nothing\n"
      "[krovnal](ERROR): Could not open input nothing\n"
      "[krovnal](INFO): Saved " + dated + "\n"
      "Krovnal done.\n",
      result.out);
  // The other input is converted all the same.
  EXPECT_EQ(DiveText(), Get(dated));
}

TEST_F(EndToEndTest, OnlyInputMissing) {
  // As no input opens, the run ends early: there is no "Reading data" line, unlike the run above
  // where one of two inputs opens.
  ProgramResult result = Krovnal({"nothing"});
  EXPECT_EQ(2, result.status);
  // Said first, and nothing else is done.
  EXPECT_EQ(
      "[krovnal](ERROR): Could not open input nothing\n"
      "Krovnal done.\n",
      result.out);
  EXPECT_EQ("Summary:\n"
            "  Input nothing: could not be opened\n"
            "  No records passed to the outputs\n",
            summary_);
  // Without any input that opens, no output is created.
  EXPECT_EQ((std::vector<std::string>{}), Entries(work_.path()));

  // Run where there is no default input, the program says what it looked for.
  result = Krovnal({"-c"});
  EXPECT_EQ(2, result.status);
  EXPECT_EQ(
      "[krovnal](ERROR): Could not open input Logs/latest/slate\n"
      "[krovnal](INFO): No input was named: krovnal reads Logs/latest/slate of the current "
      "directory when none is; name the log to convert (see krovnal --help)\n"
      "Krovnal done.\n",
      result.out);
  EXPECT_EQ((std::vector<std::string>{}), Entries(work_.path()));
}

TEST_F(EndToEndTest, InputThatIsADirectoryCannotBeOpened) {
  ASSERT_EQ(0, mkdir(work_.file("logs").c_str(), 0755));
  const ProgramResult result = Krovnal({"-l", "logs"});
  EXPECT_EQ(2, result.status);
  EXPECT_EQ(
      "[krovnal](ERROR): Could not open input logs\n"
      "Krovnal done.\n",
      result.out);
  // The directory is treated like a missing input, so no logs.log may be created for it.
  EXPECT_EQ((std::vector<std::string>{"logs"}), Entries(work_.path()));
}

TEST_F(EndToEndTest, OutputThatCannotBeCreatedEndsWithStatus3AndTheOthersAreWritten) {
  Put("dive", DiveLog());
  // A directory standing where the output should go makes its creation fail, while the text output
  // next to it is not affected.
  ASSERT_EQ(0, mkdir(work_.file("dive.log").c_str(), 0755));
  const ProgramResult result = Krovnal({"-al", "dive"});
  EXPECT_EQ(3, result.status);
  const std::string dated = "dive_" + DIVE_DATES + ".asc";
  // The error comes before the reading messages, so outputs are created before the input is read.
  EXPECT_EQ("[krovnal](ERROR): Could not create output file dive.log: Is a directory\n" +
                ReadAndSaved("dive", {dated}),
            result.out);
  EXPECT_EQ(DiveText(), Get(dated));
  // The directory keeps its name: an output that was not created is not renamed either.
  EXPECT_EQ((std::vector<std::string>{"dive", "dive.log", dated}), Entries(work_.path()));
  EXPECT_NE(std::string::npos, summary_.find("\n  Output dive.log: not created\n")) << summary_;
  EXPECT_NE(std::string::npos, summary_.find("\n  Output " + dated + ": ")) << summary_;
}

TEST_F(EndToEndTest, FailedWriteEndsWithStatus3) {
  Put("dive", DiveLog());
  // On Linux /dev/full opens normally and refuses what is written to it, which gives a failure
  // after creation instead of at it. The error therefore comes after the reading messages.
  const ProgramResult result = Krovnal({"-o", "/dev/full", "dive"});
  EXPECT_EQ(3, result.status);
  EXPECT_EQ(
      "[krovnal](INFO): Reading data from dive\n"
      "[krovnal](DEBUG): Got version 8 from dive\n"
      "[krovnal](ERROR): Could not write output file /dev/full: No space left on device\n"
      "Krovnal done.\n",
      result.out);
  EXPECT_NE(std::string::npos, summary_.find(" records written, incomplete\n")) << summary_;
}

TEST_F(EndToEndTest, OutputNameOptionWithoutValueEndsWithStatus3) {
  Put("dive", DiveLog());
  // With -o as the last argument there is no name to use. The run does not fall back on dive.asc,
  // so the directory keeps only the input, though the log is still read.
  const ProgramResult result = Krovnal({"-a", "dive", "-o"});
  EXPECT_EQ(3, result.status);
  EXPECT_EQ("[krovnal](ERROR): Could not create output file: -o is not followed by a file name\n" +
                ReadAndSaved("dive", {}),
            result.out);
  EXPECT_EQ((std::vector<std::string>{"dive"}), Entries(work_.path()));
  EXPECT_NE(std::string::npos, summary_.find("\n  Output of -a: not created\n")) << summary_;
}

TEST_F(EndToEndTest, FailedOutputWinsOverMissingInput) {
  Put("dive", DiveLog());
  // Both failures occur and both are reported, but there is only one status, and 3 for the output
  // takes the place of 2 for the input.
  const ProgramResult result = Krovnal({"-o", "nodir/out.asc", "dive;nothing"});
  EXPECT_EQ(3, result.status);
  EXPECT_EQ(
      "[krovnal](ERROR): Could not create output file nodir/out.asc: No such file or directory\n"
      "[krovnal](INFO): Reading data from dive\n"
      "[krovnal](DEBUG): Got version 8 from dive\n"
      "[krovnal](INFO): Reading data from nothing\n"
      "[krovnal](ERROR): Could not open input nothing\n"
      "Krovnal done.\n",
      result.out);
}

TEST_F(EndToEndTest, ApproximationErrorsAreIgnoredByOutputsThatDoNotApproximate) {
  Put("dive", DiveLog());
  // Neither the variable nor its error of 0.5 narrows the syslog output: both texts of the log are
  // still written.
  const ProgramResult result = Krovnal({"-l", "dive", "Nav.depth", "0.5"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(DIVE_SYSLOG_TEXT, Get("dive_" + DIVE_DATES + ".log"));
}

}  // namespace
