#pragma once
#include <QDialog>
#include <memory>

#include "buffer/operator_services.h"

namespace Ui {
class OptionPromptDialog;
}

// The modal question about one option bit: title, question and the two answer buttons come
// from the prompt it asks; the third button is Abort.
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
