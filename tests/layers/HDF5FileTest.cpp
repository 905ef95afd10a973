/*
 * Checks the file as a whole: how groups and datasets are found again, which attributes reach the
 * file, and how creation and finalizing treat existing, missing and temporary files. Most tests
 * build a small tree, call writeHeader() once the groups and attributes are in place, then
 * finalize() and read the result back with HDF5FileReader. A plain file is written under its final
 * name. A Matlab file is first written to a ".tmp" file, which finalize() turns into the final one
 * behind a 512-byte header.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "data/DataValue.h"
#include "layers/HDF5Dataset.h"
#include "layers/HDF5File.h"
#include "layers/HDF5Group.h"
#include "support/HDF5FileReader.h"
#include "support/StdoutCapture.h"
#include "support/TempDir.h"
#include "units/Units.h"

using testing_support::FileExists;
using testing_support::HDF5FileReader;
using testing_support::ReadFile;
using testing_support::StdoutCapture;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

using Names = std::vector<std::string>;

// Eight bytes without a zero among them, so the comparisons with a length of 8 cover the whole
// signature.
const char HDF5_SIGNATURE[] = "\x89HDF\r\n\x1a\n";

// A variable's group as the writer builds it: "value", "units" (a text) and "time", in that order.
HDF5Group* AddVariable(HDF5Group* parent, const char* name) {
  // The flag asks for struct metadata: such a group lists its members in MATLAB_fields, and in
  // Matlab mode it also gets the class "struct".
  HDF5Group* group = parent->addGroup(Str(name), true);
  HDF5Dataset* value = group->addDataset(Str("value"), FLOAT4, Units::METER, true, NOT_BLOB, 1);
  // An attribute on the dataset itself, separate from the dataset "units" that is added beside it.
  value->addAttribute("units", Str("m"));
  group->addScalarDataset(Str("units"), "m", 1, Units::NONE);
  group->addDataset(Str("time"), DOUBLE8, Units::MATLAB_TIME, true, NOT_BLOB, 1);
  return group;
}

// Finalizes a Matlab file, which says that it removes its temporary file.
bool Finalize(HDF5File& file) {
  TempDir printedDir;
  StdoutCapture printed(printedDir.file("stdout"));
  // The result is kept in a variable so that the capture ends before any check can print a failure
  // of its own.
  const bool finalized = file.finalize();
  EXPECT_EQ(printed.finish(), "Cleaning up temporary file...\n");
  return finalized;
}

class HDF5FileTest : public ::testing::Test {
protected:
  std::string path(const char* name = "test.h5") const { return dir_.file(name); }

  TempDir dir_;
};

TEST_F(HDF5FileTest, GroupsAreMadeOnceAndFoundByExactName) {
  HDF5File file(Str(path().c_str()), false);
  ASSERT_TRUE(file.isCreated());
  EXPECT_EQ(file.getCreateError(), 0);
  HDF5Group* comp = file.addGroup(Str("Comp"), true);
  ASSERT_NE(comp, nullptr);
  // A second request returns the same object, and its other arguments, here the metadata flag, may
  // differ from the first.
  EXPECT_EQ(file.addGroup(Str("Comp"), false), comp);
  EXPECT_EQ(file.findGroup(Str("Comp")), comp);
  // Neither another case nor a mere prefix of the name is a match.
  EXPECT_EQ(file.findGroup(Str("comp")), nullptr);
  EXPECT_EQ(file.findGroup(Str("Com")), nullptr);
  HDF5Dataset* value = comp->addDataset(Str("value"), DOUBLE8, Units::METER, true, NOT_BLOB, 1);
  // The name alone decides: the INT4 type and the missing compression of this call are ignored,
  // and the file holds F64LE at the end. A request for a scalar dataset under the same name finds
  // the old one as well.
  EXPECT_EQ(comp->addDataset(Str("value"), INT4, Units::METER, false, NOT_BLOB, 1), value);
  EXPECT_EQ(comp->addScalarDataset(Str("value"), "x", 1, Units::NONE), value);
  EXPECT_EQ(comp->findDataset(Str("value")), value);
  EXPECT_EQ(comp->findDataset(Str("time")), nullptr);
  EXPECT_EQ(comp->getParent(), &file);
  EXPECT_EQ(comp->getRoot(), &file);
  EXPECT_EQ(value->getRoot(), &file);
  EXPECT_FALSE(value->isMatlab());
  EXPECT_TRUE(file.finalize());

  HDF5FileReader reader(path());
  EXPECT_TRUE(reader.isGroup("/Comp"));
  EXPECT_EQ(reader.members("/Comp"), Names{"value"});
  EXPECT_EQ(reader.typeName("/Comp/value"), "F64LE");
}

TEST_F(HDF5FileTest, MatlabStructsListTheirFieldsInCreationOrder) {
  HDF5File file(Str(path().c_str()), true);
  EXPECT_TRUE(file.isMatlab());
  HDF5Group* comp = file.addGroup(Str("Comp"), true);
  AddVariable(comp, "temp");
  HDF5Group* plain = file.addGroup(Str("plain"), false);
  plain->addDataset(Str("x"), DOUBLE8, Units::METER, true, NOT_BLOB, 1);
  file.addAttribute("Conventions", Str("CF-1.4"));
  // Written once all members exist, since the field lists are made from them.
  EXPECT_TRUE(file.writeHeader());
  EXPECT_TRUE(Finalize(file));

  HDF5FileReader reader(path());
  EXPECT_EQ(reader.textAttribute("/Comp", "MATLAB_class"), "struct");
  EXPECT_EQ(reader.textAttribute("/Comp/temp", "MATLAB_class"), "struct");
  EXPECT_EQ(reader.namesAttribute("/Comp", "MATLAB_fields"), Names{"temp"});
  // This is the order of creation; sorted by name it would be time, units, value.
  EXPECT_EQ(reader.namesAttribute("/Comp/temp", "MATLAB_fields"),
            (Names{"value", "units", "time"}));
  EXPECT_EQ(reader.textAttribute("/Comp/temp/value", "MATLAB_class"), "single");
  EXPECT_EQ(reader.textAttribute("/Comp/temp/value", "units"), "m");
  EXPECT_EQ(reader.textAttribute("/Comp/temp/units", "MATLAB_class"), "char");
  EXPECT_EQ(reader.textAttribute("/Comp/temp/time", "MATLAB_class"), "double");
  // Neither the root nor a group without metadata is a struct.
  EXPECT_EQ(reader.attributes("/"), Names{"Conventions"});
  EXPECT_EQ(reader.attributes("/plain"), Names{});
}

TEST_F(HDF5FileTest, PlainFilesListFieldsButCarryNoMatlabClasses) {
  HDF5File file(Str(path().c_str()), false);
  AddVariable(file.addGroup(Str("Comp"), true), "temp");
  EXPECT_TRUE(file.writeHeader());
  EXPECT_TRUE(file.finalize());
  HDF5FileReader reader(path());
  // The field list depends on the group's metadata flag and not on Matlab mode, whereas the
  // MATLAB_class attributes appear in Matlab files only.
  EXPECT_EQ(reader.namesAttribute("/Comp/temp", "MATLAB_fields"),
            (Names{"value", "units", "time"}));
  EXPECT_EQ(reader.attributes("/Comp"), Names{"MATLAB_fields"});
  EXPECT_EQ(reader.attributes("/Comp/temp/value"), Names{"units"});
  EXPECT_EQ(reader.attributes("/Comp/temp/units"), Names{});
}

TEST_F(HDF5FileTest, TextAttributesAreNullTerminatedStringsOfTheTextsLength) {
  HDF5File file(Str(path().c_str()), true);
  file.addAttribute("CF:featureType", Str("trajectory"));
  HDF5Group* group = file.addGroup(Str("g"), false);
  group->addAttribute("empty", Str(""));
  group->addAttribute("number", 300);
  EXPECT_TRUE(file.writeHeader());
  EXPECT_TRUE(Finalize(file));
  HDF5FileReader reader(path());
  // The declared size is the length of the text, 10 for "trajectory", with no extra byte for the
  // terminator that the type's padding mode mentions.
  EXPECT_EQ(reader.textAttributeType("/", "CF:featureType"), "S10 NULLTERM scalar");
  EXPECT_EQ(reader.textAttribute("/", "CF:featureType"), "trajectory");
  EXPECT_EQ(reader.textAttributeType("/g", "empty"), "S1 NULLTERM scalar");
  EXPECT_EQ(reader.textAttribute("/g", "empty"), std::string(1, '\0'));
  // Integer attributes are one byte: 300 keeps its low byte.
  EXPECT_EQ(reader.attributeSize("/g", "number"), 1u);
  // 300 is 256 + 44, and 44 is what fits into the byte.
  EXPECT_EQ(reader.intAttribute("/g", "number"), 44);
}

TEST_F(HDF5FileTest, AttributesAddedAfterAHeaderWaitForTheNextOne) {
  HDF5File file(Str(path().c_str()), false);
  file.addAttribute("first", Str("1"));
  EXPECT_TRUE(file.writeHeader());
  file.addAttribute("second", Str("2"));
  // Written or not, the attribute exists from its creation on; only its value waits.
  HDF5File* root = &file;
  // The header may be written more than once: this second call stores the value of "second" and
  // leaves "first" as it was.
  EXPECT_TRUE(root->writeHeader());
  EXPECT_TRUE(file.finalize());
  HDF5FileReader reader(path());
  EXPECT_EQ(reader.textAttribute("/", "first"), "1");
  EXPECT_EQ(reader.textAttribute("/", "second"), "2");
}

TEST_F(HDF5FileTest, CreationReplacesAnExistingFile) {
  ASSERT_TRUE(WriteFile(path(), "old bytes"));
  HDF5File file(Str(path().c_str()), false);
  EXPECT_TRUE(file.isCreated());
  // A plain file needs no temporary one, so the name reported is that of the file itself.
  EXPECT_EQ(file.getTempFilename(), Str(path().c_str()));
  EXPECT_TRUE(file.finalize());
  EXPECT_EQ(ReadFile(path()).compare(0, 8, HDF5_SIGNATURE), 0);
}

TEST_F(HDF5FileTest, FileThatCannotBeCreatedReportsWhy) {
  const std::string missing = dir_.file("no/such/dir/test.h5");
  HDF5File file(Str(missing.c_str()), false);
  EXPECT_FALSE(file.isCreated());
  // The parent directory is missing, hence ENOENT. The object can still be used after the failure:
  // finalize() returns false, and no temporary file counts as kept.
  EXPECT_EQ(file.getCreateError(), ENOENT);
  EXPECT_FALSE(file.finalize());
  EXPECT_FALSE(file.keptTemporaryFile());
  EXPECT_TRUE(HDF5File::LibraryHasInterface());
}

TEST_F(HDF5FileTest, MatlabFileIsTheHeaderFollowedByTheHDF5Data) {
  const std::string final = path("test.mat");
  const std::string temporary = final + ".tmp";
  ASSERT_TRUE(WriteFile(final, "old"));
  // Leftovers under both names, to show that neither gets in the way of a new file.
  ASSERT_TRUE(WriteFile(temporary, "older"));
  {
    HDF5File file(Str(final.c_str()), true);
    EXPECT_EQ(file.getTempFilename(), Str(temporary.c_str()));
    // The old file disappears as soon as the new one is created, not only when it is finished.
    EXPECT_FALSE(FileExists(final));
    AddVariable(file.addGroup(Str("Comp"), true), "temp");
    EXPECT_TRUE(file.writeHeader());
    EXPECT_TRUE(FileExists(temporary));
    // The block ends after this so that the file object is destroyed before the results are
    // examined.
    EXPECT_TRUE(Finalize(file));
    EXPECT_FALSE(file.keptTemporaryFile());
  }
  EXPECT_FALSE(FileExists(temporary));
  const std::string bytes = ReadFile(final);
  // Long enough for the 512-byte header and the 8 signature bytes that must follow it.
  ASSERT_GT(bytes.size(), 520u);
  // The 51 characters end just before the creation date, which changes from run to run.
  EXPECT_EQ(bytes.compare(0, 51, "MATLAB 7.3 MAT-file, Platform: GLNX86, Created on: "), 0);
  // The last four bytes of the 128-byte MAT-file header: the version 0x0200 with its low byte
  // first, then the mark "IM" for little-endian data.
  EXPECT_EQ(bytes.substr(124, 4), std::string("\x00\x02IM", 4));
  EXPECT_EQ(bytes.compare(512, 8, HDF5_SIGNATURE), 0);
  // The HDF5 library also looks for its signature at offset 512, so the final file opens directly,
  // header and all.
  HDF5FileReader reader(final);
  EXPECT_TRUE(reader.isGroup("/Comp/temp"));
}

TEST_F(HDF5FileTest, TemporaryFileIsKeptWhenTheMatlabFileCannotBeMade) {
  const std::string final = path("test.mat");
  HDF5File file(Str(final.c_str()), true);
  HDF5Dataset* value =
      AddVariable(file.addGroup(Str("Comp"), true), "temp")->findDataset(Str("value"));
  EXPECT_TRUE(file.writeHeader());
  value->getDataValue()->setFrom(Units::METER, 2.0);
  // The value goes in before finalize() fails, so the temporary file is the only place where it
  // can survive.
  value->writeDataValue();
  // A directory where the final file should go cannot be opened for writing.
  ASSERT_EQ(::mkdir(final.c_str(), 0755), 0);
  TempDir printedDir;
  // Captured by hand, because the Finalize helper expects the cleanup message and here the
  // temporary file must not be cleaned up.
  StdoutCapture printed(printedDir.file("stdout"));
  const bool finalized = file.finalize();
  const std::string message = printed.finish();
  EXPECT_FALSE(finalized);
  EXPECT_TRUE(file.keptTemporaryFile());
  // Error 21 is EISDIR on Linux, the result of opening the directory for writing.
  EXPECT_EQ(message, "Error creating Matlab header in file " + final +
                         " due to error 21: Is a directory.\n");
  // The temporary file is a complete HDF5 file without the Matlab header, so the data can be read
  // from it as it stands.
  HDF5FileReader reader(final + ".tmp");
  EXPECT_EQ(reader.doubles("/Comp/temp/value"), std::vector<double>{2.0});
}

}  // namespace
