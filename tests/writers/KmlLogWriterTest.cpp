/*
 * Feeds KmlLogWriter with positions, depths, cycle starts and log messages and checks the KML it
 * produces, in a full form with times and depth and a simple form without them. Track plays the
 * driver: its clock stamps the entries it builds, values update the writer's current position, and
 * cycle() is what turns that position into a point. Messages wait until the footer or until too
 * many are pending, so they appear after the line string that was open when they came. Output is
 * compared byte for byte, or parsed by a Python script when the structure matters more than the
 * layout.
 */
#include "writers/KmlLogWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "data/Slate.h"
#include "dispatch/LogQueue.h"
#include "format/DataEntry.h"
#include "format/EventEntry.h"
#include "format/SyslogEntry.h"
#include "io/CodedStr.h"
#include "support/DirectoryLog.h"
#include "support/MemoryStreams.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "units/Units.h"

using testing_support::DirectoryLog;
using testing_support::HaveTool;
using testing_support::MemoryOutStream;
using testing_support::RunTool;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

const Timestamp T0(1600000000, 0);  // 2020-09-13T12:26:40Z

// Access codes of the directory below: Nav's sources of the universal position and depth, a
// second, not best, depth source, and Nav's heading, which feeds no universal of the track.
constexpr unsigned short LAT = 1;
constexpr unsigned short LON = 2;
constexpr unsigned short DEPTH = 3;
constexpr unsigned short HEADING = 4;
constexpr unsigned short UNIVERSAL_DEPTH = 5;  // the universal depth's own accessor, a reader

// The first lines of every document, spelled out as a viewer expects them.
std::string IconStyle(const char* id, const char* color, const char* path) {
  // The spaces and line feeds are part of the expectation, because the results are compared as
  // whole strings. Colours are eight hex digits in KML's order alpha, blue, green, red: "7fffffff"
  // is half-transparent white.
  return std::string("   <Style id=\"") + id + "\">\n" + "    <IconStyle>\n" + "     <color>" +
         color + "</color>\n" + "     <colorMode>normal</colorMode>\n" +
         "     <Icon><href>https://maps.google.com" + path + "</href></Icon>\n" +
         "    </IconStyle>\n" + "   </Style>\n";
}

std::string Header(const char* vehicle = "VANTU", const char* color = "ff0055ff") {
  // The full and the simple form share this header. The defaults fit a Track with the default
  // vehicle and no setColor() call; "ff0055ff" is opaque with no blue, some green and full red, an
  // orange line. The vehicle name goes in unescaped, so this helper fits names without XML markup
  // characters.
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") +
         "<kml xmlns=\"http://www.opengis.net/kml/2.2\"\n" +
         "     xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n" +
         "     xsi:schemaLocation=\"http://www.opengis.net/kml/2.2 "
         "http://code.google.com/apis/kml/schema/kml22beta.xsd\">\n" +
         "  <Document>\n" + "   <name>" + vehicle + " Path</name>\n" +
         IconStyle("start", "7fffffff", "/mapfiles/kml/paddle/grn-stars.png") +
         IconStyle("end", "7fffffff", "/mapfiles/kml/paddle/X.png") +
         "   <Style id=\"line\">\n" + "    <LineStyle>\n" + "     <color>" + color +
         "</color>\n" + "     <width>2.5</width>\n" + "    </LineStyle>\n" + "   </Style>\n" +
         "   \t<StyleMap id=\"linemap\">\n" + "      <Pair>\n" + "        <key>normal</key>\n" +
         "        <styleUrl>#line</styleUrl>\n" + "      </Pair>\n" + "      <Pair>\n" +
         "        <key>highlight</key>\n" + "        <styleUrl>#line</styleUrl>\n" +
         "      </Pair>\n" + "    </StyleMap>\n" +
         IconStyle("info", "3fffffff", "/mapfiles/kml/shapes/info.png") +
         IconStyle("error", "7fffffff", "/mapfiles/kml/shapes/caution.png") +
         IconStyle("important", "ffffffff", "/mapfiles/kml/shapes/flag.png") +
         IconStyle("fault", "ffffffff", "/mapfiles/kml/shapes/hospitals.png") +
         IconStyle("critical", "ffffffff", "/mapfiles/kml/shapes/firedept.png");
}

const char* const CLOSING = "  </Document>\n</kml>\n";

