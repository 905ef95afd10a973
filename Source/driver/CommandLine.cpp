/*
 * Turns the argument vector into a run plan in two stages. Option groups are applied to the plan
 * as they are met, while the remaining arguments are gathered and bound afterwards as input,
 * variables, errors and units. Problems do not stop the scan: refusals and unknown letters are
 * stored as text in the plan, and Parse picks the outcome at the end. The plan is completed only
 * once the arguments have passed, and the checks for clashing files and directory dumps follow
 * that step.
 */
#include "driver/CommandLine.h"

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "format/DirectoryEntry.h"
#include "units/UnitRegistry.h"

namespace {

const char* const USAGE_TEXT =
    "Usage: krovnal [options] [slatefile[(\\n|;)slatefile]...] "
    "[outputName [approxError] [(unit)]]...\n"
    "    option -a Slate output written to \"[slateFile].asc\"\n"
    "    option -b Binary output written to \"[slateFile].bin\"\n"
    "    option -c CSV table output written to \"[slateFile].csv\"\n"
    "    option -C kml color: followed by 4 hex bytes indicating alpha, blue, green, and red\n"
    "    option -d Directory output written to \"[slateFile].dir\"\n"
    "    option -e Output until the end time that follows YYYY-MM-DDTHH:MM:SS.SS\n"
    "    option -h Hide units in text outputs\n"
    "    option -H HDF5 output written to \"[slateFile].h5\"\n"
    "    option -i Interpolate tabular outputs (CSV, TSV, NetCDF)\n"
    "    option -j (for small logs only) JSON output written to \"[slateFile].js\"\n"
    "    option -J (for small logs only) formatted JSON written to \"[slateFile].js\"\n"
    "    option -k KML+KMZ output written to \"[slateFile].km(lz)\"\n"
    "    option -K KML output (2D, minimal syslog, no timestamps) written to \"[slateFile].kml\"\n"
    "    option -l Syslog output written to \"[slateFile].log\"\n"
    "    option -L Use local time only -- no GPS correction\n"
    "    option -m Matlab output written to \"[slateFile].mat\"\n"
    "    option -n NetCDF v3 single table output written to \"[slateFile].nc\"\n"
    "    option -N NetCDF v4 output written to \"[slateFile].nc4\n"
    "    option -o Output to the filename that follows (\"stdout\" is ok)\n"
    "    option -O Output filename should not have dates appended\n"
    "    option* -p Output from universals and variables with the parent component that follows\n"
    "    option* -P Priority alias for \"[slateFile]\" (A[ny], C[ourier], E[xpress], P[riority], "
    "or N[ormal])\n"
    "    option -q Quiet output -- suppress informational messages\n"
    "    option -r Output while the MissionComponent that follows is running.\n"
    "    option -s Output from the start time that follows YYYY-MM-DDTHH:MM:SS.SS\n"
    "    option -S Syslog severities: x=none,d>=debug,i>=info,e>=err,m>=imp,f>=fault,c=crit\n"
    "    option -u Units in separate columns in CSV or TSV outputs\n"
    "    option -v specify vehicle name for KML/KMZ output\n"
    "    option -y Link file with dates to symlink without dates\n"
    "    No option: Slate & Syslog outputs generated\n"
    "    For either -c or -t, must specify slate file and outputNames\n"
    "    * option may be repeated\n";

const char* const STDOUT_NAME = "stdout";
const char* const HELP_ARGUMENT = "--help";
const char* const VERSION_ARGUMENT = "--version";

// The letters that take the next unvisited argument as their value.
bool TakesValue(char letter) { return letter != 0 && std::strchr("CeopPrsSv", letter) != nullptr; }

// The longest leading decimal number of `text` (0 when there is none) in single precision; values
// beyond the single-precision range become infinite rather than undefined.
float ReadError(const char* text) {
  double value = std::strtod(text, nullptr);
  if (value > FLT_MAX) return HUGE_VALF;
  if (value < -FLT_MAX) return -HUGE_VALF;
  return static_cast<float>(value);
}

}  // namespace

