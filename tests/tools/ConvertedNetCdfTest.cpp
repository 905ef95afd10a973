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
#include "support/TempDir.h"

#if defined(__SANITIZE_ADDRESS__)
#define KROVNAL_SLOW_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KROVNAL_SLOW_BUILD 1
#endif
#endif

namespace {

using testing_support::NetCdfFile;
using testing_support::ProgramResult;
using testing_support::RunProgram;
using testing_support::TempDir;

#ifdef KROVNAL_SLOW_BUILD
constexpr char DURATION[] = "120";
#else
constexpr char DURATION[] = "600";
#endif

// The values and times of one element (or universal) as decoded here.
struct Series {
  std::vector<double> times;
  std::vector<double> numbers;
  std::vector<std::string> texts;
};

// Keeps, per element name, every logged value (numbers in the value's own unit) with its time;
// a best entry counts for its universal as well, as the outputs file it.
class SeriesCapture : public LogWriter {
public:
  unsigned write(const LogEntry* entry, const Unit*) override {
    if (entry->getType() != LogEntry::DATA_LOG_ENTRY) return 0;
    const DataEntry* data = static_cast<const DataEntry*>(entry);
    const DataAccess* access = data->getDataAccess();
    if (access == nullptr || data->getDataValue() == nullptr) return 0;
    add(access->getElementCode(), *data);
    const unsigned short universal = access->getUniversalCode();
    if (data->isBest() && universal < ElementURI::NO_CODE && universal != access->getElementCode()) {
      add(universal, *data);
    }
    return 1;
  }

  std::map<std::string, Series> series;

private:
  void add(unsigned short code, const DataEntry& data) {
    const ElementURI* uri = Slate::GetElementURI(code);
    if (uri == nullptr) return;
    Series& s = series[uri->cStr()];
    s.times.push_back(data.getTimestamp().asDouble());
    const DataValue& value = *data.getDataValue();
    double number = std::nan("");
    if (value.copyTo(value.getUnit(), number)) {
      s.numbers.push_back(number);
    } else if (const StrValue* text = dynamic_cast<const StrValue*>(&value)) {
      s.texts.push_back(text->asString().cStr());
    }
  }
};

class ConvertedNetCdfTest : public ::testing::Test {
protected:
  void SetUp() override { ResetState(); }
  void TearDown() override { ResetState(); }

  static void ResetState() {
    Slate::ClearDirectory();
    DirectoryEntry::CurrentLogVersion_ = 8;
    LogQueue::FlushQueues(true);
  }

  void Generate(const std::string& output) {
    std::vector<const char*> argv{"krovnal_genmission", "--duration", DURATION, "--start",
                                  "2024-05-14T15:00:00", output.c_str()};
    MissionOptions options;
    Str error;
    ASSERT_TRUE(MissionOptions::Parse(int(argv.size()), argv.data(), options, error));
    MissionGenerator generator(options);
    ASSERT_TRUE(generator.run(error)) << error.cStr();
    ResetState();
  }

  void Decode(const std::string& input, SeriesCapture& capture) {
    LogQueue queue;
    LogEngine engine(queue);
    capture.addParent();
    engine.addAssociation(&capture, nullptr);
    {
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

  TempDir dir_;
  Logger logger_{"krovnal"};
  const Str noName_;  // no running-component filter; the reader keeps a reference to it
};

// Numbers read back equal the decoded ones within the precision of the variable's type.
void ExpectNumbers(const std::vector<double>& actual, const std::vector<double>& expected,
                   bool singlePrecision) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    if (std::isnan(expected[i])) {
      ASSERT_TRUE(std::isnan(actual[i])) << i;
    } else if (singlePrecision) {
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
    const NetCdfFile group = *c.group != 0 ? file.group(c.group) : NetCdfFile(input + ".nc4");
    ASSERT_TRUE(group.ok());
    const Series& expected = decoded.series[c.element];
    ASSERT_FALSE(expected.times.empty());
    EXPECT_EQ(group.varType(c.var), c.type);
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
  EXPECT_EQ(navigation.values("orientationMatrix").size(),
            9 * navigation.dimLength("orientationMatrix_time"));
  EXPECT_GT(navigation.dimLength("orientationMatrix_time"), 0u);
  NetCdfFile ctd = file.group("CTD");
  EXPECT_EQ(ctd.varType("rawFrame"), NC_USHORT);
  EXPECT_EQ(ctd.values("rawFrame").size(), 4 * ctd.dimLength("rawFrame_time"));
  EXPECT_EQ(file.textAtt("depth", "standard_name"), "depth");
  EXPECT_EQ(file.textAtt("depth", "long_name"), "depth");
}

}  // namespace