// Feeds a writer over a memory stream as the driver's chain would: best position values, cycle
// starts and messages, with a clock that the test moves.
class Track {
public:
  // `full` is passed for both flags of the writer, so the tests built on Track see the two
  // switched together.
  Track(bool full, const char* vehicle = "VANTU")
      : writer_(Str(vehicle), full, full), facility_(Str("Supervisor"), 4) {
    writer_.setOutStream(out_);
  }

  KmlLogWriter& writer() { return writer_; }
  const std::string& text() const { return out_.bytes(); }
  void clear() { out_.clear(); }
  void at(const Timestamp& when) { now_ = when; }

  // Returns the bytes written by this one entry, which lets tests tell whether a value or a cycle
  // produced output. The entry lives on the stack for the duration of the call, so the writer has
  // to take what it needs before write() returns.
  unsigned value(unsigned short access, double x, const Unit& unit, bool best = true) {
    DataEntry entry(Slate::GetDataAccess(access), unit.dataValue(x, DOUBLE8), now_, best, true);
    return writer_.write(&entry, nullptr);
  }
  unsigned position(double latDegrees, double lonDegrees) {
    return value(LAT, latDegrees, Units::DEGREE) + value(LON, lonDegrees, Units::DEGREE);
  }
  unsigned depth(double metres) { return value(DEPTH, metres, Units::METER); }
  // The START_CYCLE event is what makes the writer add a point. Values sent before it change the
  // position without adding one.
  unsigned cycle() {
    EventEntry start(now_, EventEntry::NO_CODE, EventEntry::NO_CODE, EventEntry::START_CYCLE,
                     0.0);
    return writer_.write(&start, nullptr);
  }
  // The message carries the clock's current time, which can be later than the time of the last
  // position. FullDocument relies on the two being separate.
  unsigned message(Syslog::Severity severity, const char* text) {
    SyslogEntry entry(Str(text), severity, facility_, now_);
    return writer_.write(&entry, nullptr);
  }
  unsigned finish() { return writer_.writeFooter(); }

private:
  // Declared before the writer, so the stream is constructed first and destroyed last and the
  // writer never holds a dead stream.
  MemoryOutStream out_;
  KmlLogWriter writer_;
  CodedStr facility_;
  // Stays at T0 until at() is called, so tests that never move the clock stamp their entries
  // 12:26:40.
  Timestamp now_ = T0;
};

// One placemark as an XML reader sees it.
struct Placemark {
  // Text fields are empty when the placemark lacks that element, which is how the tests recognise
  // a missing time or name.
  std::string name, style, when, description;
  int coordinates = 0;  // coordinate tuples
  std::string first, last;
};

// The placemarks of a document, read by Python's XML parser; false, with the reason in `error`,
// when the document does not parse.
bool ReadPlacemarks(const std::string& document, std::vector<Placemark>& placemarks,
                    std::string& error) {
  TempDir dir;
  WriteFile(dir.file("track.kml"), document);
  // Prints one line of seven tab-separated cells per placemark. Text is stripped, so blanks around
  // a message do not show in the result. The assert on the root's tag makes the script fail when
  // the document is not in the KML namespace.
  const char* script =
      "import sys, xml.etree.ElementTree as E\n"
      "k = '{http://www.opengis.net/kml/2.2}'\n"
      "root = E.parse(sys.argv[1]).getroot()\n"
      "assert root.tag == k + 'kml'\n"
      "for p in root.iter(k + 'Placemark'):\n"
      "  def t(tag):\n"
      "    e = p.find('.//' + k + tag)\n"
      "    return '' if e is None or e.text is None else e.text.strip()\n"
      "  c = t('coordinates').split()\n"
      "  print('\\t'.join([t('name'), t('styleUrl'), t('when'), t('description'),\n"
      "                   str(len(c)), c[0] if c else '-', c[-1] if c else '-']))\n";
  // The file is named without its directory, so the script has to run in `dir`. A parse error or a
  // failed assert ends Python with a nonzero status, and its error output becomes the reason.
  const auto result = RunTool(dir.path(), {"python3", "-c", script, "track.kml"});
  if (result.status != 0) {
    error = result.err;
    return false;
  }
  std::istringstream lines(result.out);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::istringstream cells(line);
    std::string cell;
    while (std::getline(cells, cell, '\t')) fields.push_back(cell);
    // Reading cells with getline yields no cell after a trailing tab, so an empty last cell would
    // be lost. The script prints "-" when there are no coordinates, which keeps the count at
    // seven. A description containing a tab would break it, but the writer replaces control
    // characters in messages.
    if (fields.size() != 7) {
      error = "unexpected line: " + line;
      return false;
    }
    placemarks.push_back(Placemark{fields[0], fields[1], fields[2], fields[3],
                                   std::stoi(fields[4]), fields[5], fields[6]});
  }
  return true;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t count = 0;
  // The search resumes one character after each hit, so overlapping occurrences count too: "aa" is
  // found twice in "aaa".
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++count;
  }
  return count;
}

