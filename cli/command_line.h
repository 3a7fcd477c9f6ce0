#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "buffer/record_transfer.h"
#include "catalog/prom_device.h"
#include "sim/simulated_programmer.h"

namespace cli {

enum class Command {
    Devices, Ports, Identify, Blank, Read, Convert, Checksum, Dump, Inspect, Program, Verify, Produce
};

// What the simulator lets go wrong in a rehearsal: from the start, or after a number of register
// accesses.
struct FaultChoice {
    std::optional<sim::Mishap> mishap;
    uint64_t afterAccesses = 0;
    // A swap puts in a part of this type (nullptr: the simulated type), holding the image or chip
    // file's array (none: blank), its option bits unprogrammed.
    const PromDevice* swapType = nullptr;
    std::string swapFile;
};

// Which programmer the part commands use.
struct StationChoice {
    const PromDevice* simulatedType = nullptr;   // nullptr: real hardware
    std::string chipFile;                        // keeps the simulated part between runs
    bool direct = false;                         // direct mode instead of the port driver
    bool raw = false;                            // real hardware in direct mode, with ioperm
    uint16_t portBase = 0x378;
    FaultChoice fault;                           // simulator only
};

// The option bits a program run asks for; unset leaves a bit unprogrammed.
struct OptionBitChoices {
    std::optional<bool> resetLow;
    std::optional<bool> busyPulldown;
    std::optional<bool> expressParallel;
};

struct CommandLine {
    bool help = false;
    bool version = false;
    Command command = Command::Devices;
    StationChoice station;
    std::vector<std::string> files;   // the command's FILE, or IN and OUT
    uint32_t bufferSize = 0;          // from --device or --size
    uint32_t dumpFrom = 0;
    OptionBitChoices optionBits;
    const PromDevice* deviceType = nullptr;   // from --device
    std::string logFile;                      // produce: the CSV log, appended to
    uint32_t partCount = 0;                   // produce: parts to do; 0 until the operator stops
    bool json = false;                                   // --json
    RecordFormat streamFormat = RecordFormat::Unknown;   // --format: the format of "-"
    bool force = false;                                  // --force: program an image that loaded with a warning
    bool readPart = false;                               // inspect --read: the part instead of a file
};

// The largest buffer --size accepts: well above the largest part.
constexpr uint32_t kMaxBufferSize = 64u << 20;

// Parses the arguments after the program name. False, with the reason in `error`, for a
// command line that is wrong.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& into, std::string& error);

// Does the command work on the part in the socket?
bool UsesStation(Command command);
// Does this command line work on the part in the socket (inspect does with --read)?
bool UsesStation(const CommandLine& line);

// The command's word on the command line.
const char* CommandName(Command command);

}  // namespace cli
