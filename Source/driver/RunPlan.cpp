#include "driver/RunPlan.h"

#include "driver/OutputKinds.h"

namespace {

const char* const STDOUT_NAME = "stdout";
// A numbered series may be named by its first file; the reader adds the numbers itself.
const char* const FIRST_FILE_NUMBER = "0000";
// The document a packed output packs, when its name is that of the archive.
const char* const PACKED_DOCUMENT_EXTENSION = ".kml";

}  // namespace

bool RunPlan::lacksOutputName() const {
  return outputName.length() == 0 &&
         (inputFilenames.find(';') != Str::NO_POS || inputFilenames.find('\n') != Str::NO_POS);
}

void RunPlan::complete() {
  applyDefaultOutput();
  splitInputs();
  planOutputs();
}

bool RunPlan::hasClashingFiles() const {
  for (size_t i = 0; i < outputs.size(); ++i) {
    // Outputs on standard output and outputs without a name create no file.
    if (outputs[i].toStdOut || outputs[i].filename.length() == 0) continue;
    for (size_t j = i + 1; j < outputs.size(); ++j) {
      if (!outputs[j].toStdOut && outputs[j].filename == outputs[i].filename) return true;
    }
  }
  return false;
}

const RunPlan::PlannedOutput* RunPlan::find(Output output) const {
  for (const PlannedOutput& planned : outputs) {
    if (planned.output == output) return &planned;
  }
  return nullptr;
}

void RunPlan::applyDefaultOutput() {
  bool othersThanDir = false;
  for (const OutputKind* kind = OutputKinds::Begin(); kind != OutputKinds::End(); ++kind) {
    if (kind->output != DIR_OUTPUT && kind->requested(*this)) othersThanDir = true;
  }
  // A bare invocation writes the full text rendering, which holds every kind of record.
  if (!othersThanDir && !doDir) doAsc = true;
  doDirOnly = doDir && !othersThanDir;
}

void RunPlan::splitInputs() {
  const char* separator = inputFilenames.find('\n') != Str::NO_POS ? "\n" : ";";
  int count = 0;
  Str* parts = inputFilenames.split(count, separator);
  inputParts.clear();
  inputParts.reserve(count);
  for (int i = 0; i < count; ++i) {
    Str& part = parts[i];
    size_t length = part.length();
    if (length >= 4 && part.findLastOf(FIRST_FILE_NUMBER) == length - 4) {
      inputParts.push_back(Str(part, 0, length - 4));
    } else {
      inputParts.push_back(part);
    }
  }
  delete[] parts;
  numInputs = count;
}

void RunPlan::planOutputs() {
  outputs.clear();
  for (const OutputKind* kind = OutputKinds::Begin(); kind != OutputKinds::End(); ++kind) {
    if (!kind->requested(*this)) continue;
    planOutput(kind->output, kind->extension(*this), kind->stdOutPossible, kind->packed(*this));
  }
}

void RunPlan::planOutput(Output output, const char* extension, bool stdOutPossible, bool packed) {
  bool onStdOut = toStdOut && stdOutPossible;
  // An -o without a name leaves every name empty: such outputs open no file.
  Str filename = toOutput ? outputName : inputFilenames + Str(extension);
  if (onStdOut) filename = STDOUT_NAME;
  // The archive takes the file's name up to its last "." and the archive extension: a file named
  // like its archive (-o track.kmz) would be overwritten by it, so the file becomes track.kml.
  const Str archiveExtension(PACKED_EXTENSION);
  if (packed && !onStdOut && filename.endsWith(archiveExtension)) {
    filename = Str(filename, 0, filename.length() - archiveExtension.length()) +
               Str(PACKED_DOCUMENT_EXTENSION);
  }
  outputs.push_back(PlannedOutput{output, filename, onStdOut, packed && !onStdOut});
}
