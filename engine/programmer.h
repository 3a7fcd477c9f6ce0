#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalog/device_catalog.h"
#include "engine/access_path.h"
#include "catalog/prom_device.h"
#include "link/port_link.h"
#include "platform/register_port.h"
#include "platform/timing_priority.h"
#include "wire/program_word.h"

// Options word of ProgramDevice.
constexpr uint32_t PROGRAM_ARRAY = 1;
constexpr uint32_t PROGRAM_RESET_LOW = 2;
constexpr uint32_t PROGRAM_RANGE = 4;
constexpr uint32_t PROGRAM_EXPRESS_PARALLEL = 8;
constexpr uint32_t PROGRAM_BUSY_PULLDOWN = 16;
constexpr uint32_t kOptionBitFlags = PROGRAM_RESET_LOW | PROGRAM_EXPRESS_PARALLEL | PROGRAM_BUSY_PULLDOWN;

// The buffer-state text of a buffer that nothing was loaded or read into since it was allocated.
inline constexpr char kEmptyBufferState[] = "Buffer State: Empty";

// The failure text of an operation the operator stopped.
inline constexpr char kStoppedText[] = "Stopped by the operator";

// What a part holds that the buffer cannot be programmed over (bits only go from 1 to 0).
struct ProgramConflicts {
    uint32_t firstByte = 0;   // the first byte with a 0 where the buffer wants a 1
    uint32_t bytes = 0;       // how many bytes have such a bit
};

// How the programmer answered a request for a programming pulse.
using wire::PulseAnswer;
// What ProgramWord found when a word would not program.
using WordProgramFault = wire::WordProgramming;

// The one engine object: the device catalogue (it is the list), the current device, the data
// buffer, the port and the option-bit states. The PROM operations are its members; they are
// defined in the folder of the subsystem that owns them (link/, engine/, buffer/).
class Programmer : public DeviceCatalog {
public:
    // `platformVersion` is the operating-system version value; its high 16 bits choose direct
    // mode (0xC000) or the port driver. `directPort` is the register port used in direct mode,
    // `firstPortBase` the port the socket is powered off on at once (0x378 by default).
    // `timingPriority` is raised for each identification, read, blank check, verify and program
    // run: a real port's; nullptr for a simulated one.
    explicit Programmer(uint32_t platformVersion, platform::RegisterPort* directPort = nullptr,
                        uint16_t firstPortBase = 888, platform::TimingPriority* timingPriority = nullptr);
    ~Programmer();
    Programmer(const Programmer&) = delete;
    Programmer& operator=(const Programmer&) = delete;

    int16_t powerMode = POWER_OFF;
    uint32_t bufferLength = 0;
    std::unique_ptr<uint8_t[]> buffer;
    uint16_t portBase;
    uint16_t checksum = 0;
    int32_t resetPolarity = 1;   // 1: reset active high (bit unprogrammed)
    int32_t expressOutput = 1;   // 1: serial output (bit unprogrammed)
    int32_t busyPin = 1;         // 1: busy pin floating (bit unprogrammed)
    std::string failureText;
    std::string bufferStateText = kEmptyBufferState;
    const PromDevice* currentDevice = nullptr;
    // True while resetPolarity, expressOutput and busyPin are those of the part in the socket:
    // read by the last identification with options, and not lost since (a part that stopped
    // answering, a failed identification).
    bool optionBitsKnown = false;

    // Set by the operator's side (a window, a signal handler) while an operation runs: the
    // operation ends at its next word or chunk, powers the socket off and fails with
    // kStoppedText. The caller clears it before each operation.
    std::atomic<bool> stopRequested{false};

    // True when the operation under way must end at its next word or chunk: the operator asked
    // to stop, or the port stopped answering.
    bool MustEnd() const { return stopRequested || link.AccessLost(); }
    // Asked between the words of a long step (by the port driver within its requests) and
    // inside every wait for a pulse: keeps the window alive and answers whether the operation
    // goes on.
    bool KeepGoing();
    // The failure text of an operation that ended early: a lost port's reason outranks a stop.
    std::string EndedText() const { return link.AccessLost() ? link.LostAccessText() : kStoppedText; }

