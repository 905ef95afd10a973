#include "driver/ConversionRun.h"

#include <cstdio>

#include "data/Slate.h"
#include "dispatch/SyslogRules.h"
#include "driver/DatedNames.h"
#include "driver/InputFiles.h"
#include "driver/InputGuard.h"
#include "driver/OutputKinds.h"
#include "driver/RepeatLimitLogWriter.h"
#include "driver/VariableList.h"
#include "format/BinaryLogReader.h"
#include "format/FileLogReader.h"
#include "io/ZipEncoder.h"
#include "utils/MessageStream.h"
#include "writers/FileLogWriter.h"
#include "writers/HasFilename.h"
#include "writers/TextLogWriter.h"

namespace {

const char* const FACILITY = "krovnal";
const char* const DIRECTORY_SUFFIX = ".dir";

// Machine-read output on standard output must hold that output alone.
bool MessagesOnStandardError(const RunPlan& plan) {
  for (const RunPlan::PlannedOutput& planned : plan.outputs) {
    if (planned.toStdOut) return true;
  }
  return false;
}

bool AnyInputOpens(const std::vector<Str>& inputs) {
  for (const Str& input : inputs) {
    if (InputFiles(input).opens()) return true;
  }
  return false;
}

}  // namespace

bool ConversionRun::CanCarryOut(const RunPlan& plan, Str& refusal) {
  return OutputKinds::CanCarryOut(plan, refusal);
}

ConversionRun::ConversionRun(RunPlan& plan)
    : plan_(plan),
      messageStream_(MessagesOnStandardError(plan) ? stderr : stdout, false),
      syslogEngine_(LogQueue::Instance()),
      messageLimit_(nullptr),
      krovnalLogEngine_(krovnalQueue_),
      firstTime_(Timestamp::NOT_SET_TIME),
      lastTime_(Timestamp::NOT_SET_TIME),
      logger_(FACILITY),
      outputFiles_(logger_),
      timeAdjust_(Timespan::ZERO_TIMESPAN),
      inputTimeBase_(Timestamp::NOT_SET_TIME),
      inputMissing_(false),
      outputRefused_(false),
      outputsCreated_(false),
      dumpInputOpened_(false),
      dumpWriter_(nullptr) {
  // The lines writers and layers print themselves follow the run's messages.
  MessageStream::Set(MessagesOnStandardError(plan) ? stderr : nullptr);
}

ConversionRun::~ConversionRun() {
  krovnalLogEngine_.uninitialize();
  syslogEngine_.uninitialize();
  MessageStream::Set(nullptr);
}

ConversionRun::Result ConversionRun::run() {
  HasFilename::ClearAnyFailed();
  startMessagePrinter();
  // Taken before anything is created, so that no output is mistaken for an input.
  guard_.reset(new InputGuard(plan_.inputParts));
  const bool anyInputOpens = AnyInputOpens(plan_.inputParts);
  InputFiles::File companion;
  const bool hadCompanion =
      InputFiles::Find(plan_.inputFilenames + Str(DIRECTORY_SUFFIX), companion) && companion.regular;
  prepareDirectory();
  // Without any input that opens, an output would only replace an earlier one with nothing.
  if (anyInputOpens && !stop_.requested()) createOutputs();
  startConversionAfresh(hadCompanion);
  outputFiles_.collectNames();
  printMessages();
  timeAdjust_ = plan_.doLocalTime ? Timespan::INVALID_TIMESPAN : Timespan::ZERO_TIMESPAN;
  for (size_t i = 0; i < plan_.inputParts.size(); ++i) {
    if (stop_.requested()) break;
    if (i > 0) nextInput();
    convertInput(plan_.inputParts[i]);
  }
  krovnalLogEngine_.uninitialize();
  outputFiles_.close();
  printMessages();
  settleOutputs();
  reportDamage();
  finish();
  return result();
}

void ConversionRun::startMessagePrinter() {
  messageLimit_ = new RepeatLimitLogWriter(new TextLogWriter(messageStream_, false));
  syslogEngine_.addAssociation(
      messageLimit_, new SyslogSeverityRule(plan_.quiet ? Syslog::ERROR : Syslog::DEBUG, true));
}

void ConversionRun::printMessages() { syslogEngine_.processQueue(Timespan::ZERO_TIMESPAN); }

void ConversionRun::prepareDirectory() {
  messageLimit_->startInput();
  if (plan_.varCount() == 0 && OutputKinds::NeedVariables(plan_)) {
    VariableList::Build(plan_, syslogEngine_);
  } else if (plan_.numInputs == 1) {
    if (!plan_.doDir) {
      Slate::ReadDirectory(plan_.inputFilenames + Str(DIRECTORY_SUFFIX));
    } else if (!Slate::DirectoryRead_) {
      readDirectoryForDump(plan_.inputParts[0]);
    }
  }
  printMessages();
  reportLeftOutMessages(plan_.numInputs == 1 ? Str("the directory of ") + plan_.inputParts[0]
                                             : Str("the directories of the inputs"));
}

