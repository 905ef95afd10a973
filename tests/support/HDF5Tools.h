// The readers that the HDF5 and Matlab outputs are checked with, as a user would run them:
// h5dump (Debian hdf5-tools), matdump (matio-tools), h5py under a Python 3 that has it
// (python3-h5py) and, where installed, Octave. A test skips, saying which package is missing,
// only when its reader cannot be found.
#pragma once

#include <string>
#include <vector>

#include "support/ShellCommand.h"

namespace testing_support {

class HDF5Tools {
public:
  // The tool `name` as the shell finds it; empty when there is none.
  static std::string Find(const std::string& name);
  // A Python 3 that can import h5py, Debian's own first; empty when there is none.
  static std::string PythonWithH5py();

  // Runs `tool` with `args` in `workDir`, reading nothing; its output with its error output.
  static CommandResult Run(const std::string& workDir, const std::string& tool,
                           const std::vector<std::string>& args);
  // Runs the Python program `script` with h5py, with `args` as sys.argv[1:].
  static CommandResult Python(const std::string& workDir, const std::string& script,
                              const std::vector<std::string>& args);
  // Runs the Octave commands `commands` (octave-cli, no init files).
  static CommandResult Octave(const std::string& workDir, const std::string& commands);
};

}  // namespace testing_support
