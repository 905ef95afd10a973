// A generated mission converted by the program into its HDF5 (-H) and Matlab (-m) outputs: every
// variable's group holds one "value" and one "time" row per data entry the readers decode from the
// same log for it (decoded again here, in-process), with the entries' times in seconds or, in
// the Matlab file, in days; the external readers (h5dump, matdump, h5py, Octave where installed)
// read the files the program made.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "data/DataAccess.h"
#include "data/DataValue.h"
#include "data/ElementURI.h"
#include "data/Slate.h"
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
#include "support/HDF5FileReader.h"
#include "support/HDF5Tools.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "utils/Timespan.h"
#include "utils/Timestamp.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__, while Clang answers through __has_feature. That test sits in a
// nested #if because a compiler without __has_feature could not parse it as part of one condition.
#define KROVNAL_SLOW_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KROVNAL_SLOW_BUILD 1
#endif
#endif

namespace {

using testing_support::CommandResult;
using testing_support::Entries;
using testing_support::HDF5FileReader;
using testing_support::HDF5Tools;
using testing_support::ProgramResult;
using testing_support::RunProgram;
using testing_support::TempDir;
using testing_support::WithoutMessageTimes;

constexpr char START[] = "2024-05-14T15:00:00";
#ifdef KROVNAL_SLOW_BUILD
// A fifth of the normal mission: 600 cycles of 0.2 s instead of 3000, since the sanitizer slows
// the generator, the program and the decoding here.
constexpr char DURATION[] = "120";
#else
constexpr char DURATION[] = "600";
#endif

// The group path of a variable: its name with ".", ":" and "/" as separators.
std::string GroupPath(const std::string& name) {
  // "Navigation.depth" becomes "/Navigation/depth". The result has the form of an HDF5 path, so it
  // serves both as the key of the decoded series and as the path looked up in the file.
  std::string path = "/";
  for (char c : name) path.push_back(c == '.' || c == ':' ? '/' : c);
  return path;
}

// What the HDF5 writer must have received for one variable.
struct Series {
  size_t rows = 0;
  double firstTime = 0;
  double lastTime = 0;
  // Stays NaN until a value converts to a number. A later entry that does not convert leaves it
  // alone, though its point is still recorded with NaN.
  double lastValue = NAN;                         // in the access record's unit
  std::vector<std::pair<double, double>> points;  // time and value of every entry
};

// Counts the entries of each element, and of each universal through its best sources, by group.
class SeriesCapture : public LogWriter {
public:
  // Returns 0 for entries that give no row in the file, and 1 otherwise, even when the entry was
  // added to two series.
  unsigned write(const LogEntry* entry, const Unit*) override {
    if (entry->getType() != LogEntry::DATA_LOG_ENTRY) return 0;
    const DataEntry* data = static_cast<const DataEntry*>(entry);
    const DataAccess* access = data->getDataAccess();
    // Without an access record there is no variable to add to, and without a value there is no
    // row; add() relies on both being present.
    if (access == nullptr || data->getDataValue() == nullptr) return 0;
    const unsigned short element = access->getElementCode();
    const unsigned short universal = access->getUniversalCode();
    add(element, *data);
    // A best source also feeds the series of its universal. Codes from NO_CODE upwards name no
    // universal, and an element that is its own universal is skipped so that its entry is not
    // counted twice.
    if (data->isBest() && universal < ElementURI::NO_CODE && universal != element) {
      add(universal, *data);
    }
    return 1;
  }

  std::map<std::string, Series> series;

private:
  void add(unsigned short code, const DataEntry& entry) {
    // The name is looked up while the log is being read, when the directory is filled. A code with
    // no declared element is passed over.
    const ElementURI* uri = Slate::GetElementURI(code);
    if (uri == nullptr) return;
    // Creates an empty series at the first entry of a variable and finds the same one afterwards.
    // Different codes with the same path share one series.
    Series& s = series[GroupPath(uri->cStr())];
    const double time = entry.getTimestamp().asDouble();
    // The old count is tested while the new one is stored, so firstTime is set by the first entry
    // only, and lastTime by each one.
    if (s.rows++ == 0) s.firstTime = time;
    s.lastTime = time;
    double value = NAN;
    // The conversion goes to the unit of the access record, the one the file's values are compared
    // in. Text and arrays are expected to fail here, which leaves lastValue untouched.
    if (entry.getDataValue()->copyTo(*entry.getDataAccess()->getUnit(), value)) s.lastValue = value;
    s.points.emplace_back(time, value);
  }
};

class HDF5MissionTest : public ::testing::Test {
protected:
  // The order matters: the log has to exist before it is decoded, and both steps finish with
  // ResetState so that neither leaves directory entries behind for the next. Each test thus starts
  // with a log on disk and its series in capture_.
  void SetUp() override {
    ResetState();
    input_ = dir_.file("slate");
    Generate();
    Decode();
  }
  void TearDown() override { ResetState(); }