class KmlLogWriterTest : public ::testing::Test {
protected:
  void SetUp() override {
    Slate::ClearDirectory();
    DirectoryLog log;
    // LAT, LON and DEPTH each name the universal they feed, 0x20 to 0x22, while HEADING names
    // none. UNIVERSAL_DEPTH is an access to element 0x22 itself.
    log.name("Nav", 3)
        .element(0x10, "Nav", "latitude")
        .element(0x11, "Nav", "longitude")
        .element(0x12, "Nav", "depth")
        .element(0x13, "Nav", "heading")
        .element(0x20, "", "latitude")
        .element(0x21, "", "longitude")
        .element(0x22, "", "depth")
        .access(LAT, 3, 0x10, 0x20, &Units::DEGREE, DOUBLE8, 8)
        .access(LON, 3, 0x11, 0x21, &Units::DEGREE, DOUBLE8, 8)
        .access(DEPTH, 3, 0x12, 0x22, &Units::METER, DOUBLE8, 8)
        .access(HEADING, 3, 0x13, ElementURI::NO_CODE, &Units::DEGREE, DOUBLE8, 8)
        .access(UNIVERSAL_DEPTH, 3, 0x22, ElementURI::SELF_CODE, &Units::METER, DOUBLE8, 8,
                false);
    // 1 name, 7 elements and 5 access records.
    ASSERT_EQ(log.decodeIntoSlate(), 13);
    Slate::DirectoryRead_ = true;
  }
  void TearDown() override {
    Slate::ClearDirectory();
    LogQueue::FlushQueues(true);
  }
};

TEST_F(KmlLogWriterTest, FullDocument) {
  Track track(true);
  EXPECT_EQ(track.writer().writeHeader(), Header().size());
  EXPECT_EQ(track.writer().writeHeader(), 0u);  // once
  // The coordinates come out as longitude, latitude, altitude, with the depth negated: 41.2, 2.4
  // and 5 m give 2.400000,41.200000,-5.000000.
  track.position(41.2, 2.4);
  track.depth(5.0);
  // The first cycle with a complete position writes the start marker and opens the trajectory.
  track.cycle();
  track.at(Timestamp(1600000001, 0));
  // No depth is sent this time; the 5 m from before still hold, as the second trajectory point
  // shows.
  track.position(41.3, 2.4);
  track.cycle();
  track.at(Timestamp(1600000001, 500000));
  // The tab comes out as "#". Although the message arrives before the footer, its placemark stands
  // after the closed line string, because a placemark cannot be nested inside another. It is drawn
  // at the latest position.
  track.message(Syslog::ERROR, "pump\tstall");
  track.finish();
  EXPECT_EQ(track.finish(), 0u);  // once
  const std::string expected =
      Header() +
      "    <Placemark>\n"
      "     <TimeStamp><when>2020-09-13T12:26:40Z</when></TimeStamp>\n"
      "      <styleUrl>#start</styleUrl>\n"
      "     <Point>\n"
      "      <altitudeMode>absolute</altitudeMode>\n"
      "      <coordinates>\n"
      "2.400000,41.200000,-5.000000\n"
      "      </coordinates>\n"
      "     </Point>\n"
      "    </Placemark>\n"
      "    <Placemark>\n"
      "      <name>trajectory</name>\n"
      "      <styleUrl>#linemap</styleUrl>\n"
      "      <LineString>\n"
      "      <altitudeMode>absolute</altitudeMode>\n"
      "        <coordinates> \n"
      "2.400000,41.200000,-5.000000\n"
      "2.400000,41.300000,-5.000000\n"
      "        </coordinates>\n"
      "      </LineString>\n"
      "    </Placemark>\n"
      // The message's own time in its text, the time of the position at the point.
      "    <Placemark>\n"
      "     <description><![CDATA[20200913T122641 [Supervisor]:pump#stall     ]]></description>\n"
      "     <TimeStamp><when>2020-09-13T12:26:41Z</when></TimeStamp>\n"
      "      <styleUrl>#error</styleUrl>\n"
      "     <Point>\n"
      "      <altitudeMode>absolute</altitudeMode>\n"
      "      <coordinates>\n"
      "2.400000,41.300000,-5.000000\n"
      "      </coordinates>\n"
      "     </Point>\n"
      "    </Placemark>\n"
      "    <Placemark>\n"
      "     <TimeStamp><when>2020-09-13T12:26:41Z</when></TimeStamp>\n"
      "      <styleUrl>#end</styleUrl>\n"
      "     <Point>\n"
      "      <altitudeMode>absolute</altitudeMode>\n"
      "      <coordinates>\n"
      "2.400000,41.300000,-5.000000\n"
      "      </coordinates>\n"
      "     </Point>\n"
      "    </Placemark>\n" +
      CLOSING;
  EXPECT_EQ(track.text(), expected);
}

