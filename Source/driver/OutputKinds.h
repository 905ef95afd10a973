// OutputKinds: the table of the converter's outputs. Each row says, for one kind of output, which
// option letters ask for it, the extension of its file, whether it may go to standard output,
// whether it needs the variable list, whether an approximation writer can go in front of it, and
// the factory that builds its chain of writers and its routing rule. The run plan, the refusals of
// outputs this version cannot write, the variable-list decision and the creation of the outputs
// all read this table, so that a new output is one row and one factory.
#pragma once

#include "driver/RunPlan.h"

class OutputWiring;
class Str;

struct OutputKind {
  // Builds the chain of one planned output and associates it (null: no writer in this version).
  using Factory = void (*)(OutputWiring& wiring, const RunPlan::PlannedOutput& planned);

  RunPlan::Output output;
  // Whether the plan asks for this output.
  bool (*requested)(const RunPlan& plan);
  // The option that names the output in messages, as the plan asked for it (e.g. "-m" or "-H").
  const char* (*option)(const RunPlan& plan);
  // The extension of its file (e.g. ".mat" or ".h5").
  const char* (*extension)(const RunPlan& plan);
  bool stdOutPossible;
  // The file is packed beside itself when closed (".kmz").
  bool (*packed)(const RunPlan& plan);
  bool needsVariables;
  // The approximation writer goes in front when the command line gives approximation errors
  // (OutputFactories::Approximated).
  bool takesApproximation;
  Factory create;
};

class OutputKinds {
public:
  // Every kind, in the order the outputs are created.
  static const OutputKind* Begin();
  static const OutputKind* End();
  // The row of `output`; never null for a value of RunPlan::Output.
  static const OutputKind& Of(RunPlan::Output output);

  // Whether this version can write every output the plan asks for; when it cannot, `refusal` is
  // the line to print on standard error, naming the first option it cannot honour.
  static bool CanCarryOut(const RunPlan& plan, Str& refusal);
  // Whether some requested output needs the variable list.
  static bool NeedVariables(const RunPlan& plan);
};