  static void ResetState() {
    // The directory, version and queue are shared by the whole process. If the directory were
    // kept, a decode would begin with declarations that did not come from its own log.
    Slate::ClearDirectory();
    DirectoryEntry::CurrentLogVersion_ = 8;
    LogQueue::FlushQueues(true);
  }

  void Generate() {
    const char* argv[] = {"krovnal_genmission", "--duration", DURATION, "--start", START,
                          input_.c_str()};
    MissionOptions options;
    Str error;
    // The 6 is the number of elements in argv, so it has to change with the list above.
    ASSERT_TRUE(MissionOptions::Parse(6, argv, options, error)) << error.cStr();
    MissionGenerator generator(options);
    ASSERT_TRUE(generator.run(error)) << error.cStr();
    ResetState();
  }

  // Decodes the log as the program does, with the GPS clock correction.
  void Decode() {
    Logger logger("krovnal");
    LogQueue queue;
    LogEngine engine(queue);
    // The capture is a member of the fixture, not a heap object. This extra reference keeps the
    // engine from being its last owner and deleting it.
    capture_.addParent();
    engine.addAssociation(&capture_, nullptr);
    {
      BinaryLogReader* decoder = new BinaryLogReader(
          logger, Timestamp::NOT_SET_TIME, Timestamp::NOT_SET_TIME, noName_, &engine, nullptr);
      // Set before reading begins so that it applies from the first record. The times decoded here
      // are compared with the program's, so both have to be corrected in the same way.
      decoder->setTimeAdjust(Timespan::ZERO_TIMESPAN);
      FileLogReader reader(Str(input_.c_str()), decoder);
      // The scope ends the reader before the engine is cleaned up, since the decoder holds a
      // pointer to that engine.
      reader.readToEnd();
    }
    engine.cleanupAll();
    // Given up only after the engine has let go of its writers, so the count does not reach zero
    // while the engine still uses the object.
    capture_.removeParent();
    // The series are stored under path strings of their own, so they stay valid once the directory
    // is cleared.
    ResetState();
    // A decode that produced next to nothing would make the later comparisons empty, so it stops
    // the setup here.
    ASSERT_GT(capture_.series.size(), 20u);
  }

  // The paths of the groups holding a "value" dataset below `path`.
  static void Variables(const HDF5FileReader& file, const std::string& path,
                        std::vector<std::string>& found) {
    for (const std::string& member : file.members(path)) {
      // The root is treated apart so that its children become "/CTD" and not "//CTD", which would
      // not match the keys of the decoded series.
      const std::string child = (path == "/" ? "" : path) + "/" + member;
      // A group that happens to be called "value" is not taken for a variable; it is descended
      // into by the next line like any other group.
      if (member == "value" && !file.isGroup(child)) found.push_back(path);
      // "#refs#" holds the datasets that the references of cell values point to. They are not
      // variables, so the walk stays out of it.
      if (member != "#refs#" && file.isGroup(child)) Variables(file, child, found);
    }
  }

