// A generated mission converted by the program into its NetCDF outputs: the files are read back
// through the NetCDF library and compared with a decoding of the same log here, through the same
// reader classes.
#include <gtest/gtest.h>
#include <netcdf.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "data/DataAccess.h"
#include "data/DataValue.h"
#include "data/ElementURI.h"
#include "data/Slate.h"
#include "data/StrValue.h"
#include "dispatch/LogEngine.h"
#include "dispatch/LogQueue.h"
#include "dispatch/LogWriter.h"
#include "dispatch/Logger.h"
#include "format/BinaryLogReader.h"
#include "format/DataEntry.h"
#include "format/DirectoryEntry.h"
#include "format/FileLogReader.h"
#include "genmission/MissionGenerator.h"
#include "genmission/MissionOptions.h"
#include "support/NetCdfFile.h"
#include "support/ProgramRun.h"
#include "support/ShellCommand.h"
#include "support/TempDir.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer through this macro, while Clang answers through __has_feature.
// The Clang test stands in its own nested #if because a compiler without __has_feature could not
// parse the call, even behind a defined() check on the same line.
#define KROVNAL_SLOW_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KROVNAL_SLOW_BUILD 1
#endif
#endif

namespace {

using testing_support::NetCdfFile;
using testing_support::ProgramResult;
using testing_support::CommandResult;
using testing_support::FindTool;
using testing_support::RunCommand;
using testing_support::RunProgram;
using testing_support::ShellQuoted;
using testing_support::TempDir;

#ifdef KROVNAL_SLOW_BUILD
// The generator takes its arguments as text, so the duration is a string. The instrumented build
// gets a fifth of the normal one, and TableFileHoldsARowPerCycle still needs more than 100 rows
// out of it.
constexpr char DURATION[] = "120";
#else
constexpr char DURATION[] = "600";
#endif

// The values and times of one element (or universal) as decoded here.
struct Series {
  // Gets one time for each captured entry, in the order the entries arrive. A value lands in
  // numbers or in texts, never both, so times lines up by index with whichever of the two the
  // element fills.
  std::vector<double> times;
  std::vector<double> numbers;
  std::vector<std::string> texts;
};

// Keeps, per element name, every logged value (numbers in the value's own unit) with its time;
// a best entry counts for its universal as well, as the outputs file it.
class SeriesCapture : public LogWriter {
public:
  // Returns 1 for an entry it stored and 0 for one it passed over. The type check has to come
  // first, since the static_cast below relies on it. The unit argument is ignored because add()
  // asks the value for its own unit.
  unsigned write(const LogEntry* entry, const Unit*) override {
    if (entry->getType() != LogEntry::DATA_LOG_ENTRY) return 0;
    const DataEntry* data = static_cast<const DataEntry*>(entry);
    const DataAccess* access = data->getDataAccess();
    if (access == nullptr || data->getDataValue() == nullptr) return 0;
    add(access->getElementCode(), *data);
    // The second filing needs a code below NO_CODE that differs from the element's own. Without
    // that last test, an element that is itself the universal would have each best value stored
    // twice under the same name.
    const unsigned short universal = access->getUniversalCode();
    if (data->isBest() && universal < ElementURI::NO_CODE && universal != access->getElementCode()) {
      add(universal, *data);
    }
    return 1;
  }

  // Keyed by the element's full name, such as "Navigation.heading", or by the bare universal name,
  // such as "depth". Tests look series up with operator[], which makes an empty Series for a name
  // that was never logged.
  std::map<std::string, Series> series;

private:
  void add(unsigned short code, const DataEntry& data) {
    // Codes get their meaning from the slate's directory, so names must be resolved while the log
    // is being decoded, before ResetState clears that directory.
    const ElementURI* uri = Slate::GetElementURI(code);
    if (uri == nullptr) return;
    Series& s = series[uri->cStr()];
    s.times.push_back(data.getTimestamp().asDouble());
    const DataValue& value = *data.getDataValue();
    // The time is already stored at this point. A value that converts to a number goes to numbers,
    // and only when copyTo refuses is it tried as a string. NaN is just the starting value.
    double number = std::nan("");
    if (value.copyTo(value.getUnit(), number)) {
      s.numbers.push_back(number);
    } else if (const StrValue* text = dynamic_cast<const StrValue*>(&value)) {
      s.texts.push_back(text->asString().cStr());
    }
  }
};

// Each test generates a mission in its own directory, has the program convert it and, where values
// are compared, decodes the same log in process with Decode. Slate, DirectoryEntry and LogQueue
// keep static state, so it is reset around each test and again between generating and decoding.
class ConvertedNetCdfTest : public ::testing::Test {
protected:
  void SetUp() override { ResetState(); }
  void TearDown() override { ResetState(); }

