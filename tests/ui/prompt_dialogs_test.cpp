#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialog_driver.h"
#include "engine/programmer.h"
#include "platform/platform_value.h"
#include "ui/buffer_section_dialog.h"
#include "ui/option_prompt_dialog.h"
#include "ui/prom_info_dialog.h"

namespace {

struct PromptCase {
    const char* name;
    OptionPrompt prompt;
    const char* title;
    const char* question;
    const char* first;
    const char* second;
};

std::vector<PromptCase> Prompts() {
    return {
        {"Reset", OptionPrompt::ResetPolarity, "Reset Pin Program Setting",
         "How should the reset pin be programmed?", "Active &High", "Active &Low"},
        {"Busy", OptionPrompt::BusyPin, "Busy Pin Program Setting",
         "How should the busy bit be programmed?", "Busy &Floating", "Busy &Pulled Down"},
        {"Output", OptionPrompt::OutputMode, "Serial-Parallel Output Pin Program Setting",
         "How should the serial-parallel output pin be programmed?", "&Serial Output", "&Parallel Output"},
    };
}

QPushButton* Button(QWidget* dialog, const char* name) {
    return dialog->findChild<QPushButton*>(name);
}

// The buttons in the order they stand on screen, from the left.
std::vector<std::string> ButtonsLeftToRight(QWidget* dialog) {
    QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
    std::sort(buttons.begin(), buttons.end(), [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
    std::vector<std::string> order;
    for (QPushButton* button : buttons) {
        order.push_back(button->objectName().toStdString());
    }
    return order;
}

// The buttons in the order Tab visits them, from the first one.
std::vector<std::string> ButtonTabOrder(QWidget* dialog) {
    std::vector<std::string> order;
    QWidget* first = Button(dialog, "firstButton");
    QWidget* widget = first;
    do {
        if (qobject_cast<QPushButton*>(widget) && (widget->focusPolicy() & Qt::TabFocus)) {
            order.push_back(widget->objectName().toStdString());
        }
        widget = widget->nextInFocusChain();
    } while (widget != first);
    return order;
}

PromptAnswer AskAndAct(const PromptCase& prompt, std::function<void(QWidget*)> act) {
    auto dialog = std::make_unique<OptionPromptDialog>(prompt.prompt);
    OnNextModalDialog(std::move(act));
    return dialog->Ask();
}

// Tab goes from button to button as they stand on screen, left to right.
TEST(OptionPrompts, ShowTheirTextsButtonsAndTabOrder) {
    for (const PromptCase& prompt : Prompts()) {
        SCOPED_TRACE(prompt.name);
        auto dialog = std::make_unique<OptionPromptDialog>(prompt.prompt);
        EXPECT_EQ(dialog->windowTitle(), prompt.title);
        EXPECT_EQ(dialog->findChild<QLabel*>("question")->text(), prompt.question);
        ASSERT_NE(Button(dialog.get(), "firstButton"), nullptr);
        EXPECT_EQ(Button(dialog.get(), "firstButton")->text(), prompt.first);
        EXPECT_EQ(Button(dialog.get(), "secondButton")->text(), prompt.second);
        EXPECT_EQ(Button(dialog.get(), "abortButton")->text(), "&Abort");
        EXPECT_TRUE(Button(dialog.get(), "firstButton")->isDefault());
        dialog->show();
        EXPECT_EQ(ButtonTabOrder(dialog.get()), ButtonsLeftToRight(dialog.get()));
    }
}

TEST(OptionPrompts, OutputPromptKeepsAbortRightmost) {
    OptionPromptDialog dialog(OptionPrompt::OutputMode);
    dialog.show();
    EXPECT_LT(Button(&dialog, "firstButton")->x(), Button(&dialog, "secondButton")->x());
    EXPECT_LT(Button(&dialog, "secondButton")->x(), Button(&dialog, "abortButton")->x());
}

TEST(OptionPrompts, OnlyTheResetPromptLacksACloseBox) {
    OptionPromptDialog reset(OptionPrompt::ResetPolarity);
    OptionPromptDialog busy(OptionPrompt::BusyPin);
    EXPECT_FALSE(reset.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(reset.windowFlags() & Qt::CustomizeWindowHint);
    EXPECT_FALSE(busy.windowFlags() & Qt::CustomizeWindowHint);
}

TEST(OptionPrompts, AnswerFirstSecondOrAbort) {
    for (const PromptCase& prompt : Prompts()) {
        SCOPED_TRACE(prompt.name);
        EXPECT_EQ(AskAndAct(prompt, [](QWidget* d) { Button(d, "firstButton")->click(); }), PromptAnswer::First);
        EXPECT_EQ(AskAndAct(prompt, [](QWidget* d) { Button(d, "secondButton")->click(); }), PromptAnswer::Second);
        EXPECT_EQ(AskAndAct(prompt, [](QWidget* d) { Button(d, "abortButton")->click(); }), PromptAnswer::Abort);
        EXPECT_EQ(AskAndAct(prompt, [](QWidget* d) { PressKey(d, Qt::Key_Escape); }), PromptAnswer::Abort);
        EXPECT_EQ(AskAndAct(prompt, [](QWidget* d) { d->close(); }), PromptAnswer::Abort);
        // Enter presses the default button.
        EXPECT_EQ(AskAndAct(prompt, [](QWidget* d) { PressKey(d, Qt::Key_Return); }), PromptAnswer::First);
    }
}

}  // namespace

namespace {

// The desktop cuts a caption that does not fit the title bar: every dialog is made wide enough.
TEST(DialogCaptions, EveryDialogIsWideEnoughForItsCaption) {
    Programmer programmer(platform::kDirectPortFamilyVersion);
    std::vector<std::unique_ptr<QDialog>> dialogs;
    for (OptionPrompt prompt : {OptionPrompt::ResetPolarity, OptionPrompt::BusyPin, OptionPrompt::OutputMode}) {
        dialogs.push_back(std::make_unique<OptionPromptDialog>(prompt));
    }
    dialogs.push_back(std::make_unique<PromInfoDialog>(programmer));
    dialogs.push_back(std::make_unique<BufferSectionDialog>(2268));
    const QFontMetrics metrics(QApplication::font());
    for (const auto& dialog : dialogs) {
        dialog->show();
        EXPECT_GE(dialog->width(), metrics.horizontalAdvance(dialog->windowTitle()) + 120)
            << dialog->windowTitle().toStdString();
        dialog->hide();
    }
}

}  // namespace
