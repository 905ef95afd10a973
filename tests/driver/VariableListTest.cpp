#include "driver/VariableList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/DataAccess.h"
#include "data/ElementURI.h"
#include "data/Slate.h"
#include "dispatch/LogEngine.h"
#include "dispatch/LogQueue.h"
#include "driver/RunPlan.h"
#include "support/TempDir.h"

namespace {

using testing_support::TempDir;
using testing_support::WriteFile;

TextList ListOf(const std::vector<const char*>& texts) {
  TextList list;
  for (const char* text : texts) list.push(text);
  return list;
}

std::vector<std::string> Texts(const TextList& list) {
  std::vector<std::string> texts;
  for (int i = 0; i < list.count(); ++i) texts.push_back(list.get(i) ? list.get(i) : "(null)");
  return texts;
}

struct ChildRow {
  std::vector<const char*> parents;
  const char* name;
  bool child;
};

const ChildRow CHILD_ROWS[] = {
    {{}, "Depth.x", true},
    {{}, "depth", true},
    {{"Depth"}, "Depth.x", true},
    {{"Depth"}, "Nav.lat", false},
    {{"Depth"}, "depth", false},
    {{"Depth"}, "Depth", false},
    {{"DepthSensor"}, "Depth.x", true},
    {{"Dep"}, "Depth.x", false},
    {{"depth"}, "Depth.x", false},
    {{"Nav", "Depth"}, "Depth.a.b", true},
    {{"Nav", "Depth"}, "Ctl.gain", false},
    {{"Depth"}, ".x", true},
};

TEST(IsChildTest, ComparesTheComponentPartWithEachParent) {
  for (const ChildRow& row : CHILD_ROWS) {
    SCOPED_TRACE(std::string(row.name) + " with " + std::to_string(row.parents.size()) +
                 " parents, first " + (row.parents.empty() ? "-" : row.parents[0]));
    EXPECT_EQ(row.child, is_child(ListOf(row.parents), row.name));
  }
}

struct ContainsRow {
  std::vector<const char*> list;
  const char* text;
  size_t n;
  bool contained;
};

const ContainsRow CONTAINS_ROWS[] = {
    {{}, "depth", 6, false},
    {{"depth"}, "depth", 6, true},
    {{"depth_rate"}, "depth", 6, false},
    {{"depth_rate"}, "depth", 5, true},
    {{"dep"}, "depth", 6, false},
    {{"latitude", "depth"}, "depth", 6, true},
    {{"Depth"}, "depth", 6, false},
};

TEST(ContainsCharsTest, ComparesTheFirstCharacters) {
  for (const ContainsRow& row : CONTAINS_ROWS) {
    SCOPED_TRACE(std::string(row.text) + " over " + std::to_string(row.n));
    EXPECT_EQ(row.contained, contains_chars(ListOf(row.list), row.text, row.n));
  }
}

// Directory records as the text lines a directory file holds.
std::string Name(const char* code, const char* name) {
  return std::string("*n code=") + code + " name=\"" + name + "\"\n";
}
std::string Element(const char* code, const char* name, const char* type) {
  return std::string("*e code=") + code + " elementURI=\"" + name + "\" type=" + type + "\n";
}
std::string Accessor(const char* code, const char* owner, const char* element,
                     const char* universal, const char* unit, const char* flags) {
  return std::string("*a code=") + code + " owner=" + owner + " element=" + element +
         " universal=" + universal + " unitName=\"" + unit + "\" type=1F size=0008 fl=" + flags +
         "\n";
}

// Nav writes its latitude (feeding the universal latitude), Depth writes its depth (feeding the
// universal depth) in a unit nobody knows, Ctl reads then writes its set point; plus two
// configuration elements (one a key text) and a run duration. The element types of the records
// are not kept by the decoder: only names and accessor pairs make attributes here.
std::string FirstDirectory() {
  return Name("0001", "Nav") + Name("0002", "Depth") + Name("0003", "Ctl") +
         Element("0001", "Nav.latitude", "02") + Element("0002", "Depth.depth", "02") +
         Element("0003", "Config/Ctl.gain", "01") + Element("0004", "Ctl.setpoint", "02") +
         Element("0006", "Config/Ctl.keyText", "01") +
         Element("0007", "Ctl.mission:durationOfLastRun", "02") +
         Element("0010", "latitude", "04") + Element("0011", "depth", "04") +
         Accessor("0000", "0001", "0001", "0010", "degree", "01") +
         Accessor("0001", "0002", "0002", "0011", "no such unit", "01") +
         Accessor("0002", "0003", "0003", "3FFF", "none", "00") +
         Accessor("0003", "0003", "0004", "3FFF", "m", "00") +
         Accessor("0004", "0003", "0004", "3FFF", "m", "01") +
         Accessor("0005", "0003", "0006", "3FFF", "none", "01") +
         Accessor("0006", "0003", "0007", "3FFF", "s", "01");
}

// Another log: other codes, Depth.depth again (in another unit), a new element of Nav, and an
// attribute that is not listed because it is not the first input's.
std::string SecondDirectory() {
  return Name("0005", "Nav") + Name("0006", "Depth") + Element("0020", "Depth.depth", "02") +
         Element("0021", "Nav.heading", "02") + Element("0022", "Config/Nav.gain", "01") +
         Accessor("0000", "0006", "0020", "3FFF", "cm", "01") +
         Accessor("0001", "0005", "0021", "3FFF", "radian", "01") +
         Accessor("0002", "0005", "0022", "3FFF", "none", "01");
}

class VariableListTest : public ::testing::Test {
protected:
  void SetUp() override {
    Slate::ClearDirectory();
    LogQueue::FlushQueues(true);
  }
  void TearDown() override {
    Slate::ClearDirectory();
    LogQueue::FlushQueues(true);
  }

