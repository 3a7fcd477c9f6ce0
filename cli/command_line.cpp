#include "cli/command_line.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <string_view>

#include "catalog/device_names.h"
#include "cli/part_file_names.h"
#include "cli/standard_streams.h"
#include "driver/parallel_ports.h"
#include "platform/file_handle.h"

namespace cli {
namespace {

struct CommandSpec {
    const char* name;
    Command command;
    size_t fileCount;
    const char* fileNames;    // how the usage error names the files
    bool moreFiles = false;   // takes any number of files past fileCount
};

constexpr CommandSpec kCommands[] = {
    {"devices", Command::Devices, 0, ""},
    {"ports", Command::Ports, 0, ""},
    {"identify", Command::Identify, 0, ""},
    {"blank", Command::Blank, 0, ""},
    {"read", Command::Read, 1, "FILE"},
    {"convert", Command::Convert, 2, "IN and OUT"},
    {"checksum", Command::Checksum, 1, "FILE"},
    {"dump", Command::Dump, 1, "FILE"},
    {"inspect", Command::Inspect, 1, "FILE or --read"},
    {"program", Command::Program, 1, "FILE"},
    {"verify", Command::Verify, 1, "FILE"},
    {"produce", Command::Produce, 1, "IMAGE"},
    {"split", Command::Split, 2, "IMAGE and OUT"},
    {"join", Command::Join, 2, "the part files and OUT", true},
};

enum class OptionGroup {
    Station, PartType, BufferSize, Chain, ChainPart, From, OptionBits, Production, Json, StreamFormat, Force, ReadPart,
    SwapBits
};

struct OptionSpec {
    std::string_view name;
    bool takesValue;
    OptionGroup group;
};

constexpr OptionSpec kOptions[] = {
    {"--sim", true, OptionGroup::Station},
    {"--direct", false, OptionGroup::Station},
    {"--port", true, OptionGroup::Station},
    {"--raw", false, OptionGroup::Station},
    {"--fault", true, OptionGroup::Station},
    {"--device", true, OptionGroup::PartType},
    {"--size", true, OptionGroup::BufferSize},
    {"--chain", true, OptionGroup::Chain},
    {"--part", true, OptionGroup::ChainPart},
    {"--from", true, OptionGroup::From},
    {"--reset", true, OptionGroup::OptionBits},
    {"--busy", true, OptionGroup::OptionBits},
    {"--output", true, OptionGroup::OptionBits},
    {"--log", true, OptionGroup::Production},
    {"--count", true, OptionGroup::Production},
    {"--json", false, OptionGroup::Json},
    {"--format", true, OptionGroup::StreamFormat},
    {"--force", false, OptionGroup::Force},
    {"--read", false, OptionGroup::ReadPart},
    {"--swap-bits", false, OptionGroup::SwapBits},
};

struct GivenOption {
    const OptionSpec* spec;
    std::string value;
};

const OptionSpec* FindOption(std::string_view name) {
    for (const OptionSpec& spec : kOptions) {
        if (spec.name == name) {
            return &spec;
        }
    }
    return nullptr;
}

bool GroupAllowed(OptionGroup group, Command command) {
    switch (group) {
    case OptionGroup::Station:
        // inspect works on the part with --read only: CheckInspectSource sees to that.
        return UsesStation(command) || command == Command::Inspect;
    case OptionGroup::ReadPart:
        return command == Command::Inspect;
    case OptionGroup::PartType:
        return GroupAllowed(OptionGroup::BufferSize, command) || command == Command::Produce;
    case OptionGroup::BufferSize:
        return command == Command::Convert || command == Command::Checksum || command == Command::Dump ||
               command == Command::Inspect;
    case OptionGroup::Chain:
        // Every command with a buffer size, the part commands but identify, and the two that cut
        // and join a chain's files.
        return GroupAllowed(OptionGroup::PartType, command) || command == Command::Program ||
               command == Command::Verify || command == Command::Read || command == Command::Blank ||
               command == Command::Split || command == Command::Join;
    case OptionGroup::ChainPart:
        // The part commands that walk a chain; inspect only with --read (CheckChain).
        return command == Command::Program || command == Command::Verify || command == Command::Read ||
               command == Command::Blank || command == Command::Inspect;
    case OptionGroup::From:
        return command == Command::Dump;
    case OptionGroup::SwapBits:
        return command == Command::Convert;
    case OptionGroup::Force:
        return command == Command::Program || command == Command::Produce || command == Command::Split;
    case OptionGroup::OptionBits:
        return command == Command::Program || command == Command::Produce;
    case OptionGroup::Production:
        return command == Command::Produce;
    case OptionGroup::Json:
        return command == Command::Devices || command == Command::Ports || command == Command::Identify ||
               command == Command::Blank || command == Command::Read || command == Command::Verify ||
               command == Command::Program || command == Command::Checksum || command == Command::Inspect;
    case OptionGroup::StreamFormat:
        // The commands that read or write a record file.
        return command == Command::Read || command == Command::Convert || command == Command::Checksum ||
               command == Command::Dump || command == Command::Inspect || command == Command::Program ||
               command == Command::Verify || command == Command::Split || command == Command::Join;
    }
    return false;
}

// A decimal number, or a hexadecimal one after 0x.
bool ParseNumber(const std::string& text, uint32_t& value) {
    int base = 10;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        first += 2;
    }
    if (first == last || *first == '+' || *first == '-') {
        return false;
    }
    const auto [end, problem] = std::from_chars(first, last, value, base);
    return problem == std::errc() && end == last;
}

// Splits the words of the command line into options (with their values) and the rest.
bool SplitArguments(const std::vector<std::string>& args, std::vector<GivenOption>& options,
                    std::vector<std::string>& words, bool& help, bool& version, std::string& error) {
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            words.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            help = true;
            return true;
        }
        if (arg == "--version") {
            version = true;
            return true;
        }
        const size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const OptionSpec* spec = FindOption(name);
        if (!spec) {
            error = "unknown option '" + name + "'";
            return false;
        }
        GivenOption given{spec, {}};
        if (!spec->takesValue && equals != std::string::npos) {
            error = name + " takes no value";
            return false;
        }
        if (spec->takesValue && equals != std::string::npos) {
            given.value = arg.substr(equals + 1);
        } else if (spec->takesValue) {
            if (i + 1 == args.size()) {
                error = name + " needs a value";
                return false;
            }
            given.value = args[++i];
        }
        for (const GivenOption& earlier : options) {
            if (earlier.spec == spec) {
                error = name + " is given twice";
                return false;
            }
        }
        options.push_back(std::move(given));
    }
    return true;
}

