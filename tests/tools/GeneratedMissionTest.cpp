// The synthetic mission generator, checked through the system's own readers: what it writes
// must decode without a single ERROR message into exactly the records it says it wrote, follow
// its planned track, come out the same for the same options, split into a readable series, and
// keep the bundled example reproducible.
#include "genmission/MissionGenerator.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/DataAccess.h"
#include "data/DataValue.h"
#include "data/ElementURI.h"
#include "data/Slate.h"
#include "data/UniversalURI.h"
#include "genmission/MissionDirectory.h"
#include "genmission/MissionOptions.h"
#include "format/BinaryLogReader.h"
#include "format/DataEntry.h"
#include "format/DirectoryEntry.h"
#include "format/EventEntry.h"
#include "format/FileLogReader.h"
#include "dispatch/LogEngine.h"
#include "dispatch/LogQueue.h"
#include "dispatch/LogWriter.h"
#include "dispatch/Logger.h"
#include "format/SyslogEntry.h"
#include "support/TempDir.h"
#include "units/Units.h"
#include "utils/Timestamp.h"

namespace {

using testing_support::FileExists;
using testing_support::ReadFile;
using testing_support::TempDir;
using Dir = MissionDirectory;

constexpr char START[] = "2024-05-14T15:00:00";

// What the readers delivered, counted by kind, with the ranges of the track's best sources.
struct Decoded {
  // Every counter starts at zero and is raised by MissionCounter alone, so a Decoded from a read
  // that delivered nothing compares as all zeros.
  unsigned versions = 0, names = 0, elements = 0, accessors = 0;
  unsigned data = 0, dataWithValue = 0, dataBest = 0, dataReads = 0, dataWithoutValue = 0;
  unsigned cycles = 0, accuracy = 0, state = 0, load = 0, run = 0, preempt = 0, stop = 0;
  unsigned fail = 0;
  // Indexed by severity / 4: a message of severity 8 is counted in slot 2. ExpectSameRecords turns
  // the slot back into a severity with s * 4.
  unsigned syslog[6] = {};
  unsigned gpsFixes = 0;
  // Starts true and can only be cleared, so one step back anywhere in the log is remembered to the
  // end.
  bool cyclesInOrder = true;
  Timestamp firstCycle = Timestamp::NOT_SET_TIME;
  Timestamp lastCycle = Timestamp::NOT_SET_TIME;
  // The limits start inverted, far outside any position or depth, so the first sample sets both
  // the minimum and the maximum. If no sample of a kind arrives they keep 1e9 and -1e9, and the
  // range checks of the track test fail rather than pass on nothing.
  double minLatitude = 1e9, maxLatitude = -1e9, minLongitude = 1e9, maxLongitude = -1e9;
  double minDepth = 1e9, maxDepth = -1e9;
  unsigned universalDepthReads = 0;  // reads through the universal's own (untyped) accessor
};

// A writer that counts what the engine hands it.
class MissionCounter : public LogWriter {
public:
  // The entry's type tag decides the cast, so each case must name the class that belongs to its
  // tag. Kinds not listed are ignored but still answered with 1, as if written. The unit argument
  // is unused because the handlers choose their own units.
  unsigned write(const LogEntry* entry, const Unit*) override {
    switch (entry->getType()) {
      case LogEntry::DIRECTORY_LOG_ENTRY: directory(*static_cast<const DirectoryEntry*>(entry));
        break;
      case LogEntry::DATA_LOG_ENTRY: data(*static_cast<const DataEntry*>(entry)); break;
      case LogEntry::EVENT_LOG_ENTRY: event(*static_cast<const EventEntry*>(entry)); break;
      case LogEntry::SYSLOG_LOG_ENTRY: syslog(*static_cast<const SyslogEntry*>(entry)); break;
      default: break;
    }
    return 1;
  }

  Decoded seen;

private:
  void directory(const DirectoryEntry& entry) {
    switch (entry.getDirectoryType()) {
      case DirectoryEntry::VERSION: ++seen.versions; break;
      case DirectoryEntry::NAME: ++seen.names; break;
      case DirectoryEntry::ELEMENT: ++seen.elements; break;
      case DirectoryEntry::ACCESSOR: ++seen.accessors; break;
    }
  }