  // Puts the process-wide state back to a fixed start: no directory, log version 8 and flushed
  // queues. Otherwise the element codes or version left by one log would still be in force when
  // the next is read.
  static void ResetState() {
    Slate::ClearDirectory();
    DirectoryEntry::CurrentLogVersion_ = 8;
    LogQueue::FlushQueues(true);
  }

  // Must stay a void function, because the ASSERT_ macros return without a value. A failure leaves
  // this helper only, and the calling test carries on.
  void Generate(const std::string& output) {
    std::vector<const char*> argv{"krovnal_genmission", "--duration", DURATION, "--start",
                                  "2024-05-14T15:00:00", output.c_str()};
    MissionOptions options;
    Str error;
    ASSERT_TRUE(MissionOptions::Parse(int(argv.size()), argv.data(), options, error));
    MissionGenerator generator(options);
    ASSERT_TRUE(generator.run(error)) << error.cStr();
    // The generator ran in this process, so its state is dropped here to let a later Decode build
    // the directory from the log alone.
    ResetState();
  }

  // Runs the log through reader, decoder and engine into `capture`. That object is a local of the
  // calling test, so the addParent and removeParent calls bracket the whole time the engine may
  // use it.
  void Decode(const std::string& input, SeriesCapture& capture) {
    LogQueue queue;
    LogEngine engine(queue);
    capture.addParent();
    engine.addAssociation(&capture, nullptr);
    {
      // The decoder holds the address of `engine`. The inner block ends the reader's life before
      // the engine is cleaned up, so nothing is still reading into it by then.
      BinaryLogReader* decoder = new BinaryLogReader(logger_, Timestamp::NOT_SET_TIME,
                                                     Timestamp::NOT_SET_TIME, noName_, &engine,
                                                     nullptr);
      FileLogReader reader(Str(input.c_str()), decoder);
      reader.readToEnd();
    }
    engine.cleanupAll();
    capture.removeParent();
    LogQueue::FlushQueues(true);
  }

  // Generates the mission and converts it with `options` (-O and -q added); the output's path.
  std::string Convert(const std::vector<std::string>& options, const std::string& extension) {
    const std::string input = dir_.file("slate");
    Generate(input);
    std::vector<std::string> args(options);
    args.insert(args.end(), {"-O", "-q", input});
    const ProgramResult result = RunProgram(dir_.path(), args);
    // EXPECT_ rather than ASSERT_, since a function that returns a string cannot use the latter.
    // The path is returned even when the run failed, and the caller's own checks then fail on it.
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    return input + extension;
  }

  TempDir dir_;
  Logger logger_{"krovnal"};
  const Str noName_;  // no running-component filter; the reader keeps a reference to it
};

// Numbers read back equal the decoded ones within the precision of the variable's type.
void ExpectNumbers(const std::vector<double>& actual, const std::vector<double>& expected,
                   bool singlePrecision) {
  // The sizes must match before the loop, which indexes both vectors by the same i.
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    // NaN compares unequal to itself, so a missing value needs its own test.
    if (std::isnan(expected[i])) {
      ASSERT_TRUE(std::isnan(actual[i])) << i;
    } else if (singlePrecision) {
      // The file kept only a float, so both sides are narrowed before comparing. A decoded 0.1
      // reads back as about 0.1000000015, which differs as a double but is equal once both are
      // floats.
      ASSERT_EQ(float(actual[i]), float(expected[i])) << i;
    } else {
      ASSERT_EQ(actual[i], expected[i]) << i;
    }
  }
}

