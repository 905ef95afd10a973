/*
 * Feeds hand-made data points and cycle starts to a line-approximating log writer and checks, in
 * order, what it passes to the writer behind it. The fixture loads a shared directory, Value and
 * Cycle build entries and write them, and Capture stands behind the writer as its output, copying
 * what arrives into a vector that Points turns into short texts. Two tests differ: one drives the
 * writer through a LogEngine, and one puts a real text table behind it. Points may be forwarded
 * later than they were written, so expectations depend on when writeFooter, resetInputs or the
 * next cycle start is called.
 */
#include "writers/LinearApproximationLogWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "data/DataAccess.h"
#include "data/DataValue.h"
#include "data/Slate.h"
#include "dispatch/LogEngine.h"
#include "dispatch/LogQueue.h"
#include "format/DirectoryEntry.h"
#include "support/DirectoryLog.h"
#include "support/MemoryStreams.h"
#include "support/TableSlate.h"
#include "units/Units.h"
#include "writers/TextTableLogWriter.h"
#include "support/NameList.h"

using testing_support::NameList;
using testing_support::DirectoryLog;
using testing_support::MemoryOutStream;
using testing_support::TableSlate;

namespace {

// Marks a column without an error in an errors array. A NaN compares unequal even to itself, so an
// == test cannot find it.
const float NONE = std::nanf("");

// What the approximation writer forwarded, copied out of each entry (the forwarded data entries
// are reused records).
struct Forwarded {
  LogEntry::Type type;
  double seconds;       // after T0
  double value;         // data: in the value's own unit
  std::string text;     // data: the value's text; directory: the rendering
  // Kept as a pointer, not a copy, so it may be followed only while the accessor lives; the tests
  // do so while the writer is still in scope.
  const DataAccess* access;  // data and accessor entries
  // Copied on arrival so that it can be checked after the accessor is gone. It is filled for data
  // entries only and stays 0 for the others, so codes of directory entries are read through
  // access.
  unsigned short accessCode;
};

class Capture : public LogWriter {
public:
  // Both targets belong to the caller and must outlive this object, since the writer in front may
  // still forward entries from its footer. Without a footers counter, footers are simply not
  // counted.
  explicit Capture(std::vector<Forwarded>* seen, int* footers = nullptr)
      : seen_(seen), footers_(footers) {}
  unsigned write(const LogEntry* entry, const Unit*) override {
    // Starts with a NaN value, empty text and no access, so an event entry keeps these and is told
    // apart by its type and time.
    Forwarded f{entry->getType(), (entry->getTimestamp() - TableSlate::T0()).asDouble(),
                std::nan(""), "", nullptr, 0};
    if (entry->getType() == LogEntry::DATA_LOG_ENTRY) {
      const DataEntry* data = static_cast<const DataEntry*>(entry);
      const DataValue* value = data->getDataValue();
      // Asking for the value in its own unit avoids a conversion, so expectations use the numbers
      // the test wrote.
      value->copyTo(value->getUnit(), f.value);
      f.text = value->toString(value->getUnit()).cStr();
      f.access = data->getDataAccess();
      f.accessCode = f.access->getCode();
    } else if (entry->getType() == LogEntry::DIRECTORY_LOG_ENTRY) {
      const DirectoryEntry* directory = static_cast<const DirectoryEntry*>(entry);
      f.text = directory->toString(nullptr).cStr();
      f.access = directory->getDataAccess();
    }
    seen_->push_back(f);
    return 1;
  }
  unsigned writeFooter() override {
    if (footers_ != nullptr) ++*footers_;
    return 0;
  }

private:
  std::vector<Forwarded>* seen_;
  int* footers_;
};

// Data points as "seconds:value" texts, cycle starts as "C@seconds", for compact expectations.
std::vector<std::string> Points(const std::vector<Forwarded>& seen) {
  // Comparing texts lets a NaN point match its expectation, which comparing doubles could not. %g
  // rounds to six significant digits, so 0.1 stored in single precision still reads as 0.1.
  std::vector<std::string> points;
  for (const Forwarded& f : seen) {
    char text[64];
    if (f.type == LogEntry::DATA_LOG_ENTRY) {
      std::snprintf(text, sizeof text, "%g:%g", f.seconds, f.value);
    } else if (f.type == LogEntry::EVENT_LOG_ENTRY) {
      std::snprintf(text, sizeof text, "C@%g", f.seconds);
    } else {
      // Directory entries go in as their full rendering, which would not fit the 64-character
      // buffer.
      points.push_back(f.text);
      continue;
    }
    points.push_back(text);
  }
  return points;
}

using Strings = std::vector<std::string>;

class LinearApproximationLogWriterTest : public ::testing::Test {
protected:
  // The directory is static state shared by the whole process, so it is loaded before each test
  // and cleared afterwards, together with the queues.
  void SetUp() override { TableSlate::Load(); }
  void TearDown() override {
    Slate::ClearDirectory();
    LogQueue::FlushQueues(true);
  }