  // The counters are raised before the value is looked at, so a record without a value still
  // counts in data, dataBest and dataReads. Only the range checks below need a value.
  void data(const DataEntry& entry) {
    ++seen.data;
    // A record may arrive with a value although it is not marked changed; dataWithValue counts the
    // changed ones, and is compared with what the generator says it wrote with a value.
    if (entry.isChanged()) ++seen.dataWithValue;
    if (entry.isBest()) ++seen.dataBest;
    if (!entry.isDataWrite()) ++seen.dataReads;
    const DataValue* value = entry.getDataValue();
    if (value == nullptr) {
      ++seen.dataWithoutValue;
      return;
    }
    const DataAccess& access = *entry.getDataAccess();
    double x = 0.0;
    // The accessor code is tested before the conversion, and x is used only when copyTo succeeded.
    // Matching on the accessor rather than the element keeps other sources of the same quantity
    // out of the track's limits.
    if (access.getCode() == Dir::NAV_WRITES_LATITUDE && value->copyTo(Units::DEGREE, x)) {
      seen.minLatitude = std::min(seen.minLatitude, x);
      seen.maxLatitude = std::max(seen.maxLatitude, x);
    } else if (access.getCode() == Dir::NAV_WRITES_LONGITUDE && value->copyTo(Units::DEGREE, x)) {
      seen.minLongitude = std::min(seen.minLongitude, x);
      seen.maxLongitude = std::max(seen.maxLongitude, x);
    } else if (access.getCode() == Dir::DEPTH_WRITES_DEPTH && value->copyTo(Units::METER, x)) {
      seen.minDepth = std::min(seen.minDepth, x);
      seen.maxDepth = std::max(seen.maxDepth, x);
    } else if (access.getUniversalCode() == ElementURI::SELF_CODE &&
               value->copyTo(Units::METER, x) && x >= 0.0 && x <= 100.0) {
      // Reached by a value that converts to metres and lies between 0 and 100, read through an
      // accessor whose universal code is SELF_CODE. The first test expects exactly one such read
      // per cycle.
      ++seen.universalDepthReads;
    }
  }

  void event(const EventEntry& entry) {
    switch (entry.getEventType()) {
      case EventEntry::START_CYCLE:
        // The first timestamp is recognised by the count still being zero, so the increment must
        // stay at the end of this case.
        if (seen.cycles == 0) seen.firstCycle = entry.getTimestamp();
        // The order must be strict: two cycles with the same timestamp clear the flag just as a
        // step backwards does. The comparison needs the previous time, so it comes before
        // lastCycle is replaced.
        if (seen.cycles > 0 && !(seen.lastCycle < entry.getTimestamp())) {
          seen.cyclesInOrder = false;
        }
        seen.lastCycle = entry.getTimestamp();
        ++seen.cycles;
        break;
      case EventEntry::SET_DATA_ACCURACY: ++seen.accuracy; break;
      case EventEntry::SET_DATA_STATE: ++seen.state; break;
      case EventEntry::COMPONENT_ACTION: action(entry); break;
    }
  }

  // Loads and failures are counted directly, whereas a mission run is split further by its run
  // loop. The early return keeps other actions from falling into the run counter at the end.
  void action(const EventEntry& entry) {
    if (entry.getComponentAction() == EventEntry::COMPONENT_LOAD) ++seen.load;
    if (entry.getComponentAction() == EventEntry::COMPONENT_FAIL) ++seen.fail;
    if (entry.getComponentAction() != EventEntry::COMPONENT_MISSION_RUN) return;
    if (entry.getRunLoop() == EventEntry::RUN_LOOP_PREEMPTED) {
      ++seen.preempt;
    } else if (entry.getRunLoop() == EventEntry::RUN_LOOP_STOPPED) {
      ++seen.stop;
    } else {
      // Whatever is neither preempted nor stopped counts as a run, so the three counters together
      // cover each COMPONENT_MISSION_RUN event once.
      ++seen.run;
    }
  }

