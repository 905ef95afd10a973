/*
 * Checks how TableLogWriter turns a stream of log entries into table rows, by feeding it entries
 * one at a time and recording what it emits. A recording subclass stands in for a renderer and
 * collects cells, syslog messages and row ends, while the forwarding tests hand the table an
 * output writer that receives whole entries. Without interpolation, cycle starts end the rows;
 * with it, distinct entry times make the rows, which are held back until later values fill their
 * gaps or the footer or a reset releases them. A slow reference model gets the same random entries
 * and must agree with the writer after each one. The element directory is static state, so it is
 * loaded before a table is used and cleared after each test.
 */
#include "writers/TableLogWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "data/DataValue.h"
#include "data/Slate.h"
#include "dispatch/LogQueue.h"
#include "support/DirectoryLog.h"
#include "support/RecordingLogWriter.h"
#include "support/TableSlate.h"
#include "units/Units.h"
#include "utils/AuvMath.h"
#include "support/NameList.h"

using testing_support::NameList;
using testing_support::DirectoryLog;
using testing_support::RecordingLogWriter;
using testing_support::TableSlate;

namespace {

const double NaN = std::nan("");

// What a renderer was given for one row.
struct Cell {
  int column;
  bool present;        // false: null, the empty cell of a reader column
  double value;        // in the entry's own unit (NaN when it has no number)
  Timestamp time;      // the cell entry's time
  const Unit* unit;    // the column's resolved unit
};
// Cells stand in the order in which the hook was called. Without interpolation a column can occur
// several times in one row, and a column that got nothing does not occur at all.
struct RowRecord {
  Timestamp time;
  std::vector<Cell> cells;
  std::string syslog;  // the message, empty without one
};

// A renderer that records the row hooks it is called with; each row counts as one byte.
class RowRecorder : public TableLogWriter {
public:
  using TableLogWriter::TableLogWriter;

  // A null entry is recorded as an absent cell with NaN and no time. The return value of 0 matters
  // as well: only writeRow() adds to the sum, so the results of write() and writeFooter() count
  // rows.
  unsigned writeToColumn(const DataEntry* entry, int column) override {
    Cell cell{column, entry != nullptr, NaN, Timestamp::NOT_SET_TIME, units_[column]};
    if (entry != nullptr) {
      cell.time = entry->getTimestamp();
      const DataValue* value = entry->getDataValue();
      // Asking for the value in its own unit avoids any conversion. The column's resolved unit is
      // recorded beside the number but not applied to it.
      if (value != nullptr) value->copyTo(value->getUnit(), cell.value);
    }
    current_.cells.push_back(cell);
    return 0;
  }
  unsigned writeSyslog(const SyslogEntry* syslog) override {
    current_.syslog = syslog->getMessage().cStr();
    return 0;
  }
  unsigned writeRow() override {
    // The base class keeps the row's time in lastTime_, and it has to be read while the row is
    // being ended, before the next row changes it.
    current_.time = lastTime_;
    rows.push_back(current_);
    // Without this reset the cells and the message would show up again in the next row.
    current_ = RowRecord();
    return 1;
  }
  // Only counted. The recorder empties its row in writeRow(), so a missing or extra call shows in
  // the count and not in the cells.
  void clearRow() override { ++clears; }

  // The public accessors let the tests see how the base class has classified a column.
  bool universal(int column) const { return isUniversal_[column]; }
  bool reader(int column) const { return isReaderColumn(column); }

  std::vector<RowRecord> rows;
  int clears = 0;

private:
  RowRecord current_;
};

class TableLogWriterTest : public ::testing::Test {
protected:
  void SetUp() override { TableSlate::Load(); }
  void TearDown() override {
    Slate::ClearDirectory();
    LogQueue::FlushQueues(true);
  }

