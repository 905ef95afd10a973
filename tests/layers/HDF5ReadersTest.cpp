// Files of the HDF5 layer as other programs read them: h5dump reads the plain file, matdump reads
// the Matlab file with the classes its "MATLAB_class" attributes name, h5py reads both, and
// Octave, where it is installed, loads the Matlab file. A test skips, saying what to install, only
// when its reader is missing.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "data/DataValue.h"
#include "data/StrValue.h"
#include "layers/HDF5Dataset.h"
#include "layers/HDF5File.h"
#include "support/HDF5Tools.h"
#include "support/StdoutCapture.h"
#include "support/TempDir.h"
#include "units/Units.h"

using testing_support::CommandResult;
using testing_support::HDF5Tools;
using testing_support::StdoutCapture;
using testing_support::TempDir;

namespace {

// One variable at the root: its name, encoding, array shape and rows; the Matlab class it must
// load as and its size there (Matlab lists the dimensions in the opposite order).
struct Variable {
  const char* name;
  BinaryDataType type;
  BlobType blob;
  unsigned short m;
  std::vector<std::string> rows;  // numbers as text, or raw element bytes of an array row
  const char* matlabClass;
  const char* matlabSize;
};

std::string Bytes(std::initializer_list<int> bytes) {
  std::string text;
  for (int byte : bytes) text.push_back(static_cast<char>(byte));
  return text;
}

const std::vector<Variable>& Variables() {
  static const std::vector<Variable> variables = {
      {"v_double", DOUBLE8, NOT_BLOB, 0, {"1.5", "-2", "3"}, "mxDOUBLE_CLASS", "1x3"},
      {"v_single", FLOAT4, NOT_BLOB, 0, {"0.25", "8"}, "mxSINGLE_CLASS", "1x2"},
      {"v_uint8", UCHAR1, NOT_BLOB, 0, {"200"}, "mxUINT8_CLASS", "1x1"},
      {"v_int16", SHORT2, NOT_BLOB, 0, {"-300", "7"}, "mxINT16_CLASS", "1x2"},
      {"v_uint16", USHORT2, NOT_BLOB, 0, {"60000"}, "mxUINT16_CLASS", "1x1"},
      {"v_int32", INT4, NOT_BLOB, 0, {"-70000"}, "mxINT32_CLASS", "1x1"},
      {"a_int8", STRVALUE, BLOB_INT8, 2, {Bytes({0xFF, 0x02})}, "mxINT8_CLASS", "2x1"},
      {"a_uint32be",
       STRVALUE,
       BLOB_UINT32BE,
       2,
       {Bytes({0, 0, 1, 0, 0, 0, 0, 5})},
       "mxUINT32_CLASS",
       "2x1"},
      {"a_int64",
       STRVALUE,
       BLOB_INT64LE,
       1,
       {Bytes({0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
       "mxINT64_CLASS",
       "1x1"},
      {"a_uint64",
       STRVALUE,
       BLOB_UINT64LE,
       1,
       {Bytes({9, 0, 0, 0, 0, 0, 0, 0})},
       "mxUINT64_CLASS",
       "1x1"},
      {"v_cell", STRVALUE, NOT_BLOB, 0, {"alpha", "beta"}, "mxCELL_CLASS", "1x2"},
  };
  return variables;
}

bool IsText(const Variable& variable) {
  return variable.type == STRVALUE && variable.blob == NOT_BLOB;
}

// Writes the variables at the root, a struct "s" holding "value", "units" and "time" as the
// HDF5 writer makes them, and the text dataset "v_char".
void WriteFile(const std::string& path, bool matlab) {
  HDF5File file(Str(path.c_str()), matlab);
  ASSERT_TRUE(file.isCreated());
  for (const Variable& variable : Variables()) {
    HDF5Dataset* dataset =
        file.addDataset(Str(variable.name), variable.type, Units::COUNT, true, variable.blob,
                        variable.blob != NOT_BLOB ? 2 : 1, variable.m);
    if (IsText(variable)) continue;  // its rows follow the header, as the writer's do
    for (const std::string& row : variable.rows) {
      DataValue* holder = dataset->getDataValue();
      if (variable.type == STRVALUE) {
        static_cast<StrValue*>(holder)->setString(Str(row.data(), row.size()));
      } else {
        holder->setFrom(Units::COUNT, std::stod(row));
      }
      dataset->writeDataValue();
    }
  }
  HDF5Group* s = file.addGroup(Str("s"), true);
  HDF5Dataset* value = s->addDataset(Str("value"), FLOAT4, Units::METER, true, NOT_BLOB, 1);
  value->addAttribute("units", Str("m"));
  s->addScalarDataset(Str("units"), "m", 1, Units::NONE);
  HDF5Dataset* time = s->addDataset(Str("time"), DOUBLE8, Units::MATLAB_TIME, true, NOT_BLOB, 1);
  file.addScalarDataset(Str("v_char"), "hello", 5, Units::NONE);
  file.writeHeader();
  for (const Variable& variable : Variables()) {
    if (!IsText(variable)) continue;
    HDF5Dataset* dataset = file.findDataset(Str(variable.name));
    for (const std::string& row : variable.rows) {
      static_cast<StrValue*>(dataset->getDataValue())->setString(Str(row.c_str()));
      dataset->writeDataValue();
    }
  }
  value->getDataValue()->setFrom(Units::METER, 2.5);
  value->writeDataValue();
  time->getDataValue()->setFrom(Units::SECOND, 0.0);
  time->writeDataValue();
  TempDir printedDir;
  StdoutCapture printed(printedDir.file("stdout"));
  EXPECT_TRUE(file.finalize());
  printed.finish();
}

// The "whos" table of matdump: name -> (size, class).
std::map<std::string, std::pair<std::string, std::string>> Whos(const std::string& out) {
  std::map<std::string, std::pair<std::string, std::string>> table;
  std::istringstream lines(out);
  std::string name, size, bytes, matlabClass;
  std::string line;
  std::getline(lines, line);  // the heading
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    if (fields >> name >> size >> bytes >> matlabClass) table[name] = {size, matlabClass};
  }
  return table;
}

class HDF5ReadersTest : public ::testing::Test {
protected:
  void SetUp() override {
    WriteFile(h5(), false);
    WriteFile(mat(), true);
  }
  std::string h5() const { return dir_.file("tree.h5"); }
  std::string mat() const { return dir_.file("tree.mat"); }

  TempDir dir_;
};

TEST_F(HDF5ReadersTest, MatdumpReadsTheMatlabClasses) {
  const std::string matdump = HDF5Tools::Find("matdump");
  if (matdump.empty()) GTEST_SKIP() << "matdump not found: install the Debian package matio-tools";
  const CommandResult whos = HDF5Tools::Run(dir_.path(), matdump, {"-f", "whos", mat()});
  ASSERT_EQ(whos.status, 0) << whos.output;
  const auto table = Whos(whos.output);
  for (const Variable& variable : Variables()) {
    ASSERT_EQ(table.count(variable.name), 1u) << variable.name << " in\n" << whos.output;
    EXPECT_EQ(table.at(variable.name).second, variable.matlabClass) << variable.name;
    EXPECT_EQ(table.at(variable.name).first, variable.matlabSize) << variable.name;
  }
  EXPECT_EQ(table.at("s").second, "mxSTRUCT_CLASS");
  EXPECT_EQ(table.at("v_char"), std::make_pair(std::string("1x5"), std::string("mxCHAR_CLASS")));
  EXPECT_EQ(table.count("#refs#"), 0u);

  const CommandResult data =
      HDF5Tools::Run(dir_.path(), matdump, {"-d", mat(), "v_int16", "a_uint32be", "v_char"});
  ASSERT_EQ(data.status, 0) << data.output;
  EXPECT_NE(data.output.find("-300 7 \n"), std::string::npos) << data.output;
  EXPECT_NE(data.output.find("256 \n5 "), std::string::npos) << data.output;
  EXPECT_NE(data.output.find("hello"), std::string::npos) << data.output;

  const CommandResult cell = HDF5Tools::Run(dir_.path(), matdump, {"-d", mat(), "v_cell"});
  ASSERT_EQ(cell.status, 0) << cell.output;
  EXPECT_NE(cell.output.find("Class Type: Cell Array"), std::string::npos) << cell.output;
  EXPECT_NE(cell.output.find("alpha"), std::string::npos) << cell.output;
  EXPECT_NE(cell.output.find("beta"), std::string::npos) << cell.output;

  const CommandResult fields = HDF5Tools::Run(dir_.path(), matdump, {"-d", mat(), "s"});
  ASSERT_EQ(fields.status, 0) << fields.output;
  EXPECT_NE(fields.output.find("Fields[3]"), std::string::npos) << fields.output;
  EXPECT_NE(fields.output.find("719529"), std::string::npos) << fields.output;
}

TEST_F(HDF5ReadersTest, H5dumpReadsThePlainFile) {
  const std::string h5dump = HDF5Tools::Find("h5dump");
  if (h5dump.empty()) GTEST_SKIP() << "h5dump not found: install the Debian package hdf5-tools";
  const CommandResult dump = HDF5Tools::Run(dir_.path(), h5dump, {h5()});
  ASSERT_EQ(dump.status, 0) << dump.output;
  for (const char* part : {
           "DATASET \"v_int16\" {\n      DATATYPE  H5T_STD_I16LE\n"
           "      DATASPACE  SIMPLE { ( 2, 1 ) / ( H5S_UNLIMITED, 1 ) }\n"
           "      DATA {\n      (0,0): -300,\n      (1,0): 7\n",
           "DATASET \"a_uint32be\" {\n      DATATYPE  H5T_STD_U32BE\n"
           "      DATASPACE  SIMPLE { ( 1, 2 ) / ( H5S_UNLIMITED, 2 ) }\n"
           "      DATA {\n      (0,0): 256, 5\n",
           "ATTRIBUTE \"MATLAB_fields\" {\n         DATATYPE  H5T_VLEN { H5T_STD_I8LE}\n",
           "DATATYPE  H5T_REFERENCE { H5T_STD_REF_OBJECT }",
           "GROUP \"#refs#\"",
       }) {
    EXPECT_NE(dump.output.find(part), std::string::npos) << part << "\nin\n" << dump.output;
  }
  // The Matlab file is an HDF5 file behind its header.
  EXPECT_EQ(HDF5Tools::Run(dir_.path(), h5dump, {"-H", mat()}).status, 0);
}

// Prints, for every dataset of the file in name order, its path, type, shape and values (texts
// of referenced datasets for references) and its Matlab class.
const char H5PY_DUMP[] = R"(
import sys, h5py
f = h5py.File(sys.argv[1], 'r')
def text(d):
    return ''.join(chr(c) for c in d[()].flatten())
def show(name, obj):
    if not isinstance(obj, h5py.Dataset) or name.startswith('#refs#'):
        return
    data = obj[()]
    if obj.dtype == h5py.ref_dtype:
        values = [text(f[r]) for r in data.flatten()]
    else:
        values = [repr(v.item()) for v in data.flatten()]
    cls = obj.attrs.get('MATLAB_class', b'-').decode()
    print(name, obj.dtype.str, list(obj.shape), ' '.join(values), cls)
f.visititems(show)
)";

TEST_F(HDF5ReadersTest, H5pyReadsBothFiles) {
  if (HDF5Tools::PythonWithH5py().empty()) {
    GTEST_SKIP() << "no Python 3 with h5py: install the Debian package python3-h5py";
  }
  const std::string expected =
      "a_int64 <i8 [1, 1] -2 M:int64\n"
      "a_int8 |i1 [1, 2] -1 2 M:int8\n"
      "a_uint32be >u4 [1, 2] 256 5 M:uint32\n"
      "a_uint64 <u8 [1, 1] 9 M:uint64\n"
      "s/time <f8 [1, 1] 719529.0 M:double\n"
      "s/units <u2 [1, 1] 109 M:char\n"
      "s/value <f4 [1, 1] 2.5 M:single\n"
      "v_cell |O [2, 1] alpha beta M:cell\n"
      "v_char <u2 [5, 1] 104 101 108 108 111 M:char\n"
      "v_double <f8 [3, 1] 1.5 -2.0 3.0 M:double\n"
      "v_int16 <i2 [2, 1] -300 7 M:int16\n"
      "v_int32 <i4 [1, 1] -70000 M:int32\n"
      "v_single <f4 [2, 1] 0.25 8.0 M:single\n"
      "v_uint16 <u2 [1, 1] 60000 M:uint16\n"
      "v_uint8 |u1 [1, 1] 200 M:uint8\n";
  // The last word of each line is the Matlab class ("-" for none).
  auto classesMarked = [](const std::string& out, bool keepClasses) {
    std::string result;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
      const size_t at = line.rfind(' ');
      result += line.substr(0, at + 1) + "M:" + (keepClasses ? line.substr(at + 1) : "-") + "\n";
    }
    return result;
  };
  const CommandResult matlab = HDF5Tools::Python(dir_.path(), H5PY_DUMP, {mat()});
  ASSERT_EQ(matlab.status, 0) << matlab.output;
  EXPECT_EQ(classesMarked(matlab.output, true), expected);
  // The plain file holds the same values without the Matlab classes.
  const CommandResult plain = HDF5Tools::Python(dir_.path(), H5PY_DUMP, {h5()});
  ASSERT_EQ(plain.status, 0) << plain.output;
  EXPECT_EQ(classesMarked(plain.output, true), classesMarked(expected, false));
}

TEST_F(HDF5ReadersTest, OctaveLoadsTheMatlabFile) {
  if (HDF5Tools::Find("octave-cli").empty()) {
    GTEST_SKIP() << "octave-cli not found (optional): install the Debian package octave";
  }
  // Octave reads the file through its HDF5 loader: structs, numbers and integer classes, with
  // floating-point numbers as doubles.
  const CommandResult octave = HDF5Tools::Octave(
      dir_.path(),
      "load('" + mat() +
          "'); "
          "printf('%s %s %s %s %s\\n', class(v_int16), class(v_uint8), class(a_int8), "
          "class(v_int32), class(s)); "
          "printf('%g ', v_int16, v_double, a_uint32be, s.value, s.time); printf('\\n'); "
          "printf('%s ', fieldnames(s){:}); printf('\\n');");
  ASSERT_EQ(octave.status, 0) << octave.output;
  // Its warnings (it cannot read object references) come first.
  EXPECT_NE(octave.output.find("int16 uint8 int8 int32 struct\n"
                               "-300 7 1.5 -2 3 256 5 2.5 719529 \n"
                               "time units value \n"),
            std::string::npos)
      << octave.output;
}

}  // namespace