const PromDevice* FindType(const std::string& name, std::string& error) {
    const PromDevice* type = FindDeviceType(DeviceCatalog::Standard(), name);
    if (!type) {
        error = "unknown PROM type '" + name + "' ('promtool devices' lists the types)";
    }
    return type;
}

// One of two words for an on/off choice: `off` gives false, `on` true.
bool ParseChoice(const GivenOption& option, const char* off, const char* on, std::optional<bool>& choice,
                 std::string& error) {
    if (option.value == off || option.value == on) {
        choice = option.value == on;
        return true;
    }
    error = std::string(option.spec->name) + " must be " + off + " or " + on;
    return false;
}

// A choice per part of the chain, separated by commas; an empty place leaves its part's bit as
// it is.
bool ParseChoicePerPart(const GivenOption& option, const char* off, const char* on,
                        std::vector<std::optional<bool>>& places, std::string& error) {
    size_t start = 0;
    while (true) {
        const size_t comma = option.value.find(',', start);
        const std::string place = option.value.substr(start, comma - start);
        if (!place.empty() && place != off && place != on) {
            error = std::string(option.spec->name) + " takes " + off + " or " + on +
                    " for each part, separated by commas, an empty place for a part left as it is";
            return false;
        }
        places.push_back(place.empty() ? std::nullopt : std::optional<bool>(place == on));
        if (comma == std::string::npos) {
            return true;
        }
        start = comma + 1;
    }
}