  void syslog(const SyslogEntry& entry) {
    const int severity = entry.getSeverity();
    // The tests keep the index whole and within the severity range: a severity of 6 would
    // otherwise be counted in slot 1 along with 4. Messages outside the scheme are left out of the
    // counts, which then shows up as a mismatch with the generator's numbers.
    if (severity >= 0 && severity <= Syslog::FAULT && severity % 4 == 0) {
      ++seen.syslog[severity / 4];
    }
    // A GPS fix is known by its text alone, so the same message counts both here and in its
    // severity slot.
    if (entry.getMessage().startsWith(SyslogEntry::GPS_FIX_PREFIX)) ++seen.gpsFixes;
  }
};

// The element directory, the current log version and the message queue are process-wide, so the
// fixture resets them around each test. Without this the result of a test would depend on which
// ones ran before it.
class GeneratedMissionTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Readers announce a directory record only when it is new, so names or accessors left from an
    // earlier test would make the counts of this one too low.
    Slate::ClearDirectory();
    // Matches the "*v 0008" record that the generator puts at the head of its files.
    DirectoryEntry::CurrentLogVersion_ = 8;
    // Messages left by earlier code would otherwise be collected by DrainErrors and blamed on this
    // test.
    LogQueue::FlushQueues(true);
  }
  void TearDown() override {
    LogQueue::FlushQueues(true);
    Slate::ClearDirectory();
  }

  // Parses `args` (after the program name) with OUTPUT appended and generates the mission.
  MissionStats Generate(std::vector<std::string> args, const std::string& output) {
    // The vector is taken by value, so adding the program name and the output leaves the caller's
    // list as it was. The tests can therefore reuse one list for several outputs.
    args.insert(args.begin(), "krovnal_genmission");
    args.push_back(output);
    std::vector<const char*> argv;
    // The pointers refer to the strings inside `args`, so the vector must not change from here
    // until Parse has returned. Both insertions are done above for that reason.
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    MissionOptions options;
    Str error;
    // The checks are EXPECT rather than ASSERT because ASSERT needs a function returning void;
    // after a failure the caller still gets the statistics and goes on.
    EXPECT_TRUE(MissionOptions::Parse(static_cast<int>(argv.size()), argv.data(), options, error))
        << error.cStr();
    MissionGenerator generator(options);
    EXPECT_TRUE(generator.run(error)) << error.cStr();
    return generator.getStats();
  }

  // Reads `name` (a file or a numbered series) as the converter does, through a file reader over
  // a binary reader into an engine; the ERROR (and worse) messages logged go to `errors`.
  Decoded Read(const std::string& name, std::vector<std::string>& errors) {
    LogQueue queue;
    LogEngine engine(queue);
    MissionCounter* counter = new MissionCounter;
    // This reference belongs to Read itself. It keeps the counter alive through
    // engine.uninitialize(), so the counts can still be copied before Release gives the reference
    // up.
    counter->addParent();
    engine.addAssociation(counter, nullptr);
    {
      // The decoder is given a pointer to the engine, so the inner scope ends the reader's life
      // before the engine is uninitialized.
      FileLogReader reader(Str(name.c_str()),
                           new BinaryLogReader(logger_, none_, none_, noName_, &engine, nullptr));
      reader.readToEnd();
    }
    engine.uninitialize();
    // A copy, taken after the engine has finished and before the counter is released.
    const Decoded seen = counter->seen;
    LogWriter::Release(counter);
    // Replaces what the caller's vector held and empties the queue, so a second Read with the same
    // vector reports only its own errors. It runs last so that messages logged while closing down
    // are included.
    errors = DrainErrors();
    return seen;
  }

  // Empties the process-wide queue; the texts of its messages of severity ERROR or worse.
  static std::vector<std::string> DrainErrors() {
    std::vector<std::string> errors;
    // pop() gives null once the queue is empty, which ends the loop. Each popped entry belongs to
    // this function and is deleted whatever its type.
    while (LogEntry* entry = LogQueue::Instance().pop()) {
      if (entry->getType() == LogEntry::SYSLOG_LOG_ENTRY) {
        const SyslogEntry* message = static_cast<const SyslogEntry*>(entry);
        // The text is copied into a std::string because the entry holding the message is deleted a
        // few lines below.
        if (message->getSeverity() >= Syslog::ERROR) errors.push_back(message->getMessage().cStr());
      }
      delete entry;
    }
    return errors;
  }

  // The records the readers must deliver for what the generator wrote; directory records that
  // repeat (in the later files of a series) yield no entry.
  static void ExpectSameRecords(const MissionStats& wrote, const Decoded& seen) {
    // These counts come from decoding the bytes, the others from the generator's own bookkeeping
    // while writing. A record lost, doubled or misread on either side makes a pair differ.
    EXPECT_EQ(seen.versions, wrote.versionRecords);
    EXPECT_EQ(seen.names, wrote.directory.names);
    EXPECT_EQ(seen.elements, wrote.directory.elements);
    EXPECT_EQ(seen.accessors, wrote.directory.accessors);
    EXPECT_EQ(seen.data, wrote.dataRecords);
    EXPECT_EQ(seen.dataWithValue, wrote.dataWithValue);
    EXPECT_EQ(seen.dataBest, wrote.dataBest);
    EXPECT_EQ(seen.dataReads, wrote.dataReads);
    // Records that only repeat their element's value must still reach the writer with that value,
    // so none may arrive with a null one.
    EXPECT_EQ(seen.dataWithoutValue, 0u);
    EXPECT_EQ(seen.cycles, wrote.cycles);
    EXPECT_EQ(seen.accuracy, wrote.accuracyEvents);
    EXPECT_EQ(seen.state, wrote.stateEvents);
    EXPECT_EQ(seen.load, wrote.loadEvents);
    EXPECT_EQ(seen.run, wrote.runEvents);
    EXPECT_EQ(seen.preempt, wrote.preemptEvents);
    EXPECT_EQ(seen.stop, wrote.stopEvents);
    EXPECT_EQ(seen.fail, wrote.failEvents);
    for (int s = 0; s < 6; ++s) {
      // Names the severity in a failure message, since the loop would otherwise report only a
      // mismatch of two numbers.
      SCOPED_TRACE(Syslog::SeverityToString(static_cast<Syslog::Severity>(s * 4)));
      EXPECT_EQ(seen.syslog[s], wrote.syslogBySeverity[s]);
    }
    EXPECT_EQ(seen.gpsFixes, wrote.gpsFixes);
  }

  TempDir dir_;
  Logger logger_{"GeneratedMissionTest"};
  const Timestamp none_ = Timestamp::NOT_SET_TIME;
  // A member rather than a temporary because it has to outlive the reader it is passed to.
  const Str noName_;
};

