/*
 * Checks JsonLogWriter, which collects entries in memory and prints one JSON document, grouped by
 * variable, at the footer or on destruction. The fixture fills the static Slate with a directory,
 * its makers build entries from the records found there, and convert() runs them through a compact
 * writer and parses the output with cJSON. At(), Keys() and Numbers() then pick the parsed tree
 * apart. Tests that concern the stream, the return values or the writer's lifetime build the
 * writer themselves. The last ones cover a change of directory between inputs and use inside a
 * FileLogWriter.
 */
#include "writers/JsonLogWriter.h"

#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "data/BlobValue.h"
#include "data/ElementURI.h"
#include "data/Slate.h"
#include "data/StrValue.h"
#include "dispatch/LogQueue.h"
#include "format/DataEntry.h"
#include "format/EventEntry.h"
#include "support/DirectoryLog.h"
#include "support/MemoryStreams.h"
#include "support/TempDir.h"
#include "units/Units.h"
#include "writers/FileLogWriter.h"
#include "writers/JsonPrinter.h"
#include "support/NameList.h"

using testing_support::NameList;
using testing_support::DirectoryLog;
using testing_support::MemoryOutStream;
using testing_support::ReadFile;
using testing_support::TempDir;

namespace {

// The default time of the entries; the second argument counts microseconds.
const Timestamp WHEN(1600000000, 0);
// WHEN as the document gives it: 1600000000 seconds times 1000.
const double WHEN_MS = 1600000000000.0;

// Access codes of the directory below.
constexpr unsigned short NAV_DEPTH = 7;    // Nav.depth, metres, best source of universal depth
constexpr unsigned short NAV_LAT = 8;      // Nav.lat, degrees
// The component differs from Nav in case only, which is what the test of shared objects relies on.
constexpr unsigned short NAV_LON = 9;      // nav.lon, degrees
constexpr unsigned short CTD_STATUS = 10;  // Ctd.status, text
constexpr unsigned short CTD_TEMP = 11;    // Ctd.temp, Celsius
constexpr unsigned short SONAR_IMAGE = 12;  // Sonar.image, 4 x 3 doubles
// Its dimension is declared as 0, so the length of a value has to come from the blob itself.
constexpr unsigned short SONAR_FRAME = 13;  // Sonar.frame, unsigned 16-bit counts, no dimension
constexpr unsigned short SONAR_CUBE = 14;   // Sonar.cube, 2 x 2 x 2 doubles
// Points at the same element and universal as NAV_DEPTH and is declared before it. A search by
// element therefore meets a record with no type as well as the one that can be written from.
constexpr unsigned short NAV_DEPTH_UNDECLARED = 15;  // a reader of Nav.depth without encoding

// The parsed document, released with the test.
using Document = std::unique_ptr<cJSON, void (*)(cJSON*)>;

// Gives a null document when the text is not valid JSON. Pointers from At() and
// cJSON_GetArrayItem() lead into the tree that the document owns, so it has to outlive them.
Document Parse(const std::string& text) {
  return Document(cJSON_Parse(text.c_str()), cJSON_Delete);
}

// The member at the dotted `path` (exact, case-sensitive keys), or null.
const cJSON* At(const cJSON* root, const std::string& path) {
  // Takes one key per round. For "Nav.lat.units" the keys are "Nav" from position 0, "lat" from 4
  // and "units" from 8, where no further dot is found and the loop ends. A key that itself
  // contains a dot cannot be reached this way.
  const cJSON* at = root;
  size_t start = 0;
  while (at != nullptr && start <= path.size()) {
    const size_t dot = path.find('.', start);
    // With no dot left, the length is npos and substr() takes the rest of the path.
    const std::string key = path.substr(start, dot == std::string::npos ? dot : dot - start);
    // A missing key gives null, which ends the loop and becomes the result, as does a null root.
    at = cJSON_GetObjectItemCaseSensitive(at, key.c_str());
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return at;
}

// The keys of an object, in order.
std::vector<std::string> Keys(const cJSON* object) {
  // Null gives an empty list. A repeated key would be listed twice, so comparing the whole list
  // also rules out duplicates.
  std::vector<std::string> keys;
  for (const cJSON* member = object != nullptr ? object->child : nullptr; member != nullptr;
       member = member->next) {
    keys.push_back(member->string);
  }
  return keys;
}

// The numbers of an array (NaN for null elements).
std::vector<double> Numbers(const cJSON* array) {
  // Null gives an empty list, the same as an empty array. NaN never equals itself, so tests for
  // null elements use cJSON_IsNull() and do not compare these vectors.
  std::vector<double> numbers;
  for (const cJSON* element = array != nullptr ? array->child : nullptr; element != nullptr;
       element = element->next) {
    numbers.push_back(cJSON_IsNumber(element) ? element->valuedouble
                                              : std::numeric_limits<double>::quiet_NaN());
  }
  return numbers;
}

// Besides the directory, the fixture keeps the last printed text, for checks that parsing would
// hide.
class JsonLogWriterTest : public ::testing::Test {
protected:
  void SetUp() override {
    Slate::ClearDirectory();
    DirectoryLog log;
    // Three components, nine elements and nine access records. Nav and nav.lon use the same
    // component code 3, although the element spells the name in lower case. Only 0x20 is without a
    // component, which makes it the universal "depth".
    log.name("Nav", 3)
        .name("Ctd", 5)
        .name("Sonar", 6)
        .element(0x12, "Nav", "depth")
        .element(0x13, "Nav", "lat")
        .element(0x14, "nav", "lon")
        .element(0x15, "Ctd", "status")
        .element(0x16, "Ctd", "temp")
        .element(0x20, "", "depth")
        .blobElement(0x30, "Sonar", "image", BLOB_FLOAT64LE, 4, 3)
        .blobElement(0x31, "Sonar", "frame", BLOB_UINT16LE, 0)
        .blobElement(0x32, "Sonar", "cube", BLOB_FLOAT64LE, 2, 2, 2)
        .access(NAV_DEPTH_UNDECLARED, 5, 0x12, 0x20, &Units::METER, NO_TYPE, 0, false)
        .access(NAV_DEPTH, 3, 0x12, 0x20, &Units::METER, DOUBLE8, 8)
        .access(NAV_LAT, 3, 0x13, ElementURI::NO_CODE, &Units::DEGREE, DOUBLE8, 8)
        .access(NAV_LON, 3, 0x14, ElementURI::NO_CODE, &Units::DEGREE, DOUBLE8, 8)
        .access(CTD_STATUS, 5, 0x15, ElementURI::NO_CODE, &Units::NONE, STRVALUE, 0)
        .access(CTD_TEMP, 5, 0x16, ElementURI::NO_CODE, &Units::CELSIUS, FLOAT4, 4)
        .access(SONAR_IMAGE, 6, 0x30, ElementURI::NO_CODE, &Units::COUNT, MULTIVALUE, 0)
        .access(SONAR_FRAME, 6, 0x31, ElementURI::NO_CODE, &Units::COUNT, MULTIVALUE, 0)
        .access(SONAR_CUBE, 6, 0x32, ElementURI::NO_CODE, &Units::COUNT, MULTIVALUE, 0);
    // 3 names + 9 elements + 9 access records = 21; the number has to follow when the directory
    // above changes.
    ASSERT_EQ(log.decodeIntoSlate(), 21);
    // With the directory marked complete, a writer takes entries at once and does not wait for
    // names it cannot find.
    Slate::DirectoryRead_ = true;
  }
  void TearDown() override {
    Slate::ClearDirectory();
    LogQueue::FlushQueues(true);
  }

  // The value is taken to be in `unit`, not in the unit of the record, so records in other units
  // than meters need theirs passed along, as in Number(NAV_LAT, 41.25, Units::DEGREE).
  static std::unique_ptr<DataEntry> Number(unsigned short access, double value,
                                           const Unit& unit = Units::METER,
                                           const Timestamp& when = WHEN, bool best = true) {
    return Entry(access, unit.dataValue(value, DOUBLE8), when, best);
  }
  static std::unique_ptr<DataEntry> Text(unsigned short access, const char* text) {
    return Entry(access, new StrValue(Str(text)), WHEN, true);
  }
  // Builds the blob from doubles, with `type` as its encoding. The count is that of the vector,
  // whatever the element declares, so a blob may be shorter than its dimensions ask for.
  static std::unique_ptr<DataEntry> Blob(unsigned short access, const std::vector<double>& values,
                                         BlobType type = BLOB_FLOAT64LE) {
    // A throwaway description that only tells BlobValue the encoding; the entry itself belongs to
    // the element behind `access`.
    ElementURI uri("Sonar", "x", ElementURI::DATA_ELEMENT, Units::COUNT, MULTIVALUE, type);
    return Entry(access, new BlobValue(Units::COUNT, values.data(), values.size(), uri), WHEN,
                 true);
  }
  // The common end of the makers above. A null value is allowed and makes an entry without one,
  // but the access code has to be in the Slate.
  static std::unique_ptr<DataEntry> Entry(unsigned short access, DataValue* value,
                                          const Timestamp& when, bool best) {
    DataAccess* record = Slate::GetDataAccess(access);
    EXPECT_NE(record, nullptr);
    return std::make_unique<DataEntry>(record, value, when, best, true);
  }

  // The document a compact writer of `vars` prints after `entries`, parsed.
  Document convert(NameList vars, const std::vector<const DataEntry*>& entries,
                   NameList units = {}, NameList atts = {}) {
    // Declared outside the block so that it outlives the writer, which still holds the stream when
    // it is destroyed. The bytes are read after that, so anything the destructor might add would
    // be seen too.
    MemoryOutStream out;
    {
      // The lists are parameters and last until the writer is gone.
      JsonLogWriter writer(false, vars.count(), vars.get(), units.get(), atts.count(), atts.get());
      writer.setOutStream(out);
      for (const DataEntry* entry : entries) writer.write(entry, nullptr);
      writer.writeFooter();
    }
    text_ = out.bytes();
    Document document = Parse(text_);
    // Does not stop the test, so callers assert the document before they look into it. The raw
    // text is shown when parsing fails.
    EXPECT_NE(document, nullptr) << text_;
    return document;
  }

  std::string text_;  // the last document printed by convert()
};

TEST_F(JsonLogWriterTest, NamesBecomeNestedObjectsSharedRegardlessOfCase) {
  auto depth = Number(NAV_DEPTH, 12.5);
  auto lat = Number(NAV_LAT, 41.25, Units::DEGREE);
  auto lon = Number(NAV_LON, 2.5, Units::DEGREE);
  Document doc = convert({"Nav.depth", "Nav.lat", "nav.lon"}, {depth.get(), lat.get(), lon.get()});
  ASSERT_NE(doc, nullptr);
  // nav.lon joins the object Nav made first; no second object appears.
  EXPECT_EQ(Keys(doc.get()), std::vector<std::string>{"Nav"});
  EXPECT_EQ(Keys(At(doc.get(), "Nav")), (std::vector<std::string>{"depth", "lat", "lon"}));
  // The third name is "Nav.lon" and not "nav.lon": the object keeps the spelling that came first,
  // and At() compares case.
  for (const char* name : {"Nav.depth", "Nav.lat", "Nav.lon"}) {
    SCOPED_TRACE(name);
    // The order of the three members is part of the check.
    EXPECT_EQ(Keys(At(doc.get(), name)), (std::vector<std::string>{"value", "units", "time"}));
  }
  EXPECT_EQ(Numbers(At(doc.get(), "Nav.depth.value")), std::vector<double>{12.5});
  EXPECT_STREQ(At(doc.get(), "Nav.depth.units")->valuestring, "m");
  EXPECT_STREQ(At(doc.get(), "Nav.lat.units")->valuestring, "arcdeg");
  EXPECT_EQ(Numbers(At(doc.get(), "Nav.lon.value")), std::vector<double>{2.5});
  EXPECT_EQ(Numbers(At(doc.get(), "Nav.lon.time")), std::vector<double>{WHEN_MS});
}

TEST_F(JsonLogWriterTest, ColonsAndSlashesSeparateLikeDots) {
  // Unknown to the slate but asked for in a unit: placed by the names as given.
  auto depth = Number(NAV_DEPTH, 1.0);
  // A name the slate does not know is kept only if a unit is requested for it, hence the three
  // "m". Nav.depth is there to provide a data entry, without which no document would be printed.
  Document doc = convert({"A.b.c", "A:b/d", "x/y", "Nav.depth"}, {depth.get()},
                         {"m", "m", "m", nullptr});
  ASSERT_NE(doc, nullptr);
  // Objects stand in the order of the requested names. "A:b/d" mixes both separators and still
  // lands beside c in A.b.
  EXPECT_EQ(Keys(doc.get()), (std::vector<std::string>{"A", "x", "Nav"}));
  EXPECT_EQ(Keys(At(doc.get(), "A.b")), (std::vector<std::string>{"c", "d"}));
  EXPECT_NE(At(doc.get(), "x.y.value"), nullptr);
}

// Microseconds are rounded to the nearest millisecond: 499 gives 0, 500 gives 1, and 999999 gives
// 1000, which carries into the next second. Equal times are kept as separate elements.
TEST_F(JsonLogWriterTest, ValuesInArrivalOrderWithTheirTimesInMilliseconds) {
  struct Row {
    Timestamp when;
    double millis;
  };
  const Row rows[] = {
      {Timestamp(1600000000, 0), 1600000000000.0},
      {Timestamp(1600000000, 499), 1600000000000.0},
      {Timestamp(1600000000, 500), 1600000000001.0},  // halves round up
      {Timestamp(1600000000, 999999), 1600000001000.0},
      {Timestamp(1600000001, 250000), 1600000001250.0},
  };
  // Owns the entries while `order` holds plain pointers to them. Growth of this vector moves the
  // owners and not the entries, so the pointers stay valid.
  std::vector<std::unique_ptr<DataEntry>> entries;
  std::vector<const DataEntry*> order;
  std::vector<double> values;
  std::vector<double> millis;
  for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
    entries.push_back(Number(NAV_DEPTH, 10.0 + i, Units::METER, rows[i].when));
    order.push_back(entries.back().get());
    values.push_back(10.0 + i);
    millis.push_back(rows[i].millis);
  }
  Document doc = convert({"Nav.depth"}, order);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(Numbers(At(doc.get(), "Nav.depth.value")), values);
  EXPECT_EQ(Numbers(At(doc.get(), "Nav.depth.time")), millis);
  // Times print as plain integers.
  EXPECT_NE(text_.find("[1600000000000,1600000000000,1600000000001,1600000001000,"
                       "1600000001250]"),
            std::string::npos)
      << text_;
}

TEST_F(JsonLogWriterTest, RequestedUnitConvertsTheValuesAndNamesTheUnits) {
  // A foot is 0.3048 m, so 3.048 m must come out as 10 ft. The conversion is not exact in binary,
  // hence the tolerance.
  auto depth = Number(NAV_DEPTH, 3.048);
  auto temp = Number(CTD_TEMP, 20.0, Units::CELSIUS);
  Document doc = convert({"Nav.depth", "Ctd.temp"}, {depth.get(), temp.get()}, {"foot", nullptr});
  ASSERT_NE(doc, nullptr);
  EXPECT_STREQ(At(doc.get(), "Nav.depth.units")->valuestring, "ft");
  // Guards the index [0] on the next line.
  ASSERT_EQ(Numbers(At(doc.get(), "Nav.depth.value")).size(), 1u);
  EXPECT_NEAR(Numbers(At(doc.get(), "Nav.depth.value"))[0], 10.0, 1e-6);
  // Without a requested unit, the record's own.
  EXPECT_STREQ(At(doc.get(), "Ctd.temp.units")->valuestring, "degC");
  EXPECT_EQ(Numbers(At(doc.get(), "Ctd.temp.value")), std::vector<double>{20.0});
}

// Both entries come from the same record and differ only in the best flag. 4.0 m is best and
// becomes 400 cm; 5.0 m is not and is left out of the universal.
TEST_F(JsonLogWriterTest, UniversalTakesTheUnitOfItsSourceAndItsBestValues) {
  auto best = Number(NAV_DEPTH, 4.0, Units::METER, WHEN, true);
  auto other = Number(NAV_DEPTH, 5.0, Units::METER, WHEN, false);
  Document doc = convert({"depth"}, {best.get(), other.get()}, {"centimeter"});
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(Numbers(At(doc.get(), "depth.value")), std::vector<double>{400.0});
  EXPECT_STREQ(At(doc.get(), "depth.units")->valuestring, "cm");
}

TEST_F(JsonLogWriterTest, TextElementGivesStrings) {
  auto first = Text(CTD_STATUS, "pumping");
  // The quotes and the newline have to be escaped in the document, or parsing would fail or return
  // another string.
  auto second = Text(CTD_STATUS, "say \"hi\"\n");
  Document doc = convert({"Ctd.status"}, {first.get(), second.get()});
  ASSERT_NE(doc, nullptr);
  const cJSON* value = At(doc.get(), "Ctd.status.value");
  ASSERT_EQ(cJSON_GetArraySize(value), 2);
  EXPECT_STREQ(cJSON_GetArrayItem(value, 0)->valuestring, "pumping");
  EXPECT_STREQ(cJSON_GetArrayItem(value, 1)->valuestring, "say \"hi\"\n");
  EXPECT_STREQ(At(doc.get(), "Ctd.status.units")->valuestring, "n/a");
}

// A value becomes arrays nested to the depth of its dimensions, with the last index changing
// fastest.
TEST_F(JsonLogWriterTest, BlobsBecomeNestedArraysInRowMajorOrder) {
  std::vector<double> twelve;
  // Counting up from 0 makes a position readable from its value: row k of the image starts at 3k,
  // so row 2 is 6, 7, 8.
  for (int i = 0; i < 12; ++i) twelve.push_back(i);
  auto image = Blob(SONAR_IMAGE, twelve);
  // Five elements of 2 bytes; the 10 bytes are all that tells the length.
  auto frame = Blob(SONAR_FRAME, {7, 8, 9, 10, 11}, BLOB_UINT16LE);
  auto cube = Blob(SONAR_CUBE, {0, 1, 2, 3, 4, 5, 6, 7});
  // The image entry is given twice, so Sonar.image must hold two equal values with two times.
  Document doc = convert({"Sonar.image", "Sonar.frame", "Sonar.cube"},
                         {image.get(), frame.get(), cube.get(), image.get()});
  ASSERT_NE(doc, nullptr);

  // Two values of 4 rows of 3.
  const cJSON* images = At(doc.get(), "Sonar.image.value");
  ASSERT_EQ(cJSON_GetArraySize(images), 2);
  const cJSON* rows = cJSON_GetArrayItem(images, 0);
  ASSERT_EQ(cJSON_GetArraySize(rows), 4);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(Numbers(cJSON_GetArrayItem(rows, k)),
              (std::vector<double>{3.0 * k, 3.0 * k + 1, 3.0 * k + 2}));
  }
  EXPECT_EQ(Numbers(At(doc.get(), "Sonar.image.time")), (std::vector<double>{WHEN_MS, WHEN_MS}));

