#pragma once
#include <QDialog>
#include <memory>
#include <optional>

#include "buffer/bitstream_file.h"

class Programmer;
namespace Ui {
class PromInfoDialog;
}

// Shows what identification found out about the PROM in the socket: name, size, word size,
// reset polarity, whether it is blank (checked afresh when the dialog is built) and its codes;
// and what the buffer holds: the design a bitstream file loaded into it names, and the
// bitstream recognised in it (see InspectBitstream). Without an identified PROM the texts keep
// their bare labels and the part is not touched.
class PromInfoDialog : public QDialog {
    Q_OBJECT

public:
    explicit PromInfoDialog(Programmer& programmer, const std::optional<BitstreamDesign>& bufferDesign = std::nullopt,
                            QWidget* parent = nullptr);
    ~PromInfoDialog() override;

private:
    void Fill(Programmer& programmer);
    void FillBuffer(const Programmer& programmer, const std::optional<BitstreamDesign>& bufferDesign);

    std::unique_ptr<Ui::PromInfoDialog> ui;
};
