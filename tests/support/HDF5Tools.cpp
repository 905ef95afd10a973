#include "support/HDF5Tools.h"

#include <unistd.h>

#include <cstdlib>

#include "support/TempDir.h"

namespace testing_support {

namespace {

bool Executable(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

}  // namespace

std::string HDF5Tools::Find(const std::string& name) {
  std::string path = "/usr/bin:";
  if (const char* env = std::getenv("PATH")) path += env;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    const std::string dir = path.substr(start, end - start);
    if (!dir.empty() && Executable(dir + "/" + name)) return dir + "/" + name;
    start = end + 1;
  }
  return "";
}

std::string HDF5Tools::PythonWithH5py() {
  static const std::string found = [] {
    // Debian's own Python first: python3-h5py installs for it, not for other Pythons.
    for (const std::string& candidate : {std::string("/usr/bin/python3"), Find("python3")}) {
      if (candidate.empty()) continue;
      const ProgramResult result = RunCommand("/", {candidate, "-c", "import h5py"});
      if (result.status == 0) return candidate;
    }
    return std::string();
  }();
  return found;
}

ProgramResult HDF5Tools::Run(const std::string& workDir, const std::string& tool,
                             const std::vector<std::string>& args) {
  std::vector<std::string> command{tool};
  command.insert(command.end(), args.begin(), args.end());
  return RunCommand(workDir, command);
}

ProgramResult HDF5Tools::Python(const std::string& workDir, const std::string& script,
                                const std::vector<std::string>& args) {
  TempDir dir;
  const std::string path = dir.file("check.py");
  WriteFile(path, script);
  std::vector<std::string> command{path};
  command.insert(command.end(), args.begin(), args.end());
  return Run(workDir, PythonWithH5py(), command);
}

ProgramResult HDF5Tools::Octave(const std::string& workDir, const std::string& commands) {
  return Run(workDir, Find("octave-cli"), {"--no-gui", "--norc", "--quiet", "--eval", commands});
}

}  // namespace testing_support