TEST_F(ConvertedNetCdfTest, GroupFileHoldsEveryLoggedValueOfEveryVariable) {
  const std::string input = dir_.file("slate");
  Generate(input);
  const ProgramResult result = RunProgram(dir_.path(), {"-N", "-O", "-q", input});
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(result.out, "");

  SeriesCapture decoded;
  Decode(input, decoded);
  NetCdfFile file(input + ".nc4");
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(file.format(), NC_FORMAT_NETCDF4);
  EXPECT_EQ(file.textAtt("", "featureType"), "trajectory");

  struct Case {
    const char* group;  // empty: the root
    const char* var;
    const char* element;
    int type;
  };
  // One row for each variable type checked, plus two naming cases: the universal "depth" sits in
  // the root, and the element "Config/CTD.sampleInterval" is found in the group CTD under its last
  // part.
  const Case cases[] = {
      {"Navigation", "heading", "Navigation.heading", NC_FLOAT},
      {"Navigation", "latitude", "Navigation.latitude", NC_DOUBLE},
      {"DepthSensor", "zeroOffset", "DepthSensor.zeroOffset", NC_SHORT},
      {"CTD", "sampleCount", "CTD.sampleCount", NC_INT},
      {"CTD", "status", "CTD.status", NC_STRING},
      {"GPS", "satellites", "GPS.satellites", NC_UBYTE},
      {"Survey", "legIndex", "Survey.legIndex", NC_USHORT},
      {"", "depth", "depth", NC_FLOAT},
      {"CTD", "sampleInterval", "Config/CTD.sampleInterval", NC_FLOAT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    // The root has no group name to look up, so the file is opened a second time to stand for it.
    const NetCdfFile group = *c.group != 0 ? file.group(c.group) : NetCdfFile(input + ".nc4");
    ASSERT_TRUE(group.ok());
    const Series& expected = decoded.series[c.element];
    // Catches a misspelt or unlogged element, for which the lookup above has just made an empty
    // series. Two empty lists would otherwise compare equal.
    ASSERT_FALSE(expected.times.empty());
    EXPECT_EQ(group.varType(c.var), c.type);
    // Each variable has a time axis of its own, named after it. Times are stored as doubles and
    // must match exactly.
    EXPECT_EQ(group.values(std::string(c.var) + "_time"), expected.times);
    if (c.type == NC_STRING) {
      EXPECT_EQ(group.strings(c.var), expected.texts);
    } else {
      ExpectNumbers(group.values(c.var), expected.numbers, c.type == NC_FLOAT);
    }
  }
  // The arrays: 3 x 3 and 4 elements a record.
  NetCdfFile navigation = file.group("Navigation");
  EXPECT_EQ(navigation.dimLength("orientationMatrix_M"), 3u);
  EXPECT_EQ(navigation.dimLength("orientationMatrix_N"), 3u);
  // A matrix takes 9 values a record, so 10 records must give 90.
  EXPECT_EQ(navigation.values("orientationMatrix").size(),
            9 * navigation.dimLength("orientationMatrix_time"));
  // Without this, a variable with no records would pass the size check as 0 == 9 * 0.
  EXPECT_GT(navigation.dimLength("orientationMatrix_time"), 0u);
  NetCdfFile ctd = file.group("CTD");
  EXPECT_EQ(ctd.varType("rawFrame"), NC_USHORT);
  EXPECT_EQ(ctd.values("rawFrame").size(), 4 * ctd.dimLength("rawFrame_time"));
  EXPECT_EQ(file.textAtt("depth", "standard_name"), "depth");
  EXPECT_EQ(file.textAtt("depth", "long_name"), "depth");
}

// The lines of `text` without their leading blanks and tabs.
std::vector<std::string> TrimmedLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // The last line may lack its newline and then runs to the end of the text.
    if (end == std::string::npos) end = text.size();
    const size_t first = text.find_first_not_of(" \t", start);
    // On a blank line the search runs on into a later line or returns npos. Either way `first` is
    // not below `end`, and an empty string is stored.
    lines.push_back(first < end ? text.substr(first, end - first) : "");
    start = end + 1;
  }
  return lines;
}

// Whether one of `lines` begins with `prefix`.
bool HasLine(const std::vector<std::string>& lines, const std::string& prefix) {
  for (const std::string& line : lines) {
    // Matching only the start lets a line carry more text, such as the current length ncdump adds
    // as a comment after "UNLIMITED ;". A line shorter than the prefix compares unequal.
    if (line.compare(0, prefix.size(), prefix) == 0) return true;
  }
  return false;
}

// The Python interpreter that has xarray with its NetCDF-4 engine (Debian's own first).
std::string XarrayPython() {
  return FindTool({"/usr/bin/python3", "python3"}, "-c 'import xarray, netCDF4'");
}

