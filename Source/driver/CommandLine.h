// Reads the converter's argument vector into a run plan, and prints the version line and usage
// text.
//
// Arguments starting with "-" are option groups: each following character is an option letter, and
// letters that take a value take the next arguments not yet visited, in turn. The other arguments
// are positional: the input names first, then variable names, each optionally followed by an
// approximation error and a "(unit)". The arguments "--help" and "--version" (where an option
// group may stand) ask for the usage and the version line instead of a run. Unknown letters are
// ignored, but named in one warning line (RunPlan::ignoredLetters), so that a mistyped option or a
// "-0.5" meant as an approximation error is seen; missing values are ignored silently; a time that
// does not parse, a unit the registry does not know and a directory dump of several inputs are
// refused (BAD_ARGUMENT), since the run could only do something else than what was asked.
#pragma once

#include <cstdio>

#include "driver/RunPlan.h"

// True when the first character of `text` is an ASCII letter: a positional argument that names a
// variable.
bool is_var(const char* text);

class CommandLine {
public:
  // What became of a command line.
  enum Outcome {
    PLANNED,            // the plan is complete and the run can go ahead
    NO_ARGUMENTS,       // nothing was given: the usage is to be printed
    HELP,               // --help: the usage is to be printed, as asked
    VERSION,            // --version: the version line is to be printed
    NEEDS_OUTPUT_NAME,  // several inputs without an output name
    FILES_CLASH,        // several file outputs under one output name would overwrite one another
    BAD_ARGUMENT,       // an argument cannot mean what was typed: RunPlan::argumentError says why
  };

  // Fills `plan` (a freshly constructed one) from the argument vector and completes it. The plan is
  // complete only for PLANNED; nothing is printed.
  static Outcome Parse(int argc, char** argv, RunPlan& plan);

  // Prints the version line and the usage text.
  static void PrintUsage(FILE* out);
  // Prints the version line alone.
  static void PrintVersion(FILE* out);

private:
  static int ScanOptionGroup(int argc, char** argv, int groupIndex, RunPlan& plan);
  // Whether `letter` is an option letter; unknown letters change nothing.
  static bool ApplyLetter(char letter, const char* value, RunPlan& plan);
  // Adds the unknown letters of one option group to the plan's warning line.
  static void NoteIgnored(const char* group, const Str& letters, RunPlan& plan);
  static void ApplyPriority(const char* value, RunPlan& plan);
  // The time of -s or -e; a text that is no date and time is refused.
  static void ApplyTime(char letter, const char* value, Timestamp& time, RunPlan& plan);
  // Refuses the first variable whose unit the registry does not know.
  static void CheckUnits(RunPlan& plan);
  // Records the first refusal only.
  static void Refuse(RunPlan& plan, const Str& message);
  static Syslog::Severity SeverityFromLetter(char letter);
  static void BindVariables(int count, char** positional, RunPlan& plan);
};