  // Without a first dimension, as many elements as the bytes hold.
  const cJSON* frames = At(doc.get(), "Sonar.frame.value");
  ASSERT_EQ(cJSON_GetArraySize(frames), 1);
  EXPECT_EQ(Numbers(cJSON_GetArrayItem(frames, 0)), (std::vector<double>{7, 8, 9, 10, 11}));

  // Element [i][j][k] of the cube is 4i + 2j + k, so [1][0] holds 4 and 5 and [1][1] holds 6 and
  // 7.
  const cJSON* cube0 = cJSON_GetArrayItem(At(doc.get(), "Sonar.cube.value"), 0);
  ASSERT_EQ(cJSON_GetArraySize(cube0), 2);
  EXPECT_EQ(Numbers(cJSON_GetArrayItem(cJSON_GetArrayItem(cube0, 1), 0)),
            (std::vector<double>{4, 5}));
  EXPECT_EQ(Numbers(cJSON_GetArrayItem(cJSON_GetArrayItem(cube0, 1), 1)),
            (std::vector<double>{6, 7}));
}

// Four of twelve elements are present. The value keeps its 4 rows of 3: row 0 is full, row 1 is 4,
// null, null, and the last two rows are all null. Null keeps a missing element apart from a
// measured zero.
TEST_F(JsonLogWriterTest, ShortBlobFillsTheMissingElementsWithNull) {
  auto image = Blob(SONAR_IMAGE, {1, 2, 3, 4});
  Document doc = convert({"Sonar.image"}, {image.get()});
  ASSERT_NE(doc, nullptr);
  const cJSON* rows = cJSON_GetArrayItem(At(doc.get(), "Sonar.image.value"), 0);
  ASSERT_EQ(cJSON_GetArraySize(rows), 4);
  EXPECT_EQ(Numbers(cJSON_GetArrayItem(rows, 1)).at(0), 4.0);
  EXPECT_TRUE(cJSON_IsNull(cJSON_GetArrayItem(cJSON_GetArrayItem(rows, 1), 1)));
  EXPECT_TRUE(cJSON_IsNull(cJSON_GetArrayItem(cJSON_GetArrayItem(rows, 3), 2)));
}

