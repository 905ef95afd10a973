// VariableList: the list of variables, with their units, and the list of attributes that the
// tabular and scientific outputs need before the first record is read, built from the slate
// directories of the inputs when the command line names no variables. Every element written by a
// component (limited with -p to the children of the named parents) is a variable, followed by the
// universal it feeds when that is new; configuration and setting elements, and elements a component
// reads just before it writes them (one attribute for the pair), are attributes. Lists keep
// first-seen order; attributes come from the first input only.
//
// The slate directory is global: the step reads each input's directory into it and, when there
// are several inputs, clears it again after each one so that the next is read afresh.
#pragma once

#include <cstddef>
#include <functional>

#include "driver/TextList.h"

class DataAccess;
class LogEngine;
class RunPlan;
class Str;

// Whether `name` is a variable of one of `parents`: true for an empty list; false for a name
// without "."; otherwise true when some parent begins with the name's component part (the part
// before its first "."), so that a parent DepthSensor also takes the component Depth.
bool is_child(const TextList& parents, const char* name);

// Whether some entry of `list` equals `text` over its first `n` characters (strncmp); with n the
// length of `text` plus one this is an exact match.
bool contains_chars(const TextList& list, const char* text, size_t n);

class VariableList {
public:
  // Reads the directory from a whole log into the slate (Slate::ReadDirectory).
  using DirectoryPass = std::function<void(const Str& input)>;

  // Fills the plan's attList, varList and unitList from the directories of its inputs, draining
  // `syslogEngine` (the message printer) after each input. Approximation is left off. A log is
  // read whole with `readLog` when given (the run follows its progress), else with
  // Slate::ReadDirectory.
  static void Build(RunPlan& plan, LogEngine& syslogEngine, const DirectoryPass& readLog = nullptr);

  // Appends to the plan's lists what the slate directory holds now; attributes only with
  // `firstInput`.
  static void ListDirectory(RunPlan& plan, bool firstInput);

private:
  // Lists one access record; `previous` and `next` are the records of the neighbouring codes
  // (null for none).
  static void listAccess(RunPlan& plan, const DataAccess& access, const DataAccess* previous,
                         const DataAccess* next, bool firstInput);
  // Reads the directory of one input: its ".dir" companion (with -d only when it exists, and
  // then before the input, for the dump), and the input itself when the companion held no access
  // record or -d was given. An input that can be read only once (a pipe) is not read here: its
  // variables are then to be named. True when it came from the input itself.
  static bool ReadInputDirectory(const RunPlan& plan, const Str& input,
                                 const DirectoryPass& readLog);
};
