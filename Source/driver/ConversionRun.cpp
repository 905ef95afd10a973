#include "driver/ConversionRun.h"

#include <cstdio>

#include "data/Slate.h"
#include "dispatch/SyslogRules.h"
#include "driver/DatedNames.h"
#include "driver/OutputKinds.h"
#include "driver/VariableList.h"
#include "format/BinaryLogReader.h"
#include "format/FileLogReader.h"
#include "format/LogReader.h"
#include "io/ZipEncoder.h"
#include "writers/FileLogWriter.h"
#include "writers/HasFilename.h"
#include "writers/TextLogWriter.h"

namespace {

const char* const FACILITY = "krovnal";
const char* const DIRECTORY_SUFFIX = ".dir";

// A decoder that reads nothing and reports one entry: a file reader over it returns from its first
// read() as soon as it holds an open file, which tells whether an input opens at all.
class OpenProbe : public LogReader {
public:
  unsigned read() override { return 1; }
};

// Whether the input, or a file of its numbered series (the same files the conversion would try),
// can be opened.
bool InputOpens(const Str& input) {
  FileLogReader reader(input, new OpenProbe);
  for (unsigned i = 0; i < FileLogReader::MAX_EMPTY_READS && !reader.valid(); ++i) reader.read();
  return reader.valid();
}

}  // namespace

bool ConversionRun::CanCarryOut(const RunPlan& plan, Str& refusal) {
  return OutputKinds::CanCarryOut(plan, refusal);
}

ConversionRun::ConversionRun(RunPlan& plan)
    : plan_(plan),
      stdOutStream_(stdout, false),
      syslogEngine_(LogQueue::Instance()),
      krovnalLogEngine_(krovnalQueue_),
      firstTime_(Timestamp::NOT_SET_TIME),
      lastTime_(Timestamp::NOT_SET_TIME),
      logger_(FACILITY),
      timeAdjust_(Timespan::ZERO_TIMESPAN),
      inputMissing_(false),
      outputUnnamed_(false) {}

ConversionRun::~ConversionRun() {
  krovnalLogEngine_.uninitialize();
  syslogEngine_.uninitialize();
}

ConversionRun::Result ConversionRun::run() {
  HasFilename::ClearAnyFailed();
  startMessagePrinter();
  prepareDirectory();
  createOutputs();
  collectFilenames();
  printMessages();
  timeAdjust_ = plan_.doLocalTime ? Timespan::INVALID_TIMESPAN : Timespan::ZERO_TIMESPAN;
  for (size_t i = 0; i < plan_.inputParts.size(); ++i) {
    if (i > 0) nextInput();
    convertInput(plan_.inputParts[i]);
  }
  krovnalLogEngine_.uninitialize();
  filenameWriters_.clear();
  printMessages();
  renameOutputs();
  finish();
  if (HasFilename::AnyFailed() || outputUnnamed_) return RUN_OUTPUT_FAILED;
  return inputMissing_ ? RUN_INPUT_MISSING : RUN_DONE;
}

void ConversionRun::startMessagePrinter() {
  syslogEngine_.addAssociation(
      new TextLogWriter(stdOutStream_, false),
      new SyslogSeverityRule(plan_.quiet ? Syslog::ERROR : Syslog::DEBUG, true));
}

void ConversionRun::printMessages() { syslogEngine_.processQueue(Timespan::ZERO_TIMESPAN); }

void ConversionRun::prepareDirectory() {
  if (plan_.varCount() == 0 && OutputKinds::NeedVariables(plan_)) {
    VariableList::Build(plan_, syslogEngine_);
  } else if (plan_.numInputs == 1) {
    if (!plan_.doDir) {
      Slate::ReadDirectory(plan_.inputFilenames + Str(DIRECTORY_SUFFIX));
    } else if (!Slate::DirectoryRead_) {
      Slate::ReadDirectory(plan_.inputFilenames);
    }
  }
}