  // Checks every variable of `file` against the decoded series; the number of variables.
  size_t CheckVariables(const std::string& path, bool matlab) {
    HDF5FileReader file(path);
    EXPECT_TRUE(file.isOpen()) << path;
    std::vector<std::string> variables;
    Variables(file, "/", variables);
    for (const std::string& variable : variables) {
      SCOPED_TRACE(variable);
      // A variable that was not decoded gets an empty series here, so any rows it has in the file
      // fail the count check below instead of going unnoticed.
      const Series& expected = capture_.series[variable];
      const std::vector<hsize_t> shape = file.shape(variable + "/value");
      const std::vector<double> times = file.doubles(variable + "/time");
      EXPECT_FALSE(shape.empty());
      EXPECT_EQ(times.size(), expected.rows);
      // front() and back() below need rows, and values cannot be paired when the counts differ, so
      // the variable is reported with its numbers and the loop goes on to the next one.
      if (shape.empty() || shape[0] != expected.rows || times.size() != expected.rows) {
        ADD_FAILURE() << "rows " << (shape.empty() ? 0 : shape[0]) << " and times " << times.size()
                      << ", decoded " << expected.rows;
        continue;
      }
      // The file may hold a variable without entries; it has no first or last time to compare.
      if (expected.rows == 0) continue;
      auto inFile = [matlab](double seconds) {
        // Matlab counts days from year 0, and 1970-01-01 is day 719529, or 62167305600 s. So 0 s
        // becomes 719529 and 86400 s becomes 719530.
        return matlab ? (seconds + 62167305600.0) / 86400.0 : seconds;
      };
      // The Matlab tolerance is in days: 1e-9 of a day is about 86 microseconds, close to what a
      // double can resolve at values around 719529.
      EXPECT_NEAR(times.front(), inFile(expected.firstTime), matlab ? 1e-9 : 1e-6);
      EXPECT_NEAR(times.back(), inFile(expected.lastTime), matlab ? 1e-9 : 1e-6);
      // The attribute must be present in the Matlab file and absent from the plain one, so one
      // comparison covers both kinds.
      EXPECT_EQ(file.textAttribute(variable + "/value", "MATLAB_class") != "<missing>", matlab);
      // Only plain columns of numbers are compared by value. Arrays have more columns, and
      // references lead to text, neither of which lastValue can hold.
      if (shape.size() == 2 && shape[1] == 1 && file.typeName(variable + "/value") != "REF") {
        const std::vector<double> values = file.doubles(variable + "/value");
        const double last = values.back();
        // NaN is not equal to itself, so a missing number needs its own check.
        if (std::isnan(expected.lastValue)) {
          EXPECT_TRUE(std::isnan(last));
        } else {
          // The allowed difference grows with the value: about 0.001 for 1000, and 1e-6 near zero,
          // where a purely relative limit would allow nothing.
          EXPECT_NEAR(last, expected.lastValue, 1e-6 * (1 + std::fabs(expected.lastValue)));
        }
      }
    }
    // Callers check this number, because a file without variables would pass the loop without a
    // single comparison.
    return variables.size();
  }

  ProgramResult Convert(const std::vector<std::string>& options) {
    std::vector<std::string> args(options);
    // The input goes last, after the options and their values.
    args.push_back(input_);
    return RunProgram(dir_.path(), args);
  }

