// DatedNames: gives the finished output files of a run names that carry the time span of the
// records they hold, after removing the dated files an earlier run left for the same data, and
// optionally leaves a symbolic link under the undated name. The conversion run hands it every
// registered output file once the outputs are closed; every outcome is reported through the
// run's logger, and a failure only leaves that one file under its undated name.
//
// For "dir/run.asc" with the dates FIRST and LAST the new name is "dir/run_FIRST_LAST.asc"; when
// the outputs are named after an input that ends in "slate" the word is dropped instead
// ("Logs/latest/slate.asc" becomes "Logs/latest/FIRST_LAST.asc").
#pragma once

#include "utils/Str.h"

class Logger;
class Timestamp;

class DatedNames {
public:
  // The pieces of one renaming.
  struct Plan {
    Str path;           // the directory part, up to and including the last "/"; may be empty
    Str clobberPrefix;  // the dated files of an earlier run begin with this
    Str extension;      // from the last "." of the name to its end
    Str newName;        // the new name without the directory part
    Str newFilename;    // path + newName
  };

  // `outputName` and `inputFilenames` are the run plan's, which decide how the name is cut;
  // with `doSymlink` a link under the old name points at each renamed file. Messages go to
  // `logger`, which must outlive this object.
  DatedNames(Logger& logger, const Str& outputName, const Str& inputFilenames, bool doSymlink);
  virtual ~DatedNames() = default;
  DatedNames(const DatedNames&) = delete;
  DatedNames& operator=(const DatedNames&) = delete;

  // Plans the renaming of `filename` for the date texts `first` and `last`; false (nothing to
  // do) when the name holds no "." after its directory part.
  bool planName(const Str& filename, const Str& first, const Str& last, Plan& plan) const;

  // Renames `filename` for records from `firstTime` to `lastTime` (their toSmallerString texts):
  // removes the earlier run's dated files, renames, links. False when the file was not renamed;
  // otherwise `newFilename`, when given, is the file's new name.
  bool rename(const Str& filename, const Timestamp& firstTime, const Timestamp& lastTime,
              Str* newFilename = nullptr);

protected:
  // Creates the symbolic link `linkPath` pointing at `target`: 0, or -1 with errno set.
  virtual int createLink(const char* target, const char* linkPath);

private:
  // Removes every entry of the plan's directory whose name begins with the clobber prefix and
  // ends with the extension.
  void removeEarlierFiles(const Plan& plan);
  // Leaves a link under `filename` that points at the plan's new name.
  void link(const Plan& plan, const Str& filename);

  Logger& logger_;
  bool dropSlate_;  // the input's last five characters are its first "slate": drop the word
  bool doSymlink_;
};