// Integral values print without a decimal point, up to a limit in size. Others get six decimals
// while their magnitude is within a middle band and the exponent form outside it. What is not
// finite becomes null, as JSON has no number for it.
TEST_F(JsonLogWriterTest, NumberForms) {
  struct Row {
    double value;
    const char* text;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The rows come in pairs around the limits: 2147483647 and 2147483648 for 32-bit integers, 1e-7
  // and 1e-6 for the lower edge, 999999999.5 and 1e9 + 0.5 for the upper one. At 1e9 + 0.5 the six
  // decimals of the exponent form no longer show the half. Negative zero loses its sign.
  const Row rows[] = {
      {2.0, "2"},
      {-7.0, "-7"},
      {0.0, "0"},
      {-0.0, "0"},
      {2147483647.0, "2147483647"},
      {-2147483648.0, "-2147483648"},
      {2147483648.0, "2147483648"},         // integral beyond 32 bits: "%.0f"
      {1600000000123.0, "1600000000123"},  // a time in milliseconds
      {-3e15, "-3000000000000000"},
      {1e60, "1.000000e+60"},               // too large for the plain form
      {2.5, "2.500000"},
      {-0.125, "-0.125000"},
      {1e-7, "1.000000e-07"},
      {1e-6, "0.000001"},                   // the band is open below 1e-6 only
      {-2.5e-9, "-2.500000e-09"},
      {1e9 + 0.5, "1.000000e+09"},
      {999999999.5, "999999999.500000"},
      {nan, "null"},
      {inf, "null"},
      {-inf, "null"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    char text[64];
    const size_t length = JsonPrinter::NumberText(row.value, text, sizeof text);
    // The string is cut by the returned length, so a wrong length fails the comparison too.
    EXPECT_EQ(std::string(text, length), row.text);
  }
}

TEST_F(JsonLogWriterTest, FormattedAndCompactLayouts) {
  // The same two entries serve both writers, as writing does not use an entry up.
  auto first = Number(NAV_DEPTH, 2.0);
  auto second = Number(NAV_DEPTH, 2.5, Units::METER, Timestamp(1600000000, 500000));
  NameList vars{"Nav.depth", "Nav.lat"};
  struct Row {
    bool formatted;
    const char* text;
  };
  // Nav.lat gets no entry and still appears, with empty arrays and the unit of its record. The
  // formatted layout indents objects with tabs but keeps an array on one line, and both layouts
  // end with a newline.
  const Row rows[] = {
      {true,
       "{\n"
       "\t\"Nav\":\t{\n"
       "\t\t\"depth\":\t{\n"
       "\t\t\t\"value\":\t[2, 2.500000],\n"
       "\t\t\t\"units\":\t\"m\",\n"
       "\t\t\t\"time\":\t[1600000000000, 1600000000500]\n"
       "\t\t},\n"
       "\t\t\"lat\":\t{\n"
       "\t\t\t\"value\":\t[],\n"
       "\t\t\t\"units\":\t\"arcdeg\",\n"
       "\t\t\t\"time\":\t[]\n"
       "\t\t}\n"
       "\t}\n"
       "}\n"},
      {false,
       "{\"Nav\":{\"depth\":{\"value\":[2,2.500000],\"units\":\"m\","
       "\"time\":[1600000000000,1600000000500]},"
       "\"lat\":{\"value\":[],\"units\":\"arcdeg\",\"time\":[]}}}\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.formatted ? "formatted" : "compact");
    MemoryOutStream out;
    JsonLogWriter writer(row.formatted, vars.count(), vars.get(), nullptr, 0, nullptr);
    writer.setOutStream(out);
    // The header and the writes return 0 because nothing reaches the stream yet, so a 0 here does
    // not mean that an entry was refused.
    EXPECT_EQ(writer.writeHeader(), 0u);
    EXPECT_EQ(writer.write(first.get(), nullptr), 0u);
    EXPECT_EQ(writer.write(second.get(), nullptr), 0u);
    EXPECT_EQ(out.bytes(), "");  // nothing before the footer
    // The footer returns the number of bytes of the whole document, its closing newline included.
    EXPECT_EQ(writer.writeFooter(), std::string(row.text).size());
    EXPECT_EQ(out.bytes(), row.text);
    EXPECT_EQ(writer.writeFooter(), 0u);  // once only
    EXPECT_EQ(out.bytes(), row.text);
  }
}

// A bare nan is not JSON and would make the whole document unreadable, not just this value.
TEST_F(JsonLogWriterTest, NotANumberPrintsAsNullAndTheDocumentStaysValid) {
  auto missing = Number(NAV_DEPTH, std::numeric_limits<double>::quiet_NaN());
  Document doc = convert({"Nav.depth"}, {missing.get()});
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(cJSON_IsNull(cJSON_GetArrayItem(At(doc.get(), "Nav.depth.value"), 0)));
}

TEST_F(JsonLogWriterTest, AttributesFollowTheVariablesInTheirRecordsUnit) {
  auto depth = Number(NAV_DEPTH, 1.0);
  auto temp = Number(CTD_TEMP, 15.0, Units::CELSIUS);
  // The units list covers the variables only, so an attribute has no requested unit and stays in
  // that of its record. Its object has the same form as a variable's and comes after them.
  Document doc = convert({"Nav.depth"}, {depth.get(), temp.get()}, {nullptr}, {"Ctd.temp"});
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(Keys(doc.get()), (std::vector<std::string>{"Nav", "Ctd"}));
  EXPECT_EQ(Numbers(At(doc.get(), "Ctd.temp.value")), std::vector<double>{15.0});
  EXPECT_STREQ(At(doc.get(), "Ctd.temp.units")->valuestring, "degC");
}

TEST_F(JsonLogWriterTest, UnknownVariablesAreLeftOutAndPlaceholdersStayEmpty) {
  auto depth = Number(NAV_DEPTH, 1.0);
  // No.such has no unit and leaves no trace. Wanted.speed is just as unknown, but its unit is
  // enough to print an object with empty arrays.
  Document doc = convert({"No.such", "Nav.depth", "Wanted.speed"}, {depth.get()},
                         {nullptr, nullptr, "m"});
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(Keys(doc.get()), (std::vector<std::string>{"Nav", "Wanted"}));
  EXPECT_EQ(cJSON_GetArraySize(At(doc.get(), "Wanted.speed.value")), 0);
  EXPECT_EQ(cJSON_GetArraySize(At(doc.get(), "Wanted.speed.time")), 0);
  EXPECT_STREQ(At(doc.get(), "Wanted.speed.units")->valuestring, "m");
}

// Value and time have to grow together. If an entry without a value added its time alone, later
// times would no longer line up with their values.
TEST_F(JsonLogWriterTest, OtherEntriesAndEntriesWithoutAValueAddNothing) {
  auto depth = Number(NAV_DEPTH, 1.0);
  auto empty = Entry(NAV_DEPTH, nullptr, WHEN, true);
  EventEntry start(WHEN, EventEntry::NO_CODE, EventEntry::NO_CODE, EventEntry::START_CYCLE, 0.0);
  MemoryOutStream out;
  NameList vars{"Nav.depth"};
  JsonLogWriter writer(false, vars.count(), vars.get(), nullptr, 0, nullptr);
  writer.setOutStream(out);
  // An event comes both before the first data entry and after the last, so neither position may
  // disturb the document.
  writer.write(&start, nullptr);
  writer.write(empty.get(), nullptr);
  writer.write(depth.get(), nullptr);
  writer.write(&start, nullptr);
  writer.writeFooter();
  Document doc = Parse(out.bytes());
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(Numbers(At(doc.get(), "Nav.depth.value")), std::vector<double>{1.0});
  EXPECT_EQ(Numbers(At(doc.get(), "Nav.depth.time")), std::vector<double>{WHEN_MS});
}

TEST_F(JsonLogWriterTest, NothingWrittenWithoutDataEntries) {
  MemoryOutStream out;
  NameList vars{"Nav.depth", "No.such"};
  // The capture begins before the writer is built and ends after it is destroyed, so the exact
  // text also shows that the destructor does not repeat the message.
  testing::internal::CaptureStdout();
  {
    JsonLogWriter writer(false, vars.count(), vars.get(), nullptr, 0, nullptr);
    writer.setOutStream(out);
    // Nav.depth is in the directory, yet it is reported like No.such, as no entry was given before
    // the footer.
    EXPECT_EQ(writer.writeFooter(), 0u);
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "No Json file written\n"
            "Could not find variable \"Nav.depth\"\n"
            "Could not find variable \"No.such\"\n");
  EXPECT_EQ(out.bytes(), "");
}

TEST_F(JsonLogWriterTest, VariablesWithoutARecordAreNamedWhileNoDirectoryWasRead) {
  // Before the directory is read, an element known only through an access record without an
  // encoding cannot be placed yet.
  Slate::ClearDirectory();
  // Replaces the fixture's directory with one name, one element and one access record of type
  // NO_TYPE, which are the 3 records expected below.
  DirectoryLog log;
  log.name("Late", 4).element(0x41, "Late", "x").access(21, 4, 0x41, ElementURI::NO_CODE,
                                                        &Units::METER, NO_TYPE, 0);
  ASSERT_EQ(log.decodeIntoSlate(), 3);
  // With an incomplete directory, Late.x counts as still to be described. This leads to the "Never
  // ran writer" text and not to "Could not find".
  Slate::DirectoryRead_ = false;
  auto entry = Number(21, 1.0);
  MemoryOutStream out;
  NameList vars{"Late.x"};
  testing::internal::CaptureStdout();
  {
    JsonLogWriter writer(false, vars.count(), vars.get(), nullptr, 0, nullptr);
    writer.setOutStream(out);
    // An accepted entry returns 0 as well, so it is the printed text and the empty stream that
    // show this one was not taken.
    EXPECT_EQ(writer.write(entry.get(), nullptr), 0u);
    writer.writeFooter();
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "No Json file written\n"
            "Never ran writer for variable \"Late.x\"\n");
  EXPECT_EQ(out.bytes(), "");
}

// The stream is declared before the writer and outlives it, which matters here because the
// document is written by the destructor.
TEST_F(JsonLogWriterTest, DestructorPrintsTheDocumentWhenNoFooterWasWritten) {
  MemoryOutStream out;
  auto depth = Number(NAV_DEPTH, 1.0);
  {
    NameList vars{"Nav.depth"};
    JsonLogWriter writer(false, vars.count(), vars.get(), nullptr, 0, nullptr);
    writer.setOutStream(out);
    writer.write(depth.get(), nullptr);
  }
  Document doc = Parse(out.bytes());
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(Numbers(At(doc.get(), "Nav.depth.value")), std::vector<double>{1.0});
}

TEST_F(JsonLogWriterTest, WithoutAWritableStreamNothingIsWritten) {
  auto depth = Number(NAV_DEPTH, 1.0);
  NameList vars{"Nav.depth"};
  // Never given a stream, this writer accepts the entry and has nowhere to print it.
  JsonLogWriter detached(false, vars.count(), vars.get(), nullptr, 0, nullptr);
  detached.write(depth.get(), nullptr);
  EXPECT_EQ(detached.writeFooter(), 0u);

  MemoryOutStream out;
  // The second case has a stream that refuses output; the footer must notice this and report 0
  // bytes.
  out.setWritable(false);
  JsonLogWriter closed(false, vars.count(), vars.get(), nullptr, 0, nullptr);
  closed.setOutStream(out);
  closed.write(depth.get(), nullptr);
  EXPECT_EQ(closed.writeFooter(), 0u);
  EXPECT_EQ(out.bytes(), "");
}

TEST_F(JsonLogWriterTest, NextInputPlacesVariablesTheFirstDidNotDescribe) {
  auto depth = Number(NAV_DEPTH, 1.0);
  MemoryOutStream out;
  // Late.x is unknown at first, but the directory is marked complete, so the entry for Nav.depth
  // is taken without waiting for it.
  NameList vars{"Nav.depth", "Late.x"};
  JsonLogWriter writer(false, vars.count(), vars.get(), nullptr, 0, nullptr);
  writer.setOutStream(out);
  writer.write(depth.get(), nullptr);

  // The next input's directory describes Late.x and numbers Nav.depth anew.
  writer.resetInputs();
  Slate::ClearDirectory();
  DirectoryLog next;
  next.name("Nav", 3)
      .name("Late", 4)
      .element(0x40, "Nav", "depth")
      .element(0x41, "Late", "x")
      .access(20, 3, 0x40, ElementURI::NO_CODE, &Units::METER, DOUBLE8, 8)
      .access(21, 4, 0x41, ElementURI::NO_CODE, &Units::METER, DOUBLE8, 8);
  // Two names, two elements and two access records.
  ASSERT_EQ(next.decodeIntoSlate(), 6);
  Slate::DirectoryRead_ = true;
  // Nav.depth now has access code 20 in place of 7 and element 0x40 in place of 0x12, so only its
  // name links it to the values collected before.
  auto depth2 = Number(20, 2.0);
  auto late = Number(21, 3.0);
  writer.write(depth2.get(), nullptr);
  writer.write(late.get(), nullptr);
  writer.writeFooter();

  Document doc = Parse(out.bytes());
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(Keys(doc.get()), (std::vector<std::string>{"Nav", "Late"}));
  // Values of both inputs share one array, in order of arrival.
  EXPECT_EQ(Numbers(At(doc.get(), "Nav.depth.value")), (std::vector<double>{1.0, 2.0}));
  EXPECT_EQ(Numbers(At(doc.get(), "Late.x.value")), std::vector<double>{3.0});
}

TEST_F(JsonLogWriterTest, FileWriterGetsTheDocumentWhenClosed) {
  TempDir dir;
  const std::string path = dir.file("out.js");
  auto depth = Number(NAV_DEPTH, 1.0);
  NameList vars{"Nav.depth"};
  {
    // The test keeps no pointer to the inner writer and calls no footer; destroying the
    // FileLogWriter has to be enough to print the document.
    FileLogWriter file(Str(path.c_str()),
                       new JsonLogWriter(true, vars.count(), vars.get(), nullptr, 0, nullptr));
    file.write(depth.get(), nullptr);
    // The entry has been given, but the file has to stay empty until it is closed.
    EXPECT_EQ(ReadFile(path), "");
  }
  Document doc = Parse(ReadFile(path));
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(Numbers(At(doc.get(), "Nav.depth.value")), std::vector<double>{1.0});
  // back() needs a non-empty string, which the parsed document above has already shown.
  EXPECT_EQ(ReadFile(path).back(), '\n');
}

}  // namespace
