// ConversionRun: carries a run plan out. It prints the program's messages (every Logger message
// of the run, through a text writer on standard output), builds the variable list when the plan
// needs one, wires one chain of writers with its routing rule per requested output on an output
// engine, reads every input in turn (its directory first, then its records, which the reader hands
// straight to the output engine), finishes the outputs and gives the finished files dated names.
//
// The run's result tells what became of it: RUN_DONE, or the failure that matters most when an
// output file could not be created or written, or had no name (RUN_OUTPUT_FAILED), or else when
// an input could not be opened at all (RUN_INPUT_MISSING); each is also reported as an ERROR
// message, and the other inputs and outputs are still converted. A run is used once.
#pragma once

#include <vector>

#include "io/FileOutStream.h"
#include "dispatch/LogEngine.h"
#include "dispatch/LogQueue.h"
#include "dispatch/Logger.h"
#include "driver/OutputWiring.h"
#include "driver/RunPlan.h"
#include "utils/Str.h"
#include "utils/Timespan.h"
#include "utils/Timestamp.h"

class FileLogWriter;
class HasFilename;
class LogWriter;
class Rule;

class ConversionRun : private OutputWiring {
public:
  enum Result {
    RUN_DONE = 0,
    RUN_INPUT_MISSING = 2,  // some input could not be opened; the others were converted
    RUN_OUTPUT_FAILED = 3,  // some output file could not be created or written completely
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
  // Builds every planned output through its factory (OutputKinds).
  void createOutputs();
  // OutputWiring, for the factories.
  RunPlan& plan() override;
  FileLogWriter* newFileWriter(const RunPlan::PlannedOutput& planned, LogWriter* format) override;
  bool checkNamed(const RunPlan::PlannedOutput& planned) override;
  void associate(LogWriter* writer, Rule* rule) override;
  void registerFilename(HasFilename* file) override;
  void collectFilenames();
  void convertInput(const Str& input);
  // Between two inputs: element codes belong to one input's directory, so the outputs forget
  // them and the next directory is read afresh. The last input's directory stays until the
  // outputs are finished, for the points their footers still write.
  void nextInput();
  void readRecords(const Str& input);
  void renameOutputs();
  void finish();

  RunPlan& plan_;
  FileOutStream stdOutStream_;  // standard output, never closed by the run
  LogEngine syslogEngine_;      // the message printer, on the process-wide queue
  LogQueue krovnalQueue_;
  LogEngine krovnalLogEngine_;  // the outputs
  std::vector<HasFilename*> filenameWriters_;  // not owned; valid until the outputs finish
  Timestamp firstTime_;
  Timestamp lastTime_;
  Logger logger_;
  std::vector<Str> filenames_;
  Timespan timeAdjust_;
  bool inputMissing_;
  bool outputUnnamed_;  // a file output had no name (-o without a value)
};
