// InputFiles: the files that one input of a run stands for, found by the file reader's opening
// rule (the named file; else the numbered series "<name>0000", "<name>0001", ..., each number
// also as its ".bak" copy and, with -P, under the alternative stems of its directory, across
// gaps of up to 19 numbers) without opening any of them: a named pipe opened only to have a look
// would lose what its writer sends. The run asks it, before creating any output, whether an input
// will open at all and whether it can be read more than once; the input guard asks it which files
// an output must not replace.
#pragma once

#include <sys/types.h>

#include <vector>

#include "utils/Str.h"

class InputFiles {
public:
  // One existing file of the input.
  struct File {
    Str path;
    bool regular;  // a regular file (not a pipe, a terminal or another device)
    off_t size;    // bytes, as the file system tells (0 for a pipe)
    dev_t device;  // with inode: which file it is, whatever name it is reached by
    ino_t inode;
  };

  // Looks at the files of `input` (a part of the run's input list) as they are now.
  explicit InputFiles(const Str& input);

  // Whether the reader will find a file of the input to open.
  bool opens() const { return opens_; }
  // Whether the input can be read more than once: false for a pipe, a terminal or a socket named
  // as the input, whose bytes a first reading would take away.
  bool rereadable() const { return rereadable_; }
  // The existing files the reader may open for the input, in the order it would try them.
  const std::vector<File>& files() const { return files_; }

  // The file at `path` as it is now; false when there is none (or it is a directory).
  static bool Find(const Str& path, File& file);

private:
  // Adds the file at `path` when it exists; whether the reader would open it (an empty file
  // counts as missing with `skipEmpty`).
  bool consider(const Str& path, bool skipEmpty);
  // Looks at the numbered file `number`, its copy and its alternative stems: whether one opens.
  bool considerNumber(const Str& input, unsigned number);

  std::vector<File> files_;
  bool opens_;
  bool rereadable_;
};