TEST_F(KmlLogWriterTest, SimpleDocument) {
  Track track(false, "Sirena");
  // Called before the header, because the line colour is part of the styles written there.
  track.writer().setColor("7f00ff00");
  track.writer().writeHeader();
  track.position(41.2, 2.4);
  track.cycle();
  track.at(Timestamp(1600000001, 0));
  track.position(41.3, 2.4);
  track.cycle();
  track.at(Timestamp(1600000001, 500000));
  track.message(Syslog::CRITICAL, "Started mission Survey");
  track.finish();
  // The simple form has no times and no altitudes, prints four decimals instead of six, and names
  // its start and end markers. The message stands in the name element instead of a description,
  // with no blanks after it.
  const std::string expected =
      Header("Sirena", "7f00ff00") +
      "    <Placemark>\n"
      "      <name>start</name>\n"
      "      <styleUrl>#start</styleUrl>\n"
      "     <Point>\n"
      "      <coordinates>\n"
      "2.4000,41.2000\n"
      "      </coordinates>\n"
      "     </Point>\n"
      "    </Placemark>\n"
      "    <Placemark>\n"
      "      <name>trajectory</name>\n"
      "      <styleUrl>#linemap</styleUrl>\n"
      "      <LineString>\n"
      "        <coordinates> \n"
      "2.4000,41.2000\n"
      "2.4000,41.3000\n"
      "        </coordinates>\n"
      "      </LineString>\n"
      "    </Placemark>\n"
      "    <Placemark>\n"
      "     <name><![CDATA[20200913T122641 [Supervisor]:Started mission Survey]]></name>\n"
      "      <styleUrl>#critical</styleUrl>\n"
      "     <Point>\n"
      "      <coordinates>\n"
      "2.4000,41.3000\n"
      "      </coordinates>\n"
      "     </Point>\n"
      "    </Placemark>\n"
      "    <Placemark>\n"
      "      <name>end</name>\n"
      "      <styleUrl>#end</styleUrl>\n"
      "     <Point>\n"
      "      <coordinates>\n"
      "2.4000,41.3000\n"
      "      </coordinates>\n"
      "     </Point>\n"
      "    </Placemark>\n" +
      CLOSING;
  EXPECT_EQ(track.text(), expected);
}