void ConversionRun::createOutputs() {
  for (const RunPlan::PlannedOutput& planned : plan_.outputs) {
    // CanCarryOut refuses the plans that ask for an output without a writer yet.
    OutputKind::Factory create = OutputKinds::Of(planned.output).create;
    if (create != nullptr) create(*this, planned);
  }
}

RunPlan& ConversionRun::plan() { return plan_; }

FileLogWriter* ConversionRun::newFileWriter(const RunPlan::PlannedOutput& planned,
                                            LogWriter* format) {
  if (planned.toStdOut) return new FileLogWriter(stdout, format);
  checkNamed(planned);
  FileEncoder* encoder = planned.packed ? new ZipEncoder(RunPlan::PACKED_EXTENSION) : nullptr;
  return new FileLogWriter(planned.filename, format, false, encoder);
}

bool ConversionRun::checkNamed(const RunPlan::PlannedOutput& planned) {
  if (planned.toStdOut || planned.filename.length() > 0) return true;
  // An -o without a value names no file: the output cannot be made, which the run must say.
  logger_.syslog("Could not create output file: -o is not followed by a file name", Syslog::ERROR);
  outputUnnamed_ = true;
  return false;
}

void ConversionRun::associate(LogWriter* writer, Rule* rule) {
  krovnalLogEngine_.addAssociation(writer, rule);
}

void ConversionRun::registerFilename(HasFilename* file) { filenameWriters_.push_back(file); }

void ConversionRun::collectFilenames() {
  if (plan_.toStdOut) return;
  for (HasFilename* writer : filenameWriters_) {
    // A file that could not be created has nothing to rename.
    if (writer->getFilename().length() > 0 && !writer->hasFailed()) {
      filenames_.push_back(writer->getFilename());
    }
  }
}

void ConversionRun::convertInput(const Str& input) {
  if (!Slate::DirectoryRead_) {
    if (!plan_.doDir) Slate::ReadDirectory(input + Str(DIRECTORY_SUFFIX));
    if (!Slate::DirectoryRead_) Slate::ReadDirectory(input);
  }
  if (!plan_.doDirOnly) {
    logger_.syslog("Reading data from ", input.cStr(), Syslog::INFO);
    printMessages();
    readRecords(input);
  }
  if (!InputOpens(input)) {
    logger_.syslog("Could not open input ", input.cStr(), Syslog::ERROR);
    inputMissing_ = true;
  }
  printMessages();
}

void ConversionRun::nextInput() {
  krovnalLogEngine_.resetInputs();
  Slate::ClearDirectory();
}

void ConversionRun::readRecords(const Str& input) {
  BinaryLogReader* decoder =
      new BinaryLogReader(logger_, plan_.startTime, plan_.endTime, plan_.whileRunningName,
                          &krovnalLogEngine_, &syslogEngine_);
  decoder->setTimeAdjust(timeAdjust_);
  FileLogReader reader(input, decoder);
  reader.readToEnd();
  timeAdjust_ = decoder->getTimeAdjust();
  if (firstTime_ == Timestamp::NOT_SET_TIME) firstTime_ = decoder->getFirstTime();
  // An input that passed nothing leaves the span of the earlier ones as it is.
  if (decoder->getLastTime() != Timestamp::NOT_SET_TIME) lastTime_ = decoder->getLastTime();
}

void ConversionRun::renameOutputs() {
  if (firstTime_ == Timestamp::NOT_SET_TIME || !plan_.doDateInName) return;
  DatedNames names(logger_, plan_.outputName, plan_.inputFilenames, plan_.doSymlink);
  for (const Str& filename : filenames_) {
    names.rename(filename, firstTime_, lastTime_);
    printMessages();
  }
}

void ConversionRun::finish() {
  Slate::ClearDirectory();
  Slate::Uninitialize();
  printMessages();
  if (!plan_.quiet) {
    stdOutStream_.write("Krovnal done.\n", 14);
    stdOutStream_.flush();
  }
  syslogEngine_.uninitialize();
}
