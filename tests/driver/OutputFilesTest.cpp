// The output files of a run from creation to their final names: held past the output engine,
// closed, and given ".partial" names when they are incomplete.
#include "driver/OutputFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dispatch/LogQueue.h"
#include "dispatch/Logger.h"
#include "support/QueuedMessages.h"
#include "support/RecordingLogWriter.h"
#include "support/TempDir.h"
#include "writers/FileLogWriter.h"
#include "writers/HasFilename.h"

namespace {

using testing_support::DrainMessages;
using testing_support::FileExists;
using testing_support::ReadFile;
using testing_support::RecordingLogWriter;
using testing_support::TempDir;
using testing_support::WriteFile;

// A writer that owns a named file the test makes, and fails when told to.
class OwnFileWriter : public RecordingLogWriter, public HasFilename {
public:
  // The counter goes to the base class, through which the tests see when the writer is destroyed,
  // so it has to outlive the writer.
  OwnFileWriter(const std::string& name, int* deletions) : RecordingLogWriter(deletions),
                                                           name_(name.c_str()) {}
  const Str& getFilename() const override { return name_; }
  bool hasFailed() const override { return failed; }

  // The moment it is set decides its meaning: before collectNames() the file counts as never
  // created, afterwards as created but cut short.
  bool failed = false;

private:
  Str name_;
};

std::vector<std::string> Texts(const std::vector<Str>& names) {
  std::vector<std::string> texts;
  for (const Str& name : names) texts.push_back(name.cStr());
  return texts;
}

class OutputFilesTest : public ::testing::Test {
protected:
  // The message queues are static and shared, so they are emptied on both sides of a test.
  // Messages left by another test would otherwise turn up in DrainMessages().
  void SetUp() override { LogQueue::FlushQueues(true); }
  void TearDown() override { LogQueue::FlushQueues(true); }

  // A writer over the file `name`, which is made with `bytes`, held by the test as an
  // association would hold it.
  OwnFileWriter* own(const std::string& name, const std::string& bytes = "data") {
    // An expectation and not an assertion, since a fatal assertion cannot be used in a function
    // that returns a value.
    EXPECT_TRUE(WriteFile(dir_.file(name), bytes));
    OwnFileWriter* writer = new OwnFileWriter(dir_.file(name), &deletions_);
    // This is the test's own hold on the writer. Each writer from own() therefore needs one
    // LogWriter::Release() in the test, or it is never deleted.
    writer->addParent();
    return writer;
  }

