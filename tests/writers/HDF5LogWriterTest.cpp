/*
 * Feeds hand-built entries to HDF5LogWriter and reads the resulting files back, checking groups,
 * datasets, attributes, printed text and syslog messages. The fixture decodes a small directory
 * into the static Slate, and its helpers look up access records there, so entries can be made only
 * once that directory is loaded. A typical test builds a writer, calls write(), then Footer(), and
 * only after that opens the file with HDF5FileReader. The second constructor argument chooses
 * between the plain and the Matlab layout. Slate, the log queues and the failure flag of
 * HasFilename outlive a single test, so SetUp() resets them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "data/BlobValue.h"
#include "data/Slate.h"
#include "data/StrValue.h"
#include "dispatch/LogQueue.h"
#include "format/DataEntry.h"
#include "support/DirectoryLog.h"
#include "support/HDF5FileReader.h"
#include "support/QueuedMessages.h"
#include "support/StdoutCapture.h"
#include "support/TempDir.h"
#include "units/Units.h"
#include "writers/HDF5LogWriter.h"
#include "support/NameList.h"

using testing_support::NameList;
using testing_support::DirectoryLog;
using testing_support::DrainSyslogMessages;
using testing_support::FileExists;
using testing_support::HDF5FileReader;
using testing_support::Message;
using testing_support::StdoutCapture;
using testing_support::TempDir;

namespace {

using Names = std::vector<std::string>;
using Shape = std::vector<hsize_t>;

// Access codes of the directory below.
constexpr unsigned short TEMP = 1;       // Comp writes Comp.temp, FLOAT4 in meters
constexpr unsigned short STATUS = 2;     // Comp writes Comp.status, a text
// The 8 elements of 2 bytes make the 16 bytes given to access() in SetUp().
constexpr unsigned short FRAME = 3;      // Sensor writes Sensor.frame, 8 BLOB_INT16LE
constexpr unsigned short GAIN = 4;       // Comp reads its configuration Config/Comp.gain
constexpr unsigned short DEPTH = 5;      // Sensor writes Sensor.depth, a source of depth
// The 3 x 3 elements of 8 bytes make the 72 bytes given to access() in SetUp().
constexpr unsigned short MATRIX = 6;     // Comp writes Comp.matrix, 3 x 3 BLOB_FLOAT64LE
// Shares the universal 0x20 with DEPTH but is FLOAT4 where DEPTH is DOUBLE8, so the type of the
// universal's dataset tells which record it was taken from.
constexpr unsigned short NAV_DEPTH = 7;  // Nav writes Nav.depth, another source of depth

// Unit of the time column in a plain file: an entry at Timestamp(100.0) is stored as 100.0.
const char SECONDS[] = "second since 1970/01/01T00:00:00Z";
// Unit of the time column in a Matlab file. Second 0 of the Unix epoch is day 719529 in this
// count.
const char DAYS[] = "day since -0001/12/31T00:00:00Z";

class HDF5LogWriterTest : public ::testing::Test {
protected:
  void SetUp() override {
    Slate::ClearDirectory();
    LogQueue::FlushQueues(true);
    // The flag is static and stays set once a writer has failed. Without this reset, a failure in
    // an earlier test could satisfy the AnyFailed() checks of a later one.
    HasFilename::ClearAnyFailed();
    DirectoryLog log;
    // name() gives a component its code, element() ties an element code to a component and
    // variable, and access() joins the two with a unit and an encoding. 0x20 has no component,
    // which makes it the universal that Sensor.depth and Nav.depth both feed. Comp.unwritten has
    // an element but no access record, so it can be looked up by name and still has nothing to
    // write it.
    log.name("Comp", 3)
        .name("Sensor", 5)
        .name("Nav", 6)
        .element(0x10, "Comp", "temp")
        .element(0x11, "Comp", "status")
        .blobElement(0x12, "Sensor", "frame", BLOB_INT16LE, 8)
        .element(0x13, "Config/Comp", "gain")
        .element(0x14, "Sensor", "depth")
        .blobElement(0x15, "Comp", "matrix", BLOB_FLOAT64LE, 3, 3)
        .element(0x16, "Nav", "depth")
        .element(0x17, "Comp", "unwritten")
        .element(0x20, "", "depth")
        .access(TEMP, 3, 0x10, ElementURI::NO_CODE, &Units::METER, FLOAT4, 4)
        .access(STATUS, 3, 0x11, ElementURI::NO_CODE, &Units::NONE, STRVALUE, 0)
        .access(FRAME, 5, 0x12, ElementURI::NO_CODE, &Units::COUNT, MULTIVALUE, 16)
        .access(GAIN, 3, 0x13, ElementURI::NO_CODE, &Units::NONE, DOUBLE8, 8, false)
        .access(DEPTH, 5, 0x14, 0x20, &Units::METER, DOUBLE8, 8)
        .access(MATRIX, 3, 0x15, ElementURI::NO_CODE, &Units::NONE, MULTIVALUE, 72)
        .access(NAV_DEPTH, 6, 0x16, 0x20, &Units::METER, FLOAT4, 4);
    ASSERT_GT(log.decodeIntoSlate(), 0);
    // Says that the directory is complete, so a name still unresolved will not turn up later. Two
    // tests set it back to false to make the writer hold off.
    Slate::DirectoryRead_ = true;
  }
  void TearDown() override {
    Slate::ClearDirectory();
    LogQueue::FlushQueues(true);
  }

  // Makes an entry whose value is in the record's own unit, so 1.25 for TEMP means 1.25 meters.
  // The value is built as DOUBLE8 whatever the record declares, and the type found in the file is
  // therefore the writer's choice. The access code must already be in the Slate, because the unit
  // is read from its record.
  std::unique_ptr<DataEntry> number(unsigned short access, double value, double seconds,
                                    bool best = true) {
    DataAccess* record = Slate::GetDataAccess(access);
    EXPECT_NE(record, nullptr);
    return std::make_unique<DataEntry>(record, record->getUnit()->dataValue(value, DOUBLE8),
                                       Timestamp(seconds), best, true);
  }
  // Fixed to the STATUS record, the one text variable of the directory.
  std::unique_ptr<DataEntry> text(const char* value, double seconds) {
    return std::make_unique<DataEntry>(Slate::GetDataAccess(STATUS), new StrValue(value),
                                       Timestamp(seconds), true, true);
  }
  // The element count comes from the vector and not from the declared dimensions, which lets a
  // test pass a row that is too short. The blob encoding comes from the element's URI, so T has to
  // suit it: short for FRAME, double for MATRIX.
  template <typename T>
  std::unique_ptr<DataEntry> array(unsigned short access, const std::vector<T>& elements,
                                   double seconds) {
    DataAccess* record = Slate::GetDataAccess(access);
    const ElementURI* uri = Slate::GetElementURI(record->getElementCode());
    return std::make_unique<DataEntry>(record,
                                       new BlobValue(elements.data(), elements.size(), *uri),
                                       Timestamp(seconds), true, true);
  }

  // Writes the footer; what it printed.
  static std::string Footer(HDF5LogWriter& writer) {
    // The captured text goes to a directory of its own, apart from the files under test in dir_.
    TempDir printedDir;
    StdoutCapture printed(printedDir.file("stdout"));
    writer.writeFooter();
    return printed.finish();
  }

  // GoogleTest builds a new fixture for each test, so the tests that reuse names such as out.h5 do
  // not meet each other's files.
  std::string path(const char* name) const { return dir_.file(name); }

  // A member, so it outlives the writers and readers that are local to a test body.
  TempDir dir_;
};

TEST_F(HDF5LogWriterTest, PlainFileNestsAGroupPerNameComponent) {
  NameList vars{"Comp.temp"};
  // After the file name and the Matlab flag come the variables with their count, the requested
  // units in the same order, and the attribute elements with their count. Null units leave the
  // variables in the units of their records.
  HDF5LogWriter writer(Str(path("out.h5").c_str()), false, vars.count(), vars.get(), nullptr, 0,
                       nullptr);
  EXPECT_EQ(writer.getFilename(), Str(path("out.h5").c_str()));
  for (int i = 0; i < 3; ++i) {
    // A result above zero means that the entry was taken; an entry that goes nowhere gives 0.
    EXPECT_GT(writer.write(number(TEMP, i + 0.5, 100.0 + i).get(), nullptr), 0u);
  }
  EXPECT_EQ(writer.write(number(DEPTH, 9.0, 104.0).get(), nullptr), 0u);  // not requested
  EXPECT_EQ(Footer(writer), "");
  EXPECT_FALSE(writer.hasFailed());

  // The writer still exists here, so it is the footer and not the destructor that has to leave a
  // complete, readable file.
  HDF5FileReader file(path("out.h5"));
  EXPECT_EQ(file.members("/"), Names{"Comp"});
  EXPECT_EQ(file.members("/Comp"), Names{"temp"});
  // This list has time before value, while MATLAB_fields further down has value first. The two
  // orders are checked separately and cannot be swapped.
  EXPECT_EQ(file.members("/Comp/temp"), (Names{"time", "value"}));
  EXPECT_EQ(file.shape("/Comp/temp/value"), (Shape{3, 1}));
  EXPECT_EQ(file.typeName("/Comp/temp/value"), "F32LE");
  // The values are exact in 32-bit floating point, so they can be compared without a tolerance.
  EXPECT_EQ(file.doubles("/Comp/temp/value"), (std::vector<double>{0.5, 1.5, 2.5}));
  EXPECT_EQ(file.textAttribute("/Comp/temp/value", "units"), "m");
  EXPECT_EQ(file.shape("/Comp/temp/time"), (Shape{3, 1}));
  EXPECT_EQ(file.typeName("/Comp/temp/time"), "F64LE");
  EXPECT_EQ(file.doubles("/Comp/temp/time"), (std::vector<double>{100.0, 101.0, 102.0}));
  EXPECT_EQ(file.textAttribute("/Comp/temp/time", "units"), SECONDS);
  EXPECT_EQ(file.namesAttribute("/Comp", "MATLAB_fields"), Names{"temp"});
  EXPECT_EQ(file.namesAttribute("/Comp/temp", "MATLAB_fields"), (Names{"value", "time"}));
  // The attribute lists are compared whole, which also shows that a plain file gets MATLAB_fields
  // but no MATLAB_class.
  EXPECT_EQ(file.attributes("/Comp"), Names{"MATLAB_fields"});
  EXPECT_EQ(file.attributes("/Comp/temp/value"), Names{"units"});
  EXPECT_EQ(file.textAttribute("/", "Conventions"), "CF-1.4");
  EXPECT_EQ(file.textAttribute("/", "CF:featureType"), "trajectory");
}

// In Matlab mode the entries first go to a file with ".tmp" appended to its name. The footer makes
// the final file and then removes the temporary one.
TEST_F(HDF5LogWriterTest, MatlabFileHasStructsClassesUnitsAndDayNumbers) {
  NameList vars{"Comp.temp"};
  const std::string mat = path("out.mat");
  HDF5LogWriter writer(Str(mat.c_str()), true, vars.count(), vars.get(), nullptr, 0, nullptr);
  // The temporary file exists as soon as the writer is built, before an entry arrives.
  EXPECT_TRUE(FileExists(mat + ".tmp"));
  writer.write(number(TEMP, 1.0, 0.0).get(), nullptr);
  // 86400 * 365 seconds are exactly 365 days, so this row's time must come out as 719529 + 365 =
  // 719894.
  writer.write(number(TEMP, 2.0, 86400.0 * 365).get(), nullptr);
  EXPECT_EQ(Footer(writer), "Cleaning up temporary file...\n");
  EXPECT_FALSE(FileExists(mat + ".tmp"));

  HDF5FileReader file(mat);
  ASSERT_TRUE(file.isOpen());
  EXPECT_EQ(file.textAttribute("/Comp", "MATLAB_class"), "struct");
  EXPECT_EQ(file.textAttribute("/Comp/temp", "MATLAB_class"), "struct");
  // Here units is a dataset beside value and time, in addition to the attribute that plain files
  // carry.
  EXPECT_EQ(file.namesAttribute("/Comp/temp", "MATLAB_fields"), (Names{"value", "units", "time"}));
  EXPECT_EQ(file.textAttribute("/Comp/temp/value", "MATLAB_class"), "single");
  EXPECT_EQ(file.textAttribute("/Comp/temp/value", "units"), "m");
  EXPECT_EQ(file.text("/Comp/temp/units"), "m");
  EXPECT_EQ(file.textAttribute("/Comp/temp/units", "MATLAB_class"), "char");
  EXPECT_EQ(file.intAttribute("/Comp/temp/units", "MATLAB_int_decode"), 2);
  EXPECT_EQ(file.textAttribute("/Comp/temp/time", "MATLAB_class"), "double");
  EXPECT_EQ(file.textAttribute("/Comp/temp/time", "units"), DAYS);
  EXPECT_EQ(file.doubles("/Comp/temp/time"), (std::vector<double>{719529.0, 719529.0 + 365}));
}

// A text row holds an object reference, and the characters lie in a separate dataset under
// /#refs#.
TEST_F(HDF5LogWriterTest, TextRowsReferToNewCharacterDatasets) {
  NameList vars{"Comp.status"};
  HDF5LogWriter writer(Str(path("out.mat").c_str()), true, vars.count(), vars.get(), nullptr, 0,
                       nullptr);
  for (const char* value : {"ok", "stalled", "ok"}) writer.write(text(value, 5.0).get(), nullptr);
  Footer(writer);
  HDF5FileReader file(path("out.mat"));
  EXPECT_EQ(file.typeName("/Comp/status/value"), "REF");
  EXPECT_EQ(file.textAttribute("/Comp/status/value", "MATLAB_class"), "cell");
  // The third row repeats the text of the first but refers to d and not to b: equal texts are not
  // shared. The expected names begin at b.
  EXPECT_EQ(file.referencedPaths("/Comp/status/value"),
            (Names{"/#refs#/b", "/#refs#/c", "/#refs#/d"}));
  EXPECT_EQ(file.text("/#refs#/c"), "stalled");
  EXPECT_EQ(file.text("/#refs#/d"), "ok");
  // A record with Units::NONE still gets a units dataset, with this text.
  EXPECT_EQ(file.text("/Comp/status/units"), "n/a");
}

TEST_F(HDF5LogWriterTest, ArrayVariablesHaveARowOfElementsPerEntry) {
  NameList vars{"Sensor.frame", "Comp.matrix"};
  HDF5LogWriter writer(Str(path("out.mat").c_str()), true, vars.count(), vars.get(), nullptr, 0,
                       nullptr);
  const std::vector<short> frame{1, -2, 3, -4, 5, -6, 7, -8};
  writer.write(array(FRAME, frame, 1.0).get(), nullptr);
  // One element where eight are declared. The row keeps its full width, and the seven missing
  // elements read back as zeros.
  writer.write(array(FRAME, std::vector<short>{9}, 2.0).get(), nullptr);
  const std::vector<double> matrix{1, 2, 3, 4, 5, 6, 7, 8, 9};
  writer.write(array(MATRIX, matrix, 1.0).get(), nullptr);
  Footer(writer);
  HDF5FileReader file(path("out.mat"));
  EXPECT_EQ(file.shape("/Sensor/frame/value"), (Shape{2, 8}));
  EXPECT_EQ(file.typeName("/Sensor/frame/value"), "I16LE");
  EXPECT_EQ(file.textAttribute("/Sensor/frame/value", "MATLAB_class"), "int16");
  // Two rows of eight, listed row after row: the full frame, then 9 and the padding.
  EXPECT_EQ(file.integers("/Sensor/frame/value"),
            (std::vector<int64_t>{1, -2, 3, -4, 5, -6, 7, -8, 9, 0, 0, 0, 0, 0, 0, 0}));
  // 128 rows of 8 make 1024 elements, as many as the chunk of a single-column variable, which has
  // 1024 rows.
  EXPECT_EQ(file.chunk("/Sensor/frame/value"), (Shape{128, 8}));
  EXPECT_EQ(file.shape("/Sensor/frame/time"), (Shape{2, 1}));
  // The first dimension counts entries and the declared ones follow, so one 3 x 3 matrix gives 1 x
  // 3 x 3.
  EXPECT_EQ(file.shape("/Comp/matrix/value"), (Shape{1, 3, 3}));
  EXPECT_EQ(file.textAttribute("/Comp/matrix/value", "MATLAB_class"), "double");
  EXPECT_EQ(file.doubles("/Comp/matrix/value"), matrix);
}

// An element named in the attribute list gets the same value and time datasets as a variable, but
// with chunks of one row and no compression.
TEST_F(HDF5LogWriterTest, AttributeElementsAreUncompressedColumnsCompressed) {
  NameList vars{"Comp.temp"};
  NameList atts{"Config/Comp.gain"};
  HDF5LogWriter writer(Str(path("out.h5").c_str()), false, vars.count(), vars.get(), nullptr,
                       atts.count(), atts.get());
  writer.write(number(GAIN, 4.0, 1.0).get(), nullptr);
  writer.write(number(TEMP, 1.0, 2.0).get(), nullptr);
  Footer(writer);
  HDF5FileReader file(path("out.h5"));
  EXPECT_EQ(file.members("/Config"), Names{"Comp"});
  EXPECT_EQ(file.doubles("/Config/Comp/gain/value"), std::vector<double>{4.0});
  for (const char* dataset : {"/Config/Comp/gain/value", "/Config/Comp/gain/time"}) {
    EXPECT_EQ(file.chunk(dataset), (Shape{1, 1})) << dataset;
    // A level of -1 is the reader's answer for a dataset without compression.
    EXPECT_EQ(file.deflateLevel(dataset), -1) << dataset;
  }
  for (const char* dataset : {"/Comp/temp/value", "/Comp/temp/time"}) {
    EXPECT_EQ(file.chunk(dataset), (Shape{1024, 1})) << dataset;
    EXPECT_EQ(file.deflateLevel(dataset), 1) << dataset;
  }
}

// 1.25 m becomes 125 cm. The unit is asked for by its full name but stored by its abbreviation,
// and the conversion does not change the FLOAT4 encoding of the record.
TEST_F(HDF5LogWriterTest, RequestedUnitConvertsTheValuesAndNamesTheUnit) {
  NameList vars{"Comp.temp"};
  NameList units{"centimeter"};
  HDF5LogWriter writer(Str(path("out.h5").c_str()), false, vars.count(), vars.get(), units.get(), 0,
                       nullptr);
  writer.write(number(TEMP, 1.25, 1.0).get(), nullptr);
  Footer(writer);
  HDF5FileReader file(path("out.h5"));
  EXPECT_EQ(file.doubles("/Comp/temp/value"), std::vector<double>{125.0});
  EXPECT_EQ(file.textAttribute("/Comp/temp/value", "units"), "cm");
  EXPECT_EQ(file.typeName("/Comp/temp/value"), "F32LE");
}

TEST_F(HDF5LogWriterTest, UniversalTakesTheValuesOfItsBestSource) {
  NameList vars{"depth", "Sensor.depth"};
  HDF5LogWriter writer(Str(path("out.h5").c_str()), false, vars.count(), vars.get(), nullptr, 0,
                       nullptr);
  writer.write(number(DEPTH, 10.0, 1.0, true).get(), nullptr);
  writer.write(number(NAV_DEPTH, 11.0, 2.0, false).get(), nullptr);
  writer.write(number(NAV_DEPTH, 12.0, 3.0, true).get(), nullptr);
  Footer(writer);
  HDF5FileReader file(path("out.h5"));
  // The universal's type is that of its first accessor record.
  EXPECT_EQ(file.typeName("/depth/value"), "F64LE");
  EXPECT_EQ(file.doubles("/depth/value"), (std::vector<double>{10.0, 12.0}));
  EXPECT_EQ(file.doubles("/depth/time"), (std::vector<double>{1.0, 3.0}));
  EXPECT_EQ(file.doubles("/Sensor/depth/value"), std::vector<double>{10.0});
}

TEST_F(HDF5LogWriterTest, NamesOutsideTheDirectory) {
  // With a unit, a variable is made under the name as given; without, nothing.
  NameList vars{"Nowhere.x", "Missing.y", "Comp.unwritten", "Comp.temp", "Comp.temp"};
  // Matched to the names by position, so a null holds the place of a variable without a requested
  // unit.
  NameList units{"meter", nullptr, nullptr, nullptr, nullptr};
  HDF5LogWriter writer(Str(path("out.h5").c_str()), false, vars.count(), vars.get(), units.get(), 0,
                       nullptr);
  writer.write(number(TEMP, 1.0, 1.0).get(), nullptr);
  // Two names led to nothing, yet the footer prints nothing about them, since a file was written.
  EXPECT_EQ(Footer(writer), "");
  HDF5FileReader file(path("out.h5"));
  EXPECT_EQ(file.members("/"), (Names{"Comp", "Nowhere"}));
  // No rows but one column: the dataset exists and is ready for values that never came.
  EXPECT_EQ(file.shape("/Nowhere/x/value"), (Shape{0, 1}));
  EXPECT_EQ(file.typeName("/Nowhere/x/value"), "F32LE");  // meter's default encoding
  EXPECT_EQ(file.textAttribute("/Nowhere/x/value", "units"), "m");
  EXPECT_EQ(file.members("/Comp"), Names{"temp"});
  // A name listed twice is written once, whichever of the two the entries are given to.
  EXPECT_EQ(file.doubles("/Comp/temp/value"), std::vector<double>{1.0});
}

TEST_F(HDF5LogWriterTest, FooterSaysWhyNothingWasWritten) {
  NameList vars{"Comp.temp", "Missing.x"};
  {
    HDF5LogWriter writer(Str(path("never.h5").c_str()), false, vars.count(), vars.get(), nullptr, 0,
                         nullptr);
    // Comp.temp is in the directory but is listed as well, as no entry was offered to this writer
    // before its footer.
    EXPECT_EQ(Footer(writer),
              "No HDF5 file written\nCould not find variable \"Comp.temp\"\n"
              "Could not find variable \"Missing.x\"\n");
    EXPECT_EQ(Footer(writer), "");  // once only
  }
  // The names resolve but, without the whole directory, one has no record yet.
  Slate::DirectoryRead_ = false;
  NameList known{"Comp.temp", "Comp.unwritten"};
  HDF5LogWriter writer(Str(path("waiting.h5").c_str()), false, known.count(), known.get(), nullptr,
                       0, nullptr);
  // Comp.temp could be written by now, but the entry is turned away because another requested name
  // has no record.
  EXPECT_EQ(writer.write(number(TEMP, 1.0, 1.0).get(), nullptr), 0u);
  // The wording differs from the case above: this name was found, and only a record to write it
  // from was lacking.
  EXPECT_EQ(Footer(writer),
            "No HDF5 file written\nNever ran writer for variable \"Comp.unwritten\"\n");
  EXPECT_FALSE(writer.hasFailed());
}

TEST_F(HDF5LogWriterTest, EntriesWaitUntilTheDirectoryKnowsEveryName) {
  Slate::DirectoryRead_ = false;
  NameList vars{"Comp.temp", "Late.x"};
  HDF5LogWriter writer(Str(path("out.h5").c_str()), false, vars.count(), vars.get(), nullptr, 0,
                       nullptr);
  EXPECT_EQ(writer.write(number(TEMP, 1.0, 1.0).get(), nullptr), 0u);
  // Adds to the loaded directory without clearing it. DirectoryRead_ stays false, so it is the new
  // record for Late.x that lets the writer start.
  DirectoryLog late;
  late.name("Late", 9)
      .element(0x30, "Late", "x")
      .access(8, 9, 0x30, ElementURI::NO_CODE, &Units::METER, DOUBLE8, 8);
  late.decodeIntoSlate();
  EXPECT_GT(writer.write(number(TEMP, 2.0, 2.0).get(), nullptr), 0u);
  EXPECT_GT(writer.write(number(8, 3.0, 3.0).get(), nullptr), 0u);
  Footer(writer);
  HDF5FileReader file(path("out.h5"));
  EXPECT_EQ(file.doubles("/Comp/temp/value"), std::vector<double>{2.0});
  EXPECT_EQ(file.doubles("/Late/x/value"), std::vector<double>{3.0});
}

TEST_F(HDF5LogWriterTest, MatlabFileThatCannotBeMadeKeepsItsData) {
  NameList vars{"Comp.temp"};
  const std::string mat = path("out.mat");
  HDF5LogWriter writer(Str(mat.c_str()), true, vars.count(), vars.get(), nullptr, 0, nullptr);
  writer.write(number(TEMP, 7.0, 1.0).get(), nullptr);
  // Puts a directory where the final file should go. By now the entry has been given to the
  // writer, so only the last step, done by the footer, can fail.
  ASSERT_EQ(::mkdir(mat.c_str(), 0755), 0);
  EXPECT_EQ(Footer(writer),
            "Error creating Matlab header in file " + mat + " due to error 21: Is a directory.\n");
  EXPECT_TRUE(writer.hasFailed());
  EXPECT_TRUE(HasFilename::AnyFailed());
  // The cause is printed on stdout, while syslog gets one message that tells where the data
  // remains.
  const std::vector<Message> messages = DrainSyslogMessages("krovnal");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text,
            "Could not create output file " + mat + "; its data is kept in " + mat + ".tmp");
  EXPECT_EQ(messages[0].severity, Syslog::ERROR);
  // The temporary file must not be removed after this failure, since it holds the only copy of the
  // values.
  HDF5FileReader kept(mat + ".tmp");
  EXPECT_EQ(kept.doubles("/Comp/temp/value"), std::vector<double>{7.0});
}

TEST_F(HDF5LogWriterTest, FileThatCannotBeCreatedIsReported) {
  NameList vars{"Comp.temp"};
  for (bool matlab : {false, true}) {
    // The parent directory does not exist, so the constructor itself fails. In Matlab mode the
    // message names the ".tmp" file, as that is the one created first.
    const std::string missing = path(matlab ? "none/out.mat" : "none/out.h5");
    HDF5LogWriter writer(Str(missing.c_str()), matlab, vars.count(), vars.get(), nullptr, 0,
                         nullptr);
    EXPECT_TRUE(writer.hasFailed());
    EXPECT_EQ(writer.write(number(TEMP, 1.0, 1.0).get(), nullptr), 0u);
    // A writer that failed to create its file prints no "No HDF5 file written" text; the syslog
    // message stands instead.
    EXPECT_EQ(Footer(writer), "");
    // Drained inside the loop, so that the second pass counts only its own message.
    const std::vector<Message> messages = DrainSyslogMessages("krovnal");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Could not create output file " + missing + (matlab ? ".tmp" : "") +
                                    ": No such file or directory");
    EXPECT_EQ(messages[0].severity, Syslog::ERROR);
  }
  // Both writers are gone by now, and the static flag still records their failure.
  EXPECT_TRUE(HasFilename::AnyFailed());
}

}  // namespace
