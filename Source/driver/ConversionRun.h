// ConversionRun: carries a run plan out. It prints the program's messages (every Logger message
// of the run, through a text writer on standard output, or on standard error when an output goes
// to standard output), builds the variable list when the plan needs one, wires one chain of
// writers with its routing rule per requested output on an output engine, reads every input in
// turn (its directory first, then its records, which the reader hands straight to the output
// engine), finishes the outputs and gives the finished files dated names.
//
// A run never destroys what it reads and never lets an unfinished file look finished:
// - an output file that is an input, a file of an input's numbered series or an input's ".dir"
//   companion is refused (InputGuard); when no input can be opened at all, nothing is created;
// - a file that could not be written completely keeps the name "<name>.partial" and no dated
//   name; on SIGINT or SIGTERM the run stops reading and closes every output under such a name
//   (OutputFiles, StopSignals);
// - the messages of a damaged input are limited per input (RepeatLimitLogWriter), and the bytes
//   it skipped are reported at the end (DamageCountingReader).
//
// When no input can be opened at all, that is said first and nothing else is done. On a terminal
// a long reading shows a progress line (ProgressLine); unless -q, a summary of what was read and
// written ends the run (RunSummary).
//
// The run's result tells what became of it: RUN_DONE, or the failure that matters most: an
// interruption (the signal's status), then an output file that could not be created or written,
// had no name or was refused (RUN_OUTPUT_FAILED), then an input that could not be opened at all
// (RUN_INPUT_MISSING), then an input with damaged bytes (RUN_INPUT_DAMAGED); each is also
// reported as an ERROR message, and the other inputs and outputs are still converted. A run is
// used once.
#pragma once

#include <memory>
#include <vector>

#include "dispatch/LogEngine.h"
#include "dispatch/LogQueue.h"
#include "dispatch/Logger.h"
#include "driver/DamageCountingReader.h"
#include "driver/OutputFiles.h"
#include "driver/OutputWiring.h"
#include "driver/ProgressLine.h"
#include "driver/RunPlan.h"
#include "driver/RunSummary.h"
#include "driver/StopSignals.h"
#include "io/FileOutStream.h"
#include "utils/Str.h"
#include "utils/Timespan.h"
#include "utils/Timestamp.h"

class BinaryLogReader;
class FileLogReader;
class FileLogWriter;
class HasFilename;
class InputGuard;
class LogWriter;
class RepeatLimitLogWriter;
class Rule;

class ConversionRun : private OutputWiring {
public:
  enum Result {
    RUN_DONE = 0,
    RUN_INPUT_MISSING = 2,  // some input could not be opened; the others were converted
    RUN_OUTPUT_FAILED = 3,  // some output file could not be created or written completely
    RUN_INPUT_DAMAGED = 4,  // bytes of some input did not decode and were skipped
    RUN_INTERRUPTED_BY_SIGINT = 130,
    RUN_INTERRUPTED_BY_SIGTERM = 143,
  };

  // Tells whether this version can write every output the plan asks for; when it cannot,
  // `refusal` is the line to print on standard error, naming the first option it cannot honour.
  static bool CanCarryOut(const RunPlan& plan, Str& refusal);

  // `plan` is completed and must outlive the run; the run fills in its variable list.
  explicit ConversionRun(RunPlan& plan);
  ~ConversionRun() override;
  ConversionRun(const ConversionRun&) = delete;
  ConversionRun& operator=(const ConversionRun&) = delete;

