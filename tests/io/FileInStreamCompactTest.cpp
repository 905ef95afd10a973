// The compact forms through a file: FileInStream reads a whole compact field in one operation of
// its own, which must decode, count and reach the end of the data exactly as the generic path
// (checked here with an in-memory stream over the same bytes) for every form and every cut.
// A closed stream keeps its counts and the target, even after a read of the same size.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "io/FileInStream.h"
#include "support/MemoryStreams.h"
#include "support/TempDir.h"

using testing_support::FromHex;
using testing_support::MemoryInStream;
using testing_support::MemoryOutStream;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

enum class Form { USHORT, LONG_LONG };

// The state of a stream after one compact read.
struct Outcome {
  long long value;
  size_t bytesRead;
  size_t total;
  bool eof;
};

Outcome ReadOne(InStream& in, Form form) {
  Outcome outcome{};
  if (form == Form::USHORT) {
    unsigned short value = 4321;  // stays when nothing arrives
    in.readUShortCompact(value);
    outcome.value = value;
  } else {
    long long value = -4321;
    in.readLongLongCompact(value);
    outcome.value = value;
  }
  outcome.bytesRead = in.bytesRead();
  outcome.total = in.getTotalBytesRead();
  outcome.eof = in.eof();
  return outcome;
}

void ExpectSame(const Outcome& file, const Outcome& memory) {
  EXPECT_EQ(file.value, memory.value);
  EXPECT_EQ(file.bytesRead, memory.bytesRead);
  EXPECT_EQ(file.total, memory.total);
  EXPECT_EQ(file.eof, memory.eof);
}

class FileInStreamCompactTest : public ::testing::Test {
protected:
  // Reads `forms` one after the other from `bytes` through a file and from memory.
  void expectSameReads(const std::string& bytes, const std::vector<Form>& forms) {
    ASSERT_TRUE(WriteFile(path_, bytes));
    FileInStream file(path_.c_str());
    MemoryInStream memory(bytes);
    for (size_t i = 0; i < forms.size(); ++i) {
      SCOPED_TRACE("field " + std::to_string(i));
      ExpectSame(ReadOne(file, forms[i]), ReadOne(memory, forms[i]));
    }
  }

  TempDir dir_;
  std::string path_ = dir_.file("compact.bin");
};

TEST_F(FileInStreamCompactTest, EveryFormInSequence) {
  MemoryOutStream out;
  std::vector<Form> forms;
  for (unsigned value : {0u, 127u, 128u, 16383u, 16384u, 65535u}) {
    out.writeUShortCompact(static_cast<unsigned short>(value));
    forms.push_back(Form::USHORT);
  }
  std::vector<long long> values = {std::numeric_limits<long long>::min(),
                                   std::numeric_limits<long long>::max()};
  for (int bits = 0; bits < 63; bits += 3) {
    for (long long value : {(1LL << bits) - 1, -(1LL << bits), 1LL << bits}) {
      values.push_back(value);
    }
  }
  for (long long value : values) {
    out.writeLongLongCompact(value);
    forms.push_back(Form::LONG_LONG);
  }
  forms.push_back(Form::LONG_LONG);  // at the end: nothing left
  forms.push_back(Form::USHORT);
  expectSameReads(out.bytes(), forms);
}

TEST_F(FileInStreamCompactTest, EveryCutOfEveryLength) {
  const char* fields[] = {"FE", "01 02", "03 FF FF", "7E", "01 01", "F7 FF FF 7F", "0F 00 00 00 01",
                          "7F FF FF FF FF FF FF 7F", "FF 00 00 00 00 00 00 80 00"};
  for (const char* field : fields) {
    const std::string bytes = FromHex(field);
    for (Form form : {Form::USHORT, Form::LONG_LONG}) {
      for (size_t length = 0; length <= bytes.size(); ++length) {
        SCOPED_TRACE(std::string(field) + " cut to " + std::to_string(length) +
                     (form == Form::USHORT ? " as unsigned short" : " as long long"));
        expectSameReads(bytes.substr(0, length), {form, form});
      }
    }
  }
}

