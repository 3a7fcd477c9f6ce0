#pragma once
#include <QDialog>
#include <memory>

#include "buffer/operator_services.h"

namespace Ui {
class OptionPromptDialog;
}

// A modal question about one option bit: its first button leaves the bit, its second programs
// it, Abort (also Escape and the close box) gives up programming.
class OptionPromptDialog : public QDialog {
    Q_OBJECT

public:
    explicit OptionPromptDialog(OptionPrompt prompt, QWidget* parent = nullptr);
    ~OptionPromptDialog() override;

    // Runs the prompt modally and returns the answer.
    PromptAnswer Ask();

private:
    std::unique_ptr<Ui::OptionPromptDialog> ui;
    PromptAnswer answer = PromptAnswer::Abort;
};
