/*
 * Runs table writers over an in-memory stream and compares the whole text they produce, byte for
 * byte, with the expected lines. A test builds a table through the fixture, feeds it data entries
 * and cycle starts at chosen times, and ends most runs with the footer, which brings out the last
 * row. Without interpolation a cycle start opens a row and the next one writes it. With
 * interpolation the entry times themselves make the rows. Entry times are offsets in seconds from
 * epoch second 1600000000, which is why second 0 prints as 12:26:40.
 */
#include "writers/TextTableLogWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/Slate.h"
#include "dispatch/LogQueue.h"
#include "support/MemoryStreams.h"
#include "support/TableSlate.h"
#include "support/NameList.h"

using testing_support::NameList;
using testing_support::MemoryOutStream;
using testing_support::TableSlate;

namespace {

class TextTableLogWriterTest : public ::testing::Test {
protected:
  void SetUp() override { TableSlate::Load(); }
  // The directory and the queues are reached through static calls, so their state would outlast
  // the fixture object; it is reset here before the next test loads its own.
  void TearDown() override {
    Slate::ClearDirectory();
    LogQueue::FlushQueues(true);
  }

  // A table over out_, its header written as the file writer would.
  std::unique_ptr<TextTableLogWriter> Table(NameList& vars, NameList* units, bool hideUnits,
                                            bool interpolate) {
    // The name and unit lists are passed as raw pointers, so callers keep both lists as locals
    // that live as long as the table. Units pair with names by position; a null list, or a null
    // item in it, leaves the value in its own unit.
    auto table = std::make_unique<TextTableLogWriter>(",", vars.count(), vars.get(),
                                                      units != nullptr ? units->get() : nullptr,
                                                      hideUnits, interpolate);
    // The stream must be set before the header is written, because the header goes straight to it.
    table->setOutStream(out_);
    table->writeHeader();
    return table;
  }
  static void Value(TableLogWriter& table, unsigned short access, double seconds, double value) {
    auto entry = TableSlate::Data(access, seconds, value);
    table.write(entry.get(), nullptr);
  }
  // The entry dies when this helper returns, yet the row it opens is written during a later call,
  // so the writer must not need the pointer after write() returns.
  static void Cycle(TableLogWriter& table, double seconds) {
    EventEntry start = TableSlate::CycleStart(seconds);
    table.write(&start, nullptr);
  }

