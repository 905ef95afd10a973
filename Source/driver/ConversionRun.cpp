/*
 * Drives a conversion from start to finish through one call of run(): it probes the inputs,
 * prepares a directory, creates the outputs, converts the inputs in turn, then closes and names
 * the files. Two engines share the work: krovnalLogEngine_ feeds the output writers, while
 * syslogEngine_ prints messages, which wait in a queue until printMessages() drains it. The
 * directory lives in Slate as process-wide state, so the order in which it is read, cleared and
 * read again decides what the outputs contain. Failures seldom end the run early; they set flags
 * and tallies that printSummary() and result() read at the end.
 */
#include "driver/ConversionRun.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "data/ElementURI.h"
#include "data/Slate.h"
#include "dispatch/SyslogRules.h"
#include "driver/DatedNames.h"
#include "driver/InputFiles.h"
#include "driver/InputGuard.h"
#include "driver/OutputKinds.h"
#include "driver/ProgressPausingLogWriter.h"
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
const char* const STANDARD_OUTPUT = "standard output";
const char* const LISTING = "Listing the variables of ";

// Machine-read output on standard output must hold that output alone.
bool MessagesOnStandardError(const RunPlan& plan) {
  for (const RunPlan::PlannedOutput& planned : plan.outputs) {
    if (planned.toStdOut) return true;
  }
  return false;
}

// One input that opens is enough, and the search ends there. An empty list gives false, so a plan
// without inputs is handled as one whose inputs are all missing.
bool AnyInputOpens(const std::vector<Str>& inputs) {
  for (const Str& input : inputs) {
    if (InputFiles(input).opens()) return true;
  }
  return false;
}

// The bytes skipped in all, as tallied so far.
unsigned long SkippedBytes(const std::vector<DamageCountingReader::SkippedFile>& skipped) {
  unsigned long bytes = 0;
  for (const DamageCountingReader::SkippedFile& file : skipped) bytes += file.bytes;
  return bytes;
}

// Whether `file` is named after the stem `stem` ("<directory>/<stem>NNNN", maybe with ".bak").
bool NamedAfterStem(const Str& file, const char* stem) {
  // The directory part is cut off first, so a stem is compared with the bare file name only; a
  // name without a slash is used whole.
  const size_t slash = file.findLastOf('/');
  const Str name = slash == Str::NO_POS ? file : file.substr(slash + 1);
  // The length test keeps a short stem from claiming the files of a longer one. For the stem
  // "abc", "abc0001" has 3 + 4 characters and "abc0001.bak" has 3 + 8, so both pass; "abcde0001"
  // also begins with "abc" but has 9 characters and fails.
  return name.find(stem) == 0 && InputFiles::NumberOf(name) >= 0 &&
         (name.length() == std::strlen(stem) + 4 || name.length() == std::strlen(stem) + 8);
}

}  // namespace

bool ConversionRun::CanCarryOut(const RunPlan& plan, Str& refusal) {
  return OutputKinds::CanCarryOut(plan, refusal);
}

// The command line's variable count is taken here, before prepareDirectory() can fill
// plan.varList. namedVariables_ and the size of variableMatched_ therefore describe only variables
// the user named, not those found in the inputs.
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
      progress_(stderr, ProgressLine::Wanted(plan.quiet, MessagesOnStandardError(plan))),
      namedVariables_(plan.varCount() > 0),
      variableMatched_(size_t(plan.varCount()), false),
      componentMatched_(false),
      anyInputOpened_(false),
      dumpWriter_(nullptr) {
  // The lines writers and layers print themselves follow the run's messages.
  MessageStream::Set(MessagesOnStandardError(plan) ? stderr : nullptr);
}

ConversionRun::~ConversionRun() {
  // run() also uninitializes the engines, but it leaves krovnalLogEngine_ alone when no input
  // opens, and an object may be destroyed without having run. Doing it here covers those cases.
  krovnalLogEngine_.uninitialize();
  syslogEngine_.uninitialize();
  MessageStream::Set(nullptr);
}

