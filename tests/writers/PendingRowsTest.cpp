/*
 * Tests a bounded buffer of table rows kept in time order, each with a fixed number of columns and
 * one optional syslog entry. A row has to exist through findOrInsert before its cells are set, and
 * inserting or removing a row shifts the indices of the rows behind it. A cell holds either a
 * copied entry or a value derived from the entry in another row, which supplies the data access
 * while the row supplies the time. The tests follow such sources through replacement, removal and
 * reuse.
 */
#include "writers/PendingRows.h"

#include <gtest/gtest.h>

#include "data/DataValue.h"
#include "data/Slate.h"
#include "dispatch/LogQueue.h"
#include "format/SyslogEntry.h"
#include "support/TableSlate.h"

using testing_support::TableSlate;

namespace {

class PendingRowsTest : public ::testing::Test {
protected:
  void SetUp() override { TableSlate::Load(); }
  void TearDown() override {
    Slate::ClearDirectory();
    LogQueue::FlushQueues(true);
  }

  // Reads the number in the value's own unit, so no conversion can alter it.
  static double ValueOf(const DataEntry* entry) {
    double value = 0;
    entry->getDataValue()->copyTo(entry->getDataValue()->getUnit(), value);
    return value;
  }
};

TEST_F(PendingRowsTest, RowsStayInTimeOrderUpToTheirNumber) {
  PendingRows rows(1, 3);
  EXPECT_EQ(0, rows.findOrInsert(TableSlate::At(2)));
  EXPECT_EQ(1, rows.findOrInsert(TableSlate::At(5)));
  // The row for second 5 moves from index 1 to 2, as the next call shows.
  EXPECT_EQ(1, rows.findOrInsert(TableSlate::At(3)));  // between: inserted
  EXPECT_EQ(2, rows.findOrInsert(TableSlate::At(5)));  // found
  // A full buffer refuses a new time even when it is older than every row. Nothing is dropped to
  // make room.
  EXPECT_EQ(-1, rows.findOrInsert(TableSlate::At(1)));  // full
  EXPECT_EQ(-1, rows.findOrInsert(TableSlate::At(9)));
  ASSERT_EQ(3u, rows.size());
  EXPECT_EQ(TableSlate::At(2), rows.time(0));
  EXPECT_EQ(TableSlate::At(3), rows.time(1));
  rows.popOldest();
  EXPECT_EQ(TableSlate::At(3), rows.time(0));
  EXPECT_EQ(1, rows.findOrInsert(TableSlate::At(4)));
}

TEST_F(PendingRowsTest, DerivedCellsAreCopiesOfTheirSourceAtTheRowTime) {
  PendingRows rows(1, 100);
  auto early = TableSlate::Data(TableSlate::NAV_DEPTH, 0, 1);
  auto late = TableSlate::Data(TableSlate::CTD_DEPTH, 4, 5);
  for (double t : {0.0, 1.0, 2.0, 4.0}) rows.findOrInsert(TableSlate::At(t));
  rows.setEntry(0, 0, early.get());
  rows.setEntry(3, 0, late.get());
  // Row 1, column 0 gets 2.0 with row 3 as its source. That is the straight line from 1 at 0 s to
  // 5 at 4 s, read at 1 s.
  rows.setValue(1, 0, 3, 2.0);
  // A step takes over the value of its source row unchanged, here the 1 of row 0.
  rows.setStep(2, 0, 0);
  EXPECT_EQ(4, rows.cellsInColumn(0));
  const DataEntry* interpolated = rows.entryAt(1, 0);
  EXPECT_EQ(TableSlate::At(1), interpolated->getTimestamp());
  EXPECT_EQ(Slate::GetDataAccess(TableSlate::CTD_DEPTH), interpolated->getDataAccess());
  EXPECT_EQ(2.0, ValueOf(interpolated));
  const DataEntry* step = rows.entryAt(2, 0);
  EXPECT_EQ(TableSlate::At(2), step->getTimestamp());
  EXPECT_EQ(Slate::GetDataAccess(TableSlate::NAV_DEPTH), step->getDataAccess());
  EXPECT_EQ(1.0, ValueOf(step));
  // An entry cell is the copy itself, at the entry's own time.
  const DataEntry* own = rows.entryAt(3, 0);
  EXPECT_EQ(TableSlate::At(4), own->getTimestamp());
  EXPECT_EQ(5.0, ValueOf(own));
}

TEST_F(PendingRowsTest, ReplacedEntryLeavesTheCellsDerivedFromIt) {
  PendingRows rows(1, 100);
  for (double t : {0.0, 1.0, 2.0}) rows.findOrInsert(TableSlate::At(t));
  auto first = TableSlate::Data(TableSlate::NAV_DEPTH, 2, 8);
  auto second = TableSlate::Data(TableSlate::NAV_DEPTH, 2, 9);
  rows.setEntry(2, 0, first.get());
  rows.setValue(1, 0, 2, 4.0);
  // The derived cell in row 1 still depends on the entry replaced here and must keep its 4.0. The
  // count stays at 2 because the cell is overwritten, not added.
  rows.setEntry(2, 0, second.get());
  EXPECT_EQ(9.0, ValueOf(rows.entryAt(2, 0)));
  EXPECT_EQ(4.0, ValueOf(rows.entryAt(1, 0)));
  EXPECT_EQ(2, rows.cellsInColumn(0));
}

TEST_F(PendingRowsTest, ReusedSourceGivesItsOwnEntry) {
  PendingRows rows(1, 100);
  for (double t : {0.0, 1.0, 2.0}) rows.findOrInsert(TableSlate::At(t));
  auto nav = TableSlate::Data(TableSlate::NAV_DEPTH, 2, 8);
  rows.setEntry(2, 0, nav.get());
  rows.setValue(1, 0, 2, 4.0);
  // Reading the derived cell before its source is given up matters: anything left over from this
  // read would show as NAV_DEPTH after the reuse below.
  EXPECT_EQ(Slate::GetDataAccess(TableSlate::NAV_DEPTH), rows.entryAt(1, 0)->getDataAccess());
  rows.popOldest();
  rows.popOldest();
  rows.popOldest();  // every cell of the source is gone: the source is free for reuse
  for (double t : {3.0, 4.0, 5.0}) rows.findOrInsert(TableSlate::At(t));
  auto ctd = TableSlate::Data(TableSlate::CTD_DEPTH, 5, 6);
  rows.setEntry(2, 0, ctd.get());
  rows.setValue(1, 0, 2, 3.0);
  const DataEntry* derived = rows.entryAt(1, 0);
  EXPECT_EQ(Slate::GetDataAccess(TableSlate::CTD_DEPTH), derived->getDataAccess());
  EXPECT_EQ(3.0, ValueOf(derived));
  EXPECT_EQ(2, rows.cellsInColumn(0));
}

TEST_F(PendingRowsTest, NewestCompleteRowIsFoundAlsoBehindARowInFront) {
  PendingRows rows(2, 100);
  auto a = TableSlate::Data(TableSlate::NAV_DEPTH, 0, 1);
  auto b = TableSlate::Data(TableSlate::CTD_DEPTH, 0, 2);
  for (double t : {1.0, 2.0, 3.0}) rows.findOrInsert(TableSlate::At(t));
  rows.setEntry(0, 0, a.get());
  rows.setEntry(0, 1, b.get());
  // Row 0 has both columns filled, but a result of 0 would only name the oldest row, so the answer
  // is -1.
  EXPECT_EQ(-1, rows.newestCompleteRow(2));  // the oldest row alone does not count
  rows.setEntry(2, 0, a.get());
  rows.setEntry(2, 1, b.get());
  EXPECT_EQ(2, rows.newestCompleteRow(2));
  // The argument is the last row looked at, so the complete row 2 is out of reach.
  EXPECT_EQ(-1, rows.newestCompleteRow(1));
  // A row put in front moves the complete oldest row behind it.
  rows.popOldest();
  rows.popOldest();
  // After two removals the complete row of second 3 is at index 0. The new row at 0.5 pushes it to
  // index 1, where it counts again.
  EXPECT_EQ(0, rows.findOrInsert(TableSlate::At(0.5)));
  EXPECT_EQ(1, rows.newestCompleteRow(1));
  EXPECT_EQ(-1, rows.newestCompleteRow(0));
}

TEST_F(PendingRowsTest, SyslogEntryIsCopiedAndReplaced) {
  // No data columns at all: a row can exist for its syslog entry alone.
  PendingRows rows(0, 10);
  rows.findOrInsert(TableSlate::At(1));
  auto first = TableSlate::Message(1, "first");
  auto second = TableSlate::Message(1, "second");
  rows.setSyslog(0, *first);
  rows.setSyslog(0, *second);
  // The originals are destroyed before the row is read, so the text can only come from the
  // buffer's own copy.
  first.reset();
  second.reset();
  ASSERT_NE(nullptr, rows.syslogAt(0));
  EXPECT_STREQ("second", rows.syslogAt(0)->getMessage().cStr());
  rows.clear();
  EXPECT_TRUE(rows.empty());
}

}  // namespace