  TempDir dir_;
  std::string input_;
  SeriesCapture capture_;
  const Str noName_;  // the reader keeps a reference to it
};

TEST_F(HDF5MissionTest, HDF5FileHoldsEveryVariablesSeries) {
  const ProgramResult result = Convert({"-H", "-O"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  // Message times differ from run to run, so they are removed before the text is compared exactly.
  const std::string out = WithoutMessageTimes(result.out);
  EXPECT_EQ(out.substr(0, out.find("Summary:\n")),
            "[Slate](DEBUG): Got version 8 from " + input_ +
                "\n[krovnal](INFO): Reading data from " + input_ +
                "\n[krovnal](DEBUG): Got version 8 from " + input_ + "\n");
  // The summary counts the values the file holds.
  EXPECT_NE(out.find("  Output " + input_ + ".h5: "), std::string::npos) << out;
  // The line above proves that the summary names the file; this one rules out that it names it
  // with a count of zero.
  EXPECT_EQ(out.find("  Output " + input_ + ".h5: 0 records written"), std::string::npos) << out;
  // The last 14 characters are "Krovnal done." and its newline, so nothing may be printed after
  // it.
  EXPECT_EQ(out.substr(out.size() - 14), "Krovnal done.\n");
  // The exact listing also shows that no temporary file is left beside the output.
  EXPECT_EQ(Entries(dir_.path()), (std::vector<std::string>{"slate", "slate.h5"}));
  const size_t variables = CheckVariables(input_ + ".h5", false);
  EXPECT_GT(variables, 30u);

  HDF5FileReader file(input_ + ".h5");
  // Text values refer to character datasets; arrays have a row of elements per entry.
  EXPECT_EQ(file.typeName("/CTD/status/value"), "REF");
  EXPECT_EQ(file.text(file.referencedPaths("/CTD/status/value").front()).empty(), false);
  EXPECT_EQ(file.shape("/CTD/rawFrame/value")[1], 4u);
  EXPECT_EQ(file.typeName("/CTD/rawFrame/value"), "U16LE");
  // Three dimensions: the entries, then the rows and columns of each matrix.
  EXPECT_EQ(file.shape("/Navigation/orientationMatrix/value").size(), 3u);
  EXPECT_EQ(file.chunk("/CTD/temperature/value"), (std::vector<hsize_t>{1024, 1}));
  EXPECT_EQ(file.deflateLevel("/CTD/temperature/value"), 1);
  EXPECT_EQ(file.deflateLevel("/Config/CTD/sampleInterval/value"), -1);
  EXPECT_EQ(file.textAttribute("/", "Conventions"), "CF-1.4");

  const std::string h5dump = HDF5Tools::Find("h5dump");
  // The tool is looked for only after the checks made in-process, so those still run, and can
  // still fail the test, where h5dump is not installed.
  if (h5dump.empty()) GTEST_SKIP() << "h5dump not found: install the Debian package hdf5-tools";
  const CommandResult dump =
      HDF5Tools::Run(dir_.path(), h5dump, {"-d", "/CTD/sampleCount/value", input_ + ".h5"});
  ASSERT_EQ(dump.status, 0) << dump.output;
  EXPECT_NE(dump.output.find("DATATYPE  H5T_STD_I32LE"), std::string::npos) << dump.output;
  const CommandResult whole = HDF5Tools::Run(dir_.path(), h5dump, {input_ + ".h5"});
  // A full dump can be very long, so a failure prints only its first 2000 characters.
  EXPECT_EQ(whole.status, 0) << whole.output.substr(0, 2000);
}

TEST_F(HDF5MissionTest, MatlabFileHoldsTheSameSeriesInDays) {
  const ProgramResult result = Convert({"-m", "-O"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  // The file is made from its temporary one when the outputs finish, before the summary.
  const size_t cleaned = result.out.find("Cleaning up temporary file...\nSummary:\n");
  EXPECT_NE(cleaned, std::string::npos) << result.out;
  EXPECT_NE(result.out.find("Krovnal done.\n", cleaned), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("Output " + input_ + ".mat: 0 records written"), std::string::npos)
      << result.out;
  EXPECT_EQ(Entries(dir_.path()), (std::vector<std::string>{"slate", "slate.mat"}));
  EXPECT_GT(CheckVariables(input_ + ".mat", true), 30u);
  HDF5FileReader file(input_ + ".mat");
  EXPECT_EQ(file.textAttribute("/CTD", "MATLAB_class"), "struct");
  EXPECT_EQ(file.textAttribute("/CTD/sampleCount/value", "MATLAB_class"), "int32");
  EXPECT_EQ(file.textAttribute("/CTD/status/value", "MATLAB_class"), "cell");
  // The order of the names is checked too, since Matlab takes the order of a struct's fields from
  // this attribute.
  EXPECT_EQ(file.namesAttribute("/CTD/sampleCount", "MATLAB_fields"),
            (std::vector<std::string>{"value", "units", "time"}));
}

TEST_F(HDF5MissionTest, BothOptionsGiveOneDatedMatlabFile) {
  const ProgramResult result = Convert({"-Hm"});
  EXPECT_EQ(result.status, 0);
  // Named after the first and the last record; "slate" is dropped.
  const std::vector<std::string> entries = Entries(dir_.path());
  // The log and one output: -H and -m together do not make an .h5 file beside the .mat file.
  ASSERT_EQ(entries.size(), 2u);
  // regex_match has to cover the whole name: two runs of 12 digits joined by an underscore. The
  // digits sort before "slate", which puts this file first.
  EXPECT_TRUE(std::regex_match(entries[0], std::regex(R"(\d{12}_\d{12}\.mat)"))) << entries[0];
  EXPECT_EQ(entries[1], "slate");
  EXPECT_NE(result.out.find("[krovnal](INFO): Saved " + dir_.file(entries[0])), std::string::npos)
      << result.out;
}

TEST_F(HDF5MissionTest, FailedFilesEndTheRunWithTheOutputFailureStatus) {
  // A directory where the Matlab file should go: the temporary file keeps the data.
  const std::string mat = dir_.file("out.mat");
  ASSERT_EQ(::mkdir(mat.c_str(), 0755), 0);
  const ProgramResult kept = Convert({"-m", "-O", "-o", mat});
  EXPECT_EQ(kept.status, 3);
  EXPECT_NE(kept.out.find("Error creating Matlab header in file " + mat +
                          " due to error 21: Is a directory.\n"),
            std::string::npos)
      << kept.out;
  EXPECT_NE(WithoutMessageTimes(kept.out).find("[krovnal](ERROR): Could not create output file " +
                                               mat + "; its data is kept in " + mat + ".tmp\n"),
            std::string::npos)
      << kept.out;
  // The clean-up message belongs to the successful path. Here the temporary file is the only copy
  // of the converted data and has to stay.
  EXPECT_EQ(kept.out.find("Cleaning up temporary file"), std::string::npos);
  // The kept file is complete: it opens as HDF5 and passes the same checks as a finished Matlab
  // file, with its times already in days.
  EXPECT_GT(CheckVariables(mat + ".tmp", true), 30u);

  // Here the parent directory is missing, so creation itself fails and there is no data to keep,
  // but the exit status is the same.
  const std::string missing = dir_.file("none/out.h5");
  const ProgramResult uncreated = Convert({"-H", "-O", "-o", missing});
  EXPECT_EQ(uncreated.status, 3);
  EXPECT_NE(WithoutMessageTimes(uncreated.out)
                .find("[krovnal](ERROR): Could not create output file " + missing +
                      ": No such file or directory\n"),
            std::string::npos)
      << uncreated.out;
}

TEST_F(HDF5MissionTest, ApproximationErrorsThinTheSeries) {
  // The number after a variable's name is the error allowed for it: 0.5 for the depth, none given
  // for the temperature.
  ASSERT_EQ(RunProgram(dir_.path(), {"-H", "-O", "-o", dir_.file("thin.h5"), input_,
                                     "Navigation.depth", "0.5", "CTD.temperature"})
                .status,
            0);
  HDF5FileReader file(dir_.file("thin.h5"));
  // Only the named variables; the one without an error keeps its first and last points.
  EXPECT_EQ(file.members("/"), (std::vector<std::string>{"CTD", "Navigation"}));
  const Series& temperature = capture_.series["/CTD/temperature"];
  // Exactly two rows, compared without a tolerance, because times are kept or dropped and not
  // computed anew.
  EXPECT_EQ(file.doubles("/CTD/temperature/time"),
            (std::vector<double>{temperature.firstTime, temperature.lastTime}));
  const Series& depth = capture_.series["/Navigation/depth"];
  const std::vector<double> times = file.doubles("/Navigation/depth/time");
  const std::vector<double> values = file.doubles("/Navigation/depth/value");
  // An ASSERT, since the loop below uses one index for both vectors.
  ASSERT_EQ(times.size(), values.size());
  EXPECT_GE(times.size(), 2u);
  // More than nine rows in ten must go: a series of 3000 has to shrink to fewer than 300.
  EXPECT_LT(times.size(), depth.rows / 10);
  // Every kept row is a decoded point of the series.
  size_t at = 0;
  // Both lists run forward in time, so `at` only moves ahead and one pass is enough. The small
  // margin in the search keeps a time that differs by rounding from being stepped over.
  for (size_t i = 0; i < times.size(); ++i) {
    while (at < depth.points.size() && depth.points[at].first < times[i] - 1e-6) ++at;
    // Stops the test before depth.points is indexed past its end, which happens when a kept time
    // is later than every decoded one.
    ASSERT_LT(at, depth.points.size()) << "row " << i << " at " << times[i];
    EXPECT_NEAR(depth.points[at].first, times[i], 1e-6) << "row " << i;
    EXPECT_NEAR(depth.points[at].second, values[i], 1e-4) << "row " << i;
  }
}

TEST_F(HDF5MissionTest, ExternalReadersReadTheProgramsFiles) {
  // Both outputs come from the same log, which is what allows the script further down to compare
  // them dataset by dataset.
  ASSERT_EQ(Convert({"-H", "-O"}).status, 0);
  ASSERT_EQ(Convert({"-m", "-O"}).status, 0);
  const std::string h5 = input_ + ".h5";
  const std::string mat = input_ + ".mat";

  const std::string matdump = HDF5Tools::Find("matdump");
  // A skip ends the test at once, so each missing tool also drops the checks after it. The tools
  // are tried in turn, with the optional one last.
  if (matdump.empty()) GTEST_SKIP() << "matdump not found: install the Debian package matio-tools";
  const CommandResult whos = HDF5Tools::Run(dir_.path(), matdump, {"-f", "whos", mat});
  ASSERT_EQ(whos.status, 0) << whos.output;
  for (const char* component : {"CTD", "Config", "DepthSensor", "GPS", "Navigation", "Survey"}) {
    // The space after the name requires the whole word, so a longer name that begins with "CTD"
    // does not count.
    EXPECT_NE(whos.output.find(std::string(component) + " "), std::string::npos) << whos.output;
  }
  // The store of referenced datasets is internal to the format and must not appear to a user as a
  // variable.
  EXPECT_EQ(whos.output.find("#refs#"), std::string::npos);
  const CommandResult status = HDF5Tools::Run(dir_.path(), matdump, {mat, "CTD.status"});
  EXPECT_NE(status.output.find("Class Type: Cell Array"), std::string::npos) << status.output;
  const CommandResult units =
      HDF5Tools::Run(dir_.path(), matdump, {"-d", mat, "CTD.temperature.units"});
  EXPECT_NE(units.output.find("Class Type: Character Array"), std::string::npos) << units.output;
  EXPECT_NE(units.output.find("degC"), std::string::npos) << units.output;

  if (HDF5Tools::PythonWithH5py().empty()) {
    GTEST_SKIP() << "no Python 3 with h5py: install the Debian package python3-h5py";
  }
  // Every "value" of the plain file equals that of the Matlab file; the times differ by the unit.
  const char compare[] = R"(
import sys, h5py, numpy
h5, mat = h5py.File(sys.argv[1], 'r'), h5py.File(sys.argv[2], 'r')
count, wrong = 0, []
def visit(name, obj):
    global count
    if not isinstance(obj, h5py.Dataset) or name.startswith('#refs#'):
        return
    other = mat[name]
    if name.endswith('/value'):
        count += 1
        if obj.dtype == h5py.ref_dtype:
            pairs = zip(obj[()].flat, other[()].flat)
            same = all((h5[a][()] == mat[b][()]).all() for a, b in pairs)
        else:
            same = numpy.array_equal(obj[()], other[()], equal_nan=True)
        if not same or obj.dtype != other.dtype:
            wrong.append(name)
    elif name.endswith('/time') and obj.shape[0] > 0:
        days = obj[()] / 86400.0 + 719529.0
        if not numpy.allclose(days, other[()], rtol=0, atol=1e-8):
            wrong.append(name)
h5.visititems(visit)
print(count, 'values', 'differ:', ' '.join(wrong) if wrong else 'none')
)";
  // The script follows references in both files and compares what they point to, since the
  // references themselves differ between files. It only prints its findings, so the exit status
  // shows that it ran and the text has to be checked as well.
  const CommandResult python = HDF5Tools::Python(dir_.path(), compare, {h5, mat});
  ASSERT_EQ(python.status, 0) << python.output;
  EXPECT_NE(python.output.find(" values differ: none\n"), std::string::npos) << python.output;
  // std::stoi reads the leading count and stops at the space: "42 values differ: none" gives 42.
  // Without this check, "none" would also be printed when nothing was compared.
  EXPECT_GT(std::stoi(python.output), 30);

  if (HDF5Tools::Find("octave-cli").empty()) {
    GTEST_SKIP() << "octave-cli not found (optional): install the Debian package octave";
  }
  // Loads the file the way a user would and prints the classes Octave gives to the data, then 1 if
  // the times and values of one variable are equally many.
  const CommandResult octave = HDF5Tools::Octave(
      dir_.path(), "load('" + mat +
                       "'); printf('%s %s %s %d\\n', class(CTD), "
                       "class(CTD.sampleCount.value), class(Survey.legIndex.value), "
                       "numel(CTD.sampleCount.time) == numel(CTD.sampleCount.value));");
  ASSERT_EQ(octave.status, 0) << octave.output;
  EXPECT_NE(octave.output.find("struct int32 uint16 1\n"), std::string::npos) << octave.output;
}

}  // namespace