ConversionRun::Result ConversionRun::run() {
  // The failure mark is shared by the whole process and result() reads it, so a mark left by
  // earlier work would turn this run into RUN_OUTPUT_FAILED.
  HasFilename::ClearAnyFailed();
  startMessagePrinter();
  // Taken before anything is created, so that no output is mistaken for an input.
  guard_.reset(new InputGuard(plan_.inputParts));
  if (!AnyInputOpens(plan_.inputParts)) {
    // Without any input that opens, an output would only replace an earlier one with nothing.
    reportNoInput();
    finish();
    return result();
  }
  InputFiles::File companion;
  // This must be looked up before createOutputs(): the dump can create a file of this same name,
  // which would then pass for a companion that was there before the run.
  const bool hadCompanion =
      InputFiles::Find(plan_.inputFilenames + Str(DIRECTORY_SUFFIX), companion) && companion.regular;
  prepareDirectory();
  // A stop during the directory pass leaves outputsCreated_ false, which makes finish() say that
  // nothing was written.
  if (!stop_.requested()) createOutputs();
  startConversionAfresh(hadCompanion);
  outputFiles_.collectNames();
  printMessages();
  // This is only the starting value. readRecords() hands it to the decoder of each input and takes
  // back what that decoder ends with, so an adjustment carries over to the next input.
  timeAdjust_ = plan_.doLocalTime ? Timespan::INVALID_TIMESPAN : Timespan::ZERO_TIMESPAN;
  for (size_t i = 0; i < plan_.inputParts.size(); ++i) {
    if (stop_.requested()) break;
    // The first input is left out because its directory may already be in Slate from
    // prepareDirectory() or startConversionAfresh(), and clearing would throw it away.
    if (i > 0) nextInput();
    convertInput(plan_.inputParts[i]);
  }
  // The outputs end while the last input's directory is still in Slate, since their footers may
  // need it. Files are closed next, and only closed files are settled under their final names.
  // Slate is cleared later, in finish().
  krovnalLogEngine_.uninitialize();
  outputFiles_.close();
  printMessages();
  settleOutputs();
  reportDamage();
  finish();
  return result();
}

void ConversionRun::startMessagePrinter() {
  // Each writer wraps the next: a message meets the repeat limit first, then the pause of the
  // progress line, then the text writer. The pointer is kept because startInput() and
  // finishInput() must reach the limit directly.
  messageLimit_ = new RepeatLimitLogWriter(
      new ProgressPausingLogWriter(new TextLogWriter(messageStream_, false), progress_));
  syslogEngine_.addAssociation(
      messageLimit_, new SyslogSeverityRule(plan_.quiet ? Syslog::ERROR : Syslog::DEBUG, true));
}

void ConversionRun::printMessages() { syslogEngine_.processQueue(Timespan::ZERO_TIMESPAN); }