// The file stream reads ahead in large blocks: fields and values that straddle a block's end,
// and values longer than a block, must come out as from memory; tell() gives the position of
// the bytes delivered, and a seek back reads the same bytes again.
TEST_F(FileInStreamCompactTest, ReadsAcrossReadAheadBlocks) {
  MemoryOutStream out;
  struct Step {
    int kind;  // 0: unsigned short, 1: long long, 2: raw bytes
    size_t size;
  };
  std::vector<Step> steps;
  uint64_t state = 12345;
  auto next = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return state >> 33;
  };
  while (out.bytes().size() < 300000) {
    const int kind = static_cast<int>(next() % 3);
    if (kind == 0) {
      out.writeUShortCompact(static_cast<unsigned short>(next()));
      steps.push_back({0, 0});
    } else if (kind == 1) {
      const long long value = static_cast<long long>(next() << (next() % 31)) - (1LL << 40);
      out.writeLongLongCompact(value);
      steps.push_back({1, 0});
    } else {
      // Mostly a value's few bytes, now and then a run longer than a read-ahead block.
      const size_t size = next() % 50 == 0 ? 70000 + next() % 1000 : next() % 20;
      out.write(std::string(size, static_cast<char>('a' + next() % 26)).data(), size);
      steps.push_back({2, size});
    }
  }
  ASSERT_TRUE(WriteFile(path_, out.bytes()));
  FileInStream file(path_.c_str());
  MemoryInStream memory(out.bytes());
  size_t position = 0;
  size_t halfway = 0;
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    if (steps[i].kind < 2) {
      const Form form = steps[i].kind == 0 ? Form::USHORT : Form::LONG_LONG;
      ExpectSame(ReadOne(file, form), ReadOne(memory, form));
    } else {
      std::string fromFile(steps[i].size, '\0');
      std::string fromMemory(steps[i].size, '\0');
      file.read(&fromFile[0], fromFile.size());
      memory.read(&fromMemory[0], fromMemory.size());
      EXPECT_EQ(fromFile, fromMemory);
      EXPECT_EQ(file.bytesRead(), memory.bytesRead());
      EXPECT_FALSE(file.eof());
    }
    position += file.bytesRead();
    ASSERT_EQ(file.tell(), position);
    if (i == steps.size() / 2) halfway = position;
  }
  EXPECT_FALSE(file.eof());  // every byte delivered, none asked for beyond
  char beyond = 0;
  file.read(&beyond, 1);
  EXPECT_EQ(file.bytesRead(), 0u);
  EXPECT_TRUE(file.eof());

  ASSERT_TRUE(file.seek(halfway));
  EXPECT_FALSE(file.eof());
  EXPECT_EQ(file.tell(), halfway);
  std::string rest(out.bytes().size() - halfway, '\0');
  file.read(&rest[0], rest.size());
  EXPECT_EQ(rest, out.bytes().substr(halfway));
}

TEST_F(FileInStreamCompactTest, ClosedStreamKeepsCountsAndTargets) {
  ASSERT_TRUE(WriteFile(path_, FromHex("02 7E 01 02 03 04")));
  FileInStream in(path_.c_str());
  unsigned short tag = 0;
  in.readUShortCompact(tag);
  ASSERT_EQ(tag, 1);
  in.close();
  // The last read delivered one byte, as much as each of these asks for first.
  unsigned short kept = 77;
  long long keptLong = 78;
  unsigned char keptChar = 79;
  in.readUShortCompact(kept).readLongLongCompact(keptLong).readChar(keptChar);
  EXPECT_EQ(kept, 77);
  EXPECT_EQ(keptLong, 78);
  EXPECT_EQ(keptChar, 79);
  EXPECT_EQ(in.bytesRead(), 1u);
  EXPECT_EQ(in.getTotalBytesRead(), 1u);
  EXPECT_TRUE(in.eof());
}

TEST(InStreamUnreadableTest, ReadOfTheLastReadSizeLeavesTheTarget) {
  MemoryInStream in(FromHex("01 02 03 04 05 06 07 08"));
  int first = 0;
  in.readInt(first);
  ASSERT_EQ(in.bytesRead(), 4u);
  in.setReadable(false);
  int kept = 5;
  float keptFloat = 2.5f;
  in.readInt(kept).readFloat(keptFloat);
  EXPECT_EQ(kept, 5);
  EXPECT_EQ(keptFloat, 2.5f);
  EXPECT_EQ(in.bytesRead(), 4u);  // the counts stay as they were
  EXPECT_EQ(in.getTotalBytesRead(), 4u);
}

}  // namespace