  TempDir dir_;
  Logger logger_{"krovnal"};
  int deletions_ = 0;
};

TEST_F(OutputFilesTest, WritersOutliveTheirOtherHoldersUntilClosed) {
  OutputFiles files(logger_);
  OwnFileWriter* writer = own("a.asc");
  files.add(writer, true);
  files.add(writer, false);  // once only; still dated
  // Gives up the test's hold. The count stays at 0 because the list still holds the writer.
  LogWriter::Release(writer);
  EXPECT_EQ(0, deletions_);
  // Names are taken while the writers exist: close() drops the last hold and deletes them, and
  // datedNames() is still asked afterwards.
  files.collectNames();
  files.close();
  EXPECT_EQ(1, deletions_);
  EXPECT_EQ((std::vector<std::string>{dir_.file("a.asc")}), Texts(files.datedNames()));
}

TEST_F(OutputFilesTest, FailedFilesGetTheirIncompleteNameAndNoDates) {
  OutputFiles files(logger_);
  OwnFileWriter* good = own("good.asc");
  OwnFileWriter* bad = own("bad.asc", "cut sh");
  OwnFileWriter* undated = own("dump.dir");
  files.add(good, true);
  files.add(bad, true);
  files.add(undated, false);
  files.collectNames();
  // Set after collectNames(), so the file is known to be the run's own and may be renamed. Before
  // that call the same flag would protect it.
  bad->failed = true;  // a write fails while reading
  LogWriter::Release(good);
  LogWriter::Release(bad);
  LogWriter::Release(undated);
  files.close();
  files.markIncomplete(false);
  // bad.asc is missing because it failed, dump.dir because it was added as undated.
  EXPECT_EQ((std::vector<std::string>{dir_.file("good.asc")}), Texts(files.datedNames()));
  EXPECT_FALSE(FileExists(dir_.file("bad.asc")));
  EXPECT_EQ("cut sh", ReadFile(dir_.file("bad.asc.partial")));
  EXPECT_TRUE(FileExists(dir_.file("good.asc")));
  EXPECT_TRUE(FileExists(dir_.file("dump.dir")));
  EXPECT_EQ((std::vector<std::string>{"Output file " + dir_.file("bad.asc") +
                                      " is incomplete: kept as " + dir_.file("bad.asc.partial")}),
            DrainMessages());
}

TEST_F(OutputFilesTest, AfterAnInterruptionEveryFileIsIncomplete) {
  OutputFiles files(logger_);
  OwnFileWriter* asc = own("run.asc");
  OwnFileWriter* dump = own("run.dir");
  files.add(asc, true);
  files.add(dump, false);
  files.collectNames();
  LogWriter::Release(asc);
  LogWriter::Release(dump);
  files.close();
  // With true, files whose writers never failed are renamed as well, dated or not, and each gives
  // one message.
  files.markIncomplete(true);
  EXPECT_TRUE(FileExists(dir_.file("run.asc.partial")));
  EXPECT_TRUE(FileExists(dir_.file("run.dir.partial")));
  EXPECT_FALSE(FileExists(dir_.file("run.asc")));
  EXPECT_EQ(2u, DrainMessages().size());
}

TEST_F(OutputFilesTest, FilesThatWereNeverCreatedOrAreNoRegularFilesKeepTheirNames) {
  OutputFiles files(logger_);
  // Its creation failed: what lies under its name belongs to somebody else.
  OwnFileWriter* notCreated = own("theirs.asc", "not ours");
  notCreated->failed = true;
  // Made directly, since own() would first write test data to the name.
  OwnFileWriter* device = new OwnFileWriter("/dev/null", &deletions_);
  device->addParent();
  files.add(notCreated, true);
  files.add(device, true);
  files.collectNames();
  // The device fails only after its name was collected, so being no regular file is all that keeps
  // it from being renamed.
  device->failed = true;
  LogWriter::Release(notCreated);
  LogWriter::Release(device);
  files.close();
  files.markIncomplete(true);
  EXPECT_EQ("not ours", ReadFile(dir_.file("theirs.asc")));
  EXPECT_FALSE(FileExists(dir_.file("theirs.asc.partial")));
  EXPECT_TRUE(FileExists("/dev/null"));
  EXPECT_TRUE(files.datedNames().empty());
  EXPECT_TRUE(DrainMessages().empty());
}

TEST_F(OutputFilesTest, FileWritersAreClosedWithTheirFooter) {
  OutputFiles files(logger_);
  RecordingLogWriter* inner = new RecordingLogWriter();
  inner->footer = "end\n";
  FileLogWriter* file = new FileLogWriter(Str(dir_.file("out.log").c_str()), inner);
  file->addParent();  // the association
  files.add(file, true);
  files.collectNames();
  LogWriter::Release(file);  // the engine lets go: the file stays open
  // The file exists by now but is empty: the footer is written when the list closes the writer,
  // not when the engine lets go.
  EXPECT_EQ("", ReadFile(dir_.file("out.log")));
  files.close();
  EXPECT_EQ("end\n", ReadFile(dir_.file("out.log")));
  EXPECT_EQ((std::vector<std::string>{dir_.file("out.log")}), Texts(files.datedNames()));
}

TEST_F(OutputFilesTest, WritersStillHeldAreReleasedWithTheList) {
  {
    OutputFiles files(logger_);
    OwnFileWriter* writer = own("a.asc");
    files.add(writer, true);
    LogWriter::Release(writer);
  }
  // Exactly 1: the writer is neither leaked nor released twice.
  EXPECT_EQ(1, deletions_);
}

}  // namespace
