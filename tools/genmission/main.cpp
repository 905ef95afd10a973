// krovnal_genmission: writes a synthetic binary slate log of a survey mission (see
// MissionGenerator.h for what the mission holds and README.md for examples).
//
//   krovnal_genmission [--duration SECONDS] [--period SECONDS] [--start YYYY-MM-DDTHH:MM:SS]
//                      [--split N] [--dir] OUTPUT
//
// Exit status: 0 after writing the files, 1 when a file could not be written, 2 for a bad command
// line (after the message and the usage on standard error); -h prints the usage and returns 0.
#include <cstdio>

#include "genmission/MissionGenerator.h"
#include "genmission/MissionOptions.h"

int main(int argc, char** argv) {
  MissionOptions options;
  Str error;
  if (!MissionOptions::Parse(argc, argv, options, error)) {
    if (options.helpRequested_) {
      std::fputs(MissionOptions::Usage(), stdout);
      return 0;
    }
    std::fprintf(stderr, "krovnal_genmission: %s\n%s", error.cStr(), MissionOptions::Usage());
    return 2;
  }
  MissionGenerator generator(options);
  if (!generator.run(error)) {
    std::fprintf(stderr, "krovnal_genmission: %s\n", error.cStr());
    return 1;
  }
  const MissionStats& stats = generator.getStats();
  std::printf("Wrote %u cycles, %u data, %u event and %u syslog records in %u file(s), %zu bytes\n",
              stats.cycles, stats.dataRecords, stats.eventRecords(), stats.syslogRecords(),
              stats.files, stats.bytes);
  return 0;
}