// The part a swap puts in: TYPE[:FILE] after the colon, an empty TYPE for the simulated one.
bool ParseSwappedInPart(const std::string& value, FaultChoice& fault, std::string& error) {
    const size_t colon = value.find(':');
    const std::string typeName = value.substr(0, colon);
    if (colon != std::string::npos) {
        fault.swapFile = value.substr(colon + 1);
        if (fault.swapFile.empty()) {
            error = "--fault swapped@N:TYPE:FILE needs a file name after the second colon";
            return false;
        }
    }
    if (!typeName.empty()) {
        fault.swapType = FindType(typeName, error);
        return fault.swapType != nullptr;
    }
    return true;
}

// NAME or NAME@ACCESSES, NAME one of the simulator's mishaps; a swap may name the part it puts
// in after a colon.
bool ParseFault(const std::string& value, FaultChoice& fault, std::string& error) {
    const size_t colon = value.find(':');
    const std::string mishapAndCount = value.substr(0, colon);
    const size_t at = mishapAndCount.find('@');
    const std::string name = mishapAndCount.substr(0, at);
    fault.mishap.reset();
    std::string names;
    for (const sim::Mishap mishap : sim::kEveryMishap) {
        if (name == sim::MishapName(mishap)) {
            fault.mishap = mishap;
        }
        names += names.empty() ? "" : mishap == sim::kEveryMishap[std::size(sim::kEveryMishap) - 1] ? " or " : ", ";
        names += sim::MishapName(mishap);
    }
    uint32_t accesses = 0;
    const bool countGood = at == std::string::npos || ParseNumber(mishapAndCount.substr(at + 1), accesses);
    if (!fault.mishap || !countGood) {
        error = "--fault must be " + names + ", optionally followed by @ACCESSES";
        return false;
    }
    fault.afterAccesses = accesses;
    if (colon == std::string::npos) {
        return true;
    }
    if (fault.mishap != sim::Mishap::PartSwapped) {
        error = "--fault takes :TYPE[:FILE] only after swapped";
        return false;
    }
    return ParseSwappedInPart(value.substr(colon + 1), fault, error);
}

// TYPE or TYPE:CHIPFILE, and for a chain one of them per slot, separated by commas.
bool ParseSimulatedParts(const std::string& value, std::vector<SimulatedPart>& parts, std::string& error) {
    size_t start = 0;
    while (true) {
        const size_t comma = value.find(',', start);
        const std::string item = value.substr(start, comma - start);
        const size_t colon = item.find(':');
        SimulatedPart part;
        part.type = FindType(item.substr(0, colon), error);
        if (!part.type) {
            return false;
        }
        if (colon != std::string::npos) {
            part.chipFile = item.substr(colon + 1);
            if (part.chipFile.empty()) {
                error = "--sim TYPE:CHIPFILE needs a file name after the colon";
                return false;
            }
        }
        parts.push_back(part);
        if (comma == std::string::npos) {
            return true;
        }
        start = comma + 1;
    }
}

