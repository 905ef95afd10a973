// The wording of the summary that ends a run.
#include "driver/RunSummary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds an input that opened. The clause naming files appears when they differ from the input's
// name: "dive" read from "dive" prints none, while "run" read from "run0000" prints "from 1 file
// (run0000)".
RunSummary::Input Read(const char* name, unsigned long records, unsigned long skipped,
                       std::vector<Str> files = {}, std::vector<Str> notReached = {}) {
  RunSummary::Input input;
  input.name = name;
  input.opened = true;
  input.records = records;
  input.bytesSkipped = skipped;
  input.files = files;
  input.notReached = notReached;
  return input;
}

// The defaults describe a complete, counted output, so a call spells out only what departs from
// that. With `counted` false the line says just "written" and the number is left out, as for
// dive.dir.
OutputFiles::Written Output(const char* name, unsigned long records, const char* what = "records",
                            bool created = true, bool incomplete = false, bool counted = true) {
  return OutputFiles::Written{name, created, incomplete, counted, records, what};
}

TEST(RunSummaryTest, InputsOutputsAndSpanALineEach) {
  RunSummary summary;
  summary.addInput(Read("dive", 12, 0, {"dive"}));
  summary.addInput(Read("run", 1, 1, {"run0000"}, {"run0030"}));
  // Three files show as the first and the last, so many0001 goes unnamed. Of the five names beyond
  // the gap three are listed and the rest become "and 2 more".
  summary.addInput(Read("many", 2, 9, {"many0000", "many0001", "many0005"},
                        {"many0030", "many0031", "many0032.bak", "many0040", "many0041"}));
  // Only the name is set: the expected "could not be opened" rests on `opened` being false in a
  // new Input.
  RunSummary::Input missing;
  missing.name = "gone";
  summary.addInput(missing);
  summary.addOutput(Output("dive_202009131226_202009131230.asc", 12));
  summary.addOutput(Output("standard output", 1));
  summary.addOutput(Output("dive.csv", 3001, "rows"));
  summary.addOutput(Output("dive.csv", 1, "rows"));
  summary.addOutput(Output("dive.log.partial", 0, "records", true, true));
  summary.addOutput(Output("nodir/out.nc", 0, "rows", false));
  summary.addOutput(Output("dive.dir", 0, "records", true, false, false));
  // Seconds and microseconds go in, milliseconds come out: 1600000000 with 250000 prints as
  // 12:26:40.250Z.
  summary.setSpan(Timestamp(1600000000, 250000), Timestamp(1600000200, 750000));
  summary.addUnmatched(Str("Variable Nav.dpth"));
  summary.addUnmatched(Str("Component Survy of -r"));
  EXPECT_STREQ(
      "Summary:\n"
      "  Input dive: 12 records read, 0 bytes skipped\n"
      "  Input run: 1 record read from 1 file (run0000), 1 byte skipped\n"
      "  Input run: not reached after a gap: run0030\n"
      "  Input many: 2 records read from 3 files (many0000 to many0005), 9 bytes skipped\n"
      "  Input many: not reached after a gap: many0030, many0031, many0032.bak and 2 more\n"
      "  Input gone: could not be opened\n"
      "  Output dive_202009131226_202009131230.asc: 12 records written\n"
      "  Output standard output: 1 record written\n"
      "  Output dive.csv: 3001 rows written\n"
      "  Output dive.csv: 1 row written\n"
      "  Output dive.log.partial: 0 records written, incomplete\n"
      "  Output nodir/out.nc: not created\n"
      "  Output dive.dir: written\n"
      "  Data from 2020-09-13T12:26:40.250Z to 2020-09-13T12:30:00.750Z\n"
      "  Variable Nav.dpth matched nothing\n"
      "  Component Survy of -r matched nothing\n",
      summary.text().cStr());
}

TEST(RunSummaryTest, MissingInputWithFilesBeyondTheGapAndNoData) {
  RunSummary summary;
  RunSummary::Input missing;
  missing.name = "Logs/latest/slate";
  // Names beyond the gap are reported even for an input that did not open. No span is set here,
  // which gives the closing line about no records.
  missing.notReached = {Str("Logs/latest/slate0021")};
  summary.addInput(missing);
  EXPECT_STREQ(
      "Summary:\n"
      "  Input Logs/latest/slate: could not be opened\n"
      "  Input Logs/latest/slate: not reached after a gap: Logs/latest/slate0021\n"
      "  No records passed to the outputs\n",
      summary.text().cStr());
}

}  // namespace