void ConversionRun::readDirectoryForDump(const Str& input) {
  const Str companion = input + Str(DIRECTORY_SUFFIX);
  InputFiles::File file;
  if (InputFiles::Find(companion, file) && file.regular) Slate::ReadDirectory(companion);
  if (plan_.doDirOnly) {
    dumpInputOpened_ = readDirectoryOfInput(input);
  } else if (InputFiles(input).rereadable()) {
    Slate::ReadDirectory(input);  // an input read only once is left to the conversion
  }
}

bool ConversionRun::readDirectoryOfInput(const Str& input) {
  const Str noComponent;
  FileLogReader reader(input, new DamageCountingReader(
                                  new BinaryLogReader(Slate::GetLogger(), Timestamp::NOT_SET_TIME,
                                                      Timestamp::NOT_SET_TIME, noComponent,
                                                      nullptr, nullptr),
                                  skipped_));
  bool opened = reader.valid();
  for (unsigned empty = 0; empty < FileLogReader::MAX_EMPTY_READS && !stop_.requested();) {
    empty = reader.read() > 0 ? 0 : empty + 1;
    opened = opened || reader.valid();
  }
  Slate::DirectoryRead_ = true;
  return opened;
}

void ConversionRun::reportLeftOutMessages(const Str& reading) {
  const unsigned leftOut = messageLimit_->finishInput();
  if (leftOut == 0) return;
  Str message("Left out ");
  message << size_t(leftOut) << " repeated messages while reading " << reading;
  logger_.syslog(message, messageLimit_->leftOutSeverity());
  printMessages();
}

void ConversionRun::startConversionAfresh(bool hadCompanion) {
  if (!plan_.doDir || plan_.doDirOnly) return;
  // The dump wrote the whole directory when it was opened and needs nothing more; the conversion
  // starts from the slate a run without the dump starts from, so that its records (directory
  // records and repeated values alike) come out as they would without it. A companion made by
  // the dump itself is not that slate (and is still being written).
  if (dumpWriter_ != nullptr) dumpWriter_->deactivate();
  Slate::ClearDirectory();
  if (hadCompanion) Slate::ReadDirectory(plan_.inputFilenames + Str(DIRECTORY_SUFFIX));
  Slate::DirectoryRead_ = true;  // as after reading a companion, found or not
}

void ConversionRun::createOutputs() {
  for (const RunPlan::PlannedOutput& planned : plan_.outputs) {
    // CanCarryOut refuses the plans that ask for an output without a writer yet.
    OutputKind::Factory create = OutputKinds::Of(planned.output).create;
    if (create != nullptr) create(*this, planned);
  }
  outputsCreated_ = true;
}

RunPlan& ConversionRun::plan() { return plan_; }

FileLogWriter* ConversionRun::newFileWriter(const RunPlan::PlannedOutput& planned,
                                            LogWriter* format) {
  FileLogWriter* file = nullptr;
  if (!checkNamed(planned)) {
    file = new FileLogWriter(Str(), format);  // writes nowhere
  } else if (planned.toStdOut) {
    file = new FileLogWriter(stdout, format);
  } else {
    FileEncoder* encoder = planned.packed ? new ZipEncoder(RunPlan::PACKED_EXTENSION) : nullptr;
    file = new FileLogWriter(planned.filename, format, false, encoder);
  }
  if (planned.output == RunPlan::DIR_OUTPUT && file->valid()) dumpWriter_ = file;
  outputFiles_.add(file, false);
  return file;
}

bool ConversionRun::checkNamed(const RunPlan::PlannedOutput& planned) {
  if (!planned.toStdOut && planned.filename.length() == 0) {
    // An -o without a value names no file: the output cannot be made, which the run must say.
    refuseOutput(planned, "-o is not followed by a file name");
    return false;
  }
  Str reason;
  if (planned.output == RunPlan::DIR_OUTPUT && !plan_.doDirOnly &&
      !InputFiles(plan_.inputParts[0]).rereadable()) {
    // Beside other outputs the dump is written from a directory pass ahead of the conversion.
    reason << "the input " << plan_.inputParts[0]
           << " can be read only once, and the directory dump beside other outputs reads it twice";
  } else if (guard_ != nullptr) {
    reason = planned.toStdOut ? guard_->clashOfStandardOutput() : guard_->clash(planned.filename);
  }
  if (reason.length() == 0) return true;
  refuseOutput(planned, reason);
  return false;
}