bool ApplyOption(const GivenOption& option, CommandLine& line, std::string& error) {
    const std::string_view name = option.spec->name;
    const std::string& value = option.value;
    if (name == "--sim") {
        return ParseSimulatedParts(value, line.station.simulatedParts, error);
    }
    if (name == "--fault") {
        return ParseFault(value, line.station.fault, error);
    }
    if (name == "--direct") {
        line.station.direct = true;
        return true;
    }
    if (name == "--raw") {
        line.station.raw = true;
        return true;
    }
    if (name == "--port") {
        // A USB bridge's port has no base of its own to give: usb, usb2, ... name the bridges in
        // the kernel's order.
        if (value.size() >= 3 && (value.compare(0, 3, "usb") == 0 || value.compare(0, 3, "USB") == 0)) {
            uint32_t bridge = driver::kFirstUsbBridge;
            if (value.size() == 3 || (ParseNumber(value.substr(3), bridge) && bridge >= driver::kFirstUsbBridge)) {
                line.station.portBase = driver::kUsbBridgeBase;
                line.station.usbBridge = bridge;
                return true;
            }
        }
        // Room for the status and control registers above the base; whether the machine has a
        // port there is for the port's opening to say.
        uint32_t base = 0;
        if (!ParseNumber(value, base) || base == 0 || base > 0xFFFD) {
            error = "--port must be a port base address such as 0x378, 0x278, 0x3BC or 0xD010, or usb for a USB "
                    "parallel bridge (usb2 for the second)";
            return false;
        }
        line.station.portBase = static_cast<uint16_t>(base);
        return true;
    }
    if (name == "--device") {
        const PromDevice* type = FindType(value, error);
        if (type) {
            line.bufferSize = type->sizeBits / 8;
            line.deviceType = type;
            line.chain = PromChain(*type, 1);
        }
        return type != nullptr;
    }
    if (name == "--chain") {
        if (!ParseChain(value, DeviceCatalog::Standard(), line.chain, error)) {
            return false;
        }
        line.bufferSize = line.chain.BufferBytes();
        line.deviceType = line.chain.PartCount() == 1 ? line.chain.Slot(0).type : nullptr;
        return true;
    }
    if (name == "--size") {
        if (!ParseNumber(value, line.bufferSize) || line.bufferSize == 0 || line.bufferSize > kMaxBufferSize) {
            error = "--size must be a number of bytes from 1 to " + std::to_string(kMaxBufferSize);
            return false;
        }
        return true;
    }
    if (name == "--from") {
        if (!ParseNumber(value, line.dumpFrom)) {
            error = "--from must be a byte offset";
            return false;
        }
        return true;
    }
    if (name == "--log") {
        if (value.empty()) {
            error = "--log needs a file name";
            return false;
        }
        line.logFile = value;
        return true;
    }
    if (name == "--count") {
        if (!ParseNumber(value, line.partCount) || line.partCount == 0) {
            error = "--count must be a number of parts from 1";
            return false;
        }
        return true;
    }
    if (name == "--json") {
        line.json = true;
        return true;
    }
    if (name == "--force") {
        line.force = true;
        return true;
    }
    if (name == "--read") {
        line.readPart = true;
        return true;
    }
    if (name == "--swap-bits") {
        line.swapBits = true;
        return true;
    }
    if (name == "--format") {
        return ParseStreamFormat(value, line.streamFormat, error);
    }
    if (name == "--part") {
        uint32_t number = 0;
        if (!ParseNumber(value, number) || number == 0) {
            error = "--part must be a part's number in the chain, from 1";
            return false;
        }
        line.chainSlot = number - 1;
        return true;
    }
    if (name == "--reset") {
        if (value.find(',') != std::string::npos) {
            error = "--reset is one for the whole chain: its parts share the FPGA's reset line (give --reset high or "
                    "--reset low)";
            return false;
        }
        return ParseChoice(option, "high", "low", line.optionBits.resetLow, error);
    }
    const bool perPart = value.find(',') != std::string::npos;
    if (name == "--busy") {
        return perPart ? ParseChoicePerPart(option, "floating", "pulldown", line.busyPerPart, error)
                       : ParseChoice(option, "floating", "pulldown", line.optionBits.busyPulldown, error);
    }
    return perPart ? ParseChoicePerPart(option, "serial", "parallel", line.outputPerPart, error)
                   : ParseChoice(option, "serial", "parallel", line.optionBits.expressParallel, error);
}

bool Given(const std::vector<GivenOption>& options, std::string_view name) {
    for (const GivenOption& option : options) {
        if (option.spec->name == name) {
            return true;
        }
    }
    return false;
}

