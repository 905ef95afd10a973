/*
 * Checks which plan, or which refusal, CommandLine::Parse makes of an argument vector. Small
 * helpers build the vector, run the parser on a new RunPlan and flatten flags, lists and outputs
 * into short texts, so that one table row can state a whole expectation. The tests go from plain
 * flags over option values, times, severities and variables to the splitting of inputs and the
 * naming of outputs. Refusals show in the returned outcome, and a bad argument also leaves its
 * message in the plan. No test depends on state left by another.
 */
#include "driver/RunPlan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>
#include <string>
#include <vector>

#include "driver/CommandLine.h"

namespace {

// An argument vector as the program receives it, "krovnal" first.
class Args {
public:
  // The pointers are taken after the last insertion, because a growing vector may move its strings
  // and leave earlier pointers dangling. An empty argument works too: &text[0] then points at its
  // terminating zero.
  Args(std::initializer_list<const char*> args) : texts_{"krovnal"} {
    texts_.insert(texts_.end(), args.begin(), args.end());
    for (std::string& text : texts_) argv_.push_back(&text[0]);
    // The closing null follows the convention for main() and is not part of argc(), which counts
    // the texts alone.
    argv_.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(texts_.size()); }
  char** argv() { return argv_.data(); }

private:
  std::vector<std::string> texts_;
  // Points into the characters of texts_, so texts_ must stay unchanged once the constructor has
  // run, and a copied Args would still point into the object it was copied from.
  std::vector<char*> argv_;
};

// The argument texts are destroyed on return while callers go on to read the plan, so a plan must
// not keep pointers into argv.
CommandLine::Outcome Parse(std::initializer_list<const char*> args, RunPlan& plan) {
  Args vector(args);
  return CommandLine::Parse(vector.argc(), vector.argv(), plan);
}

// The plan of a command line that must be accepted.
RunPlan Planned(std::initializer_list<const char*> args) {
  RunPlan plan;
  // A fatal ASSERT cannot be used in a function that returns a value. After a refusal the test
  // therefore goes on with whatever the plan holds, and its later expectations may fail as well.
  EXPECT_EQ(CommandLine::PLANNED, Parse(args, plan));
  return plan;
}

const char* OutputName(RunPlan::Output output) {
  // Having no default branch lets a compiler warn when an enumerator is added without a name here.
  // The "?" below is reached just for a value outside the listed ones.
  switch (output) {
    case RunPlan::BIN_OUTPUT: return "bin";
    case RunPlan::CSV_OUTPUT: return "csv";
    case RunPlan::DIR_OUTPUT: return "dir";
    case RunPlan::SYSLOG_OUTPUT: return "log";
    case RunPlan::ASC_OUTPUT: return "asc";
    case RunPlan::HDF5_OUTPUT: return "hdf5";
    case RunPlan::JSON_OUTPUT: return "json";
    case RunPlan::KML_OUTPUT: return "kml";
    case RunPlan::NETCDF_TABLE_OUTPUT: return "nc";
    case RunPlan::NETCDF_OUTPUT: return "nc4";
  }
  return "?";
}

// The planned outputs in order, each as "kind=name", with " stdout" when it goes to standard
// output and " +kmz" when it is packed.
std::string DescribeOutputs(const RunPlan& plan) {
  std::string text;
  for (const RunPlan::PlannedOutput& output : plan.outputs) {
    if (!text.empty()) text += ", ";
    // An empty filename stays visible as "asc=", which the tests for an -o without a name rely on.
    text += std::string(OutputName(output.output)) + "=" + output.filename.cStr();
    if (output.toStdOut) text += " stdout";
    if (output.packed) text += " +kmz";
  }
  return text;
}

// The flags that are set, in the order of the plan's declaration (doDateInName when cleared).
std::string DescribeFlags(const RunPlan& plan) {
  // doDateInName starts out true and an option clears it, hence the negation: with it, a plain
  // {"x"} reads as "doAsc" and nothing more. Marks such as hasColor and priorityListSet are not in
  // this table, so tests that care about them read them directly.
  const std::pair<bool, const char*> flags[] = {
      {plan.doAsc, "doAsc"},           {plan.doBin, "doBin"},
      {plan.doCsv, "doCsv"},           {plan.doDir, "doDir"},
      {plan.doSyslog, "doSyslog"},     {plan.doHDF5, "doHDF5"},
      {plan.doMatlab, "doMatlab"},     {plan.doJson, "doJson"},
      {plan.doJsonFmt, "doJsonFmt"},   {plan.doKml, "doKml"},
      {plan.doKmlSimple, "doKmlSimple"}, {plan.doNetCdfTable, "doNetCdfTable"},
      {plan.doNetCdf, "doNetCdf"},     {plan.doInterp, "doInterp"},
      {plan.hideUnits, "hideUnits"},   {plan.doLocalTime, "doLocalTime"},
      {!plan.doDateInName, "!doDateInName"}, {plan.doSymlink, "doSymlink"},
      {plan.quiet, "quiet"},           {plan.toOutput, "toOutput"},
      {plan.toStdOut, "toStdOut"},     {plan.doDirOnly, "doDirOnly"},
  };
  std::string text;
  for (const auto& flag : flags) {
    if (!flag.first) continue;
    if (!text.empty()) text += " ";
    text += flag.second;
  }
  return text;
}

// Empty entries keep their separators, so the parts of "a;b;" read "a|b|". An empty list and a
// list of one empty text both give "", and telling them apart takes a check of the count besides.
std::string Join(const std::vector<Str>& texts) {
  std::string text;
  for (size_t i = 0; i < texts.size(); ++i) text += (i ? "|" : "") + std::string(texts[i].cStr());
  return text;
}

// The entries must not be null, since building a std::string from a null pointer is undefined.
std::string Join(const std::vector<const char*>& texts) {
  std::string text;
  for (size_t i = 0; i < texts.size(); ++i) text += (i ? "|" : "") + std::string(texts[i]);
  return text;
}

std::string Join(const TextList& list) {
  std::string text;
  for (int i = 0; i < list.count(); ++i) {
    const char* entry = list.get(i);
    text += (i ? "|" : "") + std::string(entry == nullptr ? "<none>" : entry);
  }
  return text;
}

// ---- Flags set by the option letters ----

struct FlagRow {
  // An initializer_list does not own its elements. They live as long as the local table that is
  // initialized with them, so a row must not be copied to a place that outlives its table.
  std::initializer_list<const char*> args;
  const char* flags;
};

// Letters may be grouped or given separately with the same result. When no letter asks for an
// output, doAsc is switched on, which is why even "-ihLOyq" has it. A lone -d also sets doDirOnly,
// but another output beside it, as in "-dl", keeps that off. The name "stdout" must match exactly:
// "Stdout" and "stdout2" are ordinary names.
TEST(RunPlanTest, OptionLettersSetTheirFlags) {
  const FlagRow rows[] = {
      {{"x"}, "doAsc"},
      {{"-a", "x"}, "doAsc"},
      {{"-ab", "x"}, "doAsc doBin"},
      {{"-a", "-b", "x"}, "doAsc doBin"},
      {{"x", "-c"}, "doCsv"},
      {{"-d", "x"}, "doDir doDirOnly"},
      {{"-dl", "x"}, "doDir doSyslog"},
      {{"-da", "x"}, "doAsc doDir"},
      {{"-dc", "x"}, "doCsv doDir"},
      {{"-l", "x"}, "doSyslog"},
      {{"-H", "x"}, "doHDF5"},
      {{"-m", "x"}, "doMatlab"},
      {{"-j", "x"}, "doJson"},
      {{"-J", "x"}, "doJson doJsonFmt"},
      {{"-k", "x"}, "doKml"},
      {{"-K", "x"}, "doKmlSimple"},
      {{"-n", "x"}, "doNetCdfTable"},
      {{"-N", "x"}, "doNetCdf"},
      {{"-ihLOyq", "x"}, "doAsc doInterp hideUnits doLocalTime !doDateInName doSymlink quiet"},
      // Letters of the usage text only, other characters and a bare "-" do nothing.
      {{"-ut", "x"}, "doAsc"},
      {{"-0.5", "-", "-zZ!", "x"}, "doAsc"},
      {{"-o", "out", "x"}, "doAsc toOutput"},
      {{"x", "-o"}, "doAsc toOutput"},
      {{"-o", "stdout", "x"}, "doAsc toOutput toStdOut"},
      {{"-o", "Stdout", "x"}, "doAsc toOutput"},
      {{"-o", "stdout2", "x"}, "doAsc toOutput"},
  };
  for (const FlagRow& row : rows) {
    RunPlan plan = Planned(row.args);
    // Taking the first argument relies on no row having an empty argument list.
    SCOPED_TRACE(*(row.args.begin()));
    EXPECT_EQ(row.flags, DescribeFlags(plan));
  }
}

TEST(RunPlanTest, DefaultsWithoutOptions) {
  RunPlan plan = Planned({"x"});
  EXPECT_TRUE(plan.inputSet);
  EXPECT_STREQ("x", plan.inputFilenames.cStr());
  EXPECT_STREQ("", plan.outputName.cStr());
  EXPECT_TRUE(plan.startTime == Timestamp::NOT_SET_TIME);
  EXPECT_TRUE(plan.endTime == Timestamp::NOT_SET_TIME);
  EXPECT_STREQ("", plan.whileRunningName.cStr());
  EXPECT_STREQ("VANTU", plan.vehicleName.cStr());
  EXPECT_FALSE(plan.hasColor);
  EXPECT_TRUE(plan.parentList.isEmpty());
  EXPECT_TRUE(plan.priorityList.empty());
  // Kept apart from the list being empty: "-P z" adds no stem but still sets this flag.
  EXPECT_FALSE(plan.priorityListSet);
  EXPECT_EQ(Syslog::DEBUG, plan.syslogSeverity);
  EXPECT_EQ(Syslog::ERROR, plan.kmlSeverity);
  EXPECT_EQ(Syslog::CRITICAL, plan.kmlSimpleSeverity);
  EXPECT_EQ(0, plan.varCount());
  EXPECT_EQ(0, plan.approxCount);
  EXPECT_EQ(0, plan.attCount());
}

TEST(RunPlanTest, EmptyCommandLineAsksForTheUsage) {
  RunPlan plan;
  EXPECT_EQ(CommandLine::NO_ARGUMENTS, Parse({}, plan));
  char name[] = "krovnal";
  char* argv[] = {name, nullptr};
  // With a count of zero there is not even a program name, and argv + 1 points at the closing
  // null. The parser must settle this case by the count before it looks at an argument.
  EXPECT_EQ(CommandLine::NO_ARGUMENTS, CommandLine::Parse(0, argv + 1, plan));
}

// Between two requests the first one wins, so "--version --help" gives VERSION. A bad value in
// front of a request does not end the matter either: after "-s garbage" the later --version still
// decides the outcome.
TEST(RunPlanTest, HelpAndVersionWhereAnOptionGroupMayStand) {
  struct Row {
    std::initializer_list<const char*> args;
    CommandLine::Outcome outcome;
  };
  const Row rows[] = {
      {{"--help"}, CommandLine::HELP},
      {{"--version"}, CommandLine::VERSION},
      {{"-c", "x", "--help", "depth"}, CommandLine::HELP},
      {{"--version", "--help"}, CommandLine::VERSION},
      // Help wins over what the rest of the line would be refused for.
      {{"a;b", "--help"}, CommandLine::HELP},
      {{"-s", "garbage", "--version"}, CommandLine::VERSION},
      // As a value or a positional argument it is no request.
      {{"-o", "--help", "x"}, CommandLine::PLANNED},
      {{"-v", "--version", "x"}, CommandLine::PLANNED},
  };
  for (const Row& row : rows) {
    RunPlan plan;
    EXPECT_EQ(row.outcome, Parse(row.args, plan)) << *row.args.begin();
  }
  RunPlan plan;
  // The table above compares outcomes alone. This shows where the text went: -o took "--help" as
  // its value before it could count as a request.
  ASSERT_EQ(CommandLine::PLANNED, Parse({"-o", "--help", "x"}, plan));
  EXPECT_STREQ("--help", plan.outputName.cStr());
}

struct IgnoredRow {
  std::initializer_list<const char*> args;
  const char* warning;
};

// Each group reports its unknown letters in their order and a repeated one once, so "-tZt" gives
// "tZ". Known letters in the same group still work and are not named: "-cu" reports just the "u".
// A bare "-" has no letters and gives no warning.
TEST(RunPlanTest, UnknownLettersAreIgnoredAndNamedInOneLine) {
  const IgnoredRow rows[] = {
      {{"-a", "x"}, ""},
      {{"-", "x"}, ""},
      {{"-cu", "x"}, "Ignored unknown option letters: \"u\" in -cu\n"},
      {{"-ut", "x", "-tZt"}, "Ignored unknown option letters: \"ut\" in -ut, \"tZ\" in -tZt\n"},
      {{"x", "depth", "-0.5"},
       "Ignored unknown option letters: \"0.5\" in -0.5 (a number after \"-\" is no "
       "approximation error)\n"},
      {{"--verbose", "a", "b", "x"},
       "Ignored unknown option letters: \"-\" in --verbose (the only long options are --help "
       "and --version)\n"},
  };
  for (const IgnoredRow& row : rows) {
    RunPlan plan;
    // The outcome is not checked here because one row is refused. The known letters of "--verbose"
    // act as options, so v takes "a" and e takes "b", which is no time. The warning has to be
    // there even then.
    Parse(row.args, plan);
    EXPECT_STREQ(row.warning, plan.ignoredLetters.cStr()) << *row.args.begin();
  }
  // The letters change nothing: the plan is that of the line without them.
  RunPlan plan = Planned({"-cuZ", "x", "depth", "-0.5"});
  EXPECT_EQ("csv=x.csv", DescribeOutputs(plan));
  EXPECT_EQ(1, plan.varCount());
  EXPECT_EQ(0, plan.approxCount);
  // NaN marks a variable without an approximation error. It differs from itself in comparisons, so
  // it has to be tested with isnan.
  EXPECT_TRUE(std::isnan(plan.approxErrors[0]));
}

// ---- Values of the value-taking letters ----

TEST(RunPlanTest, GroupedValueLettersTakeSuccessiveArguments) {
  // The letters draw their values in order: s takes the time and o takes "out". No argument is
  // left for the input, so the default one is used.
  RunPlan plan = Planned({"-so", "2013-04-01T00:00:00", "out"});
  EXPECT_TRUE(plan.startTime == Timestamp(2013, 4, 1, 0, 0, 0));
  EXPECT_TRUE(plan.toOutput);
  EXPECT_STREQ("out", plan.outputName.cStr());
  EXPECT_FALSE(plan.inputSet);
  EXPECT_STREQ("Logs/latest/slate", plan.inputFilenames.cStr());
}

TEST(RunPlanTest, ValueLettersAndPlainLettersMix) {
  // Within the group r takes "Mission", c takes nothing and v takes "red", so "x" is the first
  // positional argument. The -e behind it is still read as an option.
  RunPlan plan = Planned({"-arcv", "Mission", "red", "x", "-e", "2019-12-31 23:59:59.25"});
  EXPECT_TRUE(plan.doAsc);
  EXPECT_TRUE(plan.doCsv);
  EXPECT_STREQ("Mission", plan.whileRunningName.cStr());
  EXPECT_STREQ("red", plan.vehicleName.cStr());
  EXPECT_STREQ("x", plan.inputFilenames.cStr());
  EXPECT_TRUE(plan.endTime == Timestamp(2019, 12, 31, 23, 59, 59) + Timespan(0.25));
}

TEST(RunPlanTest, AValueIsTheNextArgumentWhateverItLooksLike) {
  RunPlan plan = Planned({"-o", "-a", "x"});
  EXPECT_STREQ("-a", plan.outputName.cStr());
  EXPECT_STREQ("x", plan.inputFilenames.cStr());
  // The "-a" was used up as a name, so the asc output comes from the default and not from that
  // letter.
  EXPECT_EQ("asc=-a", DescribeOutputs(plan));
}

TEST(RunPlanTest, ValuesSetTextsAndTimes) {
  RunPlan plan = Planned({"-C", "ff0000ff", "-r", "Dive", "-v", "Tethys", "-s", "20191231T235959",
                          "-e", "2020-01-01T00:00:00", "x"});
  EXPECT_TRUE(plan.hasColor);
  EXPECT_STREQ("ff0000ff", plan.color.cStr());
  EXPECT_STREQ("Dive", plan.whileRunningName.cStr());
  EXPECT_STREQ("Tethys", plan.vehicleName.cStr());
  EXPECT_TRUE(plan.startTime == Timestamp(2019, 12, 31, 23, 59, 59));
  EXPECT_TRUE(plan.endTime == Timestamp(2020, 1, 1, 0, 0, 0));
}

struct TimeRow {
  const char* text;
  Timestamp time;
};

TEST(RunPlanTest, TimesInTheTextLayoutsAreTaken) {
  // The expected times are given as seconds and microseconds, so they do not depend on the
  // calendar conversion of the other constructor. A fraction of .25 is thus 250000.
  const Timestamp T(1715698800, 0);  // 2024-05-14T15:00:00Z
  const TimeRow rows[] = {
      {"2024-05-14T15:00:00", T},
      {"2024-05-14T15:00:00.25", Timestamp(1715698800, 250000)},
      {"2024-05-14T15:00:00.25Z", Timestamp(1715698800, 250000)},
      {"2024-05-14T15:00:00Z", T},
      {"20240514T150000", T},
      {"2024-05-14 15:00:00", T},
      {"05/14/2024 15:00:00", T},
      {"2024-02-29T23:59:59", Timestamp(1709251199, 0)},
  };
  for (const TimeRow& row : rows) {
    SCOPED_TRACE(row.text);
    // The same text goes to both letters, which shows that -s and -e accept the same layouts.
    RunPlan plan = Planned({"-s", row.text, "-e", row.text, "x"});
    EXPECT_TRUE(plan.startTime == row.time);
    EXPECT_TRUE(plan.endTime == row.time);
  }
}

struct RefusedRow {
  std::initializer_list<const char*> args;
  const char* refusal;
};

// Command lines the run could only carry out as something else than what was typed.
TEST(RunPlanTest, ArgumentsThatCannotMeanWhatWasTypedAreRefused) {
  // The time rows fail in different ways: a date without a time, a month, hour or second out of
  // range, a 29 February outside a leap year, text behind the time, and a point without digits.
  // Unit names are quoted without their parentheses, even when the closing one is absent as in
  // "(knots per fortnight". A bad time is told before the lack of an output name for "a;b".
  const RefusedRow rows[] = {
      {{"-s", "garbage", "x"}, "Option -s needs a time YYYY-MM-DDTHH:MM:SS.SS, not \"garbage\".\n"},
      {{"-e", "2024-05-14", "x"},
       "Option -e needs a time YYYY-MM-DDTHH:MM:SS.SS, not \"2024-05-14\".\n"},
      {{"-s", "2024-13-45T25:61:61", "x"},
       "Option -s needs a time YYYY-MM-DDTHH:MM:SS.SS, not \"2024-13-45T25:61:61\".\n"},
      {{"-s", "2023-02-29T00:00:00", "x"},
       "Option -s needs a time YYYY-MM-DDTHH:MM:SS.SS, not \"2023-02-29T00:00:00\".\n"},
      {{"-s", "2024-05-14T24:00:00", "x"},
       "Option -s needs a time YYYY-MM-DDTHH:MM:SS.SS, not \"2024-05-14T24:00:00\".\n"},
      {{"-s", "2024-05-14T15:00:60", "x"},
       "Option -s needs a time YYYY-MM-DDTHH:MM:SS.SS, not \"2024-05-14T15:00:60\".\n"},
      {{"-e", "2024-05-14T15:00:00 and later", "x"},
       "Option -e needs a time YYYY-MM-DDTHH:MM:SS.SS, not \"2024-05-14T15:00:00 and later\".\n"},
      {{"-s", "2024-05-14T15:00:00.", "x"},
       "Option -s needs a time YYYY-MM-DDTHH:MM:SS.SS, not \"2024-05-14T15:00:00.\".\n"},
      {{"-s", "", "x"}, "Option -s needs a time YYYY-MM-DDTHH:MM:SS.SS, not \"\".\n"},
      // The first refusal is the one told.
      {{"-se", "2024-05-14T15:00:00", "yesterday", "x"},
       "Option -e needs a time YYYY-MM-DDTHH:MM:SS.SS, not \"yesterday\".\n"},
      {{"-e", "late", "-s", "early", "x"},
       "Option -e needs a time YYYY-MM-DDTHH:MM:SS.SS, not \"late\".\n"},
      // Refused before the missing output name is.
      {{"-s", "soon", "a;b"}, "Option -s needs a time YYYY-MM-DDTHH:MM:SS.SS, not \"soon\".\n"},
      {{"x", "depth", "(furlong)"}, "Unit \"furlong\" of depth is not a known unit.\n"},
      {{"x", "depth", "()"}, "Unit \"\" of depth is not a known unit.\n"},
      {{"x", "depth", "(m)", "speed", "0.5", "(knots per fortnight", "heading"},
       "Unit \"knots per fortnight\" of speed is not a known unit.\n"},
      {{"-d", "-o", "all.dir", "a;b"},
       "Option -d writes the directory of a single input; several inputs were named.\n"},
  };
  for (const RefusedRow& row : rows) {
    // Several rows begin alike, so the trace shows the whole line. The arguments become
    // std::string first because gtest prints a const char* together with its address.
    SCOPED_TRACE(
        ::testing::PrintToString(std::vector<std::string>(row.args.begin(), row.args.end())));
    RunPlan plan;
    EXPECT_EQ(CommandLine::BAD_ARGUMENT, Parse(row.args, plan));
    EXPECT_STREQ(row.refusal, plan.argumentError.cStr());
  }
}

TEST(RunPlanTest, KnownUnitsAndIgnoredUnitsAreAccepted) {
  // "(furlong)" is no known unit, but it stands before the first variable and belongs to none, so
  // it is skipped without a check. Behind "depth" the same text would be refused.
  RunPlan plan = Planned({"x", "(furlong)", "depth", "(m)", "latitude", "(degree)", "speed",
                          "(m/s)"});
  EXPECT_EQ("depth|latitude|speed", Join(plan.varList));
  EXPECT_STREQ("", plan.argumentError.cStr());
}

// A value letter at the end of the line finds no argument and leaves its setting alone, also when
// three of them share a group as in "-Csv". The letters o and S are not in this table because they
// do change the plan without a value; other tests cover them.
TEST(RunPlanTest, MissingValuesChangeNothing) {
  const std::initializer_list<const char*> rows[] = {
      {"x", "-C"}, {"x", "-e"}, {"x", "-p"}, {"x", "-P"}, {"x", "-r"}, {"x", "-s"}, {"x", "-v"},
      {"x", "-Csv"}};
  for (const auto& args : rows) {
    // The second argument names the row, since the first is "x" throughout.
    SCOPED_TRACE(*(args.begin() + 1));
    RunPlan plan = Planned(args);
    EXPECT_FALSE(plan.hasColor);
    EXPECT_TRUE(plan.startTime == Timestamp::NOT_SET_TIME);
    EXPECT_TRUE(plan.endTime == Timestamp::NOT_SET_TIME);
    EXPECT_TRUE(plan.parentList.isEmpty());
    EXPECT_FALSE(plan.priorityListSet);
    EXPECT_STREQ("", plan.whileRunningName.cStr());
    EXPECT_STREQ("VANTU", plan.vehicleName.cStr());
    EXPECT_EQ("doAsc", DescribeFlags(plan));
  }
}

TEST(RunPlanTest, OutputLetterWithoutValueStillSetsToOutput) {
  // The s uses up the one argument behind the group, so o is left without a value. It still sets
  // toOutput, and the empty name then carries through to the outputs.
  RunPlan plan = Planned({"x", "-so", "2013-04-01T00:00:00"});
  EXPECT_TRUE(plan.startTime == Timestamp(2013, 4, 1, 0, 0, 0));
  EXPECT_TRUE(plan.toOutput);
  EXPECT_STREQ("", plan.outputName.cStr());
}

TEST(RunPlanTest, ParentsAccumulate) {
  // Parents are appended in the order of the line, whether they come from separate options or from
  // one group.
  EXPECT_EQ("Depth|Nav", Join(Planned({"-p", "Depth", "x", "-p", "Nav"}).parentList));
  EXPECT_EQ("Depth|Nav", Join(Planned({"-pp", "Depth", "Nav", "x"}).parentList));
}

// ---- Priority aliases ----

struct PriorityRow {
  std::initializer_list<const char*> args;
  const char* stems;
  // True as soon as a -P found a value, even an unknown or empty one.
  bool set;
};

// Short and long spellings give the same stems, as "a" and "Any" do, and the case of the letter
// makes no difference for "n" and "N". Stems are appended without removing duplicates, so giving
// "a" twice yields eight entries. "z" and "" append nothing.
TEST(RunPlanTest, PriorityLettersAppendAliases) {
  const PriorityRow rows[] = {
      {{"-P", "a", "x"}, "Courier|Express|Priority|Normal", true},
      {{"-P", "Any", "x"}, "Courier|Express|Priority|Normal", true},
      {{"-P", "a", "-P", "a", "x"},
       "Courier|Express|Priority|Normal|Courier|Express|Priority|Normal", true},
      {{"-P", "c", "x"}, "Courier", true},
      {{"-P", "Express", "x"}, "Express", true},
      {{"-P", "p", "x"}, "Priority", true},
      {{"-P", "N", "x"}, "Normal", true},
      {{"-PP", "n", "c", "x"}, "Normal|Courier", true},
      {{"-P", "z", "x"}, "", true},
      {{"-P", "", "x"}, "", true},
      {{"x", "-P"}, "", false},
  };
  for (const PriorityRow& row : rows) {
    SCOPED_TRACE(row.stems);
    RunPlan plan = Planned(row.args);
    EXPECT_EQ(row.stems, Join(plan.priorityList));
    EXPECT_EQ(row.set, plan.priorityListSet);
  }
}

// ---- Severity thresholds ----

struct SeverityRow {
  std::initializer_list<const char*> args;
  Syslog::Severity syslog;
  Syslog::Severity kml;
  Syslog::Severity kmlSimple;
};

// One value sets the three thresholds together, and a later -S replaces an earlier one. The first
// letter decides, so "err" equals "e", and "m" stands for IMPORTANT because "i" is INFO. Unlike
// -P, capitals are not recognized: "D" gives NONE, as do other unknown texts and the empty one. In
// the trailing case the defaults DEBUG, ERROR, CRITICAL become ERROR three times.
TEST(RunPlanTest, SeverityLettersSetAllThreeThresholds) {
  const Syslog::Severity N = Syslog::NONE, D = Syslog::DEBUG, I = Syslog::INFO, E = Syslog::ERROR,
                         M = Syslog::IMPORTANT, C = Syslog::CRITICAL, F = Syslog::FAULT;
  const SeverityRow rows[] = {
      {{"x"}, D, E, C},
      {{"-S", "x", "x"}, N, N, N},
      {{"-S", "d", "x"}, D, D, D},
      {{"-S", "i", "x"}, I, I, I},
      {{"-S", "e", "x"}, E, E, E},
      {{"-S", "err", "x"}, E, E, E},
      {{"-S", "m", "x"}, M, M, M},
      {{"-S", "f", "x"}, F, F, F},
      {{"-S", "c", "x"}, C, C, C},
      {{"-S", "D", "x"}, N, N, N},
      {{"-S", "q", "x"}, N, N, N},
      {{"-S", "", "x"}, N, N, N},
      // A trailing -S copies the KML threshold into the other two.
      {{"x", "-S"}, E, E, E},
      {{"-S", "i", "x", "-S"}, I, I, I},
      {{"-S", "f", "-S", "d", "x"}, D, D, D},
  };
  for (const SeverityRow& row : rows) {
    SCOPED_TRACE(
        ::testing::PrintToString(std::vector<std::string>(row.args.begin(), row.args.end())));
    RunPlan plan = Planned(row.args);
    EXPECT_EQ(row.syslog, plan.syslogSeverity);
    EXPECT_EQ(row.kml, plan.kmlSeverity);
    EXPECT_EQ(row.kmlSimple, plan.kmlSimpleSeverity);
  }
}

// ---- Variables, units and approximation errors ----

struct VariableRow {
  std::initializer_list<const char*> args;
  const char* names;
  const char* units;
  std::vector<float> errors;  // NaN for no approximation
  // Counts the error arguments that were taken, not the variables that have one, so it can exceed
  // the number of variables.
  int approxCount;
};

// A unit or a number belongs to the variable named last before it, and the later of two wins:
// "depth 0.5 0.2" ends at 0.2 with a count of 2. A zero removes an error without being counted, so
// "0.5 0" ends at NaN with a count of 1. Numbers are read as far as they go, "3abc" being 3 and
// "1e400" infinity, while "_1" yields none. "-0.5" is an option group and no number. An option in
// between, such as -c, does not break the tie to the variable.
TEST(RunPlanTest, PositionalArgumentsBindVariables) {
  const float NO = NAN;
  const VariableRow rows[] = {
      {{"x", "depth", "0.5", "(m)", "latitude", "(degree)"}, "depth|latitude", "m|degree",
       {0.5f, NO}, 1},
      {{"x", "depth"}, "depth", "<none>", {NO}, 0},
      {{"x", "depth", "0"}, "depth", "<none>", {NO}, 0},
      {{"x", "depth", "-0.5"}, "depth", "<none>", {NO}, 0},
      {{"x", "depth", "0.5", "0.2"}, "depth", "<none>", {0.2f}, 2},
      {{"x", "depth", "0.5", "0"}, "depth", "<none>", {NO}, 1},
      {{"x", "(m)", "depth"}, "depth", "<none>", {NO}, 0},
      {{"x", "0.5", "depth", "(m"}, "depth", "m", {NO}, 0},
      {{"x", "depth", "(m)x", "(ft)"}, "depth", "ft", {NO}, 0},
      {{"x", "depth", "3abc", "speed", ".25"}, "depth|speed", "<none>|<none>", {3.0f, 0.25f}, 2},
      {{"x", "depth", "abc"}, "depth|abc", "<none>|<none>", {NO, NO}, 0},
      {{"x", "depth", "_1", "+2"}, "depth", "<none>", {2.0f}, 1},
      {{"x", "depth", "1e400"}, "depth", "<none>", {INFINITY}, 1},
      {{"x", "depth", "-c", "0.1"}, "depth", "<none>", {0.1f}, 1},
      {{"-o", "out.csv", "x", "Z9", "7"}, "Z9", "<none>", {7.0f}, 1},
  };
  for (const VariableRow& row : rows) {
    SCOPED_TRACE(
        ::testing::PrintToString(std::vector<std::string>(row.args.begin(), row.args.end())));
    RunPlan plan = Planned(row.args);
    EXPECT_EQ(row.names, Join(plan.varList));
    EXPECT_EQ(row.units, Join(plan.unitList));
    // Fatal on purpose, since the loop below uses the expected size to index the plan's errors.
    ASSERT_EQ(row.errors.size(), plan.approxErrors.size());
    for (size_t i = 0; i < row.errors.size(); ++i) {
      if (std::isnan(row.errors[i])) {
        EXPECT_TRUE(std::isnan(plan.approxErrors[i])) << i;
      } else {
        EXPECT_EQ(row.errors[i], plan.approxErrors[i]) << i;
      }
    }
    EXPECT_EQ(row.approxCount, plan.approxCount);
    EXPECT_EQ(static_cast<int>(row.errors.size()), plan.varCount());
  }
}

// Callers get a null pointer here and not an empty array, so they have to go by varCount(). The
// unit and the number have no variable to belong to and are dropped without being counted.
TEST(RunPlanTest, WithoutVariablesTheArraysAreAbsent) {
  RunPlan plan = Planned({"x", "(m)", "0.5"});
  EXPECT_EQ(0, plan.varCount());
  EXPECT_EQ(nullptr, plan.varList.array());
  EXPECT_EQ(nullptr, plan.unitList.array());
  EXPECT_EQ(nullptr, plan.approxErrorArray());
  EXPECT_EQ(0, plan.approxCount);
}

// One index means the same variable in the three arrays. "latitude" has neither unit nor error,
// yet it keeps its places with a null and a NaN, so that later entries would not shift.
TEST(RunPlanTest, VariableArraysAreParallel) {
  RunPlan plan = Planned({"x", "depth", "0.5", "(m)", "latitude"});
  char** names = plan.varList.array();
  char** units = plan.unitList.array();
  float* errors = plan.approxErrorArray();
  ASSERT_NE(nullptr, names);
  ASSERT_NE(nullptr, units);
  ASSERT_NE(nullptr, errors);
  EXPECT_STREQ("depth", names[0]);
  EXPECT_STREQ("latitude", names[1]);
  EXPECT_STREQ("m", units[0]);
  EXPECT_EQ(nullptr, units[1]);
  EXPECT_EQ(0.5f, errors[0]);
  EXPECT_TRUE(std::isnan(errors[1]));
}

// "@", "[", "`" and "{" are the direct neighbours of A, Z, a and z in ASCII, so they catch a range
// that is off by one. The last row starts with a byte above 127, which is negative where char is
// signed and must not pass for a letter.
TEST(RunPlanTest, IsVarTakesOnlyAsciiLetters) {
  const std::pair<const char*, bool> rows[] = {
      {"a", true}, {"z", true}, {"A", true}, {"Z1", true}, {"@", false}, {"[", false},
      {"`", false}, {"{", false}, {"_x", false}, {"1a", false}, {"(a", false}, {"", false},
      {"\xc3\xa9t\xc3\xa9", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.first);
    EXPECT_EQ(row.second, is_var(row.first));
  }
}

// ---- Input list ----

struct InputRow {
  const char* input;
  const char* parts;
  int numInputs;
};

// A newline in the text makes it the separator, and a ";" is then an ordinary character, as
// "a\nb;c" shows. Empty parts are kept, so the number of parts is one more than the number of
// separators. Each part then loses one trailing "0000": "x00000" becomes "x0", while "000" is too
// short to lose anything. inputFilenames keeps the text as typed.
TEST(RunPlanTest, InputsAreSplitAndNumberedSeriesTrimmed) {
  const InputRow rows[] = {
      {"slate", "slate", 1},
      {"a;b;", "a|b|", 3},
      {"a;;b", "a||b", 3},
      {"a\nb;c", "a|b;c", 2},
      {"a\nb\n", "a|b|", 3},
      {"slate0000", "slate", 1},
      {"s0000;dir/t0000", "s|dir/t", 2},
      {"0000", "", 1},
      {"x00000", "x0", 1},
      {"x0000y", "x0000y", 1},
      {"x00001", "x00001", 1},
      {"000", "000", 1},
      {"", "", 1},
  };
  for (const InputRow& row : rows) {
    SCOPED_TRACE(row.input);
    // The output name is needed because rows with several inputs would otherwise be refused.
    RunPlan plan = Planned({"-o", "out", row.input});
    EXPECT_STREQ(row.input, plan.inputFilenames.cStr());
    EXPECT_EQ(row.parts, Join(plan.inputParts));
    EXPECT_EQ(row.numInputs, plan.numInputs);
  }
}

TEST(RunPlanTest, DefaultInputIsTheLatestSlate) {
  RunPlan plan = Planned({"-c"});
  EXPECT_FALSE(plan.inputSet);
  EXPECT_STREQ("Logs/latest/slate", plan.inputFilenames.cStr());
  EXPECT_EQ("Logs/latest/slate", Join(plan.inputParts));
  EXPECT_EQ(1, plan.numInputs);
  EXPECT_EQ("csv=Logs/latest/slate.csv", DescribeOutputs(plan));
}

TEST(RunPlanTest, NumberedInputKeepsItsNameForOutputs) {
  RunPlan plan = Planned({"slate0000"});
  EXPECT_EQ("slate", Join(plan.inputParts));
  // Just the part to be read is trimmed; the output is named after the input as typed, zeros
  // included.
  EXPECT_EQ("asc=slate0000.asc", DescribeOutputs(plan));
}

TEST(RunPlanTest, SeveralInputsNeedAnOutputName) {
  // "a;" counts as two inputs because of its empty second part. An -o without a value or with an
  // empty one counts as no name.
  const std::initializer_list<const char*> refused[] = {
      {"a;b"}, {"a;"}, {"a\nb"}, {"-c", "a;b;"}, {"a;b", "-o"}, {"-o", "", "a;b"}};
  for (const auto& args : refused) {
    SCOPED_TRACE(*args.begin());
    RunPlan plan;
    EXPECT_EQ(CommandLine::NEEDS_OUTPUT_NAME, Parse(args, plan));
    EXPECT_TRUE(plan.outputs.empty());
  }
  RunPlan plan = Planned({"-o", "all", "a;b"});
  EXPECT_EQ("a|b", Join(plan.inputParts));
  EXPECT_EQ("asc=all", DescribeOutputs(plan));
}

// ---- Output names ----

struct OutputRow {
  std::initializer_list<const char*> args;
  const char* outputs;
};

// The outputs come in a fixed order, whatever the order of the letters. H and m share one hdf5
// output, with m choosing the ending .mat, and k and K share one kml output, with K turning the
// packing off. A name from -o is used as it stands, without an added ending. The exception is a
// .kmz for a packed document, which becomes .kml.
TEST(RunPlanTest, OutputsAreNamedAfterTheInputOrTheOutputName) {
  const OutputRow rows[] = {
      {{"x"}, "asc=x.asc"},
      {{"-c", "x"}, "csv=x.csv"},
      {{"-d", "dir/x"}, "dir=dir/x.dir"},
      {{"-lb", "x"}, "bin=x.bin, log=x.log"},
      {{"-H", "x"}, "hdf5=x.h5"},
      {{"-m", "x"}, "hdf5=x.mat"},
      {{"-Hm", "x"}, "hdf5=x.mat"},
      {{"-j", "x"}, "json=x.js"},
      {{"-J", "x"}, "json=x.js"},
      {{"-k", "x"}, "kml=x.kml +kmz"},
      {{"-K", "x"}, "kml=x.kml"},
      {{"-kK", "x"}, "kml=x.kml"},
      {{"-n", "x"}, "nc=x.nc"},
      {{"-N", "x"}, "nc4=x.nc4"},
      {{"-NnkjmHaldcb", "x"},
       "bin=x.bin, csv=x.csv, dir=x.dir, log=x.log, asc=x.asc, hdf5=x.mat, json=x.js, "
       "kml=x.kml +kmz, nc=x.nc, nc4=x.nc4"},
      {{"-a", "a;b", "-o", "run"}, "asc=run"},
      {{"-c", "-o", "run.csv", "x"}, "csv=run.csv"},
      {{"-k", "-o", "track.kml", "x"}, "kml=track.kml +kmz"},
      {{"-kK", "-o", "track.kml", "x"}, "kml=track.kml"},
      // The document packed into track.kmz cannot be named track.kmz itself.
      {{"-k", "-o", "track.kmz", "x"}, "kml=track.kml +kmz"},
      {{"-k", "-o", "runs/track.kmz", "x"}, "kml=runs/track.kml +kmz"},
      {{"-k", "-o", "track", "x"}, "kml=track +kmz"},
      {{"-K", "-o", "track.kmz", "x"}, "kml=track.kmz"},
      {{"-Hm", "-o", "run.mat", "x"}, "hdf5=run.mat"},
      // An -o without a name (or with an empty one) leaves every name empty.
      {{"-ab", "x", "-o"}, "bin=, asc="},
      {{"-o", "", "-ab", "x"}, "bin=, asc="},
      {{"x", "-o"}, "asc="},
      {{"-o", "", "-H", "x"}, "hdf5="},
  };
  for (const OutputRow& row : rows) {
    SCOPED_TRACE(row.outputs);
    EXPECT_EQ(row.outputs, DescribeOutputs(Planned(row.args)));
  }
}

// Going to standard output is decided for each output, so "-acH" sends two there and writes the
// third to a file. A kml output sent there is not packed, even with -k.
TEST(RunPlanTest, StandardOutputTakesTheOutputsThatAllowIt) {
  const OutputRow rows[] = {
      {{"-o", "stdout", "x"}, "asc=stdout stdout"},
      {{"-o", "stdout", "-bcdlj", "x"},
       "bin=stdout stdout, csv=stdout stdout, dir=stdout stdout, log=stdout stdout, "
       "json=stdout stdout"},
      {{"-o", "stdout", "-k", "x"}, "kml=stdout stdout"},
      {{"-o", "stdout", "-K", "x"}, "kml=stdout stdout"},
      // These create a file literally named "stdout".
      {{"-o", "stdout", "-H", "x"}, "hdf5=stdout"},
      {{"-o", "stdout", "-m", "x"}, "hdf5=stdout"},
      {{"-o", "stdout", "-n", "x"}, "nc=stdout"},
      {{"-o", "stdout", "-N", "x"}, "nc4=stdout"},
      {{"-o", "stdout", "-acH", "x"}, "csv=stdout stdout, asc=stdout stdout, hdf5=stdout"},
      {{"-o", "stdout", "-ak", "-N", "x"},
       "asc=stdout stdout, kml=stdout stdout, nc4=stdout"},
  };
  for (const OutputRow& row : rows) {
    SCOPED_TRACE(row.outputs);
    EXPECT_EQ(row.outputs, DescribeOutputs(Planned(row.args)));
  }
}

TEST(RunPlanTest, FindGivesThePlannedOutput) {
  RunPlan plan = Planned({"-ck", "x"});
  ASSERT_NE(nullptr, plan.find(RunPlan::KML_OUTPUT));
  EXPECT_STREQ("x.kml", plan.find(RunPlan::KML_OUTPUT)->filename.cStr());
  EXPECT_STREQ("x.csv", plan.find(RunPlan::CSV_OUTPUT)->filename.cStr());
  // Null means that the output is not planned, so callers have to check before they use the
  // result.
  EXPECT_EQ(nullptr, plan.find(RunPlan::ASC_OUTPUT));
}

// ---- Several file outputs under one output name ----

TEST(RunPlanTest, SeveralFileOutputsUnderOneNameAreRefused) {
  // Two outputs that would create the same file are refused wherever -o stands on the line. With
  // "stdout" this concerns the kinds that write a file of that name, such as H with n. In the last
  // row the name satisfies the rule for several inputs, and the clash is what remains.
  const std::initializer_list<const char*> refused[] = {
      {"-o", "out", "-ab", "x"},
      {"-ab", "x", "-o", "out"},
      {"-o", "out", "-c", "-d", "x"},
      {"-o", "out", "-Hn", "x"},
      {"-o", "out", "-kj", "x"},
      {"-o", "stdout", "-Hn", "x"},
      {"-o", "stdout", "-nN", "x"},
      {"-o", "stdout", "-o", "out", "-mN", "x"},
      {"-o", "all", "-al", "a;b"},
  };
  for (const auto& args : refused) {
    SCOPED_TRACE(::testing::PrintToString(std::vector<std::string>(args.begin(), args.end())));
    RunPlan plan;
    EXPECT_EQ(CommandLine::FILES_CLASH, Parse(args, plan));
  }
}

TEST(RunPlanTest, OneFileOutputUnderAnOutputNameIsAccepted) {
  // Letters that share an output, such as H with m or k with K, make one file and cannot clash.
  // Outputs sent to standard output do not count, so one real file beside them is fine. Without a
  // name each output has its own ending, and an empty name is not treated as a shared one.
  const std::initializer_list<const char*> accepted[] = {
      {"-o", "out", "x"},
      {"-o", "out", "-a", "x"},
      {"-o", "out", "-Hm", "x"},
      {"-o", "out", "-kK", "x"},
      {"-o", "out", "-k", "x"},
      {"-o", "stdout", "-abcdljk", "x"},
      {"-o", "stdout", "-aH", "x"},
      {"-o", "stdout", "-Kn", "x"},
      {"-abcdljkHnN", "x"},
      {"-abcdljkHnN", "x", "-o"},
      {"-o", "", "-abcdljkHnN", "x"},
  };
  for (const auto& args : accepted) {
    SCOPED_TRACE(::testing::PrintToString(std::vector<std::string>(args.begin(), args.end())));
    RunPlan plan;
    EXPECT_EQ(CommandLine::PLANNED, Parse(args, plan));
    EXPECT_FALSE(plan.hasClashingFiles());
  }
}

TEST(RunPlanTest, PlansAreValues) {
  RunPlan copy;
  {
    RunPlan plan = Planned({"-c", "-p", "Nav", "x", "depth", "(m)", "0.5"});
    // The original ends with the inner block, so the checks below read the copy alone. The tables
    // that array() hands out must therefore point at the copy's own texts and not at those of the
    // plan it came from.
    copy = plan;
  }
  EXPECT_STREQ("depth", copy.varList.array()[0]);
  EXPECT_STREQ("m", copy.unitList.array()[0]);
  EXPECT_EQ(0.5f, copy.approxErrorArray()[0]);
  EXPECT_EQ("Nav", Join(copy.parentList));
  EXPECT_EQ("csv=x.csv", DescribeOutputs(copy));
}

}  // namespace