void ConversionRun::refuseOutput(const RunPlan::PlannedOutput& planned, const Str& reason) {
  Str message(planned.toStdOut ? "Could not write output file standard output"
                               : "Could not create output file");
  if (!planned.toStdOut && planned.filename.length() > 0) message << " " << planned.filename;
  message << ": " << reason;
  logger_.syslog(message, Syslog::ERROR);
  outputRefused_ = true;
}

void ConversionRun::associate(LogWriter* writer, Rule* rule) {
  krovnalLogEngine_.addAssociation(writer, rule);
}

void ConversionRun::registerFilename(HasFilename* file) { outputFiles_.add(file, true); }

const Timestamp& ConversionRun::inputTimeBase() { return inputTimeBase_; }

void ConversionRun::convertInput(const Str& input) {
  messageLimit_->startInput();
  if (!Slate::DirectoryRead_) {
    if (!plan_.doDir) {
      Slate::ReadDirectory(input + Str(DIRECTORY_SUFFIX));
    } else {
      readDirectoryForDump(input);
    }
  }
  bool opened = false;
  if (!plan_.doDirOnly) {
    logger_.syslog("Reading data from ", input.cStr(), Syslog::INFO);
    printMessages();
    // The directory may have been read from the input itself, which leaves its last values in the
    // elements: the records are to start from elements without values.
    Slate::ForgetValues();
    opened = readRecords(input);
  } else {
    opened = dumpInputOpened_;  // its directory pass was its only reading
  }
  if (!opened) {
    logger_.syslog("Could not open input ", input.cStr(), Syslog::ERROR);
    inputMissing_ = true;
  }
  printMessages();
  reportLeftOutMessages(input);
}

void ConversionRun::nextInput() {
  krovnalLogEngine_.resetInputs();
  Slate::ClearDirectory();
}

bool ConversionRun::readRecords(const Str& input) {
  BinaryLogReader* decoder =
      new BinaryLogReader(logger_, plan_.startTime, plan_.endTime, plan_.whileRunningName,
                          &krovnalLogEngine_, &syslogEngine_);
  decoder->setTimeAdjust(timeAdjust_);
  FileLogReader reader(input, new DamageCountingReader(decoder, skipped_));
  bool opened = reader.valid();
  inputTimeBase_ = Timestamp::NOT_SET_TIME;
  // As FileLogReader::readToEnd, watching for a stop and for the files that open.
  for (unsigned empty = 0; empty < FileLogReader::MAX_EMPTY_READS && !stop_.requested();) {
    empty = reader.read() > 0 ? 0 : empty + 1;
    inputTimeBase_ = decoder->getTimeBase();
    opened = opened || reader.valid();
  }
  inputTimeBase_ = Timestamp::NOT_SET_TIME;
  timeAdjust_ = decoder->getTimeAdjust();
  if (firstTime_ == Timestamp::NOT_SET_TIME) firstTime_ = decoder->getFirstTime();
  // An input that passed nothing leaves the span of the earlier ones as it is.
  if (decoder->getLastTime() != Timestamp::NOT_SET_TIME) lastTime_ = decoder->getLastTime();
  return opened;
}

void ConversionRun::settleOutputs() {
  outputFiles_.markIncomplete(stop_.requested());
  printMessages();
  if (!stop_.requested()) renameOutputs();
}

void ConversionRun::renameOutputs() {
  if (firstTime_ == Timestamp::NOT_SET_TIME || !plan_.doDateInName || plan_.toStdOut) return;
  DatedNames names(logger_, plan_.outputName, plan_.inputFilenames, plan_.doSymlink);
  for (const Str& filename : outputFiles_.datedNames()) {
    names.rename(filename, firstTime_, lastTime_);
    printMessages();
  }
}

void ConversionRun::reportDamage() {
  for (const DamageCountingReader::SkippedFile& skipped : skipped_) {
    Str message("Skipped ");
    message << skipped.bytes << " bytes that hold no record in " << skipped.file;
    logger_.syslog(message, Syslog::ERROR);
  }
  printMessages();
}

void ConversionRun::finish() {
  Slate::ClearDirectory();
  Slate::Uninitialize();
  printMessages();
  if (stop_.requested()) {
    std::fprintf(stderr,
                 outputsCreated_ ? "Interrupted by %s: stopped reading; the outputs are incomplete.\n"
                                 : "Interrupted by %s: nothing was written.\n",
                 stop_.signalName());
  } else if (!plan_.quiet) {
    messageStream_.write("Krovnal done.\n", 14);
    messageStream_.flush();
  }
  syslogEngine_.uninitialize();
}

ConversionRun::Result ConversionRun::result() const {
  if (stop_.requested()) return static_cast<Result>(stop_.exitStatus());
  if (HasFilename::AnyFailed() || outputRefused_) return RUN_OUTPUT_FAILED;
  if (inputMissing_) return RUN_INPUT_MISSING;
  return skipped_.empty() ? RUN_DONE : RUN_INPUT_DAMAGED;
}