TEST_F(GeneratedMissionTest, DecodesWithoutErrorsIntoTheRecordsWritten) {
  const std::string log = dir_.file("slate");
  const MissionStats wrote = Generate({"--duration", "60", "--start", START}, log);
  std::vector<std::string> errors;
  const Decoded seen = Read(log, errors);
  // errors.front() is evaluated only when the expectation fails, that is when there is an element
  // to show.
  EXPECT_TRUE(errors.empty()) << errors.front();
  ExpectSameRecords(wrote, seen);

  // The mission's plan, independently of the generator's own counts.
  EXPECT_EQ(wrote.files, 1u);
  EXPECT_EQ(seen.cycles, 300u);  // 60 s at 0.2 s
  EXPECT_TRUE(seen.cyclesInOrder);
  // The first cycle falls exactly on the requested start, not one period after it.
  EXPECT_EQ(seen.firstCycle, MissionOptions::ParseStart(START));
  EXPECT_EQ(seen.names, static_cast<unsigned>(Dir::COMPONENT_COUNT));
  // The log declares the whole catalogue of universals besides the mission's own elements, whether
  // or not all of them are used.
  EXPECT_EQ(seen.elements, UniversalURI::CATALOGUE_SIZE + Dir::ELEMENT_COUNT);
  EXPECT_EQ(seen.accessors, static_cast<unsigned>(Dir::ACCESSOR_COUNT));
  EXPECT_EQ(seen.load, 6u);  // five components loaded, the Survey unloaded
  EXPECT_EQ(seen.run, 2u);
  EXPECT_EQ(seen.preempt, 1u);
  EXPECT_EQ(seen.stop, 1u);
  EXPECT_GE(seen.fail, 2u);  // the GPS lost underwater, the CTD pump
  EXPECT_GT(seen.accuracy, 0u);
  EXPECT_GT(seen.state, 0u);
  for (int s = 0; s < 6; ++s) {
    SCOPED_TRACE(s);
    // At least one message of every severity is needed; otherwise ExpectSameRecords could compare
    // zero with zero for one of them and prove nothing.
    EXPECT_GT(seen.syslog[s], 0u);
  }
  EXPECT_GT(seen.gpsFixes, 0u);
  EXPECT_GT(seen.dataReads, 0u);
  EXPECT_GT(seen.dataBest, 0u);
  EXPECT_LT(seen.dataWithValue, seen.data);  // some records repeat their element's value
  EXPECT_EQ(seen.universalDepthReads, seen.cycles);
}

