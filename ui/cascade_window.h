#pragma once
#include <QDialog>
#include <string>
#include <vector>

#include "engine/chain_walk.h"
#include "engine/prom_chain.h"
#include "ui/program_options.h"

class OperatorServices;
class Programmer;
class RecordFile;
class QCheckBox;
class QComboBox;
class QPushButton;
class QTableWidget;
struct StationObjects;

// The cascade window, beside the main one: a chain of PROMs chosen from the catalogue, its
// buffer loaded from and saved to one file, a row per part (type, its slice's byte range and
// checksum, its express and busy choices where the station offers them for its type, its
// state), the chain's one reset polarity, and Program, Compare, Read and Blank check on the part of the selected
// slot or walking the whole chain, a question box per part. The main window stays the
// single-part station; its status line, progress bar and Stop serve the walk as they serve it.
class CascadeWindow : public QDialog {
    Q_OBJECT

public:
    CascadeWindow(Programmer& programmer, RecordFile& recordFile, std::string& defaultFilePattern,
                  OperatorServices& operatorServices, QWidget* parent = nullptr);
    ~CascadeWindow() override;

    // Shows the window beside `station` (placed as the simulator's window is), raised.
    void ShowBeside(QWidget& station);

    const PromChain& Chain() const { return chain; }
    const std::vector<uint8_t>& Buffer() const { return buffer; }

private:
    void AddPart();
    void RemovePart();
    void SetChain(const PromChain& newChain);
    // Tells the operator to add parts while the chain has none.
    bool ChainGiven();
    void LoadFile();
    void SaveFile();
    void Walk(ChainOperation operation);
    void ViewBuffer();
    void ShowInformation();
    // The rows as the chain, its buffer and the parts' states are now.
    void ShowParts();
    void ShowPart(size_t index);
    // The express and busy choices of slot `index`, where the station offers them for its type.
    void ShowOptionChoices(size_t index);
    void SetButtonsEnabled(bool enabled);

    Programmer& programmer;
    RecordFile& recordFile;
    std::string& defaultFilePattern;
    OperatorServices& operatorServices;

    PromChain chain;
    std::vector<uint8_t> buffer;      // the chain's, erased (0xFF) where nothing was loaded or read
    std::vector<PartVerdict> states;  // one per slot
    // One per slot: its express (output) and busy choices, 0 leaving the bit unprogrammed; the
    // reset is the chain's, from resetChoice.
    std::vector<OptionChoices> partChoices;
    std::string fileName;             // the chain's file, once one was loaded or saved

    QComboBox* typeChoice;
    QComboBox* resetChoice;
    QCheckBox* wholeChain;
    QTableWidget* parts;
    std::vector<QPushButton*> buttons;
};

// Adds "Cascade..." to the main window's window menu: it opens the cascade window beside the
// main one, on the station's programmer, file pickers and pattern.
void OfferCascadeWindow(StationObjects& station, OperatorServices& operatorServices);
