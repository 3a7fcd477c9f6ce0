#include "ui/option_prompt_dialog.h"

#include "ui/caption_width.h"
#include "ui_option_prompt_dialog.h"

namespace {

// What sets one prompt apart from the others.
struct PromptDefinition {
    const char* title;
    const char* question;
    const char* firstButton;
    const char* secondButton;
    bool closeBox;
};

// One row per OptionPrompt, in its order.
constexpr PromptDefinition kPrompts[] = {
    {"Reset Pin Program Setting", "How should the reset pin be programmed?",
     "Active &High", "Active &Low", false},
    {"Busy Pin Program Setting", "How should the busy bit be programmed?",
     "Busy &Floating", "Busy &Pulled Down", true},
    {"Serial-Parallel Output Pin Program Setting", "How should the serial-parallel output pin be programmed?",
     "&Serial Output", "&Parallel Output", true},
};

}  // namespace

OptionPromptDialog::OptionPromptDialog(OptionPrompt prompt, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::OptionPromptDialog>()) {
    const PromptDefinition& definition = kPrompts[static_cast<int>(prompt)];
    ui->setupUi(this);
    setWindowTitle(definition.title);
    ui->question->setText(definition.question);
    ui->firstButton->setText(definition.firstButton);
    ui->secondButton->setText(definition.secondButton);
    FitWidthToCaption(*this);
    if (!definition.closeBox) {
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    }
    // Abort, Escape and the close box reject the dialog.
    connect(ui->firstButton, &QPushButton::clicked, this, [this] {
        answer = PromptAnswer::First;
        accept();
    });
    connect(ui->secondButton, &QPushButton::clicked, this, [this] {
        answer = PromptAnswer::Second;
        accept();
    });
    connect(ui->abortButton, &QPushButton::clicked, this, &QDialog::reject);
}

OptionPromptDialog::~OptionPromptDialog() = default;

PromptAnswer OptionPromptDialog::Ask() {
    return exec() == QDialog::Accepted ? answer : PromptAnswer::Abort;
}