TEST_F(GeneratedMissionTest, BestSourcesFollowALawnMowerTrackAndDive) {
  const std::string log = dir_.file("slate");
  Generate({"--duration", "1200", "--start", START}, log);
  std::vector<std::string> errors;
  const Decoded seen = Read(log, errors);
  EXPECT_TRUE(errors.empty()) << errors.front();
  // From the origin along the first leg east, north to the second row and back west: the
  // survey covers 1500 m in this time, more than two legs and one step north.
  const double metresPerDegree = 111195.0;
  // A degree of longitude shrinks with the cosine of the latitude, so the same leg spans more
  // degrees away from the equator: at latitude 60 the cosine is 0.5 and the span doubles.
  const double legDegrees = MissionGenerator::LEG_LENGTH / metresPerDegree /
                            std::cos(MissionTrack::ORIGIN_LATITUDE * 3.14159265358979 / 180.0);
  // The track must not go south of its origin. The tolerance of 1e-6 degrees is about 0.11 m.
  EXPECT_NEAR(seen.minLatitude, MissionTrack::ORIGIN_LATITUDE, 1e-6);
  // More than one spacing north shows that the second row was finished and the next step begun;
  // the upper limit of three spacings catches a track that climbs too fast.
  EXPECT_GT(seen.maxLatitude,
            MissionTrack::ORIGIN_LATITUDE + MissionGenerator::LEG_SPACING / metresPerDegree);
  EXPECT_LT(seen.maxLatitude,
            MissionTrack::ORIGIN_LATITUDE + 3 * MissionGenerator::LEG_SPACING / metresPerDegree);
  EXPECT_NEAR(seen.minLongitude, MissionTrack::ORIGIN_LONGITUDE, 1e-4);
  // The tolerance is 2% of the leg itself, so it keeps its meaning if LEG_LENGTH changes.
  EXPECT_NEAR(seen.maxLongitude, MissionTrack::ORIGIN_LONGITUDE + legDegrees, legDegrees * 0.02);
  EXPECT_GE(seen.minDepth, 0.0);
  // The vehicle must be at the surface at some moment and must come within a metre of MAX_DEPTH at
  // another, so a constant depth fails one of the two checks.
  EXPECT_LT(seen.minDepth, 0.1);
  EXPECT_GT(seen.maxDepth, MissionGenerator::MAX_DEPTH - 1.0);
  EXPECT_LT(seen.maxDepth, MissionGenerator::MAX_DEPTH + 1.0);
}

TEST_F(GeneratedMissionTest, TheSameOptionsGiveTheSameBytes) {
  const std::vector<std::string> args{"--duration", "30", "--period", "0.1", "--start", START};
  Generate(args, dir_.file("a"));
  // Only the output name differs from the run before, so a name that leaked into the log would
  // show up here.
  Generate(args, dir_.file("b"));
  Generate({"--duration", "30", "--period", "0.1", "--start", "2024-05-14T15:00:01"},
           dir_.file("c"));
  const std::string a = ReadFile(dir_.file("a"));
  // Two empty strings would also compare equal, so there must be content before the comparison
  // means anything.
  ASSERT_FALSE(a.empty());
  // Compared inside EXPECT_TRUE so that a failure does not print two whole binary logs.
  EXPECT_TRUE(a == ReadFile(dir_.file("b")));
  // One second of difference in the start must change the bytes, which shows that the equality
  // above is not due to output that ignores its options.
  EXPECT_FALSE(a == ReadFile(dir_.file("c")));
}

TEST_F(GeneratedMissionTest, ASplitSeriesReadsAsTheWholeMission) {
  const std::string stem = dir_.file("slate");
  const MissionStats wrote = Generate({"--duration", "60", "--split", "3", "--start", START}, stem);
  EXPECT_EQ(wrote.files, 3u);
  // With a split the mission goes to the numbered pieces alone; nothing may be written under the
  // plain name.
  EXPECT_FALSE(FileExists(stem));
  size_t bytes = 0;
  for (unsigned i = 0; i < 3; ++i) {
    const std::string piece = MissionGenerator::PieceName(Str(stem.c_str()), i).cStr();
    const std::string content = ReadFile(piece);
    SCOPED_TRACE(piece);
    // Each piece opens with its own version record, eight bytes with the newline, so it can be
    // read without the ones before it.
    EXPECT_EQ(content.compare(0, 8, "*v 0008\n"), 0);
    bytes += content.size();
  }
  EXPECT_EQ(bytes, wrote.bytes);
  // Pieces are numbered from 0, so index 3 would be a fourth file.
  EXPECT_FALSE(FileExists(MissionGenerator::PieceName(Str(stem.c_str()), 3).cStr()));

  std::vector<std::string> errors;
  // The plain name is passed although no such file exists; the reader has to find the numbered
  // series from it.
  const Decoded seen = Read(stem, errors);
  EXPECT_TRUE(errors.empty()) << errors.front();
  ExpectSameRecords(wrote, seen);
  EXPECT_EQ(seen.cycles, 300u);
  EXPECT_TRUE(seen.cyclesInOrder);
}