// Comparing against fixed ranges keeps the answer independent of the locale. An empty text has 0
// as its first character and is not a variable.
bool is_var(const char* text) {
  unsigned char first = static_cast<unsigned char>(text[0]);
  return (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z');
}

CommandLine::Outcome CommandLine::Parse(int argc, char** argv, RunPlan& plan) {
  // argv[0] is the program itself, so a count of 1 means nothing was typed.
  if (argc <= 1) return NO_ARGUMENTS;
  std::vector<char*> positional;
  // The loop has no step of its own, because an option group may also use up the arguments behind
  // it; each branch moves i forward.
  for (int i = 1; i < argc;) {
    // Only arguments the scan visits are compared, so in "-o --help" the second word is the output
    // name and no help is requested.
    if (std::strcmp(argv[i], HELP_ARGUMENT) == 0) return HELP;
    if (std::strcmp(argv[i], VERSION_ARGUMENT) == 0) return VERSION;
    if (argv[i][0] == '-') {
      i = ScanOptionGroup(argc, argv, i, plan);
    } else {
      positional.push_back(argv[i]);
      ++i;
    }
  }
  if (!positional.empty()) {
    plan.inputSet = true;
    plan.inputFilenames = positional[0];
    // The first positional argument is the input, so of three, two are passed on. With the input
    // alone the count is 0 and the pointer is not read.
    BindVariables(static_cast<int>(positional.size()) - 1, positional.data() + 1, plan);
    // Must follow the binding, which fills the unit list that is checked here.
    CheckUnits(plan);
  }
  if (plan.ignoredLetters.length() > 0) {
    plan.ignoredLetters = Str("Ignored unknown option letters: ") + plan.ignoredLetters + Str("\n");
  }
  // The order of these tests decides what is reported when several apply: a bad argument comes
  // before a missing output name, and that before a file clash.
  if (plan.argumentError.length() > 0) return BAD_ARGUMENT;
  if (plan.lacksOutputName()) return NEEDS_OUTPUT_NAME;
  plan.complete();
  if (plan.hasClashingFiles()) return FILES_CLASH;
  // One dump cannot describe several directories, whose codes may mean different things.
  if (plan.doDir && plan.numInputs > 1) {
    Refuse(plan, "Option -d writes the directory of a single input; several inputs were named.\n");
    return BAD_ARGUMENT;
  }
  return PLANNED;
}

void CommandLine::PrintUsage(FILE* out) {
  // The usage opens with the version line, so callers need not print both.
  PrintVersion(out);
  std::fputs(USAGE_TEXT, out);
}

void CommandLine::PrintVersion(FILE* out) {
  // The current log version appears twice, as the program's own version and as the newest slate
  // version it handles.
  std::fprintf(out, "krovnal version %d, can handle slate versions %d to %d\n",
               DirectoryEntry::CurrentLogVersion_, DirectoryEntry::MinimumLogVersion_,
               DirectoryEntry::CurrentLogVersion_);
}

// Applies the letters of the group at `groupIndex`, handing each value-taking letter the next
// unvisited argument (none when they are used up). Returns the index of the next argument to visit.
int CommandLine::ScanOptionGroup(int argc, char** argv, int groupIndex, RunPlan& plan) {
  // Values are taken from behind the group in letter order. For "-oe out T" at index 1, o takes
  // index 2, e takes index 3, and 4 is returned as the next argument to visit.
  int next = groupIndex + 1;
  Str ignored;
  for (const char* letter = argv[groupIndex] + 1; *letter != 0; ++letter) {
    const char* value = nullptr;
    if (TakesValue(*letter) && next < argc) value = argv[next++];
    // ApplyLetter stands first in the condition so that it runs for each letter. The search then
    // keeps a repeated unknown letter from being listed twice: "-zxz" notes "zx".
    if (!ApplyLetter(*letter, value, plan) && ignored.find(static_cast<unsigned char>(*letter)) == Str::NO_POS) {
      ignored += Str(letter, 1);
    }
  }
  if (ignored.length() > 0) NoteIgnored(argv[groupIndex], ignored, plan);
  return next;
}

void CommandLine::NoteIgnored(const char* group, const Str& letters, RunPlan& plan) {
  Str& line = plan.ignoredLetters;
  // All groups share one line, so a comma separates this note from an earlier one.
  if (line.length() > 0) line << ", ";
  line << "\"" << letters << "\" in " << group;
  char* end = nullptr;
  // Only the end position matters, not the number. For "-0.5" the parse starts at "0.5" and stops
  // at the terminator, so the hint is added; for "-5z" it stops at the z and the hint is left out.
  std::strtod(group + 1, &end);
  if (group[1] == '-') {
    line << " (the only long options are " << HELP_ARGUMENT << " and " << VERSION_ARGUMENT << ")";
  } else if (end != group + 1 && *end == 0) {
    line << " (a number after \"-\" is no approximation error)";
  }
}

// `value` is null for letters without a value and when no argument was left for one.
bool CommandLine::ApplyLetter(char letter, const char* value, RunPlan& plan) {
  // This first switch holds the letters that need no value, plus o and S, which give a missing
  // value a meaning of their own. The second switch may then rely on a value being present.
  switch (letter) {
    case 'a': plan.doAsc = true; return true;
    case 'b': plan.doBin = true; return true;
    case 'c': plan.doCsv = true; return true;
    case 'd': plan.doDir = true; return true;
    case 'h': plan.hideUnits = true; return true;
    case 'H': plan.doHDF5 = true; return true;
    case 'i': plan.doInterp = true; return true;
    case 'j': plan.doJson = true; return true;
    case 'J': plan.doJson = plan.doJsonFmt = true; return true;
    case 'k': plan.doKml = true; return true;
    case 'K': plan.doKmlSimple = true; return true;
    case 'l': plan.doSyslog = true; return true;
    case 'L': plan.doLocalTime = true; return true;
    case 'm': plan.doMatlab = true; return true;
    case 'n': plan.doNetCdfTable = true; return true;
    case 'N': plan.doNetCdf = true; return true;
    // The one letter here that clears a flag instead of setting it.
    case 'O': plan.doDateInName = false; return true;
    case 'q': plan.quiet = true; return true;
    case 'y': plan.doSymlink = true; return true;
    case 'o':
      // Set before the value is looked at, so a trailing -o still counts as a request for an
      // output.
      plan.toOutput = true;
      if (value == nullptr) return true;
      plan.outputName = value;
      if (std::strcmp(value, STDOUT_NAME) == 0) plan.toStdOut = true;
      return true;
    case 'S':
      if (value == nullptr) {
        // A trailing -S extends the KML threshold to the other two.
        plan.syslogSeverity = plan.kmlSimpleSeverity = plan.kmlSeverity;
      } else {
        // Only the first character counts, so "err" and "e" both select ERROR. One value sets all
        // three thresholds.
        plan.syslogSeverity = plan.kmlSeverity = plan.kmlSimpleSeverity =
            SeverityFromLetter(value[0]);
      }
      return true;
    default: break;
  }
  // The letters in TakesValue and the cases below must be kept in step. A letter added only below
  // would end here as unknown; one added only to TakesValue would use up an argument and change
  // nothing.
  if (!TakesValue(letter)) return false;  // unknown letters are ignored
  // Returning true keeps a known letter without its value out of the warning about unknown
  // letters.
  if (value == nullptr) return true;
  switch (letter) {
    case 'C': plan.color = value; plan.hasColor = true; return true;
    case 'e': ApplyTime(letter, value, plan.endTime, plan); return true;
    case 's': ApplyTime(letter, value, plan.startTime, plan); return true;
    // Appends, so repeated -p options add up, whereas a second -r or -v replaces the first.
    case 'p': plan.parentList.push(value); return true;
    case 'P': ApplyPriority(value, plan); return true;
    case 'r': plan.whileRunningName = value; return true;
    case 'v': plan.vehicleName = value; return true;
    default: return true;
  }
}

// Appends the log service stems a priority letter stands for (none for an unknown letter).
void CommandLine::ApplyPriority(const char* value, RunPlan& plan) {
  static const char* const COURIER = "Courier";
  static const char* const EXPRESS = "Express";
  static const char* const PRIORITY = "Priority";
  static const char* const NORMAL = "Normal";
  std::vector<const char*>& list = plan.priorityList;
  // Only the first character matters, in either case. The cast is needed because tolower is
  // undefined for negative char values other than EOF.
  switch (std::tolower(static_cast<unsigned char>(value[0]))) {
    // Entries are appended without a check for duplicates, so "-P c -P a" lists Courier twice.
    case 'a': list.insert(list.end(), {COURIER, EXPRESS, PRIORITY, NORMAL}); break;
    case 'c': list.push_back(COURIER); break;
    case 'e': list.push_back(EXPRESS); break;
    case 'p': list.push_back(PRIORITY); break;
    case 'n': list.push_back(NORMAL); break;
    default: break;
  }
  // Set even when the letter was unknown, so the flag can be true while the list is empty.
  plan.priorityListSet = true;
}

void CommandLine::ApplyTime(char letter, const char* value, Timestamp& time, RunPlan& plan) {
  // The plan receives this reading of the text. ParseExact below only decides whether the text is
  // acceptable, and its own result is dropped.
  time = Timestamp(value);
  Timestamp exact;
  if (Timestamp::ParseExact(value, exact)) return;
  Str message("Option -");
  // A single char has no terminator, so the length 1 is passed along with its address.
  message += Str(&letter, 1);
  message << " needs a time YYYY-MM-DDTHH:MM:SS.SS, not \"" << value << "\".\n";
  Refuse(plan, message);
}

void CommandLine::CheckUnits(RunPlan& plan) {
  for (int i = 0; i < plan.unitList.count(); ++i) {
    const char* unit = plan.unitList.get(i);
    // A null unit means that the variable was given none, which is allowed. The index is shared
    // with varList, so the message can name the variable.
    if (unit == nullptr || UnitRegistry::FindUnit(Str(unit)) != nullptr) continue;
    Str message("Unit \"");
    message << unit << "\" of " << plan.varList.get(i) << " is not a known unit.\n";
    Refuse(plan, message);
    return;
  }
}

void CommandLine::Refuse(RunPlan& plan, const Str& message) {
  // Options are scanned before units are checked, so with a bad -s time and an unknown unit the
  // message is about the time.
  if (plan.argumentError.length() == 0) plan.argumentError = message;
}

// Case matters here, unlike for the priority letters: "E" gives NONE, not ERROR.
Syslog::Severity CommandLine::SeverityFromLetter(char letter) {
  switch (letter) {
    case 'd': return Syslog::DEBUG;
    case 'i': return Syslog::INFO;
    case 'e': return Syslog::ERROR;
    case 'm': return Syslog::IMPORTANT;
    case 'f': return Syslog::FAULT;
    case 'c': return Syslog::CRITICAL;
    default: return Syslog::NONE;  // "x" and any other letter
  }
}

// Walks the positional arguments after the input: a name opens the next variable, "(unit)" sets
// its unit and a number its approximation error. Anything before the first name is ignored.
void CommandLine::BindVariables(int count, char** positional, RunPlan& plan) {
  // Index of the variable being described; -1 until a name has been seen.
  int current = -1;
  for (int i = 0; i < count; ++i) {
    const char* argument = positional[i];
    if (is_var(argument)) {
      // The three lists are parallel and must grow together. "depth (m) 0.5 temp" ends with the
      // names depth and temp, the units m and null, and the errors 0.5 and NAN.
      plan.varList.push(argument);
      plan.unitList.push(nullptr);
      // NAN marks a variable without an approximation error. It compares unequal even to itself,
      // so it has to be tested with isnan.
      plan.approxErrors.push_back(NAN);
      ++current;
    } else if (current < 0) {
      continue;
    } else if (argument[0] == '(') {
      const char* unit = argument + 1;
      const char* close = std::strchr(unit, ')');
      // The length is passed because the unit ends at the parenthesis, not at a terminator:
      // "(m/s)" gives three characters. Without a closing parenthesis the rest of the argument is
      // the unit.
      plan.unitList.set(current, unit, close != nullptr ? close - unit : std::strlen(unit));
    } else {
      // Negative numbers do not arrive here, since a leading "-" makes an argument an option
      // group.
      float error = ReadError(argument);
      if (error == 0) {
        plan.approxErrors[current] = NAN;  // an error of 0 means no approximation
      } else {
        // A later number for the same variable replaces the earlier one.
        plan.approxErrors[current] = error;
        ++plan.approxCount;
      }
    }
  }
}
