// InputGuard: keeps a run from destroying what it reads. Built before any output is created, it
// takes stock of the files of every input (InputFiles) and of each input's ".dir" companion; an
// output file is then refused when it is one of them, compared as files (the same file under any
// other name, through a link or another path), or when its name is one the reader would open as
// the input: the input's own name or a name of its numbered series in the input's directory,
// whether or not such a file exists yet (an output created there would be read back as input).
// A companion that does not exist may be created (that is what -d does), unless there are several
// inputs: each companion is then read when its input's turn comes, after the outputs exist.
//
// The conversion run asks the guard for every output before creating its file (through
// OutputWiring::checkNamed and newFileWriter), so every kind of output is protected alike.
#pragma once

#include <vector>

#include "driver/InputFiles.h"
#include "utils/Str.h"

class InputGuard {
public:
  // `inputs`: the run's input parts.
  explicit InputGuard(const std::vector<Str>& inputs);

  // Why an output file named `output` must not be created, as the end of a message that names
  // the output first ("it is the input v"); empty when it may be created.
  Str clash(const Str& output) const;
  // The same for output written to standard output, which must not be a file of an input either.
  Str clashOfStandardOutput() const;

private:
  // What the guard knows of one input.
  struct Input {
    Str name;
    Str directory;  // the directory part, up to the last "/"; "." when there is none
    Str base;       // the name after the directory part
    InputFiles files;
    bool hasCompanion;
    InputFiles::File companion;  // the ".dir" companion, when it exists
  };

  // Why an existing output file `file` must not be replaced; empty when it may be.
  Str clashOfFile(const InputFiles::File& file) const;
  // Why the name `output` is one the reader opens as an input; empty when it is not.
  Str clashOfName(const Str& output) const;

  std::vector<Input> inputs_;
};