    // The port and the port driver: the platform value, the driver handle and its request
    // buffer, the signalling primitives. The operations below that the link owns forward to it.
    PortLink link;

    // Direct register access or the port driver: the steps of the PROM operations that differ.
    AccessPath& Path() { return *path; }

    // --- engine/: state, catalogue and buffer allocation
    bool ResizeBuffer(uint32_t byteCount);
    void DescribeCurrentDevice(PromDevice& into) const;

    // --- link/: port driver interface (true when the driver opened and took the port base)
    bool OpenDriver() { return link.OpenDriver(); }
    void CloseDriver() { link.CloseDriver(); }
    uint32_t GetDriverVersion() { return link.GetDriverVersion(); }

    // --- link/: signalling primitives and presence check
    void WritePort(uint16_t port, uint8_t value) { link.WritePort(port, value); }
    uint8_t ReadPort(uint16_t port) { return link.ReadPort(port); }
    void SetPowerMode(int16_t mode, int16_t supplyCode) { link.SetPowerMode(mode, supplyCode); }
    void ResetAddressCounter() { link.ResetAddressCounter(); }
    void ClockAddress(int16_t supplyCode) { link.ClockAddress(supplyCode); }
    int32_t CheckProgrammer() { return link.CheckProgrammer(); }

    // --- engine/: identification, blank check and read
    bool Identify(bool withOptions);
    // Identifies the part in the socket with its option bits, keeping the buffer as it is: the
    // program sequence's look at the part it is about to program.
    bool IdentifyBeforeProgramming();
    // What a programming-mode power-up reads on the way to the identifier, from address 0: it
    // returns the address clocks it moved the part on, or nothing when what it read did not come
    // whole.
    using OnTheWay = std::function<std::optional<uint32_t>()>;
    // The manufacturer code (and the device code into `deviceCode`) `clockCount` address clocks
    // into a programming-mode power-up, after what `onTheWay` reads there; it powers off after.
    // Nothing read on the way whole gives no codes.
    uint16_t ReadIdentifier(uint32_t clockCount, int16_t supplyCode, uint16_t& deviceCode,
                            const OnTheWay& onTheWay = {});
    void ReadOptionBits();
    int32_t BlankCheck();
    void ReadPart();

    // --- engine/: verify and programming
    // Compares the part with `data`, which holds `bufferLength` bytes; the part's bytes beyond
    // them must be erased (0xFF). `run` names the run in a failure that tells when the part
    // changed: the operator's compare, or the programming whose last pass it is.
    int32_t VerifyDevice(uint16_t* progress, const uint8_t* data, const char* run = "compare");
    int32_t ProgramDevice(uint16_t* progress, uint32_t options, uint32_t startWord, uint32_t endWord);
    // Reads the part and compares it with the buffer before anything is programmed: true when
    // every 0 the part holds is a 0 in the buffer too. Otherwise false, with what was found in
    // `conflicts` and `failureText` (also when the part could not be read in full).
    bool CheckPartTakesBuffer(ProgramConflicts& conflicts);
    // Programs word `wordIndex` of the buffer at the device's current address. False on
    // success; true when the word failed, with what went wrong in `fault`.
    bool ProgramWord(uint32_t wordIndex, int16_t supplyCode, WordProgramFault& fault);

    // --- buffer/: data buffer
    void ClearBuffer();
    uint32_t GetBufferLength() const;
    void UpdateChecksum();

private:
    // The identification itself: the catalogue entry found (also current), or nullptr.
    const PromDevice* FindPartInSocket(bool withOptions);

    std::unique_ptr<AccessPath> path;   // chosen once, at construction
    platform::TimingPriority* const timingPriority;
};

// The copy of the current device that the main window shows and the commands read.
extern PromDevice displayedDevice;
