/*
 * Runs outside reader programs through the shell. Python and Octave each find their interpreter
 * and pass it to Run, which quotes the directory, the tool and the arguments into one command
 * line.
 */
#include "support/HDF5Tools.h"

#include "support/TempDir.h"

namespace testing_support {

std::string HDF5Tools::Find(const std::string& name) { return FindTool({name}); }

// The static local makes the search happen once per process, so an empty answer is kept as well.
std::string HDF5Tools::PythonWithH5py() {
  // python3-h5py installs for Debian's own Python, which another on the path may hide.
  static const std::string found = FindTool({"/usr/bin/python3", "python3"}, "-c 'import h5py'");
  return found;
}

CommandResult HDF5Tools::Run(const std::string& workDir, const std::string& tool,
                             const std::vector<std::string>& args) {
  // Joined with &&, the tool does not start when the directory cannot be entered.
  std::string command = "cd " + ShellQuoted(workDir) + " && " + ShellQuoted(tool);
  for (const std::string& arg : args) command += " " + ShellQuoted(arg);
  // A tool that reads standard input meets its end at once instead of waiting for a terminal.
  return RunCommand(command + " </dev/null");
}

CommandResult HDF5Tools::Python(const std::string& workDir, const std::string& script,
                                const std::vector<std::string>& args) {
  TempDir dir;
  const std::string path = dir.file("check.py");
  WriteFile(path, script);
  std::vector<std::string> command{path};
  command.insert(command.end(), args.begin(), args.end());
  return Run(workDir, PythonWithH5py(), command);
}

CommandResult HDF5Tools::Octave(const std::string& workDir, const std::string& commands) {
  return Run(workDir, Find("octave-cli"), {"--no-gui", "--norc", "--quiet", "--eval", commands});
}

}  // namespace testing_support