TEST_F(ConvertedNetCdfTest, NcdumpShowsTheGroupLayout) {
  const std::string ncdump = FindTool({"ncdump"});
  if (ncdump.empty()) GTEST_SKIP() << "ncdump not found (Debian package netcdf-bin)";
  const std::string path = Convert({"-N"}, ".nc4");
  const CommandResult dump = RunCommand(ncdump + " -h " + ShellQuoted(path));
  ASSERT_EQ(dump.status, 0) << dump.output;
  const std::vector<std::string> lines = TrimmedLines(dump.output);
  // Indentation is already trimmed, so these lines are looked for anywhere in the header and not
  // tied to their group. In the featureType line the doubled backslash is one in the output, where
  // ncdump escapes the colon inside an attribute name.
  for (const char* line : {
           "trajectoryNameLen = 15 ;",
           "char trajectory_id(trajectoryNameLen) ;",
           "trajectory_id:standard_name = \"trajectory_id\" ;",
           "trajectory_id:cf_role = \"trajectory_id\" ;",
           "float depth(depth_time) ;",
           "depth:standard_name = \"depth\" ;",
           ":Conventions = \"CF-1.4\" ;",
           ":CF\\:featureType = \"trajectory\" ;",
           ":featureType = \"trajectory\" ;",
           "group: Navigation {",
           "heading_time = UNLIMITED ;",
           "float heading(heading_time) ;",
           "heading:units = \"rad\" ;",
           "heading:coordinates = \"time depth latitude longitude\" ;",
           "double heading_time(heading_time) ;",
           "heading_time:units = \"seconds since 1970-01-01 00:00:00Z\" ;",
           "double orientationMatrix(orientationMatrix_time, orientationMatrix_M, "
           "orientationMatrix_N) ;",
           "group: CTD {",
           "string status(status_time) ;",
           "ushort rawFrame(rawFrame_time, rawFrame_M) ;",
           "group: Config {",
       }) {
    EXPECT_TRUE(HasLine(lines, line)) << "no line " << line << " in\n" << dump.output;
  }
}

TEST_F(ConvertedNetCdfTest, XarrayDecodesTheTimeAxesOfTheGroupFile) {
  const std::string python = XarrayPython();
  if (python.empty()) {
    GTEST_SKIP() << "no python3 with xarray and netCDF4 (Debian packages python3-xarray, "
                    "python3-netcdf4)";
  }
  const std::string path = Convert({"-N"}, ".nc4");
  // Turning warnings into errors makes the script exit with a failure if xarray merely complains
  // about the file. The slice to 16 characters keeps the first time down to the minute.
  const std::string script =
      "import sys, warnings, xarray, netCDF4\n"
      "warnings.simplefilter('error')\n"
      "root = xarray.open_dataset(sys.argv[1])\n"
      "nav = xarray.open_dataset(sys.argv[1], group='Navigation')\n"
      "print(root.attrs['featureType'], root['depth_time'].dtype, nav['heading_time'].dtype,\n"
      "      nav['heading'].dims[0], str(nav['heading_time'].values[0])[:16])\n";
  const CommandResult result =
      RunCommand(python + " -c " + ShellQuoted(script) + " " + ShellQuoted(path));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output,
            "trajectory datetime64[ns] datetime64[ns] heading_time 2024-05-14T15:00\n");
}

// The last value of each series at or before each of `times` (NaN before the first): what a
// per-cycle table holds for a column that keeps its value from row to row.
std::vector<double> Sampled(const Series& series, const std::vector<double>& rowTimes) {
  // Takes values strictly before each row time. With times 1, 2, 3 and numbers 10, 20, 30, the
  // rows 2 and 3.5 give 10 and 30. Only for numeric series, since numbers is indexed by the
  // position in times.
  std::vector<double> sampled;
  // Carries on from row to row, so the series is walked once. Both the row times and the series
  // must be in ascending order.
  size_t next = 0;
  double current = std::nan("");
  for (double t : rowTimes) {
    while (next < series.times.size() && series.times[next] < t) current = series.numbers[next++];
    sampled.push_back(current);
  }
  return sampled;
}

TEST_F(ConvertedNetCdfTest, TableFileHoldsARowPerCycle) {
  const std::string path = Convert({"-n"}, ".nc");
  SeriesCapture decoded;
  Decode(dir_.file("slate"), decoded);
  NetCdfFile file(path);
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(file.format(), NC_FORMAT_CLASSIC);
  const std::vector<double> rows = file.values("Time");
  // Makes sure there is a real table to compare, and that rows.begin() + 1 and rows.back() below
  // are valid.
  ASSERT_GT(rows.size(), 100u);
  for (size_t r = 1; r < rows.size(); ++r) ASSERT_LT(rows[r - 1], rows[r] + 1e-9) << r;
  // Each row is stamped with the start of its cycle and holds the values logged before the next
  // cycle start; compared here at the row times of the cycle that follows.
  std::vector<double> closing(rows.begin() + 1, rows.end());
  // The last row has no following cycle, so a time far past the end lets it take everything still
  // logged. Rows at 100, 101 and 102 are thus sampled at 101, 102 and 1000102.
  closing.push_back(rows.back() + 1e6);
  for (const char* name : {"Navigation.heading", "DepthSensor.zeroOffset", "CTD.sampleCount"}) {
    SCOPED_TRACE(name);
    const std::vector<double> expected = Sampled(decoded.series[name], closing);
    // Heading is the single-precision column of the three. The other two hold integers, which
    // compare exactly as doubles.
    ExpectNumbers(file.values(name), expected, std::string(name) == "Navigation.heading");
  }
  EXPECT_EQ(file.varType("CTD.sampleCount"), NC_INT);
  EXPECT_EQ(file.varType("DepthSensor.zeroOffset"), NC_SHORT);
  // The string element gets no column in this table, whereas the group file stores it as a string
  // variable.
  EXPECT_FALSE(file.hasVar("CTD.status"));
  // Configuration values are global attributes here instead of columns, with the slash of the
  // element name turned into a dot.
  EXPECT_EQ(file.attType("", "Config.CTD.sampleInterval"), NC_FLOAT);
  // The length 7 takes in the literal's terminating zero byte, so the attribute text must be
  // "second" followed by that byte.
  EXPECT_EQ(file.textAtt("", "Config.CTD.sampleInterval_units").substr(0, 7), std::string("second", 7));
}