  // A plan for the inputs `inputs` (";"-separated names inside the scratch directory).
  RunPlan PlanFor(const std::vector<std::string>& inputs) {
    RunPlan plan;
    std::string joined;
    for (const std::string& input : inputs) {
      joined += (joined.empty() ? "" : ";") + dir_.file(input);
    }
    plan.inputFilenames = joined.c_str();
    plan.inputSet = true;
    plan.doCsv = true;
    plan.outputName = dir_.file("out.csv").c_str();
    plan.toOutput = true;
    plan.complete();
    return plan;
  }

  TempDir dir_;
  LogEngine printer_;  // drains the process-wide queue without printing anything
};

TEST_F(VariableListTest, ListsVariablesUniversalsUnitsAndAttributes) {
  ASSERT_TRUE(WriteFile(dir_.file("log.dir"), FirstDirectory()));
  RunPlan plan = PlanFor({"log"});
  VariableList::Build(plan, printer_);
  EXPECT_EQ((std::vector<std::string>{"Nav.latitude", "latitude", "Depth.depth", "depth"}),
            Texts(plan.varList));
  EXPECT_EQ((std::vector<std::string>{"degree", "degree", "none", "none"}), Texts(plan.unitList));
  EXPECT_EQ((std::vector<std::string>{"Config/Ctl.gain", "Ctl.setpoint"}), Texts(plan.attList));
  EXPECT_EQ(4, plan.varCount());
  EXPECT_EQ(2, plan.attCount());
  EXPECT_EQ(0, plan.approxCount);
  EXPECT_TRUE(plan.approxErrors.empty());
  // One input: the companion's directory stays for the conversion.
  EXPECT_TRUE(Slate::DirectoryRead_);
  EXPECT_NE(nullptr, Slate::GetDataAccess(6));
  EXPECT_TRUE(LogQueue::Instance().isEmpty());
}

TEST_F(VariableListTest, ParentsLimitElementsButNotUniversals) {
  ASSERT_TRUE(WriteFile(dir_.file("log.dir"), FirstDirectory()));
  RunPlan plan = PlanFor({"log"});
  plan.parentList.push("Depth");
  VariableList::Build(plan, printer_);
  EXPECT_EQ((std::vector<std::string>{"latitude", "Depth.depth", "depth"}), Texts(plan.varList));
  EXPECT_EQ((std::vector<std::string>{"degree", "none", "none"}), Texts(plan.unitList));
}

TEST_F(VariableListTest, SeveralInputsGiveTheUnionAndTheFirstInputsAttributes) {
  ASSERT_TRUE(WriteFile(dir_.file("a.dir"), FirstDirectory()));
  ASSERT_TRUE(WriteFile(dir_.file("b.dir"), SecondDirectory()));
  RunPlan plan = PlanFor({"a", "b"});
  VariableList::Build(plan, printer_);
  EXPECT_EQ((std::vector<std::string>{"Nav.latitude", "latitude", "Depth.depth", "depth",
                                      "Nav.heading"}),
            Texts(plan.varList));
  EXPECT_EQ((std::vector<std::string>{"degree", "degree", "none", "none", "radian"}),
            Texts(plan.unitList));
  EXPECT_EQ((std::vector<std::string>{"Config/Ctl.gain", "Ctl.setpoint"}), Texts(plan.attList));
  // Cleared after each input, so that the conversion reads each directory afresh.
  EXPECT_FALSE(Slate::DirectoryRead_);
  EXPECT_EQ(0, Slate::NextDataAccessCode_);
}

TEST_F(VariableListTest, WithoutCompanionTheInputItselfIsReadAndClearedAgain) {
  // The input log holds its own directory (a directory file is a log of directory records).
  ASSERT_TRUE(WriteFile(dir_.file("log"), FirstDirectory()));
  RunPlan plan = PlanFor({"log"});
  VariableList::Build(plan, printer_);
  EXPECT_EQ(4, plan.varCount());
  EXPECT_EQ(2, plan.attCount());
  // The conversion must meet the log's own directory records, so the slate forgets them here.
  EXPECT_FALSE(Slate::DirectoryRead_);
  EXPECT_EQ(nullptr, Slate::GetDataAccess(0));
}

TEST_F(VariableListTest, CompanionWithoutAccessorsFallsBackToTheInput) {
  ASSERT_TRUE(WriteFile(dir_.file("log.dir"), Name("0009", "Other")));
  ASSERT_TRUE(WriteFile(dir_.file("log"), SecondDirectory()));
  RunPlan plan = PlanFor({"log"});
  VariableList::Build(plan, printer_);
  EXPECT_EQ((std::vector<std::string>{"Depth.depth", "Nav.heading"}), Texts(plan.varList));
  EXPECT_EQ((std::vector<std::string>{"centimeter", "radian"}), Texts(plan.unitList));
}

TEST_F(VariableListTest, DirectoryOptionReadsTheCompanionAndTheInput) {
  // The companion knows an accessor of Nav that the log's own directory lacks.
  ASSERT_TRUE(WriteFile(dir_.file("log.dir"), Name("0001", "Nav") +
                                                  Element("0020", "Nav.speed", "02") +
                                                  Accessor("0007", "0001", "0020", "3FFF",
                                                           "m/s", "01")));
  ASSERT_TRUE(WriteFile(dir_.file("log"), FirstDirectory()));
  RunPlan plan = PlanFor({"log"});
  plan.doDir = true;
  VariableList::Build(plan, printer_);
  EXPECT_EQ((std::vector<std::string>{"Nav.latitude", "latitude", "Depth.depth", "depth",
                                      "Nav.speed"}),
            Texts(plan.varList));
  EXPECT_EQ((std::vector<std::string>{"Config/Ctl.gain", "Ctl.setpoint"}), Texts(plan.attList));
  // The directory dump is written from the slate, which therefore keeps the directory.
  EXPECT_TRUE(Slate::DirectoryRead_);
  EXPECT_NE(nullptr, Slate::GetDataAccess(7));
  EXPECT_NE(nullptr, Slate::GetDataAccess(2));
}

TEST_F(VariableListTest, InputWithoutDirectoryContributesNothing) {
  RunPlan plan = PlanFor({"missing", "also-missing"});
  VariableList::Build(plan, printer_);
  EXPECT_EQ(0, plan.varCount());
  EXPECT_EQ(0, plan.attCount());
  EXPECT_TRUE(plan.unitList.isEmpty());
}

TEST_F(VariableListTest, AccessCodeGapEndsTheReaderWriterPair) {
  // Ctl reads its set point under code 0 and writes it under code 2: code 1 has no record, so the
  // writer has no preceding reader and its element is a variable.
  ASSERT_TRUE(WriteFile(dir_.file("log.dir"),
                        Name("0003", "Ctl") + Element("0004", "Ctl.setpoint", "02") +
                            Accessor("0000", "0003", "0004", "3FFF", "m", "00") +
                            Accessor("0002", "0003", "0004", "3FFF", "m", "01")));
  RunPlan plan = PlanFor({"log"});
  VariableList::Build(plan, printer_);
  EXPECT_EQ((std::vector<std::string>{"Ctl.setpoint"}), Texts(plan.varList));
  EXPECT_EQ((std::vector<std::string>{"meter"}), Texts(plan.unitList));
  EXPECT_TRUE(plan.attList.isEmpty());
}

TEST_F(VariableListTest, ReaderOfAnotherOwnerDoesNotMakeAnAttribute) {
  ASSERT_TRUE(WriteFile(dir_.file("log.dir"),
                        Name("0003", "Ctl") + Name("0004", "Log") +
                            Element("0004", "Ctl.setpoint", "02") +
                            Accessor("0000", "0004", "0004", "3FFF", "m", "00") +
                            Accessor("0001", "0003", "0004", "3FFF", "m", "01")));
  RunPlan plan = PlanFor({"log"});
  VariableList::Build(plan, printer_);
  // The reader itself is listed first, as a variable (it is no attribute), then not again.
  EXPECT_EQ((std::vector<std::string>{"Ctl.setpoint"}), Texts(plan.varList));
  EXPECT_TRUE(plan.attList.isEmpty());
}

// Configuration and setting elements, which only a slate filled by the vehicle's own components
// types (the decoder keeps no element types), are attributes whatever their name.
TEST_F(VariableListTest, ConfigurationAndSettingElementsAreAttributes) {
  ElementURI gain(1, "Ctl", "gain", ElementURI::CONFIG_ELEMENT);
  ElementURI mode(2, "Ctl", "mode", ElementURI::SETTING_ELEMENT);
  ElementURI speed(3, "Ctl", "speed", ElementURI::DATA_ELEMENT);
  ASSERT_EQ(&gain, Slate::RegisterElementURI(&gain));
  ASSERT_EQ(&mode, Slate::RegisterElementURI(&mode));
  ASSERT_EQ(&speed, Slate::RegisterElementURI(&speed));
  for (unsigned short code = 0; code < 3; ++code) {
    ASSERT_NE(nullptr, Slate::RegisterDataAccess(new DataAccess(
                           7, static_cast<unsigned short>(code + 1), ElementURI::NO_CODE,
                           Str("m"), DOUBLE8, 8, DataAccessor::DATA_WRITER, code)));
  }
  RunPlan plan;
  VariableList::ListDirectory(plan, true);
  EXPECT_EQ((std::vector<std::string>{"Ctl.gain", "Ctl.mode"}), Texts(plan.attList));
  EXPECT_EQ((std::vector<std::string>{"Ctl.speed"}), Texts(plan.varList));
  EXPECT_EQ((std::vector<std::string>{"meter"}), Texts(plan.unitList));

  // Not the first input: no attributes, and names already listed are not listed again.
  VariableList::ListDirectory(plan, false);
  EXPECT_EQ(2, plan.attCount());
  EXPECT_EQ(1, plan.varCount());
  Slate::ClearDirectory();
}

}  // namespace