TEST_F(GeneratedMissionTest, EveryFileOfASeriesReadsOnItsOwn) {
  const std::string stem = dir_.file("slate");
  Generate({"--duration", "20", "--split", "2", "--start", START}, stem);
  const std::string second = MissionGenerator::PieceName(Str(stem.c_str()), 1).cStr();
  std::vector<std::string> errors;
  // Only the second piece is read, after SetUp emptied the directory, so all its names and
  // accessors have to come from that piece.
  const Decoded seen = Read(second, errors);
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(seen.versions, 1u);
  EXPECT_EQ(seen.accessors, static_cast<unsigned>(Dir::ACCESSOR_COUNT));
  // 20 s at 0.2 s makes 100 cycles, shared equally by two files.
  EXPECT_EQ(seen.cycles, 50u);
  // The first file covers 50 cycles of 0.2 s, which is 10 s. Only whole seconds are compared.
  EXPECT_EQ(seen.firstCycle.getTimeval().tv_sec, MissionOptions::ParseStart(START).asTimeT() + 10);
  // A record that repeats a value needs that value earlier in the same file, because the first
  // piece was not read.
  EXPECT_EQ(seen.dataWithoutValue, 0u);
}

TEST_F(GeneratedMissionTest, TheDirectoryCompanionHoldsOnlyTheDirectory) {
  const std::string log = dir_.file("slate");
  const MissionStats wrote = Generate({"--duration", "10", "--dir", "--start", START}, log);
  const std::string companion = ReadFile(log + ".dir");
  ASSERT_FALSE(companion.empty());
  EXPECT_EQ(companion.size(), wrote.dirBytes);
  size_t lines = 0;
  for (size_t at = 0; at < companion.size(); ++lines) {
    EXPECT_EQ(companion[at], '*') << "line " << lines;
    const size_t end = companion.find('\n', at);
    // An ASSERT, because on a last line without a newline end + 1 would wrap to 0 and the loop
    // would start again from the beginning without end.
    ASSERT_NE(end, std::string::npos);
    at = end + 1;
  }
  // The 1 is the version record that precedes the directory records.
  EXPECT_EQ(lines,
            1 + wrote.directory.names + wrote.directory.elements + wrote.directory.accessors);
  // The log itself begins with the same bytes.
  EXPECT_EQ(ReadFile(log).compare(0, companion.size(), companion), 0);

  // Read first, the companion leaves only the version record of the log to be announced.
  std::vector<std::string> errors;
  // Read does not clear the element directory, so what the companion declares is still known when
  // the log is read next. The order of the two reads is therefore part of the test.
  const Decoded directory = Read(log + ".dir", errors);
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(directory.accessors, wrote.directory.accessors);
  EXPECT_EQ(directory.data, 0u);
  const Decoded seen = Read(log, errors);
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(seen.versions, 1u);
  // The log still contains these records, but they repeat known ones and so yield no entries.
  EXPECT_EQ(seen.names + seen.elements + seen.accessors, 0u);
  EXPECT_EQ(seen.data, wrote.dataRecords);
}

TEST_F(GeneratedMissionTest, TheBundledExampleIsReproducible) {
  // The command in tools/genmission/README.md.
  const std::string log = dir_.file("slate");
  Generate({"--duration", "600", "--start", START}, log);
  const std::string bundled =
      ReadFile(std::string(KROVNAL_SOURCE_DIR) + "/examples/Logs/latest/slate");
  ASSERT_FALSE(bundled.empty());
  EXPECT_LT(bundled.size(), 1000000u);
  // A change to what the generator writes makes this fail until the bundled log is generated again
  // with the same options.
  EXPECT_TRUE(ReadFile(log) == bundled);
}