// inspect takes the part's options with --read, and a buffer size without it.
bool CheckInspectSource(const std::vector<GivenOption>& options, const CommandLine& line, std::string& error) {
    if (line.command != Command::Inspect) {
        return true;
    }
    for (const GivenOption& option : options) {
        if (!line.readPart && option.spec->group == OptionGroup::Station) {
            error = std::string(option.spec->name) + " is for the part: inspect --read";
            return false;
        }
        if (line.readPart && (option.spec->group == OptionGroup::BufferSize || option.spec->group == OptionGroup::PartType)) {
            error = "inspect --read takes the buffer's size from the part: leave out " + std::string(option.spec->name);
            return false;
        }
    }
    return true;
}

// Whether two names lead to one file: the same file when both exist, else the same path.
bool SameFile(const std::string& a, const std::string& b) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::exists(a, error) && fs::exists(b, error)) {
        return fs::equivalent(a, b, error);
    }
    // Made absolute first: a relative name of which nothing exists yet stays relative otherwise,
    // so that "./chip.bin" and "chip.bin" would differ.
    return fs::weakly_canonical(fs::absolute(a, error), error) == fs::weakly_canonical(fs::absolute(b, error), error);
}

// The chip file keeps the simulated PROM and is written back at the end: a file of the command
// that is the chip file would be read as an image, or overwritten after the command told success.
bool CheckChipFileStandsAlone(const CommandLine& line, const std::string& chip, std::string& error) {
    if (chip.empty()) {
        return true;
    }
    std::vector<std::string> files = line.files;
    if (!line.logFile.empty()) {
        files.push_back(line.logFile);
    }
    for (const std::string& file : files) {
        if (!IsStandardStream(file) && SameFile(file, chip)) {
            error = file + " is the chip file of --sim: give the command another file";
            return false;
        }
    }
    // '-' redirected from or to the chip file: `read - >> chip.prom` would be overwritten by the
    // part saved at the end.
    const bool streamed = std::any_of(files.begin(), files.end(), IsStandardStream);
    if (streamed &&
        (platform::DescriptorOpensFile(STDIN_FILENO, chip) || platform::DescriptorOpensFile(STDOUT_FILENO, chip))) {
        error = "'-' is redirected to the chip file of --sim: give the command another file";
        return false;
    }
    return true;
}

// The files a command writes, and the files it reads.
void WrittenAndRead(const CommandLine& line, std::vector<std::string>& written, std::vector<std::string>& read) {
    switch (line.command) {
    case Command::Produce:
        if (!line.logFile.empty()) {
            written = {line.logFile};
            read = {line.files[0]};
        }
        return;
    case Command::Convert:
        written = {line.files[1]};
        read = {line.files[0]};
        return;
    case Command::Split:
        for (size_t number = 1; number <= line.chain.PartCount(); ++number) {
            written.push_back(PartFileName(line.files[1], number));
        }
        read = {line.files[0]};
        return;
    case Command::Join:
        written = {line.files.back()};
        read.assign(line.files.begin(), line.files.end() - 1);
        return;
    default:
        return;
    }
}

// A file the command writes that is a file it reads: a production log would be appended to the
// image, and a conversion would replace its input with what it made of it, losing whatever did
// not fit the buffer or did not load.
bool CheckOutputIsNotTheInput(const CommandLine& line, std::string& error) {
    std::vector<std::string> written;
    std::vector<std::string> read;
    WrittenAndRead(line, written, read);
    for (const std::string& output : written) {
        if (IsStandardStream(output)) {
            continue;
        }
        for (const std::string& input : read) {
            const bool outputIsInput =
                IsStandardStream(input) ? platform::DescriptorOpensFile(STDIN_FILENO, output) : SameFile(input, output);
            if (outputIsInput) {
                const bool logged = line.command == Command::Produce;
                error = output + " is the input file: give the " + (logged ? "log" : "output") + " another file";
                return false;
            }
        }
    }
    return true;
}