TEST_F(KmlLogWriterTest, WithoutAValidPositionOnlyHeaderAndClosing) {
  struct Row {
    const char* what;
    bool full;
    double lat, lon;
    bool withDepth;
  };
  // At about 111 km per degree, 0.0006 and 0.0003 degrees are some 67 m and 33 m, together about
  // 75 m from 0, 0. The full form needs a depth as well before it has a valid position.
  const Row rows[] = {
      {"no position at all", true, NAN, NAN, true},
      {"within 100 m of 0, 0", false, 0.0006, 0.0003, false},
      {"full form without depth", true, 41.2, 2.4, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Track track(row.full);
    track.writer().writeHeader();
    // NAN in the table means that no position is sent, not that a NaN value is.
    if (!std::isnan(row.lat)) track.position(row.lat, row.lon);
    if (row.withDepth) track.depth(10.0);
    track.cycle();
    // A message without a valid position has no place on the map, so it must not appear either,
    // and the footer adds no trajectory or end marker.
    track.message(Syslog::FAULT, "lost");
    track.cycle();
    track.finish();
    EXPECT_EQ(track.text(), Header() + CLOSING);
  }
}

TEST_F(KmlLogWriterTest, StepBelowWhichNoPointIsAdded) {
  struct Row {
    bool full;
    double step;  // radians of latitude
    bool added;
  };
  // Each pair brackets the smallest change that counts. On the ground, 3.4e-6 and 3.6e-6 radians
  // are about 21.7 m and 22.9 m, while the full form's limit lies near 0.11 m. The steps are given
  // in radians so that no conversion from degrees blurs values this close together.
  const Row rows[] = {
      {false, 3.4e-6, false}, {false, 3.6e-6, true},
      {true, 1.7e-8, false},  {true, 1.9e-8, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << (row.full ? "-k" : "-K") << " step " << row.step);
    Track track(row.full);
    track.value(LAT, 0.7, Units::RADIAN);
    track.value(LON, 0.04, Units::RADIAN);
    // Well below the surface on purpose: at the surface the full form adds a point on each cycle,
    // which would hide whether the step was accepted.
    track.depth(20.0);
    track.cycle();
    track.clear();
    track.value(LAT, 0.7 + row.step, Units::RADIAN);
    EXPECT_EQ(track.cycle() > 0, row.added);
    // The next change is measured from the last accepted value, not from the last one seen.
    track.value(LAT, 0.7 + 2 * row.step, Units::RADIAN);
    // A refused 3.4e-6 is followed by 6.8e-6, measured from the start at 0.7, which passes.
    // Measured from the refused value it would again be 3.4e-6 and fail. Where the first step was
    // accepted, the second is another step of the same accepted size, so this holds for each row.
    EXPECT_TRUE(track.cycle() > 0);
  }
}

TEST_F(KmlLogWriterTest, PointsComeOnlyWithChangesExceptAtTheSurface) {
  Track deep(true);
  deep.position(41.2, 2.4);
  deep.depth(30.0);
  EXPECT_GT(deep.cycle(), 0u);
  EXPECT_EQ(deep.cycle(), 0u);  // nothing changed
  // Neither of these values may cause a point: the heading feeds no universal of the track, and
  // the latitude is a real change but is not marked best.
  deep.value(HEADING, 90.0, Units::DEGREE);
  deep.value(LAT, 41.5, Units::DEGREE, false);  // not the best source
  EXPECT_EQ(deep.cycle(), 0u);
  deep.depth(30.0);  // a depth value counts as a change
  EXPECT_GT(deep.cycle(), 0u);
  // A value of the universal itself counts whoever logged it: the thinning writers in front pass
  // a variable's points on with the access of its latest entry, a reader's among them.
  deep.clear();
  deep.value(UNIVERSAL_DEPTH, 31.5, Units::METER, false);
  EXPECT_GT(deep.cycle(), 0u);
  EXPECT_EQ(deep.text(), "2.400000,41.200000,-31.500000\n");

  Track surface(true);
  surface.position(41.2, 2.4);
  // At depth 0 each cycle repeats the point although nothing changed. The altitude is the negated
  // depth, and negating zero gives the "-0.000000" expected below.
  surface.depth(0.0);
  surface.cycle();
  surface.clear();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(surface.cycle(), std::string("2.400000,41.200000,-0.000000\n").size());
  }
  // Only cycle starts add points.
  EventEntry loaded(T0, 3, true);
  EXPECT_EQ(surface.writer().write(&loaded, nullptr), 0u);
}

TEST_F(KmlLogWriterTest, NotANumberKeepsTheLastPosition) {
  Track track(true);
  track.position(41.2, 2.4);
  track.depth(5.0);
  track.cycle();
  // NaN in one coordinate must not block the others: latitude stays 41.2 and depth 5, while the
  // new longitude 2.5 is taken. The point 2.5, 41.2, -5 therefore mixes old and new values.
  track.value(LAT, NAN, Units::DEGREE);
  track.value(LON, 2.5, Units::DEGREE);
  track.depth(NAN);
  track.cycle();
  track.finish();
  EXPECT_EQ(track.text().find("nan"), std::string::npos) << track.text();
  EXPECT_NE(track.text().find("2.500000,41.200000,-5.000000\n"), std::string::npos);
}