  // The entry dies when this returns. A point forwarded later, such as 2:0 in the worked example,
  // must therefore have been copied by the writer. With best set, the point also counts for the
  // universal element, as the directory test shows.
  static void Value(LogWriter& writer, unsigned short access, double seconds, double value,
                    bool best = false) {
    auto entry = TableSlate::Data(access, seconds, value, best);
    writer.write(entry.get(), nullptr);
  }
  static void Cycle(LogWriter& writer, double seconds) {
    EventEntry start = TableSlate::CycleStart(seconds);
    writer.write(&start, nullptr);
  }

  // A fixture member, so it outlives the writers local to the test bodies and can take what they
  // forward while being destroyed.
  std::vector<Forwarded> seen_;
};

// At 3 s a line from 0:0 to 3:10 would pass 2 s at 6.67, more than 1 from the real 0, so 2:0 is
// kept. At 5 s a line from 2:0 to 5:10 would pass 4 s at 6.67 instead of 10, so 4:10 is kept. The
// point 3:10 closed the first segment and is dropped, although the final line passes 3 s at 5.
TEST_F(LinearApproximationLogWriterTest, WorkedExampleKeepsThePointsWhereTheLineBreaks) {
  NameList vars{"Nav.depth"};
  float errors[] = {1.0f};
  LinearApproximationLogWriter approx(new Capture(&seen_), vars.count(), vars.get(), nullptr,
                                      errors, false, false);
  const double values[] = {0, 0, 0, 10, 10, 10};
  const Strings after[] = {{"0:0"}, {"0:0"}, {"0:0"}, {"0:0", "2:0"},
                           {"0:0", "2:0"}, {"0:0", "2:0", "4:10"}};
  for (int t = 0; t < 6; ++t) {
    Value(approx, TableSlate::NAV_DEPTH, t, values[t]);
    EXPECT_EQ(after[t], Points(seen_)) << "after the point at " << t << " s";
  }
  approx.writeFooter();
  EXPECT_EQ((Strings{"0:0", "2:0", "4:10", "5:10"}), Points(seen_));
}

// The first point goes out at once, and the footer sends the last one without checking whether it
// was already sent. With a single point they are the same, so readers of the output must accept a
// repeat.
TEST_F(LinearApproximationLogWriterTest, SinglePointIsKeptAtOnceAndAgainAtTheFooter) {
  NameList vars{"Nav.depth"};
  float errors[] = {0.5f};
  LinearApproximationLogWriter approx(new Capture(&seen_), vars.count(), vars.get(), nullptr,
                                      errors, false, false);
  Value(approx, TableSlate::NAV_DEPTH, 1, 7);
  EXPECT_EQ((Strings{"1:7"}), Points(seen_));
  approx.writeFooter();
  EXPECT_EQ((Strings{"1:7", "1:7"}), Points(seen_));
}

// The NaN at 2 s appears twice: once as a NaN point, and once as the neighbour before the NaN at 3
// s. The value at 4 s then starts a new line, as a first point does.
TEST_F(LinearApproximationLogWriterTest, NaNRunsKeepTheirNeighboursAndEachNaNPoint) {
  NameList vars{"Nav.depth"};
  float errors[] = {1.0f};
  LinearApproximationLogWriter approx(new Capture(&seen_), vars.count(), vars.get(), nullptr,
                                      errors, false, false);
  const double values[] = {0, 0.5, NAN, NAN, 2, 2.2};
  for (int t = 0; t < 6; ++t) Value(approx, TableSlate::NAV_DEPTH, t, values[t]);
  approx.writeFooter();
  EXPECT_EQ((Strings{"0:0", "1:0.5", "2:nan", "2:nan", "3:nan", "4:2", "5:2.2"}), Points(seen_));
}

// The jumps from 0 to 5 to 10 force no break here. 2:10 is kept only because a NaN follows it, and
// 4:1 because it is the first point after the NaN.
TEST_F(LinearApproximationLogWriterTest, ColumnWithoutErrorKeepsOnlyItsFirstLastAndNaNPoints) {
  NameList vars{"Nav.depth"};
  float errors[] = {NONE};
  LinearApproximationLogWriter approx(new Capture(&seen_), vars.count(), vars.get(), nullptr,
                                      errors, false, false);
  const double values[] = {0, 5, 10, NAN, 1, 2};
  for (int t = 0; t < 6; ++t) Value(approx, TableSlate::NAV_DEPTH, t, values[t]);
  approx.writeFooter();
  EXPECT_EQ((Strings{"0:0", "2:10", "3:nan", "4:1", "5:2"}), Points(seen_));
  // No errors at all behave the same.
  seen_.clear();
  LinearApproximationLogWriter none(new Capture(&seen_), vars.count(), vars.get(), nullptr,
                                    nullptr, false, false);
  for (int t = 0; t < 3; ++t) Value(none, TableSlate::NAV_DEPTH, t, values[t]);
  none.writeFooter();
  EXPECT_EQ((Strings{"0:0", "2:10"}), Points(seen_));
}

// With the first flag on, a cycle start closes the previous cycle, so the marker carries the time
// of the cycle that ended: the start at 1 s yields C@0. The start at 2 s yields nothing, and
// 1.5:0.1 goes out only when the jump to 10 breaks the line. Ctd.temp has no data and adds nothing
// to a row.
TEST_F(LinearApproximationLogWriterTest, RowsComeOnlyAfterCyclesWithOutput) {
  NameList vars{"Nav.depth", "Ctd.temp"};
  float errors[] = {1.0f, 1.0f};
  LinearApproximationLogWriter approx(new Capture(&seen_), vars.count(), vars.get(), nullptr,
                                      errors, true, false);
  Cycle(approx, 0);
  Value(approx, TableSlate::NAV_DEPTH, 0.5, 0);
  Cycle(approx, 1);  // a row: the most recent point of every variable, then the cycle start
  Value(approx, TableSlate::NAV_DEPTH, 1.5, 0.1);
  Cycle(approx, 2);  // nothing was kept in this cycle: no row
  Value(approx, TableSlate::NAV_DEPTH, 2.5, 10);
  Cycle(approx, 3);
  // The footer first sends the last point and then closes the open cycle with a row of its own,
  // which is why 2.5:10 shows up twice before C@3.
  approx.writeFooter();
  EXPECT_EQ((Strings{"0.5:0", "0.5:0", "C@0", "1.5:0.1", "2.5:10", "C@2", "2.5:10", "2.5:10",
                     "C@3"}),
            Points(seen_));
}

// The point at 1.7 s breaks the line and releases 1.5:0.1, so the open cycle has output.
// resetInputs must then send the row with 1.7:9 and C@1 itself, because no later cycle start of
// this input will.
TEST_F(LinearApproximationLogWriterTest, ResetInputsEndsTheRowOfTheInputsLastCycle) {
  NameList vars{"Nav.depth"};
  float errors[] = {1.0f};
  LinearApproximationLogWriter approx(new Capture(&seen_), vars.count(), vars.get(), nullptr,
                                      errors, true, false);
  Cycle(approx, 0);
  Value(approx, TableSlate::NAV_DEPTH, 0.5, 0);
  Cycle(approx, 1);
  Value(approx, TableSlate::NAV_DEPTH, 1.5, 0.1);
  Value(approx, TableSlate::NAV_DEPTH, 1.7, 9);
  approx.resetInputs();
  EXPECT_EQ((Strings{"0.5:0", "0.5:0", "C@0", "1.5:0.1", "1.7:9", "C@1"}), Points(seen_));
  // The next input's first cycle start has no row left to end.
  Cycle(approx, 10);
  // The size is still 6, so the start at 10 s closed nothing and the row of cycle 1 was not sent
  // again.
  EXPECT_EQ(6u, seen_.size());
}

// The best depth point feeds two columns, Nav.depth and depth, and each gets its own element and
// accessor before its data. The name Nav is sent once although two columns use it. Every point
// here is the first of its column, so it is forwarded immediately.
TEST_F(LinearApproximationLogWriterTest, DirectoryEntriesPrecedeEachVariablesFirstData) {
  NameList vars{"Nav.depth", "Nav.speed", "depth", "Ctd.temp"};
  float errors[] = {0.5f, NONE, 1.0f, 1.0f};
  LinearApproximationLogWriter approx(new Capture(&seen_), vars.count(), vars.get(), nullptr,
                                      errors, false, true);
  Value(approx, TableSlate::NAV_DEPTH, 0, 3, true);  // also the best source of depth
  Value(approx, TableSlate::NAV_SPEED, 0.1, 1);
  Value(approx, TableSlate::CTD_TEMP, 0.2, 280);
  EXPECT_EQ(
      (Strings{
          "NAME 3 Nav", "ELEMENT 12 Nav.depth",
          "ACCESSOR <a code=0000 owner=0003 element=0012 universal=3FFF unitName=\"meter\" "
          "type=1F size=0008 rw=01",
          "0:3", "ELEMENT 20 depth",
          "ACCESSOR <a code=0002 owner=3FFF element=0020 universal=0020 unitName=\"meter\" "
          "type=1F size=0008 rw=01",
          "0:3", "ELEMENT 14 Nav.speed",
          "ACCESSOR <a code=0001 owner=0003 element=0014 universal=3FFF "
          "unitName=\"meter_per_second\" type=0F size=0004 rw=01",
          "0.1:1", "NAME 5 Ctd", "ELEMENT 10 Ctd.temp",
          "ACCESSOR <a code=0003 owner=0005 element=0010 universal=3FFF unitName=\"kelvin\" "
          "type=0F size=0004 rw=01",
          "0.2:280"}),
      Points(seen_));
  // The data carry the writer's own accessors: codes are the column indexes, times in
  // milliseconds, and a column without an error is not interpolated.
  const unsigned short codes[] = {0, 2, 1, 3};
  int data = 0;
  for (const Forwarded& f : seen_) {
    if (f.type == LogEntry::DIRECTORY_LOG_ENTRY && f.access != nullptr) {
      EXPECT_EQ(Logger::TIME_PRECISION_MILLIS, f.access->getTimePrecision());
      // Code 1 is Nav.speed, the column whose error is NONE, so the flag must be set there and
      // clear for the other three.
      EXPECT_EQ(f.access->getCode() == 1, f.access->getNoInterpFlag());
    }
    if (f.type != LogEntry::DATA_LOG_ENTRY) continue;
    EXPECT_EQ(codes[data], f.accessCode);
    ++data;
  }
  // Later points of a column keep its accessor, also once the input's directory is gone.
  seen_.clear();
  // Not a best point, so it goes to Nav.depth alone. As the second point of its column it may be
  // held back, which leaves the footer something to send after the directory is cleared.
  Value(approx, TableSlate::NAV_DEPTH, 1, 30, false);
  approx.resetInputs();
  Slate::ClearDirectory();
  approx.writeFooter();
  ASSERT_FALSE(seen_.empty());
  for (const Forwarded& f : seen_) {
    // The accessors were sent earlier, so no directory entry may be repeated here.
    ASSERT_EQ(LogEntry::DATA_LOG_ENTRY, f.type);
    EXPECT_NE(ElementURI::NO_CODE, f.accessCode);
  }
  EXPECT_EQ(0u, seen_.front().accessCode);
}

// One footer run sends the last point, its row and C@0 after the first point, hence three times
// 0.5:1. A second run would add entries to this list.
TEST_F(LinearApproximationLogWriterTest, FooterRunsOnceThoughEngineAndDestructorAskForIt) {
  int footers = 0;
  {
    LogQueue queue;
    // Declared after the queue it refers to, so it is destroyed first. The checks stand outside
    // the block to include whatever the destructors forward.
    LogEngine engine(queue);
    NameList vars{"Nav.depth"};
    float errors[] = {1.0f};
    auto* approx = new LinearApproximationLogWriter(new Capture(&seen_, &footers), vars.count(),
                                                    vars.get(), nullptr, errors, true, false);
    engine.addAssociation(approx, nullptr);
    EventEntry start = TableSlate::CycleStart(0);
    engine.processEntry(&start);
    auto entry = TableSlate::Data(TableSlate::NAV_DEPTH, 0.5, 1);
    engine.processEntry(entry.get());
    engine.uninitialize();
  }
  EXPECT_EQ((Strings{"0.5:1", "0.5:1", "0.5:1", "C@0"}), Points(seen_));
  EXPECT_EQ(1, footers);  // the output's own footer, once the writer goes
}

TEST_F(LinearApproximationLogWriterTest, TextsArePassedOnAsTheyAre) {
  NameList vars{"Nav.mode"};
  float errors[] = {1.0f};
  LinearApproximationLogWriter approx(new Capture(&seen_), vars.count(), vars.get(), nullptr,
                                      errors, false, false);
  for (const char* mode : {"dive", "dive", "climb"}) {
    // The count of forwarded entries serves as the time. This gives 0, 1 and 2 only if each text
    // is forwarded at once; a text held back would make the next one repeat its time.
    auto entry = TableSlate::Text(TableSlate::NAV_MODE, seen_.size(), mode);
    approx.write(entry.get(), nullptr);
  }
  approx.writeFooter();
  std::vector<std::string> texts;
  for (const Forwarded& f : seen_) texts.push_back(std::to_string(int(f.seconds)) + ":" + f.text);
  EXPECT_EQ((Strings{"0:dive", "1:dive", "2:climb", "2:climb"}), texts);
}

// Both flags are on, so this also shows that an unresolved column causes neither directory entries
// nor cycle rows, even while other data pass.
TEST_F(LinearApproximationLogWriterTest, VariablesThatNeverResolveProduceNothing) {
  NameList vars{"No.such"};
  float errors[] = {1.0f};
  LinearApproximationLogWriter approx(new Capture(&seen_), vars.count(), vars.get(), nullptr,
                                      errors, true, true);
  Cycle(approx, 0);
  Value(approx, TableSlate::NAV_DEPTH, 0.5, 1);
  Cycle(approx, 1);
  approx.writeFooter();
  EXPECT_TRUE(seen_.empty());
}

// Joined by straight lines, the kept points follow every dropped point within the error, except
// the points that closed a segment (each follows a kept point).
TEST_F(LinearApproximationLogWriterTest, KeptPointsFollowTheDroppedOnesWithinTheError) {
  // A fixed seed repeats the same run with a given standard library. The distributions may give
  // other numbers with another one, so the checks rest on properties of the output, not on exact
  // points.
  std::mt19937 random(14052024);
  for (int trial = 0; trial < 20; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    const float error = 0.05f + 0.1f * trial;
    NameList vars{"Nav.depth"};
    float errors[] = {error};
    seen_.clear();
    std::vector<double> times;
    std::vector<double> values;
    {
      LinearApproximationLogWriter approx(new Capture(&seen_), vars.count(), vars.get(),
                                          nullptr, errors, false, false);
      double value = 0;
      double slope = 0;
      for (int i = 0; i < 3000; ++i) {
        // A new slope every 40 points, that is every 8 seconds, gives the writer real bends to
        // find, while the added noise stays small beside the larger errors.
        if (i % 40 == 0) slope = std::uniform_real_distribution<double>(-1, 1)(random);
        value += slope * 0.2 + std::normal_distribution<double>(0, 0.02)(random);
        times.push_back(i * 0.2);
        values.push_back(value);
        Value(approx, TableSlate::NAV_DEPTH, times.back(), value);
      }
      approx.writeFooter();
    }
    // The kept points, by index of the original point.
    std::vector<size_t> kept;
    for (const Forwarded& f : seen_) {
      // Undoes the 0.2 s spacing. Rounding rather than truncating matters because a time such as
      // 0.6 may come back slightly below its multiple.
      const size_t index = static_cast<size_t>(std::llround(f.seconds / 0.2));
      ASSERT_NEAR(values[index], f.value, 1e-9);
      // The footer may send a point that was already kept. Without this check, a segment of zero
      // length would divide by zero below.
      if (kept.empty() || kept.back() != index) kept.push_back(index);
    }
    ASSERT_EQ(0u, kept.front());
    ASSERT_EQ(times.size() - 1, kept.back());
    // Fewer than 750 of the 3000 points may survive; otherwise a writer that kept everything would
    // pass the error check.
    EXPECT_LT(kept.size(), times.size() / 4);
    // The two assertions on the ends of kept ensure that it has at least two entries and ends at
    // the last index, so segment + 1 stays in range.
    size_t segment = 0;
    for (size_t i = 0; i < times.size(); ++i) {
      while (kept[segment + 1] < i) ++segment;
      if (i == kept[segment] || i == kept[segment + 1]) continue;
      // As with 3:10 in the worked example, this point ended the previous segment and does not
      // bind the next one. The first segment follows no other, so its second point is still
      // checked.
      if (segment > 0 && i == kept[segment] + 1) continue;  // closed the segment before
      const double line =
          values[kept[segment]] + (values[kept[segment + 1]] - values[kept[segment]]) *
                                      (times[i] - times[kept[segment]]) /
                                      (times[kept[segment + 1]] - times[kept[segment]]);
      // The small relative and absolute slack allows for rounding, since the error is single
      // precision and the line is computed in double.
      ASSERT_LE(std::fabs(values[i] - line), error * (1 + 1e-4) + 1e-6) << "point " << i;
    }
  }
}

// A per-cycle table behind the approximation writer: each row it forwards is written at once,
// stamped with the start of the cycle whose points it holds, and the table adds none of its own.
TEST_F(LinearApproximationLogWriterTest, TableBehindTheWriterStampsEachRowWithItsCycle) {
  MemoryOutStream out;
  NameList vars{"Nav.depth"};
  float errors[] = {1.0f};
  auto* table = new TextTableLogWriter(",", vars.count(), vars.get(), nullptr, false, false);
  table->setRowsAtCycleStarts(true);
  table->setOutStream(out);
  // Called by the test on the table itself, after the stream is set, so the header line has
  // somewhere to go.
  table->writeHeader();
  {
    LinearApproximationLogWriter approx(table, vars.count(), vars.get(), nullptr, errors, true,
                                        false);
    Cycle(approx, 0);
    Value(approx, TableSlate::NAV_DEPTH, 0.25, 0);
    Cycle(approx, 1);
    Value(approx, TableSlate::NAV_DEPTH, 1.25, 5);
    Cycle(approx, 2);
    // Releases 1.25:5, because the line from 0.25:0 to 2.25:30 passes 1.25 s at 15. The table
    // never shows the 5: the row for this cycle brings the newer 30 before the cycle marker ends
    // the line.
    Value(approx, TableSlate::NAV_DEPTH, 2.25, 30);
    Cycle(approx, 3);
    approx.writeFooter();
  }
  // There is no line for second 41, as cycle 1 forwarded nothing. The last line is the footer's
  // row for cycle 3, which repeats 30.
  EXPECT_EQ(
      "Timestamp,EpochSeconds,Nav.depth\n"
      "2020-09-13T12:26:40.000Z,1600000000.000,0.000000 m\n"
      "2020-09-13T12:26:42.000Z,1600000002.000,30.000000 m\n"
      "2020-09-13T12:26:43.000Z,1600000003.000,30.000000 m\n",
      out.bytes());
}

}  // namespace