// A choice per part (--busy or --output `name`): a place for each part of the chain, and a choice
// only for a part whose type has the bit.
bool CheckChoicesPerPart(const std::vector<GivenOption>& options, const CommandLine& line, const char* name,
                         const std::vector<std::optional<bool>>& places, const char* bit, std::string& error) {
    if (places.empty()) {
        return true;
    }
    const PromChain& chain = line.chain;
    if (!Given(options, "--chain")) {
        error = std::string(name) + " gives a choice per part: the parts are --chain TYPES";
        return false;
    }
    if (places.size() != chain.PartCount()) {
        error = std::string(name) + " gives " + std::to_string(places.size()) + " places for the " +
                std::to_string(chain.PartCount()) + " parts of the chain " + chain.OptionText() +
                ": one per part, in chain order, or one choice for every part";
        return false;
    }
    for (size_t index = 0; index < places.size(); ++index) {
        if (places[index] && !IsExtended(*chain.Slot(index).type)) {
            error = std::string(name) + ": " + chain.PartLabel(index) + " has no " + bit +
                    " bit: leave its place in the list empty";
            return false;
        }
    }
    return true;
}

// --chain and what goes with it: a chain in place of a size, the chain the two chain commands
// need, one file per part for join, and --part within the chain.
bool CheckChain(const std::vector<GivenOption>& options, const CommandLine& line, std::string& error) {
    const bool chainGiven = Given(options, "--chain");
    for (const char* other : {"--device", "--size"}) {
        if (chainGiven && Given(options, other)) {
            error = std::string("give either --chain or ") + other + ", not both";
            return false;
        }
    }
    const bool cutsOrJoins = line.command == Command::Split || line.command == Command::Join;
    if (cutsOrJoins && !chainGiven) {
        error = std::string(CommandName(line.command)) + " needs --chain TYPES: the parts of the cascade, in order";
        return false;
    }
    if (line.command == Command::Join && line.files.size() - 1 != line.chain.PartCount()) {
        const size_t given = line.files.size() - 1;
        error = "join takes one file per part, then OUT: the chain has " + std::to_string(line.chain.PartCount()) +
                " parts, and " + std::to_string(given) + (given == 1 ? " part file was given" : " part files were given");
        return false;
    }
    const std::vector<std::string> oneFileEach(line.files.begin() + (line.command == Command::Split ? 1 : 0),
                                               line.files.end() - (line.command == Command::Join ? 1 : 0));
    if (cutsOrJoins && std::any_of(oneFileEach.begin(), oneFileEach.end(), IsStandardStream)) {
        error = std::string(CommandName(line.command)) + " has a file for each part: name them, not '-'";
        return false;
    }
    if (line.chainSlot && !chainGiven) {
        error = "--part K needs --chain TYPES: the parts of the cascade, in order";
        return false;
    }
    if (line.chainSlot && line.command == Command::Inspect && !line.readPart) {
        error = "--part is for the part: inspect --read";
        return false;
    }
    if (!CheckChoicesPerPart(options, line, "--busy", line.busyPerPart, "busy-pin", error) ||
        !CheckChoicesPerPart(options, line, "--output", line.outputPerPart, "express-output", error)) {
        return false;
    }
    if (line.chainSlot && *line.chainSlot >= line.chain.PartCount()) {
        error = "--part " + std::to_string(*line.chainSlot + 1) + " lies outside the chain " +
                line.chain.OptionText() + " of " + std::to_string(line.chain.PartCount()) +
                (line.chain.PartCount() == 1 ? " part" : " parts");
        return false;
    }
    return true;
}