  // Outlives the tables, which are locals of the test bodies and write to it by reference.
  MemoryOutStream out_;
};

TEST_F(TextTableLogWriterTest, RowPerCycleWithUnitsRepeatedTextsAndTheLastCycleAtTheFooter) {
  NameList vars{"Nav.depth", "Ctd.temp", "No.such"};
  NameList units{"cm", nullptr, nullptr};
  auto table = Table(vars, &units, false, false);
  Cycle(*table, 0);
  // 1.25 m is asked for in cm and prints as 125.000000 cm. No later entry replaces it, so the rows
  // of cycles 1 and 2 repeat it.
  Value(*table, TableSlate::NAV_DEPTH, 0.5, 1.25);
  Cycle(*table, 1);
  Value(*table, TableSlate::CTD_TEMP, 1.5, 280);
  Cycle(*table, 2);
  table->writeFooter();
  EXPECT_EQ(0u, table->writeFooter());  // once only
  EXPECT_EQ(
      "Timestamp,EpochSeconds,Nav.depth,Ctd.temp,No.such\n"
      "2020-09-13T12:26:40.000Z,1600000000.000,125.000000 cm,nan,nan\n"
      "2020-09-13T12:26:41.000Z,1600000001.000,125.000000 cm,280.000000 K,nan\n"
      "2020-09-13T12:26:42.000Z,1600000002.000,125.000000 cm,280.000000 K,nan\n",
      out_.bytes());
}

TEST_F(TextTableLogWriterTest, HiddenUnitsLeaveTheValueText) {
  NameList vars{"Nav.depth", "Nav.speed"};
  auto table = Table(vars, nullptr, true, false);
  Cycle(*table, 0);
  // Both values fall in the cycle begun at 0, so they share one row, stamped with the cycle start
  // and not with 0.25 or 0.5.
  Value(*table, TableSlate::NAV_DEPTH, 0.25, 3.5);
  Value(*table, TableSlate::NAV_SPEED, 0.5, 1.5);
  table->writeFooter();
  EXPECT_EQ(
      "Timestamp,EpochSeconds,Nav.depth,Nav.speed\n"
      "2020-09-13T12:26:40.000Z,1600000000.000,3.500000,1.500000\n",
      out_.bytes());
}

TEST_F(TextTableLogWriterTest, BestEntryFillsItsColumnAndItsUniversalsInOneRow) {
  NameList vars{"depth", "Nav.depth"};
  auto table = Table(vars, nullptr, false, false);
  Cycle(*table, 0);
  // The last argument marks the entry as best, so this one value fills both the universal's column
  // and the component's own.
  auto best = TableSlate::Data(TableSlate::NAV_DEPTH, 0.5, 4, true);
  table->write(best.get(), nullptr);
  table->writeFooter();
  EXPECT_EQ(
      "Timestamp,EpochSeconds,depth,Nav.depth\n"
      "2020-09-13T12:26:40.000Z,1600000000.000,4.000000 m,4.000000 m\n",
      out_.bytes());
}

TEST_F(TextTableLogWriterTest, EntryWithoutValueShowsNull) {
  NameList vars{"Nav.depth"};
  auto table = Table(vars, nullptr, false, false);
  Cycle(*table, 0);
  // An entry that carries no value prints NULL, which differs from the nan of a column that has
  // had no entry.
  auto empty = TableSlate::NoValue(TableSlate::NAV_DEPTH, 0.5);
  table->write(empty.get(), nullptr);
  table->writeFooter();
  EXPECT_EQ("Timestamp,EpochSeconds,Nav.depth\n"
            "2020-09-13T12:26:40.000Z,1600000000.000,NULL\n",
            out_.bytes());
}

TEST_F(TextTableLogWriterTest, LogWithoutCycleStartsGivesTheHeaderAlone) {
  NameList vars{"Nav.depth"};
  auto table = Table(vars, nullptr, false, false);
  // With no cycle open there is no row to hold this value, and the footer has nothing to finish.
  Value(*table, TableSlate::NAV_DEPTH, 0.5, 1);
  table->writeFooter();
  EXPECT_EQ("Timestamp,EpochSeconds,Nav.depth\n", out_.bytes());
}

TEST_F(TextTableLogWriterTest, FieldsThatWouldSplitTheRowAreQuoted) {
  struct Row {
    const char* text;
    const char* field;
  };
  // A comma, a quote, a line feed or a carriage return puts the field in quotes, and inner quotes
  // are doubled. A space alone does not.
  const Row rows[] = {
      {"plain text", "plain text"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\r", "\"cr\r\""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    // The stream is shared by all passes, so it is emptied before Table() writes the next header.
    out_.clear();
    NameList vars{"Nav.mode"};
    auto table = Table(vars, nullptr, true, false);
    Cycle(*table, 0);
    auto text = TableSlate::Text(TableSlate::NAV_MODE, 0.5, row.text);
    table->write(text.get(), nullptr);
    table->writeFooter();
    EXPECT_EQ(std::string("Timestamp,EpochSeconds,Nav.mode\n"
                          "2020-09-13T12:26:40.000Z,1600000000.000,") +
                  row.field + "\n",
              out_.bytes());
  }
  // Names are fields too.
  out_.clear();
  NameList odd{"odd,name"};
  Table(odd, nullptr, false, false);
  EXPECT_EQ("Timestamp,EpochSeconds,\"odd,name\"\n", out_.bytes());
}

TEST_F(TextTableLogWriterTest, InterpolatedTableEndsWithARepetitionOfItsLastRow) {
  NameList vars{"Nav.depth", "Ctd.depth"};
  auto table = Table(vars, nullptr, false, true);
  // No cycle starts are needed here: times 0, 4 and 10 give the rows. At 4 the depth is 2 + (12 -
  // 2) * 4 / 10 = 6. The other column is nan before its first entry and holds 7 after its last.
  Value(*table, TableSlate::NAV_DEPTH, 0, 2);
  Value(*table, TableSlate::CTD_DEPTH, 4, 7);
  Value(*table, TableSlate::NAV_DEPTH, 10, 12);
  table->writeFooter();
  EXPECT_EQ(
      "Timestamp,EpochSeconds,Nav.depth,Ctd.depth\n"
      "2020-09-13T12:26:40.000Z,1600000000.000,2.000000 m,nan\n"
      "2020-09-13T12:26:44.000Z,1600000004.000,6.000000 m,7.000000 m\n"
      "2020-09-13T12:26:50.000Z,1600000010.000,12.000000 m,7.000000 m\n"
      "2020-09-13T12:26:50.000Z,1600000010.000,12.000000 m,7.000000 m\n",
      out_.bytes());
}

TEST_F(TextTableLogWriterTest, ReaderColumnShowsNanBetweenAndAfterItsReads) {
  NameList vars{"Nav.depth", "Ctd.temp"};
  auto table = Table(vars, nullptr, true, true);
  Value(*table, TableSlate::NAV_DEPTH, 0, 1);
  // A read counts only at its own time. The row at 1 shows nan, not the 285 halfway between 280
  // and 290, while the written depth is still interpolated to 3 at time 2.
  Value(*table, TableSlate::CTD_TEMP_READ, 0, 280);
  Value(*table, TableSlate::NAV_DEPTH, 1, 2);
  Value(*table, TableSlate::CTD_TEMP_READ, 2, 290);
  Value(*table, TableSlate::NAV_DEPTH, 3, 4);
  table->writeFooter();
  EXPECT_EQ(
      "Timestamp,EpochSeconds,Nav.depth,Ctd.temp\n"
      "2020-09-13T12:26:40.000Z,1600000000.000,1.000000,280.000000\n"
      "2020-09-13T12:26:41.000Z,1600000001.000,2.000000,nan\n"
      "2020-09-13T12:26:42.000Z,1600000002.000,3.000000,290.000000\n"
      "2020-09-13T12:26:43.000Z,1600000003.000,4.000000,nan\n"
      "2020-09-13T12:26:43.000Z,1600000003.000,4.000000,nan\n",
      out_.bytes());
}

TEST_F(TextTableLogWriterTest, TextsStepBetweenRowsWhenInterpolated) {
  NameList vars{"Nav.depth", "Nav.mode"};
  auto table = Table(vars, nullptr, true, true);
  // Text has no value in between, so the row at 1 keeps "dive" until "climb" arrives at 2.
  auto dive = TableSlate::Text(TableSlate::NAV_MODE, 0, "dive");
  table->write(dive.get(), nullptr);
  Value(*table, TableSlate::NAV_DEPTH, 0, 0);
  Value(*table, TableSlate::NAV_DEPTH, 1, 1);
  auto climb = TableSlate::Text(TableSlate::NAV_MODE, 2, "climb");
  table->write(climb.get(), nullptr);
  table->writeFooter();
  EXPECT_EQ(
      "Timestamp,EpochSeconds,Nav.depth,Nav.mode\n"
      "2020-09-13T12:26:40.000Z,1600000000.000,0.000000,dive\n"
      "2020-09-13T12:26:41.000Z,1600000001.000,1.000000,dive\n"
      "2020-09-13T12:26:42.000Z,1600000002.000,1.000000,climb\n"
      "2020-09-13T12:26:42.000Z,1600000002.000,1.000000,climb\n",
      out_.bytes());
}

TEST_F(TextTableLogWriterTest, UnwritableStreamGetsNothingAndCountsNothing) {
  NameList vars{"Nav.depth"};
  // Must come before Table(), which already writes the header.
  out_.setWritable(false);
  auto table = Table(vars, nullptr, false, false);
  EXPECT_EQ(0u, table->writeHeader());
  Cycle(*table, 0);
  Value(*table, TableSlate::NAV_DEPTH, 0.5, 1);
  EventEntry next = TableSlate::CycleStart(1);
  // This cycle start would write the row of cycle 0 on a writable stream.
  EXPECT_EQ(0u, table->write(&next, nullptr));
  EXPECT_EQ(0u, table->writeFooter());
  EXPECT_EQ("", out_.bytes());
}

TEST_F(TextTableLogWriterTest, ByteCountsAreThoseOfTheLines) {
  NameList vars{"Nav.depth"};
  // Built directly because Table() discards the header's byte count, which is checked here.
  TextTableLogWriter table(",", vars.count(), vars.get(), nullptr, true, false);
  table.setOutStream(out_);
  EXPECT_EQ(std::string("Timestamp,EpochSeconds,Nav.depth\n").size(), table.writeHeader());
  Cycle(table, 0);
  Value(table, TableSlate::NAV_DEPTH, 0.5, 1);
  EventEntry next = TableSlate::CycleStart(1);
  // The count returned belongs to the finished row of cycle 0, not to the cycle that this entry
  // opens.
  EXPECT_EQ(std::string("2020-09-13T12:26:40.000Z,1600000000.000,1.000000\n").size(),
            table.write(&next, nullptr));
}

}  // namespace