TEST_F(KmlLogWriterTest, NextInputsDirectoryNumbersTheUniversalsAnew) {
  Track track(false);
  track.position(41.2, 2.4);
  EXPECT_GT(track.cycle(), 0u);

  // The access numbers LAT and LON are used again by the next directory, but for other elements,
  // and the universals change to codes 0x41 and 0x40. After the reset, the writer has to find the
  // universals by name again instead of keeping the old codes.
  track.writer().resetInputs();
  Slate::ClearDirectory();
  DirectoryLog next;
  next.name("Gps", 7)
      .element(0x30, "Gps", "lat")
      .element(0x31, "Gps", "lon")
      .element(0x40, "", "longitude")  // other codes than the first input's
      .element(0x41, "", "latitude")
      .access(LAT, 7, 0x30, 0x41, &Units::DEGREE, DOUBLE8, 8)
      .access(LON, 7, 0x31, 0x40, &Units::DEGREE, DOUBLE8, 8);
  // 1 name, 4 elements and 2 access records.
  ASSERT_EQ(next.decodeIntoSlate(), 7);
  Slate::DirectoryRead_ = true;
  track.clear();
  track.position(41.5, 2.6);
  EXPECT_GT(track.cycle(), 0u);
  // One coordinate line and nothing else: the trajectory opened for the first input simply
  // continues, with no second start marker.
  EXPECT_EQ(track.text(), "2.6000,41.5000\n");
}

TEST_F(KmlLogWriterTest, LineStringsHoldAtMostTenThousandItems) {
  Track track(false);
  track.writer().writeHeader();
  const int points = 20005;
  for (int i = 0; i < points; ++i) {
    // A step of 1e-5 radians is above the simple form's limit, which lies between 3.4e-6 and
    // 3.6e-6, so none of the 20005 points is thinned out.
    track.value(LAT, 0.7 + i * 1e-5, Units::RADIAN);
    track.value(LON, 0.04, Units::RADIAN);
    track.cycle();
  }
  track.finish();
  std::vector<Placemark> placemarks;
  std::string error;
  if (!HaveTool("python3")) GTEST_SKIP() << "python3 not found: the document cannot be parsed";
  ASSERT_TRUE(ReadPlacemarks(track.text(), placemarks, error)) << error;
  // start, three line strings (items 1-9999, 10000-19999, 20000-20005), end.
  ASSERT_EQ(placemarks.size(), 5u);
  EXPECT_EQ(placemarks[0].name, "start");
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(placemarks[i].name, "trajectory");
  EXPECT_EQ(placemarks[1].coordinates, 9999);
  EXPECT_EQ(placemarks[2].coordinates, 10000);
  // 20005 - 19999 leaves 6. With 9999 and 10000 before it, the sum is 20005 again, so no point is
  // lost or repeated where one line string ends and the next begins.
  EXPECT_EQ(placemarks[3].coordinates, points - 19999);
  EXPECT_EQ(placemarks[0].first, placemarks[1].first);
  EXPECT_EQ(placemarks[4].name, "end");
  // The end marker repeats the last trajectory point, just as the start marker repeats the first
  // one.
  EXPECT_EQ(placemarks[4].first, placemarks[3].last);
}