  // Converts every input into every output; the result (see above).
  Result run();

private:
  void startMessagePrinter();
  // Drains the message printer.
  void printMessages();
  // The variable list, or the single input's directory read ahead of the outputs.
  void prepareDirectory();
  // Says that no input can be opened; the run then does nothing else.
  void reportNoInput();
  // With -d: the directory of `input` from its companion, when there is one, and from the input
  // itself, unless other outputs need it too and it can be read only once (a pipe; the dump is
  // then refused and the conversion reads the input once).
  void readDirectoryForDump(const Str& input);
  // A directory pass over the input itself, as Slate::ReadDirectory, following the progress under
  // `lead`: its damaged bytes are added to `tally` and what was read is noted in `read`. For a
  // directory dump alone it is the input's only reading, whose damage the run reports.
  void readDirectoryOfInput(const Str& input, const char* lead,
                            std::vector<DamageCountingReader::SkippedFile>& tally,
                            RunSummary::Input& read);
  // Reads with `reader` (over `counter`, which tallies into `tally`) to the end of the input or a
  // stop, following the progress under `lead`; what was read is noted in `read`. With `decoder`
  // the time base is followed.
  void readToEnd(FileLogReader& reader, const DamageCountingReader& counter,
                 BinaryLogReader* decoder, const char* lead,
                 const std::vector<DamageCountingReader::SkippedFile>& tally,
                 RunSummary::Input& read);
  // Reports the messages the limit left out since it was started, while reading `reading`.
  void reportLeftOutMessages(const Str& reading);
  // Builds every planned output through its factory (OutputKinds).
  void createOutputs();
  // With the directory dump beside other outputs, once the dump is written: the conversion
  // starts from the directory a run without the dump would start from (the companion, when
  // `hadCompanion`: there was one before the run).
  void startConversionAfresh(bool hadCompanion);
  // OutputWiring, for the factories.
  RunPlan& plan() override;
  FileLogWriter* newFileWriter(const RunPlan::PlannedOutput& planned, LogWriter* format) override;
  bool checkNamed(const RunPlan::PlannedOutput& planned) override;
  void associate(LogWriter* writer, Rule* rule) override;
  void registerFilename(HasFilename* file) override;
  const Timestamp& inputTimeBase() override;
  // Reports why the planned output cannot be made; the run ends with RUN_OUTPUT_FAILED.
  void refuseOutput(const RunPlan::PlannedOutput& planned, const Str& reason);
  void convertInput(const Str& input);
  // Between two inputs: element codes belong to one input's directory, so the outputs forget
  // them and the next directory is read afresh. The last input's directory stays until the
  // outputs are finished, for the points their footers still write.
  void nextInput();
  // Reads the records of `input` into the outputs until its end or a stop, noting what was read
  // in `read`.
  void readRecords(const Str& input, RunSummary::Input& read);
  // Notes, before the input's directory is cleared, which of the named variables and whether
  // the -r component it knows.
  void matchRequests();
  // The summary of the run, printed unless -q.
  void printSummary();
  // Incomplete files get their ".partial" names, the others their dated names.
  void settleOutputs();
  void renameOutputs();
  void reportDamage();
  void finish();
  Result result() const;

  RunPlan& plan_;
  StopSignals stop_;
  FileOutStream messageStream_;  // standard output or standard error, never closed by the run
  LogEngine syslogEngine_;       // the message printer, on the process-wide queue
  RepeatLimitLogWriter* messageLimit_;  // the printer's writer, held by its association
  LogQueue krovnalQueue_;
  LogEngine krovnalLogEngine_;  // the outputs
  Timestamp firstTime_;
  Timestamp lastTime_;
  Logger logger_;
  OutputFiles outputFiles_;
  std::unique_ptr<InputGuard> guard_;  // made before any output
  Timespan timeAdjust_;
  Timestamp inputTimeBase_;  // the time base of the record being read
  std::vector<DamageCountingReader::SkippedFile> skipped_;
  bool inputMissing_;
  bool outputRefused_;  // a file output had no name (-o without a value) or was refused
  bool outputsCreated_;
  RunSummary::Input dumpInputRead_;  // with a directory dump alone: its directory pass
  ProgressLine progress_;
  RunSummary summary_;
  std::vector<Str> refusedOutputs_;  // names of the outputs refused before they had a writer
  std::vector<Str> filesRead_;       // the files read, of every input
  bool namedVariables_;              // the command line named the variables
  std::vector<bool> variableMatched_;  // per named variable: some input's directory knows it
  bool componentMatched_;            // some input's directory knows the -r component
  bool anyInputOpened_;
  FileLogWriter* dumpWriter_;  // the directory dump's file writer, when it has a file; not owned
};
