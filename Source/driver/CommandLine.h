// Reads the converter's argument vector into a run plan, and prints the version line and usage
// text.
//
// Arguments starting with "-" are option groups: each following character is an option letter, and
// letters that take a value take the next arguments not yet visited, in turn. The other arguments
// are positional: the input names first, then variable names, each optionally followed by an
// approximation error and a "(unit)". Unknown letters and missing values are ignored silently.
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
    NEEDS_OUTPUT_NAME,  // several inputs without an output name
    FILES_CLASH,        // several file outputs under one output name would overwrite one another
  };

  // Fills `plan` (a freshly constructed one) from the argument vector and completes it. The plan is
  // complete only for PLANNED; nothing is printed.
  static Outcome Parse(int argc, char** argv, RunPlan& plan);

  // Prints the version line and the usage text.
  static void PrintUsage(FILE* out);

private:
  static int ScanOptionGroup(int argc, char** argv, int groupIndex, RunPlan& plan);
  static void ApplyLetter(char letter, const char* value, RunPlan& plan);
  static void ApplyPriority(const char* value, RunPlan& plan);
  static Syslog::Severity SeverityFromLetter(char letter);
  static void BindVariables(int count, char** positional, RunPlan& plan);
};