TEST_F(KmlLogWriterTest, MessagesAreWrittenOutWhenMoreThanTwoHundredArePending) {
  Track track(true);
  track.writer().writeHeader();
  track.position(41.2, 2.4);
  track.depth(5.0);
  track.cycle();
  // 200 pending messages are still within the limit and write nothing, so the trajectory stays
  // open.
  for (int i = 1; i <= 200; ++i) {
    track.message(Syslog::INFO, ("message " + std::to_string(i)).c_str());
  }
  EXPECT_EQ(Count(track.text(), "<Placemark>"), 2u);  // start and trajectory only
  track.at(Timestamp(1600000002, 0));
  track.position(41.25, 2.4);  // the 201st comes from here
  track.message(Syslog::INFO, "message 201");
  // The 201st message closes the trajectory, writes out all 201 placemarks and opens a new
  // trajectory: 2 + 201 + 1. No cycle ran since the position changed, so the message uses the
  // current position and not the last point drawn.
  EXPECT_EQ(Count(track.text(), "<Placemark>"), 2u + 201u + 1u);
  track.position(41.3, 2.4);
  track.cycle();
  track.finish();

  if (!HaveTool("python3")) GTEST_SKIP() << "python3 not found: the document cannot be parsed";
  std::vector<Placemark> placemarks;
  std::string error;
  ASSERT_TRUE(ReadPlacemarks(track.text(), placemarks, error)) << error;
  // Index 0 is the start, 1 the first trajectory, 2 to 202 the messages, 203 the second trajectory
  // and 204 the end.
  ASSERT_EQ(placemarks.size(), 2u + 201u + 2u);
  EXPECT_EQ(placemarks[1].name, "trajectory");
  EXPECT_EQ(placemarks[1].coordinates, 1);
  for (int i = 0; i < 201; ++i) {
    const Placemark& item = placemarks[2 + i];
    EXPECT_EQ(item.style, "#info");
    // The first 200 messages were sent at 12:26:40 and the last at 12:26:42, so their times differ
    // in the final digit alone.
    EXPECT_EQ(item.description,
              "20200913T12264" + std::string(i < 200 ? "0" : "2") + " [Supervisor]:message " +
                  std::to_string(i + 1));
  }
  EXPECT_EQ(placemarks[202].first, "2.400000,41.250000,-5.000000");
  // The trajectory reopens at the position of the 201st message, then goes on.
  const Placemark& reopened = placemarks[203];
  EXPECT_EQ(reopened.name, "trajectory");
  // One point comes from reopening and one from the cycle after the move to 41.3. Starting at the
  // flush position keeps the drawn line from losing that place.
  EXPECT_EQ(reopened.coordinates, 2);
  EXPECT_EQ(reopened.first, "2.400000,41.250000,-5.000000");
  EXPECT_EQ(reopened.last, "2.400000,41.300000,-5.000000");
  EXPECT_EQ(placemarks[204].when, "2020-09-13T12:26:42Z");
}

TEST_F(KmlLogWriterTest, StylesBySeverity) {
  struct Row {
    Syslog::Severity severity;
    const char* style;  // empty: no style line
  };
  // The cast produces a value that matches none of the named severities. Its placemark is still
  // written, but without a style line.
  const Row rows[] = {
      {Syslog::NONE, "#info"},          {Syslog::DEBUG, "#info"},
      {Syslog::INFO, "#info"},          {Syslog::ERROR, "#error"},
      {Syslog::IMPORTANT, "#important"}, {Syslog::CRITICAL, "#critical"},
      {Syslog::FAULT, "#fault"},        {static_cast<Syslog::Severity>(2), ""},
  };
  Track track(false);
  track.position(41.2, 2.4);
  for (const Row& row : rows) track.message(row.severity, "m");
  track.finish();
  // No cycle start was sent in this test, yet substr() needs the marker to be found, so the
  // messages and the footer alone have to produce a trajectory. Cutting there skips the style
  // definitions and the start marker.
  std::string styles = track.text().substr(track.text().find("<name>trajectory"));
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.severity));
    const size_t item = styles.find("<name><![CDATA[");
    ASSERT_NE(item, std::string::npos);
    const size_t point = styles.find("<Point>", item);
    const std::string lines = styles.substr(item, point - item);
    const std::string line = std::string("      <styleUrl>") + row.style + "</styleUrl>\n";
    if (*row.style != 0) {
      EXPECT_NE(lines.find(line), std::string::npos) << lines;
    } else {
      EXPECT_EQ(lines.find("styleUrl"), std::string::npos) << lines;
    }
    // Moves past the current placemark, so the next search finds the following message. The rows
    // are therefore checked in the order in which they were sent.
    styles = styles.substr(point);
  }
}

TEST_F(KmlLogWriterTest, MessageBytesThatAreNoPrintableAsciiBecomeHashes) {
  struct Row {
    const char* message;
    const char* shown;
  };
  // Replacement works on bytes: the accented letter is two bytes in UTF-8 and gives two hashes.
  // Control characters below the space are replaced too, while 0x7f stays. "]]>" would end the
  // section early, so it is split after "]]" and the ">" opens the next section; "]]" without ">"
  // needs no split.
  const Row rows[] = {
      {"line\nfeed", "line#feed"},
      {"caf\xc3\xa9", "caf##"},
      {"\x01\x1f \x7f~", "## \x7f~"},
      // The end of a character data section is split so that the text shows unchanged.
      {"a]]>b]]c]", "a]]]]><![CDATA[>b]]c]"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.shown);
    Track track(false);
    track.position(41.2, 2.4);
    track.message(Syslog::INFO, row.message);
    track.finish();
    const std::string expected =
        std::string("<name><![CDATA[20200913T122640 [Supervisor]:") + row.shown + "]]></name>";
    EXPECT_NE(track.text().find(expected), std::string::npos) << track.text();
  }
}