// Reads ahead only what the outputs need when they are created. A missing variable list takes a
// pass over the inputs; a single input has its companion read, or with -d its directory for the
// dump. With several inputs and no list to build, nothing is read here and convertInput() reads
// each directory when its turn comes.
void ConversionRun::prepareDirectory() {
  messageLimit_->startInput();
  if (plan_.varCount() == 0 && OutputKinds::NeedVariables(plan_)) {
    // Its damage is counted when the input is converted.
    VariableList::Build(plan_, syslogEngine_, [this](const Str& input) {
      std::vector<DamageCountingReader::SkippedFile> uncounted;
      RunSummary::Input read;
      read.name = input;
      readDirectoryOfInput(input, LISTING, uncounted, read);
    });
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

void ConversionRun::reportNoInput() {
  for (const Str& input : plan_.inputParts) {
    logger_.syslog("Could not open input ", input.cStr(), Syslog::ERROR);
    RunSummary::Input read;
    read.name = input;
    // File numbers start at 0, so asking for those after -1 covers every numbered file of the
    // series: none of them was reached.
    read.notReached = InputFiles::NumberedAfter(input, -1);
    summary_.addInput(read);
  }
  // The hint appears only when the input name is the default one; a user who named an input
  // already knows what was looked for.
  if (!plan_.inputSet) {
    Str hint("No input was named: krovnal reads ");
    hint << plan_.inputFilenames << " of the current directory when none is; name the log to"
         << " convert (see krovnal --help)";
    logger_.syslog(hint, Syslog::INFO);
  }
  inputMissing_ = true;
  printMessages();
}

void ConversionRun::readDirectoryForDump(const Str& input) {
  const Str companion = input + Str(DIRECTORY_SUFFIX);
  InputFiles::File file;
  if (InputFiles::Find(companion, file) && file.regular) Slate::ReadDirectory(companion);
  // For a dump alone this pass is the only reading of the input, so its damage goes into skipped_
  // and its figures into dumpInputRead_, from which convertInput() later takes them.
  if (plan_.doDirOnly) {
    dumpInputRead_.name = input;
    readDirectoryOfInput(input, ProgressLine::READING, skipped_, dumpInputRead_);
  } else if (InputFiles(input).rereadable()) {
    Slate::ReadDirectory(input);  // an input read only once is left to the conversion
  }
}

void ConversionRun::readDirectoryOfInput(const Str& input, const char* lead,
                                         std::vector<DamageCountingReader::SkippedFile>& tally,
                                         RunSummary::Input& read) {
  const Str noComponent;
  // The decoder gets no engines and no time limits: the pass is made for the directory it leaves
  // in Slate, and no records reach the outputs. The counter deletes the decoder it wraps.
  DamageCountingReader* counter = new DamageCountingReader(
      new BinaryLogReader(Slate::GetLogger(), Timestamp::NOT_SET_TIME, Timestamp::NOT_SET_TIME,
                          noComponent, nullptr, nullptr),
      tally, &read.files);
  FileLogReader reader(input, counter);
  readToEnd(reader, *counter, nullptr, lead, tally, read);
  // Set even when the input did not open, so that convertInput() does not start a second directory
  // pass over it.
  Slate::DirectoryRead_ = true;
}

void ConversionRun::readToEnd(FileLogReader& reader, const DamageCountingReader& counter,
                              BinaryLogReader* decoder, const char* lead,
                              const std::vector<DamageCountingReader::SkippedFile>& tally,
                              RunSummary::Input& read) {
  // The tally may already hold the damage of earlier inputs, so this input's share is a
  // difference: 120 bytes before and 150 after give 30.
  const unsigned long skippedBefore = SkippedBytes(tally);
  progress_.startInput(read.name, InputFiles(read.name).bytes(), lead);
  read.opened = reader.valid();
  // As FileLogReader::readToEnd, watching for a stop and for the files that open.
  unsigned reads = 0;
  // Only empty reads in a row count towards the limit; a read that yields a record sets the count
  // back to 0. A single empty read is no proof of the end, as it can also come from damaged bytes
  // that are stepped over. The stop is tested before every read, so an interruption waits for one
  // read at most.
  for (unsigned empty = 0; empty < FileLogReader::MAX_EMPTY_READS && !stop_.requested();) {
    empty = reader.read() > 0 ? 0 : empty + 1;
    if (decoder != nullptr) inputTimeBase_ = decoder->getTimeBase();
    // Once true this stays true, so an input whose first file opens late still counts as opened,
    // and so does one whose reader is no longer valid at the end.
    read.opened = read.opened || reader.valid();
    if (++reads == ProgressLine::READS_PER_CHECK) {
      reads = 0;
      progress_.update(counter.bytesRead());
    }
  }
  progress_.clear();
  read.records = reader.getEntriesRead();
  read.bytesSkipped = SkippedBytes(tally) - skippedBefore;
  // With no file read the number stays -1 and the whole series counts as not reached. After files
  // 3 and 4 it is 4, and only later numbers are looked for.
  int lastNumber = -1;
  for (const Str& file : read.files) lastNumber = std::max(lastNumber, InputFiles::NumberOf(file));
  // Read as the file it names, the input is no series; otherwise files of the series may lie
  // beyond the gap that ended the reading.
  if (!(read.files.size() == 1 && read.files[0] == read.name)) {
    read.notReached = InputFiles::NumberedAfter(read.name, lastNumber);
  }
  // A file read in a directory pass and again in the conversion is entered twice. That does no
  // harm, because the list is only searched for a match with a -P stem.
  filesRead_.insert(filesRead_.end(), read.files.begin(), read.files.end());
}

void ConversionRun::reportLeftOutMessages(const Str& reading) {
  // The limit sees a message only when the queue is drained, so callers run printMessages() first;
  // otherwise messages still waiting would be missing from the count.
  const unsigned leftOut = messageLimit_->finishInput();
  if (leftOut == 0) return;
  Str message("Left out ");
  message << size_t(leftOut) << " repeated messages while reading " << reading;
  logger_.syslog(message, messageLimit_->leftOutSeverity());
  printMessages();
}

void ConversionRun::startConversionAfresh(bool hadCompanion) {
  // Without a dump there is nothing to undo, and a dump alone is followed by no reading of
  // records.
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
  // Set even when some outputs were refused: from here on files may exist, and an interruption has
  // to be reported as leaving incomplete outputs.
  outputsCreated_ = true;
}

RunPlan& ConversionRun::plan() { return plan_; }

FileLogWriter* ConversionRun::newFileWriter(const RunPlan::PlannedOutput& planned,
                                            LogWriter* format) {
  FileLogWriter* file = nullptr;
  // A refused output still gets a writer, so the factory can wire its chain as usual. checkNamed()
  // has already reported the refusal and noted it for the summary.
  if (!checkNamed(planned)) {
    file = new FileLogWriter(Str(), format);  // writes nowhere
    return file;  // not held: it is no file of the run
  } else if (planned.toStdOut) {
    file = new FileLogWriter(stdout, format);
  } else {
    FileEncoder* encoder = planned.packed ? new ZipEncoder(RunPlan::PACKED_EXTENSION) : nullptr;
    file = new FileLogWriter(planned.filename, format, false, encoder);
  }
  // Remembered so that startConversionAfresh() can deactivate the dump before the conversion
  // changes the directory.
  if (planned.output == RunPlan::DIR_OUTPUT && file->valid()) dumpWriter_ = file;
  outputFiles_.add(file, false);
  // The dump is written whole when it opens: the records handed to it are not what it holds.
  outputFiles_.describe(file, planned.toStdOut ? Str(STANDARD_OUTPUT) : planned.filename,
                        planned.toStdOut, planned.output != RunPlan::DIR_OUTPUT);
  return file;
}

bool ConversionRun::checkNamed(const RunPlan::PlannedOutput& planned) {
  if (!planned.toStdOut && planned.filename.length() == 0) {
    // An -o without a value names no file: the output cannot be made, which the run must say.
    refuseOutput(planned, "-o is not followed by a file name");
    return false;
  }
  Str reason;
  // The first input can be indexed without a check, because run() creates outputs only after some
  // input has opened, so the list is not empty.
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
  Str shown = planned.toStdOut ? Str(STANDARD_OUTPUT) : planned.filename;
  // An output without a file name would leave a blank in the summary, so it is shown by the option
  // that asked for it.
  if (shown.length() == 0) shown << "of " << OutputKinds::Of(planned.output).option(plan_);
  refusedOutputs_.push_back(shown);
}

void ConversionRun::associate(LogWriter* writer, Rule* rule) {
  krovnalLogEngine_.addAssociation(writer, rule);
}

void ConversionRun::registerFilename(HasFilename* file) { outputFiles_.add(file, true); }

// The result refers to the member itself, so a writer that keeps the reference sees each value
// readToEnd() stores. It must not be used after the run is destroyed.
const Timestamp& ConversionRun::inputTimeBase() { return inputTimeBase_; }

void ConversionRun::convertInput(const Str& input) {
  messageLimit_->startInput();
  // Already true when the directory was read ahead or set up by startConversionAfresh(); reading
  // it again would undo that preparation.
  if (!Slate::DirectoryRead_) {
    if (!plan_.doDir) {
      Slate::ReadDirectory(input + Str(DIRECTORY_SUFFIX));
    } else {
      readDirectoryForDump(input);
    }
  }
  RunSummary::Input read;
  read.name = input;
  if (!plan_.doDirOnly) {
    logger_.syslog("Reading data from ", input.cStr(), Syslog::INFO);
    // Printed at once, so that this line stands ahead of whatever the reading has to report.
    printMessages();
    // The directory may have been read from the input itself, which leaves its last values in the
    // elements: the records are to start from elements without values.
    Slate::ForgetValues();
    readRecords(input, read);
  } else {
    read = dumpInputRead_;  // its directory pass was its only reading
    read.name = input;
  }
  if (!read.opened) {
    logger_.syslog("Could not open input ", input.cStr(), Syslog::ERROR);
    inputMissing_ = true;
  }
  summary_.addInput(read);
  anyInputOpened_ = anyInputOpened_ || read.opened;
  matchRequests();
  printMessages();
  reportLeftOutMessages(input);
}

void ConversionRun::matchRequests() {
  // The guard also keeps the index in range: when the list was built from the inputs,
  // variableMatched_ has no entries while varCount() may be above 0. Marks are only ever set, so a
  // variable known to one input stays matched after the others.
  if (namedVariables_) {
    for (int i = 0; i < plan_.varCount(); ++i) {
      if (Slate::GetElementURICode(Str(plan_.varList.get(i))) != ElementURI::NO_CODE) {
        variableMatched_[size_t(i)] = true;
      }
    }
  }
  if (plan_.whileRunningName.length() > 0 && Slate::FindCodedName(plan_.whileRunningName)) {
    componentMatched_ = true;
  }
}

void ConversionRun::nextInput() {
  krovnalLogEngine_.resetInputs();
  Slate::ClearDirectory();
}

void ConversionRun::readRecords(const Str& input, RunSummary::Input& read) {
  BinaryLogReader* decoder =
      new BinaryLogReader(logger_, plan_.startTime, plan_.endTime, plan_.whileRunningName,
                          &krovnalLogEngine_, &syslogEngine_);
  decoder->setTimeAdjust(timeAdjust_);
  DamageCountingReader* counter = new DamageCountingReader(decoder, skipped_, &read.files);
  FileLogReader reader(input, counter);
  // Cleared before and after the reading, so that no time base of one input is seen while another
  // is being prepared.
  inputTimeBase_ = Timestamp::NOT_SET_TIME;
  readToEnd(reader, *counter, decoder, ProgressLine::READING, skipped_, read);
  inputTimeBase_ = Timestamp::NOT_SET_TIME;
  // The decoder belongs to the chain under `reader`, so its times must be fetched before this
  // function returns.
  timeAdjust_ = decoder->getTimeAdjust();
  // The start comes from the first input that has one and the end from the last, in the order
  // given and without comparing times. Inputs covering 10 to 20, nothing, and 30 to 40 give a span
  // of 10 to 40.
  if (firstTime_ == Timestamp::NOT_SET_TIME) firstTime_ = decoder->getFirstTime();
  // An input that passed nothing leaves the span of the earlier ones as it is.
  if (decoder->getLastTime() != Timestamp::NOT_SET_TIME) lastTime_ = decoder->getLastTime();
}

void ConversionRun::settleOutputs() {
  outputFiles_.markIncomplete(stop_.requested());
  printMessages();
  // After an interruption no file gets a dated name, since that would make it look finished.
  if (!stop_.requested()) renameOutputs();
}

void ConversionRun::renameOutputs() {
  // Without a first time there is no date to put in a name, and standard output has no name to
  // change.
  if (firstTime_ == Timestamp::NOT_SET_TIME || !plan_.doDateInName || plan_.toStdOut) return;
  DatedNames names(logger_, plan_.outputName, plan_.inputFilenames, plan_.doSymlink);
  for (const Str& filename : outputFiles_.datedNames()) {
    Str newName;
    if (names.rename(filename, firstTime_, lastTime_, &newName)) {
      // The new name is passed back so that the summary lists the file as it is now called.
      outputFiles_.renamed(filename, newName);
    }
    printMessages();
  }
}

void ConversionRun::reportDamage() {
  // DamageCountingReader adds up the bytes per file name, so a file damaged in many places gives
  // one line with their sum.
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
  // The summary goes straight to messageStream_, past the queue, so waiting messages have to be
  // printed first or they would come out after it.
  printMessages();
  if (!plan_.quiet) printSummary();
  if (stop_.requested()) {
    // Written directly to standard error and whatever -q says, so that an interrupted run does not
    // end in silence.
    std::fprintf(stderr,
                 outputsCreated_ ? "Interrupted by %s: stopped reading; the outputs are incomplete.\n"
                                 : "Interrupted by %s: nothing was written.\n",
                 stop_.signalName());
  } else if (!plan_.quiet) {
    messageStream_.write("Krovnal done.\n", 14);
    messageStream_.flush();
  }
  // This comes last because a message logged later would find no printer.
  syslogEngine_.uninitialize();
}

void ConversionRun::printSummary() {
  for (const OutputFiles::Written& output : outputFiles_.written()) summary_.addOutput(output);
  for (const Str& name : refusedOutputs_) {
    // A refused output is listed with 0 records, so the summary accounts for every output that was
    // asked for.
    summary_.addOutput(OutputFiles::Written{name, false, false, false, 0, "records"});
  }
  summary_.setSpan(firstTime_, lastTime_);
  // When no input opened, no directory was there to search, so calling a variable unmatched would
  // mislead.
  for (int i = 0; namedVariables_ && anyInputOpened_ && i < plan_.varCount(); ++i) {
    if (!variableMatched_[size_t(i)]) summary_.addUnmatched(Str("Variable ") + plan_.varList.get(i));
  }
  if (plan_.whileRunningName.length() > 0 && anyInputOpened_ && !componentMatched_) {
    summary_.addUnmatched(Str("Component ") + plan_.whileRunningName + Str(" of -r"));
  }
  std::vector<const char*> stems;
  for (const char* stem : plan_.priorityList) {
    if (std::find(stems.begin(), stems.end(), stem) != stems.end()) continue;
    stems.push_back(stem);
    bool matched = false;
    for (const Str& file : filesRead_) matched = matched || NamedAfterStem(file, stem);
    if (!matched) summary_.addUnmatched(Str("Priority stem ") + Str(stem) + Str(" of -P"));
  }
  const Str text = summary_.text();
  messageStream_.write(text.data(), text.length());
  messageStream_.flush();
}

ConversionRun::Result ConversionRun::result() const {
  // The first test that holds decides. A refused output together with a missing input gives
  // RUN_OUTPUT_FAILED (3), not RUN_INPUT_MISSING (2), and damage shows only when nothing else went
  // wrong.
  if (stop_.requested()) return static_cast<Result>(stop_.exitStatus());
  if (HasFilename::AnyFailed() || outputRefused_) return RUN_OUTPUT_FAILED;
  if (inputMissing_) return RUN_INPUT_MISSING;
  return skipped_.empty() ? RUN_DONE : RUN_INPUT_DAMAGED;
}