TEST_F(ConvertedNetCdfTest, NcvalidatorAcceptsTheTableFile) {
  const std::string ncvalidator = FindTool({"ncvalidator"});
  if (ncvalidator.empty()) GTEST_SKIP() << "ncvalidator not found (Debian package pnetcdf-bin)";
  const std::string path = Convert({"-n"}, ".nc");
  const CommandResult result = RunCommand(ncvalidator + " " + ShellQuoted(path));
  EXPECT_EQ(result.status, 0) << result.output;
  // The exit status alone does not say which format was recognised, so the message is checked too.
  EXPECT_NE(result.output.find("is a valid NetCDF classic"), std::string::npos) << result.output;
}

TEST_F(ConvertedNetCdfTest, NcdumpShowsTheTableLayout) {
  const std::string ncdump = FindTool({"ncdump"});
  if (ncdump.empty()) GTEST_SKIP() << "ncdump not found (Debian package netcdf-bin)";
  const std::string path = Convert({"-n"}, ".nc");
  const CommandResult dump = RunCommand(ncdump + " -h " + ShellQuoted(path));
  ASSERT_EQ(dump.status, 0) << dump.output;
  const std::vector<std::string> lines = TrimmedLines(dump.output);
  // Here every column shares the one Time dimension, unlike the per-variable axes of the group
  // file. The sampleInterval line stops before its value, so the number itself is not fixed by
  // this test.
  for (const char* line : {
           "trajectoryNameLen = 15 ;",
           "Time = UNLIMITED ;",
           "char trajectory_id(trajectoryNameLen) ;",
           "double Time(Time) ;",
           "Time:standard_name = \"time\" ;",
           "Time:units = \"seconds since 1970-01-01 00:00:00\" ;",
           "Time:axis = \"T\" ;",
           "float Navigation.heading(Time) ;",
           "Navigation.heading:units = \"rad\" ;",
           "Navigation.heading:coordinates = \"Time depth latitude longitude\" ;",
           "float depth(Time) ;",
           "depth:long_name = \"depth\" ;",
           ":Config.CTD.sampleInterval = ",
           ":Conventions = \"CF-1.4\" ;",
           ":CF\\:featureType = \"trajectory\" ;",
           ":featureType = \"trajectory\" ;",
       }) {
    // EXPECT_ keeps the loop going, so one run reports every line that is absent.
    EXPECT_TRUE(HasLine(lines, line)) << "no line " << line << " in\n" << dump.output;
  }
}

TEST_F(ConvertedNetCdfTest, XarrayDecodesTheTimeOfTheTableFile) {
  const std::string python = XarrayPython();
  if (python.empty()) {
    GTEST_SKIP() << "no python3 with xarray and netCDF4 (Debian packages python3-xarray, "
                    "python3-netcdf4)";
  }
  const std::string path = Convert({"-n"}, ".nc");
  const std::string script =
      "import sys, warnings, xarray, netCDF4\n"
      "warnings.simplefilter('error')\n"
      "ds = xarray.open_dataset(sys.argv[1])\n"
      "print(ds.attrs['featureType'], ds['Time'].dtype, ds['Navigation.heading'].dims[0],\n"
      "      str(ds['Time'].values[0])[:16])\n";
  const CommandResult result =
      RunCommand(python + " -c " + ShellQuoted(script) + " " + ShellQuoted(path));
  EXPECT_EQ(result.status, 0);
  // The dimension of the heading column must be Time itself, and the datetime64 type shows that
  // xarray understood the units attribute.
  EXPECT_EQ(result.output, "trajectory datetime64[ns] Time 2024-05-14T15:00\n");
}

}  // namespace