  static unsigned Feed(TableLogWriter& writer, const LogEntry& entry) {
    return writer.write(&entry, nullptr);
  }
  // The entry is destroyed when this helper returns, although an interpolating table may emit its
  // value much later. A table that holds rows back must therefore not depend on the entry passed
  // to write().
  static unsigned Value(TableLogWriter& writer, unsigned short access, double seconds,
                        double value, bool best = false) {
    auto entry = TableSlate::Data(access, seconds, value, best);
    return writer.write(entry.get(), nullptr);
  }
  static unsigned Cycle(TableLogWriter& writer, double seconds) {
    EventEntry start = TableSlate::CycleStart(seconds);
    return writer.write(&start, nullptr);
  }
};

// Cells as "column=value" texts, null cells as "column=null", for compact expectations.
std::vector<std::string> Texts(const RowRecord& row) {
  std::vector<std::string> texts;
  for (const Cell& cell : row.cells) {
    char text[64];
    if (!cell.present) {
      std::snprintf(text, sizeof text, "%d=null", cell.column);
    } else {
      // The %g format drops trailing zeros, so 280.0 becomes "280" while 8.5 stays "8.5". A NaN
      // cell reads "nan", which keeps it apart from the null cell above.
      std::snprintf(text, sizeof text, "%d=%g", cell.column, cell.value);
    }
    texts.push_back(text);
  }
  return texts;
}

using Texts_ = std::vector<std::string>;

// ---------------------------------------------------------------------------------------------
// Rows without interpolation.

TEST_F(TableLogWriterTest, CycleStartsCloseTheRowsOfTheCyclesBeforeThem) {
  NameList vars{"Nav.depth", "Ctd.temp"};
  RowRecorder table(vars.count(), vars.get(), nullptr, false);
  Value(table, TableSlate::NAV_DEPTH, -0.5, 1);  // before the first cycle: the first row
  EXPECT_EQ(0u, Cycle(table, 0));                // the first cycle start writes nothing
  EXPECT_TRUE(table.rows.empty());
  Value(table, TableSlate::CTD_TEMP, 0.5, 280);
  EXPECT_EQ(1u, Cycle(table, 1));
  Value(table, TableSlate::NAV_DEPTH, 1.5, 2);
  Value(table, TableSlate::NAV_DEPTH, 1.7, 3);
  EXPECT_EQ(1u, Cycle(table, 2));
  EXPECT_EQ(1u, Cycle(table, 3));  // a cycle without data still gives a row
  ASSERT_EQ(3u, table.rows.size());
  // A row carries the time of the cycle start that opened it, not of the one that closed it: the
  // start at 1 s writes the row of 0 s. The value from -0.5 s, before any cycle, belongs to that
  // row too.
  EXPECT_EQ(TableSlate::At(0), table.rows[0].time);
  EXPECT_EQ((Texts_{"0=1", "1=280"}), Texts(table.rows[0]));
  EXPECT_EQ(TableSlate::At(1), table.rows[1].time);
  // Without interpolation nothing is merged. Both values of the cycle reach the renderer in order,
  // and it is up to the renderer which one it keeps.
  EXPECT_EQ((Texts_{"0=2", "0=3"}), Texts(table.rows[1]));
  EXPECT_EQ(TableSlate::At(2), table.rows[2].time);
  EXPECT_TRUE(table.rows[2].cells.empty());
  // One clearing for each row written. The first cycle start writes no row and clears nothing, so
  // four starts give three.
  EXPECT_EQ(3, table.clears);
  // The footer of the base writes no row: the last cycle's row is the renderer's to write.
  EXPECT_EQ(0u, table.writeFooter());
  EXPECT_EQ(3u, table.rows.size());
}

// Neither of the other event kinds ends a row, and a null entry is accepted and yields 0 as well.
TEST_F(TableLogWriterTest, OnlyCycleStartsEndRows) {
  NameList vars{"Nav.depth"};
  RowRecorder table(vars.count(), vars.get(), nullptr, false);
  const EventEntry loaded(TableSlate::At(0.5), TableSlate::NAV_NAME, true);
  const EventEntry accuracy(TableSlate::At(0.6), EventEntry::NO_CODE, TableSlate::NAV_DEPTH_ELEMENT,
                            EventEntry::SET_DATA_ACCURACY, 0.5);
  Cycle(table, 0);
  EXPECT_EQ(0u, Feed(table, loaded));
  EXPECT_EQ(0u, Feed(table, accuracy));
  EXPECT_EQ(0u, table.write(nullptr, nullptr));
  EXPECT_TRUE(table.rows.empty());
  // Without any cycle start there is never a row.
  RowRecorder noCycles(vars.count(), vars.get(), nullptr, false);
  Value(noCycles, TableSlate::NAV_DEPTH, 0.5, 1);
  noCycles.writeFooter();
  EXPECT_TRUE(noCycles.rows.empty());
}

TEST_F(TableLogWriterTest, SyslogEntriesGoToTheRowHookAtOnce) {
  NameList vars{"Nav.depth"};
  RowRecorder table(vars.count(), vars.get(), nullptr, false);
  // The message comes before the first cycle start, so like an early value it ends up in the first
  // row.
  auto message = TableSlate::Message(0.5, "hello");
  Feed(table, *message);
  Cycle(table, 0);
  Cycle(table, 1);
  ASSERT_EQ(1u, table.rows.size());
  EXPECT_EQ("hello", table.rows[0].syslog);
}

TEST_F(TableLogWriterTest, BestEntriesFeedTheirUniversalsColumn) {
  struct Row {
    const char* what;
    unsigned short access;
    bool best;
    Texts_ cells;
  };
  // Column 0 is the element Nav.depth and column 1 the universal depth, for which both NAV_DEPTH
  // and CTD_DEPTH are sources. An entry reaches column 0 by its element and column 1 only if it is
  // marked best, so one entry can fill two cells, one or none.
  const Row rows[] = {
      {"listed element, best source", TableSlate::NAV_DEPTH, true, {"0=5", "1=5"}},
      {"listed element, not best", TableSlate::NAV_DEPTH, false, {"0=5"}},
      {"unlisted element, best source", TableSlate::CTD_DEPTH, true, {"1=5"}},
      {"unlisted element, not best", TableSlate::CTD_DEPTH, false, {}},
      {"element without universal, best", TableSlate::CTD_TEMP, true, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    NameList vars{"Nav.depth", "depth"};
    // A new table for each case keeps cells and column mappings of one case out of the next.
    RowRecorder table(vars.count(), vars.get(), nullptr, false);
    Cycle(table, 0);
    Value(table, row.access, 0.5, 5, row.best);
    Cycle(table, 1);
    ASSERT_EQ(1u, table.rows.size());
    EXPECT_EQ(row.cells, Texts(table.rows[0]));
    EXPECT_FALSE(table.universal(0));
    // Whether a column is universal follows from its name, so this holds even in the cases where
    // no entry reached the column.
    EXPECT_TRUE(table.universal(1));
  }
}

// One element leads to a single column. When a name is listed twice the later column takes over,
// so column 2 gets the 5 and column 0 stays empty.
TEST_F(TableLogWriterTest, TwoNamesOfOneElementFeedOnlyTheLater) {
  NameList vars{"Nav.depth", "Ctd.temp", "Nav.depth"};
  RowRecorder table(vars.count(), vars.get(), nullptr, false);
  Cycle(table, 0);
  Value(table, TableSlate::NAV_DEPTH, 0.5, 5);
  Cycle(table, 1);
  ASSERT_EQ(1u, table.rows.size());
  EXPECT_EQ((Texts_{"2=5"}), Texts(table.rows[0]));
}

TEST_F(TableLogWriterTest, UnitsAreResolvedByNameOrLeftToTheValue) {
  NameList vars{"Nav.depth", "Ctd.temp", "Nav.speed", "No.such"};
  NameList units{"cm", "furlongs per fortnight", nullptr, "m"};
  RowRecorder table(vars.count(), vars.get(), units.get(), false);
  // A unit text that matches no known unit and a null text have the same effect: the column's unit
  // stays null and the value keeps its own. No.such matches no element, so its unit is never seen
  // and the row has three cells.
  Cycle(table, 0);
  Value(table, TableSlate::NAV_DEPTH, 0.1, 1);
  Value(table, TableSlate::CTD_TEMP, 0.2, 280);
  Value(table, TableSlate::NAV_SPEED, 0.3, 1);
  Cycle(table, 1);
  ASSERT_EQ(1u, table.rows.size());
  ASSERT_EQ(3u, table.rows[0].cells.size());
  EXPECT_EQ(&Units::CENTIMETER, table.rows[0].cells[0].unit);
  EXPECT_EQ(nullptr, table.rows[0].cells[1].unit);
  EXPECT_EQ(nullptr, table.rows[0].cells[2].unit);
}

TEST_F(TableLogWriterTest, LookupWaitsForNamesWhileTheDirectoryIsIncomplete) {
  // This has to precede the first entry, because that is when a missing name would otherwise be
  // given up.
  Slate::DirectoryRead_ = false;
  NameList vars{"Nav.depth", "Late.x"};
  RowRecorder table(vars.count(), vars.get(), nullptr, false);
  Cycle(table, 0);
  Value(table, TableSlate::NAV_DEPTH, 0.5, 1);
  DirectoryLog more;
  more.element(0x30, "Late", "x")
      .access(30, TableSlate::NAV_NAME, 0x30, ElementURI::NO_CODE, &Units::METER, DOUBLE8, 8);
  // One element and one access entry. They arrive after the table has looked for its names once,
  // so the value at 0.6 s gets through only if Late.x is looked up again.
  ASSERT_EQ(2, more.decodeIntoSlate());
  Value(table, 30, 0.6, 2);
  Cycle(table, 1);
  ASSERT_EQ(1u, table.rows.size());
  EXPECT_EQ((Texts_{"0=1", "1=2"}), Texts(table.rows[0]));
}

TEST_F(TableLogWriterTest, NamesUnknownOnceTheDirectoryIsReadStayUnresolved) {
  NameList vars{"Nav.depth", "Late.x"};
  RowRecorder table(vars.count(), vars.get(), nullptr, false);
  Cycle(table, 0);
  Value(table, TableSlate::NAV_DEPTH, 0.5, 1);
  DirectoryLog more;
  more.element(0x30, "Late", "x")
      .access(30, TableSlate::NAV_NAME, 0x30, ElementURI::NO_CODE, &Units::METER, DOUBLE8, 8);
  ASSERT_EQ(2, more.decodeIntoSlate());
  // Late.x was given up when the entry at 0.5 s arrived, so this value is lost although the
  // directory knows the name by now. After resetInputs() the names are looked up anew, and the 3
  // sent at 0.7 s is the first value to land in column 1.
  Value(table, 30, 0.6, 2);
  table.resetInputs();
  Value(table, 30, 0.7, 3);
  Cycle(table, 1);
  ASSERT_EQ(1u, table.rows.size());
  EXPECT_EQ((Texts_{"0=1", "1=3"}), Texts(table.rows[0]));
}

// Access codes are valid for one input only: Nav.depth has another code in the second directory,
// namely 21. The mapping from codes to columns must go when the input changes, while the open row
// with its time and cells must stay.
TEST_F(TableLogWriterTest, ResetInputsMapsTheNextInputsCodesAndKeepsTheRowTime) {
  NameList vars{"Nav.depth"};
  RowRecorder table(vars.count(), vars.get(), nullptr, false);
  Cycle(table, 0);
  Value(table, TableSlate::NAV_DEPTH, 0.5, 1);
  // The next input numbers the same names differently.
  Slate::ClearDirectory();
  DirectoryLog next;
  next.name("Nav", 8).element(0x40, "Nav", "depth").access(21, 8, 0x40, ElementURI::NO_CODE,
                                                           &Units::METER, DOUBLE8, 8);
  ASSERT_EQ(3, next.decodeIntoSlate());
  Slate::DirectoryRead_ = true;
  // The reset comes after the new directory is in place, so the lookup that follows finds the new
  // codes.
  table.resetInputs();
  Value(table, 21, 0.7, 2);
  // The row begun in the first input is closed by the first cycle start of the next one.
  Cycle(table, 1);
  ASSERT_EQ(1u, table.rows.size());
  EXPECT_EQ(TableSlate::At(0), table.rows[0].time);
  EXPECT_EQ((Texts_{"0=1", "0=2"}), Texts(table.rows[0]));
}

TEST_F(TableLogWriterTest, RowsAtCycleStartsAreStampedWithTheTimeTheyCarry) {
  NameList vars{"Nav.depth"};
  RowRecorder table(vars.count(), vars.get(), nullptr, false);
  // In this mode a cycle start closes the cells before it under its own time. The first start
  // already writes a row, stamped 0 s and holding the value from 0.25 s, where the default mode
  // would only open a row.
  table.setRowsAtCycleStarts(true);
  Value(table, TableSlate::NAV_DEPTH, 0.25, 1);
  EXPECT_EQ(1u, Cycle(table, 0));  // the row of the cells before it, at once
  Value(table, TableSlate::NAV_DEPTH, 1.25, 2);
  EXPECT_EQ(1u, Cycle(table, 1));
  // A cycle start without a time ends no row.
  EventEntry unset = TableSlate::CycleStart(2);
  // Rows take their time from the cycle start here, so one without a time has nothing to stamp a
  // row with and is passed over.
  unset.setTimestamp(Timestamp::NOT_SET_TIME);
  EXPECT_EQ(0u, Feed(table, unset));
  ASSERT_EQ(2u, table.rows.size());
  EXPECT_EQ(TableSlate::At(0), table.rows[0].time);
  EXPECT_EQ((Texts_{"0=1"}), Texts(table.rows[0]));
  EXPECT_EQ(TableSlate::At(1), table.rows[1].time);
  EXPECT_EQ((Texts_{"0=2"}), Texts(table.rows[1]));
  EXPECT_EQ(2, table.clears);
}

// ---------------------------------------------------------------------------------------------
// Interpolated rows.

TEST_F(TableLogWriterTest, InterpolatedCellLiesBetweenItsNeighboursInTime) {
  // A row is complete once each column has a cell in it. Completing a row releases the rows before
  // it but not the row itself, whose cells are still needed as the left neighbours of later gaps.
  NameList vars{"Nav.depth", "Ctd.depth"};
  RowRecorder table(vars.count(), vars.get(), nullptr, true);
  EXPECT_EQ(0u, Value(table, TableSlate::NAV_DEPTH, 0, 2));
  EXPECT_EQ(0u, Value(table, TableSlate::CTD_DEPTH, 4, 7));
  // Row 4 s is complete now, so the row before it is written.
  EXPECT_EQ(1u, Value(table, TableSlate::NAV_DEPTH, 10, 12));
  ASSERT_EQ(1u, table.rows.size());
  EXPECT_EQ(TableSlate::At(0), table.rows[0].time);
  // Nothing is extrapolated. A column has no cell before its first value or after its last, so the
  // first row lacks Ctd.depth and the last one lacks Nav.depth.
  EXPECT_EQ((Texts_{"0=2"}), Texts(table.rows[0]));
  // Row 10 s completes with Ctd.depth at 12 s: the row at 4 s is written, 40 % of the way
  // from 2 m to 12 m.
  EXPECT_EQ(1u, Value(table, TableSlate::CTD_DEPTH, 12, 9));
  ASSERT_EQ(2u, table.rows.size());
  EXPECT_EQ(TableSlate::At(4), table.rows[1].time);
  EXPECT_EQ((Texts_{"0=6", "1=7"}), Texts(table.rows[1]));
  // An interpolated cell carries the time of its row, not that of either neighbour.
  EXPECT_EQ(TableSlate::At(4), table.rows[1].cells[0].time);
  // The footer writes the rest: 10 s (Ctd.depth three quarters of the way from 7 to 9), 12 s.
  EXPECT_EQ(2u, table.writeFooter());
  ASSERT_EQ(4u, table.rows.size());
  EXPECT_EQ((Texts_{"0=12", "1=8.5"}), Texts(table.rows[2]));
  EXPECT_EQ(TableSlate::At(12), table.rows[3].time);
  EXPECT_EQ((Texts_{"1=9"}), Texts(table.rows[3]));
  // clearRow() belongs to the rows made by cycle starts and is not called for interpolated ones.
  EXPECT_EQ(0, table.clears);
}

// The marked column holds 2 until the entry at 3 s brings 8. Linear interpolation would have given
// 4 at 1 s and 6 at 2 s.
TEST_F(TableLogWriterTest, ElementMarkedNoInterpolationSteps) {
  Slate::GetDataAccess(TableSlate::CTD_DEPTH)->setNoInterpFlag(true);
  NameList vars{"Nav.depth", "Ctd.depth"};
  RowRecorder table(vars.count(), vars.get(), nullptr, true);
  Value(table, TableSlate::CTD_DEPTH, 0, 2);
  Value(table, TableSlate::NAV_DEPTH, 1, 1);
  Value(table, TableSlate::NAV_DEPTH, 2, 1);
  Value(table, TableSlate::CTD_DEPTH, 3, 8);
  table.writeFooter();
  ASSERT_EQ(4u, table.rows.size());
  EXPECT_EQ((Texts_{"0=1", "1=2"}), Texts(table.rows[1]));
  EXPECT_EQ((Texts_{"0=1", "1=2"}), Texts(table.rows[2]));
  EXPECT_EQ((Texts_{"1=8"}), Texts(table.rows[3]));
}

// An interpolated row has one cell per column, so a second entry for the same time and column
// replaces the first instead of adding another row.
TEST_F(TableLogWriterTest, LaterEntryOfOneTimeWins) {
  NameList vars{"Nav.depth"};
  RowRecorder table(vars.count(), vars.get(), nullptr, true);
  Value(table, TableSlate::NAV_DEPTH, 1, 3);
  Value(table, TableSlate::NAV_DEPTH, 1, 4);
  table.writeFooter();
  ASSERT_EQ(1u, table.rows.size());
  EXPECT_EQ((Texts_{"0=4"}), Texts(table.rows[0]));
}

TEST_F(TableLogWriterTest, EntryOlderThanTheLastRowTakesThatRowsTime) {
  NameList vars{"Nav.depth"};
  RowRecorder table(vars.count(), vars.get(), nullptr, true);
  Value(table, TableSlate::NAV_DEPTH, 1, 1);
  Value(table, TableSlate::NAV_DEPTH, 2, 2);
  // With a single column each new row is complete at once, which releases the ones before it and
  // leaves only the newest pending.
  Value(table, TableSlate::NAV_DEPTH, 3, 3);  // rows 1 s and 2 s are written
  ASSERT_EQ(2u, table.rows.size());
  Value(table, TableSlate::NAV_DEPTH, 0.5, 9);
  table.writeFooter();
  ASSERT_EQ(4u, table.rows.size());
  // The row of 2 s has already been written, so a row at 0.5 s would run backwards in time. The
  // entry gets a new row at 2 s instead, sorted before the pending one at 3 s, and the output then
  // holds two rows for 2 s.
  EXPECT_EQ(TableSlate::At(2), table.rows[2].time);
  EXPECT_EQ((Texts_{"0=9"}), Texts(table.rows[2]));
  EXPECT_EQ(TableSlate::At(0.5), table.rows[2].cells[0].time);  // the entry keeps its own time
  EXPECT_EQ(TableSlate::At(3), table.rows[3].time);
}

TEST_F(TableLogWriterTest, ReaderColumnGetsNaNBetweenReadsAndNullWhenEmpty) {
  NameList vars{"Ctd.temp", "Nav.depth"};
  RowRecorder table(vars.count(), vars.get(), nullptr, true);
  Value(table, TableSlate::CTD_TEMP_READ, 0, 280);
  Value(table, TableSlate::NAV_DEPTH, 1, 1);
  // One read does not make a reader column yet. The column is marked when the next read closes a
  // gap and puts NaN into the row at 1 s.
  EXPECT_FALSE(table.reader(0));
  Value(table, TableSlate::CTD_TEMP_READ, 2, 281);
  EXPECT_TRUE(table.reader(0));
  Value(table, TableSlate::NAV_DEPTH, 3, 2);
  table.writeFooter();
  ASSERT_EQ(4u, table.rows.size());
  EXPECT_EQ((Texts_{"0=280"}), Texts(table.rows[0]));  // Nav.depth has no value yet
  EXPECT_EQ((Texts_{"0=nan", "1=1"}), Texts(table.rows[1]));
  // Only the reader column is left uninterpolated. Nav.depth is filled as usual, with 1.5 at 2 s,
  // halfway between 1 at 1 s and 2 at 3 s.
  EXPECT_EQ((Texts_{"0=281", "1=1.5"}), Texts(table.rows[2]));
  // After its last read the reader column is passed as null.
  EXPECT_EQ((Texts_{"0=null", "1=2"}), Texts(table.rows[3]));
}

// No.such never gets a cell, so no row ever becomes complete and nothing is released early. Memory
// therefore grows with the log whenever a listed variable does not occur in it.
TEST_F(TableLogWriterTest, MissingVariableHoldsEveryRowUntilTheFooter) {
  NameList vars{"Nav.depth", "No.such"};
  RowRecorder table(vars.count(), vars.get(), nullptr, true);
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(0u, Value(table, TableSlate::NAV_DEPTH, i, i));
  EXPECT_TRUE(table.rows.empty());
  EXPECT_EQ(1000u, table.pendingRowCount());
  // The footer releases rows whether complete or not, and each counts as one.
  EXPECT_EQ(1000u, table.writeFooter());
  ASSERT_EQ(1000u, table.rows.size());
  EXPECT_EQ(TableSlate::At(999), table.rows[999].time);
  EXPECT_EQ(0u, table.pendingRowCount());
}

TEST_F(TableLogWriterTest, SyslogEntriesMakeRowsOfTheirOwn) {
  NameList vars{"Nav.depth"};
  RowRecorder table(vars.count(), vars.get(), nullptr, true);
  Value(table, TableSlate::NAV_DEPTH, 0, 0);
  auto first = TableSlate::Message(1, "first");
  auto second = TableSlate::Message(1, "second");
  Feed(table, *first);
  Feed(table, *second);
  EXPECT_EQ(0u, Cycle(table, 1.5));  // cycle starts make no rows when interpolating
  Value(table, TableSlate::NAV_DEPTH, 2, 4);
  table.writeFooter();
  ASSERT_EQ(3u, table.rows.size());
  EXPECT_EQ(TableSlate::At(1), table.rows[1].time);
  // Both messages fall on the row of 1 s, which has room for only one, so the later replaces the
  // earlier. The row is also a place to interpolate: between 0 at 0 s and 4 at 2 s the depth at 1
  // s is 2.
  EXPECT_EQ("second", table.rows[1].syslog);
  EXPECT_EQ((Texts_{"0=2"}), Texts(table.rows[1]));
}

TEST_F(TableLogWriterTest, ResetInputsWritesThePendingRows) {
  NameList vars{"Nav.depth", "No.such"};
  RowRecorder table(vars.count(), vars.get(), nullptr, true);
  Value(table, TableSlate::NAV_DEPTH, 0, 0);
  Value(table, TableSlate::NAV_DEPTH, 1, 1);
  // Rows waiting for values of the old input are written as they are, even though No.such never
  // had a cell.
  table.resetInputs();
  EXPECT_EQ(2u, table.rows.size());
  // Later entries of an older time are placed at the last row's time.
  Value(table, TableSlate::NAV_DEPTH, 0.5, 5);
  table.writeFooter();
  ASSERT_EQ(3u, table.rows.size());
  // The time of the last row survives the reset, so 0.5 s is raised to 1 s and row times do not
  // run backwards from one input to the next.
  EXPECT_EQ(TableSlate::At(1), table.rows[2].time);
}

// A row without columns would count as complete because nothing is missing from it. Such a table
// is treated as never complete, and its message rows wait for the footer.
TEST_F(TableLogWriterTest, WithoutColumnsNoRowIsCompleteBeforeTheFooter) {
  RowRecorder table(0, nullptr, nullptr, true);
  auto first = TableSlate::Message(1, "a");
  auto second = TableSlate::Message(2, "b");
  Feed(table, *first);
  Feed(table, *second);
  EXPECT_TRUE(table.rows.empty());
  table.writeFooter();
  ASSERT_EQ(2u, table.rows.size());
  EXPECT_EQ("b", table.rows[1].syslog);
}

// A literal model of the interpolated rows: the row of an entry is found from the oldest, and
// after every entry the newest complete row up to the entry's row is searched for among all rows.
// The writer must emit the same rows, at the same moments, as this model.
class ReferenceTable {
public:
  // One entry as the model sees it. For a syslog entry only the time matters; the other fields are
  // placeholders.
  struct Input {
    bool syslog;
    int column;
    Timestamp time;
    double value;
    bool reader;
    bool noInterp;
  };

  explicit ReferenceTable(int columns) : columns_(columns), readers_(columns, false) {}

  void add(const Input& in) {
    // The time is raised to that of the last row emitted, so a late entry cannot be sorted before
    // rows that are already out.
    const Timestamp t = in.time < lastTime_ ? lastTime_ : in.time;
    size_t k = 0;
    while (k < rows_.size() && rows_[k].time < t) ++k;
    // Position k is the first row not older than t. Inserting there only when the time differs
    // keeps the pending rows sorted and their times distinct.
    if (k == rows_.size() || !(rows_[k].time == t)) {
      rows_.insert(rows_.begin() + static_cast<long>(k),
                   Pending{t, std::vector<Value>(columns_), ""});
    }
    if (in.syslog) {
      rows_[k].syslog = "m";
    } else {
      // The cell keeps the entry's own time even when its row has a later one, and it overwrites
      // an earlier value at the same place.
      rows_[k].cells[in.column] = Value{true, in.value, in.time, in.noInterp};
      // Looks backwards for the nearest pending row with a value in this column. The index is
      // signed because it reaches -1 when there is none, and an unsigned one would wrap around.
      long j = static_cast<long>(k) - 1;
      while (j >= 0 && !rows_[j].cells[in.column].set) --j;
      if (j >= 0) {
        const Value earlier = rows_[j].cells[in.column];
        // Only the gap between the two known values is filled. Rows after k are left alone, as
        // their right neighbour may still arrive.
        for (size_t m = j + 1; m < k; ++m) {
          double value;
          if (in.reader) {
            readers_[in.column] = true;
            value = NaN;
          } else if (earlier.noInterp) {
            value = rows_[m].time == in.time ? in.value : earlier.value;
          } else {
            // The arguments are the place, the two values, then their two times. For a row at 4 s
            // between 2 at 0 s and 12 at 10 s this gives 2 + 0.4 * 10 = 6.
            value = AuvMath::Interpolate1D(rows_[m].time.asDouble(), earlier.value, in.value,
                                           earlier.time.asDouble(), in.time.asDouble());
          }
          // A filled cell counts as set from now on, so it can complete its row and serve as the
          // left neighbour of a later gap.
          rows_[m].cells[in.column] = Value{true, value, rows_[m].time, in.noInterp};
        }
      }
    }
    // Walks down from the entry's row to the newest complete one and emits the rows before it. If
    // row 2 is complete, rows 0 and 1 go out and row 2 stays as the left neighbour. Index 0 is
    // skipped because nothing lies before it.
    for (size_t r = k; r >= 1; --r) {
      if (!complete(rows_[r])) continue;
      for (size_t i = 0; i < r; ++i) emit();
      break;
    }
  }
  void footer() {
    while (!rows_.empty()) emit();
  }

  std::vector<RowRecord> rows;

private:
  struct Value {
    bool set = false;
    double value = 0;
    Timestamp time;
    bool noInterp = false;
  };
  struct Pending {
    Timestamp time;
    std::vector<Value> cells;
    std::string syslog;
  };
  bool complete(const Pending& row) const {
    // Without this line the loop below would find no empty cell in a table without columns and
    // call the row complete.
    if (columns_ == 0) return false;
    for (const Value& cell : row.cells) {
      if (!cell.set) return false;
    }
    return true;
  }
  void emit() {
    // A copy is needed, because erasing the front element invalidates any reference to it.
    const Pending row = rows_.front();
    rows_.erase(rows_.begin());
    lastTime_ = row.time;
    RowRecord out;
    out.time = row.time;
    for (int c = 0; c < columns_; ++c) {
      // Cells come out in column order. An unset cell is left out, except in a reader column,
      // where it is passed as an absent cell.
      if (row.cells[c].set) {
        out.cells.push_back(Cell{c, true, row.cells[c].value, row.cells[c].time, nullptr});
      } else if (readers_[c]) {
        out.cells.push_back(Cell{c, false, NaN, Timestamp::NOT_SET_TIME, nullptr});
      }
    }
    out.syslog = row.syslog.empty() ? "" : "m";
    rows.push_back(out);
  }

  int columns_;
  std::vector<bool> readers_;
  std::vector<Pending> rows_;
  Timestamp lastTime_ = Timestamp::NOT_SET_TIME;
};

// Compares what the model can predict. The model does not track units, so they are ignored, and a
// syslog message counts only as present or not. Numbers must match exactly, which means the model
// has to round just as the writer does; two NaNs count as equal.
bool SameRows(const RowRecord& a, const RowRecord& b) {
  if (!(a.time == b.time) || a.syslog.empty() != b.syslog.empty()) return false;
  if (a.cells.size() != b.cells.size()) return false;
  for (size_t i = 0; i < a.cells.size(); ++i) {
    const Cell& x = a.cells[i];
    const Cell& y = b.cells[i];
    if (x.column != y.column || x.present != y.present) return false;
    if (x.present && !(x.time == y.time)) return false;
    if (x.present && !(x.value == y.value || (std::isnan(x.value) && std::isnan(y.value)))) {
      return false;
    }
  }
  return true;
}

TEST_F(TableLogWriterTest, InterpolatedRowsFollowTheLiteralModel) {
  // Set once for all trials, so the model must be told that column 1 is not interpolated; add()
  // gets that in its last field.
  Slate::GetDataAccess(TableSlate::CTD_DEPTH)->setNoInterpFlag(true);
  // The fixed seed makes a failing trial come back on the next run with the same standard library.
  std::mt19937 random(20240514);
  for (int trial = 0; trial < 300; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    // Columns: written, written without interpolation, read; a fourth that never appears in
    // every third trial.
    const bool missing = trial % 3 == 0;
    // With the fourth column no row is ever complete, so in trials 0, 3, 6 and so on both sides
    // hold everything until the footer. The other trials exercise the early release.
    NameList withMissing{"Nav.depth", "Ctd.depth", "Ctd.temp", "No.such"};
    NameList without{"Nav.depth", "Ctd.depth", "Ctd.temp"};
    NameList& vars = missing ? withMissing : without;
    RowRecorder table(vars.count(), vars.get(), nullptr, true);
    ReferenceTable model(vars.count());
    double t = 0;
    for (int i = 0; i < 150; ++i) {
      // Of the ten equally likely steps, 0 goes back by 0.1 to 3 s, 1 and 2 keep the time so that
      // entries share a row, and the other seven go ahead by 0.1 to 1 s.
      const int step = std::uniform_int_distribution<int>(0, 9)(random);
      if (step == 0) t -= std::uniform_int_distribution<int>(1, 30)(random) * 0.1;  // older
      else if (step > 2) t += std::uniform_int_distribution<int>(1, 10)(random) * 0.1;
      const int kind = std::uniform_int_distribution<int>(0, 9)(random);
      const double value = std::uniform_int_distribution<int>(0, 100)(random);
      if (kind == 9) {
        auto message = TableSlate::Message(t, "m");
        table.write(message.get(), nullptr);
        model.add({true, -1, TableSlate::At(t), 0, false, false});
      } else {
        // Kinds 0 to 8 fall evenly on the three columns, for example 7 % 3 = 1 for Ctd.depth. Kind
        // 9 was the message handled above.
        const int column = kind % 3;
        const unsigned short access = column == 0   ? TableSlate::NAV_DEPTH
                                      : column == 1 ? TableSlate::CTD_DEPTH
                                                    : TableSlate::CTD_TEMP_READ;
        auto entry = TableSlate::Data(access, t, value);
        table.write(entry.get(), nullptr);
        // The model takes the time from the entry and not from t, so both sides work with the same
        // Timestamp.
        model.add({false, column, entry->getTimestamp(), value, column == 2, column == 1});
      }
      // Comparing the counts after each entry checks when rows are released, not only what they
      // contain.
      ASSERT_EQ(model.rows.size(), table.rows.size()) << "after entry " << i;
    }
    table.writeFooter();
    model.footer();
    ASSERT_EQ(model.rows.size(), table.rows.size());
    for (size_t r = 0; r < model.rows.size(); ++r) {
      ASSERT_TRUE(SameRows(model.rows[r], table.rows[r])) << "row " << r;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The forwarding form.

TEST_F(TableLogWriterTest, ForwarderPassesCellsAndEndsRowsWithCycleStarts) {
  int deletions = 0;
  // The test creates the output but does not delete it. The table registers as its parent, and the
  // output goes when the table gives it up, which the counter makes visible.
  auto* output = new RecordingLogWriter(&deletions);
  output->header = "H";
  {
    NameList vars{"Nav.depth"};
    TableLogWriter table(output, vars.count(), vars.get(), nullptr, false);
    EXPECT_EQ(1, output->getParentCount());
    EXPECT_EQ(1, output->resets);  // the constructor resets the inputs, forwarded
    table.writeHeader();
    EXPECT_EQ(1, output->headers);
    Cycle(table, 0);
    auto entry = TableSlate::Data(TableSlate::NAV_DEPTH, 0.5, 3);
    table.write(entry.get(), nullptr);
    Cycle(table, 1);
    // The cell as it arrives, then the cycle start that ends the row, both without unit.
    ASSERT_EQ(2u, output->calls.size());
    // Without interpolation the table hands on the very entry it was given, not a copy.
    EXPECT_EQ(entry.get(), output->calls[0].entry);
    EXPECT_EQ(nullptr, output->calls[1].unit);
    EXPECT_EQ(0, output->footers);
    table.writeFooter();
    EXPECT_EQ(1, output->footers);
  }
  // The destructor writes the output's footer once more and releases it.
  EXPECT_EQ(1, deletions);
}

// Keeps a copy of what it is handed: forwarded cycle starts live only during the call.
class CopyingWriter : public LogWriter {
public:
  struct Seen {
    LogEntry::Type type;
    Timestamp time;
    double value;
  };
  unsigned write(const LogEntry* entry, const Unit*) override {
    double value = NaN;
    // The type has to be checked before the cast, as only data entries have a value to read. For
    // cycle starts and messages the number stays NaN.
    if (entry->getType() == LogEntry::DATA_LOG_ENTRY) {
      const DataValue* data = static_cast<const DataEntry*>(entry)->getDataValue();
      data->copyTo(data->getUnit(), value);
    }
    seen.push_back(Seen{entry->getType(), entry->getTimestamp(), value});
    return 1;
  }
  std::vector<Seen> seen;
};

TEST_F(TableLogWriterTest, InterpolatingForwarderEmitsEachRowAsEntries) {
  auto* output = new CopyingWriter();
  NameList vars{"Nav.depth", "Ctd.depth"};
  {
    TableLogWriter table(output, vars.count(), vars.get(), nullptr, true);
    Value(table, TableSlate::NAV_DEPTH, 0, 0);
    Value(table, TableSlate::CTD_DEPTH, 1, 5);
    Value(table, TableSlate::NAV_DEPTH, 2, 4);
    auto message = TableSlate::Message(2, "m");
    Feed(table, *message);
    table.writeFooter();
    // The checks stand inside the block because the table's destructor releases the output, and
    // output must not be used after that.
    ASSERT_EQ(8u, output->seen.size());
    // 0 s: Nav.depth, row; 1 s: both (Nav.depth interpolated), row; 2 s: Nav.depth, syslog, row.
    EXPECT_EQ(LogEntry::EVENT_LOG_ENTRY, output->seen[1].type);
    EXPECT_EQ(TableSlate::At(0), output->seen[1].time);
    // An interpolated cell goes out as a data entry of its own: halfway between 0 at 0 s and 4 at
    // 2 s the value is 2.
    EXPECT_EQ(2, output->seen[2].value);
    EXPECT_EQ(TableSlate::At(1), output->seen[2].time);
    EXPECT_EQ(5, output->seen[3].value);
    EXPECT_EQ(TableSlate::At(1), output->seen[4].time);
    EXPECT_EQ(LogEntry::SYSLOG_LOG_ENTRY, output->seen[6].type);
    EXPECT_EQ(TableSlate::At(2), output->seen[7].time);
  }
}

TEST_F(TableLogWriterTest, ForwarderDropsEntriesBeyondItsPendingRows) {
  auto* output = new CopyingWriter();
  NameList vars{"Nav.depth", "No.such"};
  TableLogWriter table(output, vars.count(), vars.get(), nullptr, true);
  // No.such keeps the rows incomplete, so they pile up to the limit of 16384 without one being
  // written.
  for (int i = 0; i < 16384; ++i) EXPECT_EQ(0u, Value(table, TableSlate::NAV_DEPTH, i, i));
  EXPECT_EQ(16384u, table.pendingRowCount());
  // A new row would lie beyond the capacity; a cell of a pending row still lands.
  Value(table, TableSlate::NAV_DEPTH, 20000, 1);
  // This time lies among the pending rows but matches none of them. It would need a new row as
  // well and is dropped like the one before it.
  Value(table, TableSlate::NAV_DEPTH, 100.5, 1);
  Value(table, TableSlate::NAV_DEPTH, 16383, 7);
  EXPECT_EQ(16384u, table.pendingRowCount());
  table.writeFooter();
  // Each row goes out as one cell followed by one cycle start, so row i has its cell at index 2 *
  // i. The last row's cell, at 2 * 16383, shows the 7 that replaced 16383.
  ASSERT_EQ(2u * 16384u, output->seen.size());
  EXPECT_EQ(7, output->seen[2 * 16383].value);
  EXPECT_EQ(TableSlate::At(16383), output->seen.back().time);
}

}  // namespace