// What no single option can tell: options that go together or exclude each other.
bool CheckCombination(const std::vector<GivenOption>& options, CommandLine& line, std::string& error) {
    if (line.command == Command::Produce && IsStandardStream(line.files[0])) {
        error = "produce asks for each part on standard input: give the image as a file, not '-'";
        return false;
    }
    if (!CheckInspectSource(options, line, error)) {
        return false;
    }
    if (!CheckChain(options, line, error)) {
        return false;
    }
    const bool sizeGiven = Given(options, "--device") || Given(options, "--size") || Given(options, "--chain");
    if (GroupAllowed(OptionGroup::BufferSize, line.command) && !UsesStation(line) && !sizeGiven) {
        error = "give the buffer size with --device NAME or --size BYTES";
        return false;
    }
    if (Given(options, "--device") && Given(options, "--size")) {
        error = "give either --device or --size, not both";
        return false;
    }
    if (line.command == Command::Dump && line.dumpFrom >= line.bufferSize) {
        error = "--from lies beyond the buffer of " + std::to_string(line.bufferSize) + " bytes";
        return false;
    }
    if (line.command == Command::Produce && line.station.Simulated() && line.partCount == 0) {
        error = "a rehearsal with --sim needs --count N: no operator stops it";
        return false;
    }
    if (Given(options, "--fault") && !line.station.Simulated()) {
        error = "--fault is for the simulated programmer: give --sim TYPE too";
        return false;
    }
    if (line.station.raw && line.station.Simulated()) {
        error = "--raw is for real hardware: leave out --sim";
        return false;
    }
    if (line.station.raw && line.station.direct) {
        error = "--raw runs direct mode already: leave out --direct";
        return false;
    }
    if (line.station.direct && !line.station.Simulated()) {
        error = "direct mode on real hardware is --raw: leave out --direct to use the port driver";
        return false;
    }
    for (const SimulatedPart& part : line.station.simulatedParts) {
        if (!CheckChipFileStandsAlone(line, part.chipFile, error)) {
            return false;
        }
    }
    if (!CheckOutputIsNotTheInput(line, error)) {
        return false;
    }
    return CheckStandardStreams(line, error);
}

}  // namespace

bool UsesStation(Command command) {
    return command == Command::Identify || command == Command::Blank || command == Command::Read ||
           command == Command::Program || command == Command::Verify || command == Command::Produce;
}

bool UsesStation(const CommandLine& line) {
    return UsesStation(line.command) || (line.command == Command::Inspect && line.readPart);
}

const char* CommandName(Command command) {
    for (const CommandSpec& spec : kCommands) {
        if (spec.command == command) {
            return spec.name;
        }
    }
    return "";
}

bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& into, std::string& error) {
    std::vector<GivenOption> options;
    std::vector<std::string> words;
    if (!SplitArguments(args, options, words, into.help, into.version, error)) {
        return false;
    }
    if (into.help || into.version) {
        return true;
    }
    if (words.empty()) {
        error = "no command given";
        return false;
    }
    const CommandSpec* spec = nullptr;
    for (const CommandSpec& candidate : kCommands) {
        if (words[0] == candidate.name) {
            spec = &candidate;
        }
    }
    if (!spec) {
        error = "unknown command '" + words[0] + "'";
        return false;
    }
    into.command = spec->command;
    into.files.assign(words.begin() + 1, words.end());
    // inspect --read reads the part in place of a file.
    const size_t fileCount = into.command == Command::Inspect && Given(options, "--read") ? 0 : spec->fileCount;
    if (into.files.size() > fileCount && !spec->moreFiles) {
        error = "unexpected argument '" + into.files[fileCount] + "'";
        return false;
    }
    if (into.files.size() < fileCount) {
        error = std::string(spec->name) + " needs " + spec->fileNames;
        return false;
    }
    for (const GivenOption& option : options) {
        if (!GroupAllowed(option.spec->group, into.command)) {
            error = std::string(option.spec->name) + " is not an option of " + spec->name;
            return false;
        }
        if (!ApplyOption(option, into, error)) {
            return false;
        }
    }
    return CheckCombination(options, into, error);
}

}  // namespace cli