TEST_F(GeneratedMissionTest, AFileThatCannotBeCreatedIsReported) {
  MissionOptions options;
  // The parent directory does not exist, so the log cannot be opened.
  options.output_ = dir_.file("missing/slate").c_str();
  options.duration_ = 1.0;
  MissionGenerator generator(options);
  Str error;
  EXPECT_FALSE(generator.run(error));
  EXPECT_EQ(std::string(error.cStr()), "Cannot create " + dir_.file("missing/slate"));

  options.output_ = dir_.file("slate").c_str();
  options.writeDir_ = true;
  // A directory standing under the companion's name makes creating that file fail while the log's
  // own name is free.
  ASSERT_EQ(std::system(("mkdir " + dir_.file("slate.dir")).c_str()), 0);
  MissionGenerator withDir(options);
  EXPECT_FALSE(withDir.run(error));
  // `error` still held the first message, so run() has to replace the text rather than add to it.
  EXPECT_EQ(std::string(error.cStr()), "Cannot create " + dir_.file("slate.dir"));
  // A failure on the companion must leave no log behind, so that a failed run is not mistaken for
  // a finished one.
  EXPECT_FALSE(FileExists(dir_.file("slate")));
}

// ---- the command line ----

struct ParseCase {
  std::vector<std::string> args;  // after the program name
  const char* error;              // null: parses
};

