#pragma once
#include "cli/command_line.h"
#include "cli/console.h"
#include "cli/production_log.h"
#include "cli/station_setup.h"

namespace cli {

// produce --chain: the parts of one chain after another, each asked for in chain order and
// programmed with its slice, a line and a log row for each part, and whole chains counted. A
// part that already holds its slice passes; the chain passes when all its parts do. The run
// ends at the count, when the operator stops it, or at a fault. Returns the exit status:
// success only when at least one chain was done and every chain passed.
int RunChainProduction(const CommandLine& line, Station& station, ProductionLog& log, const Console& console);

}  // namespace cli
