#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "buffer/record_transfer.h"
#include "catalog/prom_device.h"
#include "driver/parallel_ports.h"
#include "engine/prom_chain.h"
#include "sim/simulated_programmer.h"

namespace cli {

enum class Command {
    Devices, Ports, Identify, Blank, Read, Convert, Checksum, Dump, Inspect, Program, Verify, Produce, Split, Join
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

// A simulated part: its type, and the chip file that keeps it between runs (none: blank).
struct SimulatedPart {
    const PromDevice* type = nullptr;
    std::string chipFile;
};

// Which programmer the part commands use.
struct StationChoice {
    // The simulated parts, one per slot of a chain (the last one for the slots past them);
    // none: real hardware.
    std::vector<SimulatedPart> simulatedParts;
    bool direct = false;                         // direct mode instead of the port driver
    bool raw = false;                            // real hardware in direct mode, with ioperm
    uint16_t portBase = 0x378;
    unsigned usbBridge = driver::kFirstUsbBridge;   // which USB bridge, for their base: --port usb2 is the second
    FaultChoice fault;                           // simulator only

    bool Simulated() const { return !simulatedParts.empty(); }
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
    std::vector<std::string> files;   // the command's FILE, or IN and OUT, or the part files and OUT
    uint32_t bufferSize = 0;          // from --device, --chain or --size
    // The parts the buffer is for: --chain's, or the one of --device; empty for --size.
    PromChain chain;
    std::optional<size_t> chainSlot;   // --part K: slot K - 1 of the chain alone
    uint32_t dumpFrom = 0;
    // One part's option bits, or every part's of a chain (busy and output where its type has them).
    OptionBitChoices optionBits;
    // --busy and --output as lists, one place per part of the chain in chain order, an empty place
    // asking nothing of its part; empty unless given so.
    std::vector<std::optional<bool>> busyPerPart;
    std::vector<std::optional<bool>> outputPerPart;
    const PromDevice* deviceType = nullptr;   // from --device, or a --chain of one part
    std::string logFile;                      // produce: the CSV log, appended to
    uint32_t partCount = 0;                   // produce: parts to do; 0 until the operator stops
    bool json = false;                                   // --json
    RecordFormat streamFormat = RecordFormat::Unknown;   // --format: the format of "-"
    bool force = false;                                  // --force: program an image that loaded with a warning
    bool readPart = false;                               // inspect --read: the part instead of a file
    bool swapBits = false;                               // convert --swap-bits: write the other bit order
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
