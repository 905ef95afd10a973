#include "driver/ConversionRun.h"

#include <cstdio>

#include "data/Slate.h"
#include "format/BinaryLogReader.h"
#include "format/BinaryLogWriter.h"
#include "dispatch/CompositeRules.h"
#include "driver/DatedNames.h"
#include "format/DirectoryLogWriter.h"
#include "dispatch/EntryRules.h"
#include "format/EventEntry.h"
#include "format/FileLogReader.h"
#include "writers/FileLogWriter.h"
#include "writers/FilterLogWriter.h"
#include "format/LogEntry.h"
#include "format/LogReader.h"
#include "dispatch/SyslogRules.h"
#include "writers/TextLogWriter.h"
#include "driver/VariableList.h"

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

// The option of the first output of the plan that this version has no writer for, or null.
const char* UnavailableOption(const RunPlan& plan) {
  if (plan.doCsv) return "-c";
  if (plan.doHDF5 || plan.doMatlab) return plan.doMatlab ? "-m" : "-H";
  if (plan.doJson) return plan.doJsonFmt ? "-J" : "-j";
  if (plan.doKml || plan.doKmlSimple) return plan.doKmlSimple ? "-K" : "-k";
  if (plan.doNetCdfTable) return "-n";
  if (plan.doNetCdf) return "-N";
  return nullptr;
}

}  // namespace

bool ConversionRun::CanCarryOut(const RunPlan& plan, Str& refusal) {
  if (const char* option = UnavailableOption(plan)) {
    refusal = "Output option ";
    refusal << option << " is not available in this version.\n";
    return false;
  }
  // Of the outputs left, the text and binary ones thin their variables by approximation.
  if (plan.approxCount > 0 && (plan.doAsc || plan.doBin)) {
    refusal = "Approximation errors are not available in this version.\n";
    return false;
  }
  return true;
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
  FileLogWriter::ClearAnyFailed();
  startMessagePrinter();
  prepareDirectory();
  createOutputs();
  collectFilenames();
  printMessages();
  timeAdjust_ = plan_.doLocalTime ? Timespan::INVALID_TIMESPAN : Timespan::ZERO_TIMESPAN;
  for (const Str& input : plan_.inputParts) convertInput(input);
  krovnalLogEngine_.uninitialize();
  filenameWriters_.clear();
  printMessages();
  renameOutputs();
  finish();
  if (FileLogWriter::AnyFailed() || outputUnnamed_) return RUN_OUTPUT_FAILED;
  return inputMissing_ ? RUN_INPUT_MISSING : RUN_DONE;
}

void ConversionRun::startMessagePrinter() {
  syslogEngine_.addAssociation(
      new TextLogWriter(stdOutStream_, false),
      new SyslogSeverityRule(plan_.quiet ? Syslog::ERROR : Syslog::DEBUG, true));
}

void ConversionRun::printMessages() { syslogEngine_.processQueue(Timespan::ZERO_TIMESPAN); }

void ConversionRun::prepareDirectory() {
  const bool needsVariables = plan_.doCsv || plan_.doHDF5 || plan_.doJson || plan_.doMatlab ||
                              plan_.doNetCdf || plan_.doNetCdfTable;
  if (plan_.varCount() == 0 && needsVariables) {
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
    switch (planned.output) {
      case RunPlan::BIN_OUTPUT:
        addBinaryOutput(planned);
        break;
      case RunPlan::DIR_OUTPUT:
        addDirectoryOutput(planned);
        break;
      case RunPlan::SYSLOG_OUTPUT:
        addSyslogOutput(planned);
        break;
      case RunPlan::ASC_OUTPUT:
        addTextOutput(planned);
        break;
      default:
        // CanCarryOut refuses the plans that ask for the outputs without a writer yet.
        break;
    }
  }
}

void ConversionRun::addBinaryOutput(const RunPlan::PlannedOutput& planned) {
  FileLogWriter* file = newFileWriter(planned, new BinaryLogWriter(false, false));
  registerFilename(file);
  if (plan_.varCount() == 0) {
    krovnalLogEngine_.addAssociation(file, nullptr);
    return;
  }
  FilterLogWriter* filter = new FilterLogWriter(file, plan_.varCount(), plan_.varList.array(),
                                                plan_.unitList.array(), false);
  krovnalLogEngine_.addAssociation(filter, new NotRule(new TypeRule(LogEntry::SYSLOG_LOG_ENTRY)));
  // The filter passes data only; without the directory and the cycle starts, which carry the time
  // base, the file could not be read back.
  krovnalLogEngine_.addAssociation(
      file, new OrRule(new TypeRule(LogEntry::DIRECTORY_LOG_ENTRY),
                       new EventTypeRule(EventEntry::START_CYCLE)));
}

void ConversionRun::addDirectoryOutput(const RunPlan::PlannedOutput& planned) {
  // Not registered: the directory dump keeps its name.
  FileLogWriter* file = newFileWriter(planned, new DirectoryLogWriter(true));
  krovnalLogEngine_.addAssociation(file, new TypeRule(LogEntry::DIRECTORY_LOG_ENTRY));
}

void ConversionRun::addSyslogOutput(const RunPlan::PlannedOutput& planned) {
  FileLogWriter* file = newFileWriter(planned, new TextLogWriter(false));
  registerFilename(file);
  krovnalLogEngine_.addAssociation(file, new SyslogSeverityRule(plan_.syslogSeverity, true));
}

void ConversionRun::addTextOutput(const RunPlan::PlannedOutput& planned) {
  FileLogWriter* file = newFileWriter(planned, new TextLogWriter(false));
  registerFilename(file);
  if (plan_.varCount() == 0) {
    krovnalLogEngine_.addAssociation(file, nullptr);
    return;
  }
  FilterLogWriter* filter = new FilterLogWriter(file, plan_.varCount(), plan_.varList.array(),
                                                plan_.unitList.array(), true);
  krovnalLogEngine_.addAssociation(filter, new TypeRule(LogEntry::DATA_LOG_ENTRY));
}

FileLogWriter* ConversionRun::newFileWriter(const RunPlan::PlannedOutput& planned,
                                            LogWriter* format) {
  if (planned.toStdOut) return new FileLogWriter(stdout, format);
  if (planned.filename.length() == 0) {
    // An -o without a value names no file: the output cannot be made, which the run must say.
    logger_.syslog("Could not create output file: -o is not followed by a file name",
                   Syslog::ERROR);
    outputUnnamed_ = true;
  }
  return new FileLogWriter(planned.filename, format, false, nullptr);
}

void ConversionRun::registerFilename(FileLogWriter* writer) { filenameWriters_.push_back(writer); }

void ConversionRun::collectFilenames() {
  if (plan_.toStdOut) return;
  for (FileLogWriter* writer : filenameWriters_) {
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
  if (plan_.numInputs > 1) {
    krovnalLogEngine_.resetInputs();
    Slate::ClearDirectory();
  }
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
