#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "buffer/record_file.h"
#include "buffer/station_files.h"

class OperatorServices;
class Programmer;

// The file pickers' filters and the boxes' captions of the station's file commands.
inline constexpr char kLoadFilter[] =
    "Xilinx - Intel Hex (*.mcs)|*.mcs|Intel Hex (*.hex)|*.hex|Motorola S-Record (*.exo)|*.exo|"
    "Binary Hex (*.bin)|*.bin|All Files|*.*||";
inline constexpr char kSaveFilter[] =
    "Xilinx - Intel Hex (*.mcs)|*.mcs|Intel Hex (*.hex)|*.hex|Motorola S-Record 32 bit address (*.exo)|*.exo|"
    "Binary Hex (*.bin)|*.bin|All Files|*.*||";
inline constexpr char kLoadCaption[] = "Load From File";
inline constexpr char kLoadWarningCaption[] = "Load File Warning";
inline constexpr char kSaveCaption[] = "Save To File";

// The file's name without its folder, in lower case.
std::string LowerCaseFileName(const std::string& path);

// How the buffer-state text begins while the buffer holds what a file loaded or a save wrote.
inline constexpr char kFileBufferState[] = "Buffer State: File - ";

// The lines of the station window that show the data buffer.
class BufferPanel {
public:
    virtual ~BufferPanel() = default;
    virtual void ShowBufferState(const std::string& text) = 0;
    virtual void ShowChecksum(uint16_t checksum) = 0;
    virtual void EnableViewBuffer() = 0;
    // After each load: the design a bitstream file names, or nothing for a record file.
    virtual void ShowBitstreamDesign(const std::optional<BitstreamDesign>& design) = 0;
};

// The station's two file commands: fill the data buffer from a record file the operator picks,
// or write the buffer to one. The record format follows the last three letters of the file's
// name. The operator is asked and told through the operator services; nothing here knows the
// window toolkit.
class BufferFileCommands {
public:
    BufferFileCommands(Programmer& programmer, RecordFile& recordFile, std::string& defaultFilePattern,
                       OperatorServices& operatorServices, BufferPanel& panel);

    // Asks for a file and loads it as LoadFrom does.
    void Load();
    // Loads the file as StationFiles::Load does, the buffer's lines following it; a bitstream
    // file that does not add up or that the part cannot hold is refused whole.
    void LoadFrom(const std::string& path);

    // The file is written beside its target and put in its place only when complete, so a save
    // that fails leaves an existing file as it was (see SaveRecordFile for the files written in place).
    void Save();

private:
    Programmer& programmer;
    StationFiles files;
    BufferPanel& panel;
};