bool ParseArgs(const std::vector<std::string>& args, MissionOptions& options, Str& error) {
  // The pointers refer to the caller's strings, which outlive the call to Parse. The literal
  // stands where a real command line has the program name.
  std::vector<const char*> argv{"krovnal_genmission"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  return MissionOptions::Parse(static_cast<int>(argv.size()), argv.data(), options, error);
}

TEST(MissionOptionsTest, RefusesWhatItCannotGenerate) {
  // Several rows sit on a limit. A duration equal to the period gives one cycle and is accepted,
  // while 0.1 s is less than the default period of 0.2 s. 604801 is one second over seven days.
  // One second holds five cycles, too few for six files. "10s" and "2x" begin with a valid number,
  // so the whole text has to be consumed.
  const ParseCase cases[] = {
      {{"out"}, nullptr},
      {{"--duration", "0.2", "--period", "0.2", "out"}, nullptr},
      {{}, "Missing OUTPUT"},
      {{"--dir"}, "Missing OUTPUT"},
      {{"a", "b"}, "More than one OUTPUT: b"},
      {{"--duration"}, "Missing value after --duration"},
      {{"out", "--split"}, "Missing value after --split"},
      {{"--frobnicate", "out"}, "Unknown option: --frobnicate"},
      {{"--duration", "0", "out"}, "Invalid duration: 0"},
      {{"--duration", "-5", "out"}, "Invalid duration: -5"},
      {{"--duration", "10s", "out"}, "Invalid duration: 10s"},
      {{"--duration", "nan", "out"}, "Invalid duration: nan"},
      {{"--duration", "604801", "out"}, "Invalid duration: 604801"},
      {{"--period", "0.001", "out"}, "Invalid period: 0.001"},
      {{"--period", "61", "out"}, "Invalid period: 61"},
      {{"--period", "", "out"}, "Invalid period: "},
      {{"--duration", "0.1", "out"}, "The duration is shorter than one period"},
      {{"--split", "0", "out"}, "Invalid split count: 0"},
      {{"--split", "10000", "out"}, "Invalid split count: 10000"},
      {{"--split", "-1", "out"}, "Invalid split count: -1"},
      {{"--split", "2x", "out"}, "Invalid split count: 2x"},
      {{"--duration", "1", "--split", "6", "out"}, "More files than control cycles"},
      {{"--start", "2024-05-14 15:00:00", "out"}, "Invalid start time: 2024-05-14 15:00:00"},
      {{std::string(241, 'x')}, "OUTPUT name too long"},
  };
  for (const ParseCase& c : cases) {
    std::string joined;
    for (const std::string& arg : c.args) joined += arg + " ";
    SCOPED_TRACE(joined);
    // New options for each row, so a value parsed in one case cannot affect the next.
    MissionOptions options;
    Str error;
    const bool ok = ParseArgs(c.args, options, error);
    if (c.error == nullptr) {
      EXPECT_TRUE(ok) << error.cStr();
    } else {
      EXPECT_FALSE(ok);
      EXPECT_STREQ(error.cStr(), c.error);
    }
    // Parse also returns false for --help, so this flag is what tells a refusal from a request for
    // help.
    EXPECT_FALSE(options.helpRequested_);
  }
}

TEST(MissionOptionsTest, TakesEveryOption) {
  MissionOptions options;
  Str error;
  ASSERT_TRUE(ParseArgs({"--duration", "90", "--period", "0.5", "--start", "2023-01-02T03:04:05",
                         "--split", "4", "--dir", "Logs/x"},
                        options, error))
      << error.cStr();
  EXPECT_EQ(options.getDurationMicros(), 90000000);
  EXPECT_EQ(options.getPeriodMicros(), 500000);
  // 90 s / 0.5 s = 180 cycles.
  EXPECT_EQ(options.getCycleCount(), 180u);
  EXPECT_EQ(options.start_, Timestamp(2023, 1, 2, 3, 4, 5));
  EXPECT_EQ(options.split_, 4u);
  EXPECT_TRUE(options.writeDir_);
  EXPECT_STREQ(options.output_.cStr(), "Logs/x");

  MissionOptions defaults;
  // 18000 cycles of 0.2 s are one hour.
  EXPECT_EQ(defaults.getCycleCount(), 18000u);
  EXPECT_EQ(defaults.start_, Timestamp(2024, 5, 14, 15, 0, 0));
  // Zero means that no split was asked for: one file under the plain name.
  EXPECT_EQ(defaults.split_, 0u);
  EXPECT_FALSE(defaults.writeDir_);
}

TEST(MissionOptionsTest, HelpIsNoError) {
  MissionOptions options;
  Str error;
  // The false result only says that there is nothing to generate. A caller has to look at
  // helpRequested_ before treating it as an error.
  EXPECT_FALSE(ParseArgs({"--help"}, options, error));
  EXPECT_TRUE(options.helpRequested_);
  EXPECT_EQ(error.length(), 0u);
}

TEST(MissionOptionsTest, StartTimesAreRealUtcDates) {
  // 2024 is a leap year and 2023 is not, so 29 February is valid in the first only. Other rows
  // step just past a field's range, before 1970, or into 2101, and the rest break the fixed layout
  // with a one-digit month, a trailing Z or slashes.
  const struct {
    const char* text;
    bool valid;
  } cases[] = {
      {"2024-02-29T23:59:59", true},  {"1970-01-01T00:00:00", true},
      {"2023-02-29T00:00:00", false}, {"2024-04-31T00:00:00", false},
      {"2024-13-01T00:00:00", false}, {"2024-00-01T00:00:00", false},
      {"2024-01-01T24:00:00", false}, {"2024-01-01T00:60:00", false},
      {"2024-01-01T00:00:60", false}, {"1969-12-31T23:59:59", false},
      {"2101-01-01T00:00:00", false}, {"2024-1-01T00:00:00", false},
      {"2024-01-01T00:00:00Z", false}, {"2024/01/01T00:00:00", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // ParseStart reports a refusal by returning NOT_SET_TIME, so validity is read from the result
    // itself.
    EXPECT_EQ(MissionOptions::ParseStart(c.text) != Timestamp::NOT_SET_TIME, c.valid);
  }
  EXPECT_EQ(MissionOptions::ParseStart("2024-02-29T23:59:59"), Timestamp(2024, 2, 29, 23, 59, 59));
  EXPECT_EQ(MissionOptions::ParseStart(nullptr), Timestamp::NOT_SET_TIME);
}

// The program itself: its exit statuses.
TEST(GenMissionProgramTest, ExitStatuses) {
  std::string program = KROVNAL_EXE;
  // The generator is expected beside the main program. If the path has no slash, find_last_of
  // gives npos, npos + 1 wraps to 0, and the bare name is used.
  program = program.substr(0, program.find_last_of('/') + 1) + "krovnal_genmission";
  TempDir dir;
  const auto status = [&](const std::string& args) {
    const int result = std::system((program + " " + args + " >/dev/null 2>&1").c_str());
    // std::system returns a wait status, not the exit code. A program ended by a signal gives -1,
    // which matches none of the expected codes.
    return WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  };
  EXPECT_EQ(status("--help"), 0);
  // A command line that cannot be parsed gives 2, while a mission that cannot be written gives 1,
  // so scripts can tell the two apart.
  EXPECT_EQ(status("--split"), 2);
  EXPECT_EQ(status("--duration 2 " + dir.file("none/slate")), 1);
  EXPECT_EQ(status("--duration 2 " + dir.file("slate")), 0);
  EXPECT_TRUE(FileExists(dir.file("slate")));
}

}  // namespace