TEST_F(KmlLogWriterTest, DocumentsParseAsXml) {
  if (!HaveTool("python3")) GTEST_SKIP() << "python3 not found: the documents cannot be parsed";
  for (bool full : {true, false}) {
    SCOPED_TRACE(full ? "-k" : "-K");
    // The vehicle's name is written outside a CDATA section, so "&" and "<" have to be escaped
    // there or the parse fails.
    Track track(full, "R&D <2>");
    track.writer().writeHeader();
    track.position(41.2, 2.4);
    track.depth(5.0);
    track.cycle();
    track.message(Syslog::FAULT, "x]]>y <z> & \"w\"\x02");
    track.finish();
    std::vector<Placemark> placemarks;
    std::string error;
    ASSERT_TRUE(ReadPlacemarks(track.text(), placemarks, error)) << error << track.text();
    // Start, trajectory, message and end. The byte 0x02 in the message is not allowed in XML 1.0
    // even inside CDATA, so its replacement is part of what lets the document parse.
    ASSERT_EQ(placemarks.size(), 4u);
    const Placemark& message = placemarks[2];
    EXPECT_EQ(full ? message.description : message.name,
              "20200913T122640 [Supervisor]:x]]>y <z> & \"w\"#");
    EXPECT_EQ(message.style, "#fault");
    EXPECT_EQ(placemarks[3].style, "#end");
    // The simple form writes no TimeStamp, and the script returns an empty string for a missing
    // element.
    EXPECT_EQ(placemarks[3].when, full ? "2020-09-13T12:26:40Z" : "");
  }
}

TEST_F(KmlLogWriterTest, WithoutAWritableStreamNothingIsWritten) {
  // A writer without a stream and one whose stream refuses writing both have to accept the calls
  // below and return 0.
  KmlLogWriter detached(Str("VANTU"), true, true);
  EXPECT_EQ(detached.writeHeader(), 0u);
  MemoryOutStream out;
  out.setWritable(false);
  KmlLogWriter closed(Str("VANTU"), false, false);
  closed.setOutStream(out);
  EXPECT_EQ(closed.writeHeader(), 0u);
  EventEntry start(T0, EventEntry::NO_CODE, EventEntry::NO_CODE, EventEntry::START_CYCLE, 0.0);
  EXPECT_EQ(closed.write(&start, nullptr), 0u);
  EXPECT_EQ(closed.writeSyslogItems("1,2\n"), 0u);
  EXPECT_EQ(closed.writeFooter(), 0u);
  EXPECT_EQ(detached.writeFooter(), 0u);
  EXPECT_EQ(out.bytes(), "");
}

TEST_F(KmlLogWriterTest, TablesForTheDriver) {
  char** args = KmlLogWriter::GetKmlArgs(false);
  char** units = KmlLogWriter::GetKmlUnits(false);
  float* errors = KmlLogWriter::GetKmlErrors(false);
  // The three tables run in parallel: depth, latitude, longitude. The depth error is in metres and
  // the angle errors in radians: 5e-6 degree is about 8.7e-8 radian.
  EXPECT_STREQ(args[0], "depth");
  EXPECT_STREQ(args[1], "latitude");
  EXPECT_STREQ(args[2], "longitude");
  EXPECT_STREQ(units[0], Units::METER.getName());
  EXPECT_STREQ(units[1], Units::DEGREE.getName());
  EXPECT_STREQ(units[2], Units::DEGREE.getName());
  EXPECT_EQ(errors[0], 0.5f);
  // 5e-6 degree in radians.
  EXPECT_EQ(errors[1], static_cast<float>(5e-6 * M_PI / 180.0));
  EXPECT_EQ(errors[2], errors[1]);
  // Compares addresses, not contents: the tables without depth are the same arrays entered one
  // element later. Depth therefore has to stay first in each of the three.
  EXPECT_EQ(KmlLogWriter::GetKmlArgs(true), args + 1);
  EXPECT_EQ(KmlLogWriter::GetKmlUnits(true), units + 1);
  EXPECT_EQ(KmlLogWriter::GetKmlErrors(true), errors + 1);
}

}  // namespace
