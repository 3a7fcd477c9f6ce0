// The operator services as real Qt dialogs: a few checks of the wiring, driven through the
// modal dialog that comes up.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>

#include "link/operator_notice.h"
#include "ui/dialog_owner.h"
#include "ui/file_filter.h"
#include "ui/qt_operator.h"

namespace {

// Runs `act` on the modal dialog once it is up.
void WhenModal(std::function<void(QWidget*)> act) {
    QTimer::singleShot(0, [act = std::move(act)] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        act(modal);
    });
}

TEST(QtOperatorDialogs, MessageBoxHasTheCaptionIconAndButtonsAsked) {
    QtOperator operatorServices(false);
    QString text, caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    WhenModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        text = box->text();
        caption = box->windowTitle();
        icon = box->icon();
        buttons = box->standardButtons();
        box->button(QMessageBox::No)->click();
    });
    MessageAnswer answer = operatorServices.ShowMessage("Device has changed from: A to B. Do you want to continue programming?",
                                                        "Device Type Change Warning", MessageIcon::Exclamation,
                                                        MessageButtons::YesNoDefaultNo);
    EXPECT_EQ(answer, MessageAnswer::No);
    EXPECT_EQ(text, "Device has changed from: A to B. Do you want to continue programming?");
    EXPECT_EQ(caption, "Device Type Change Warning");
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_EQ(buttons, QMessageBox::Yes | QMessageBox::No);

    WhenModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        icon = box->icon();
        buttons = box->standardButtons();
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(operatorServices.ShowMessage("Programmer micro controller error, pulse not found.", "Programmer Check",
                                           MessageIcon::None, MessageButtons::Ok),
              MessageAnswer::Ok);
    EXPECT_EQ(icon, QMessageBox::NoIcon);
    EXPECT_EQ(buttons, QMessageBox::Ok);
}

TEST(QtOperatorDialogs, DriverOpenFailureIsAWarningBox) {
    QtOperator operatorServices(false);
    InstallDriverWarningBox(operatorServices);
    QString text, caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    WhenModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        text = box->text();
        caption = box->windowTitle();
        icon = box->icon();
        box->accept();
    });
    ShowWarning("Device driver not installed", "Kvaldev Device Error");
    SetWarningHook(nullptr);
    EXPECT_EQ(text, "Device driver not installed");
    EXPECT_EQ(caption, "Kvaldev Device Error");
    EXPECT_EQ(icon, QMessageBox::Warning);
}

// Wherever the main window stands (here low on the screen), the operator's boxes and dialogs
// belong to it and stand centred on it.
TEST(QtOperatorDialogs, BoxesAndDialogsStandCentredOnTheMainWindowAndBelongToIt) {
    QWidget window;
    window.setGeometry(100, 300, 600, 480);
    window.show();
    SetDialogOwner(&window);
    QWidget other;   // the simulated programmer's window, say, last clicked
    other.show();
    other.activateWindow();
    QtOperator operatorServices(false);
    const std::pair<const char*, std::function<void()>> asks[] = {
        {"message box", [&] { operatorServices.ShowMessage("Quit anyway?", "Unsaved PROM Read", MessageIcon::Exclamation,
                                                           MessageButtons::YesNoDefaultNo); }},
        {"file picker", [&] { operatorServices.AskFileToOpen("All Files|*.*||", "*.mcs"); }},
        {"reset prompt", [&] { operatorServices.AskOption(OptionPrompt::ResetPolarity); }},
        {"busy prompt", [&] { operatorServices.AskOption(OptionPrompt::BusyPin); }},
        {"output prompt", [&] { operatorServices.AskOption(OptionPrompt::OutputMode); }},
    };
    for (const auto& [what, ask] : asks) {
        SCOPED_TRACE(what);
        bool seen = false;
        WhenModal([&](QWidget* modal) {
            seen = true;
            EXPECT_EQ(modal->parentWidget(), &window);
            const QPoint offCentre = modal->frameGeometry().center() - window.frameGeometry().center();
            EXPECT_LE(offCentre.manhattanLength(), 4) << offCentre.x() << ", " << offCentre.y();
            qobject_cast<QDialog*>(modal)->reject();
        });
        ask();
        EXPECT_TRUE(seen);
    }
    SetDialogOwner(nullptr);
}

TEST(QtOperatorDialogs, FilePickerOffersTheFiltersAndReturnsTheFullPath) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("qt_operator_" + std::to_string(getpid()));
    fs::create_directories(folder);
    const fs::path file = folder / "board.mcs";
    std::ofstream(file) << ":00000001FF\n";

    QtOperator operatorServices(false);
    QStringList filters;
    QString suffix;
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters();
        suffix = dialog->defaultSuffix();
        dialog->setDirectory(QString::fromStdString(folder.string()));
        dialog->selectFile("board.mcs");
        QMetaObject::invokeMethod(dialog, "accept");
    });
    const std::string chosen = operatorServices.AskFileToOpen(
        "Xilinx - Intel Hex (*.mcs)|*.mcs|Intel Hex (*.hex)|*.hex|All Files|*.*||", "*.mcs");
    EXPECT_EQ(chosen, file.string());
    EXPECT_EQ(filters, (QStringList{"Xilinx - Intel Hex (*.mcs)", "Intel Hex (*.hex)", "All Files (*)"}));
    EXPECT_EQ(suffix, "mcs");

    WhenModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    EXPECT_EQ(operatorServices.AskFileToSave("Binary Hex (*.bin)|*.bin||", "*.bin"), "");
    fs::remove_all(folder);
}

// The folder of the last file that loaded or saved, kept in the settings; a file picked but not
// used, a folder of the kernel's (a picker that lists /proc may hang reading /proc/kmsg) or a
// folder that is gone never becomes where the pickers start.
TEST(QtOperatorDialogs, FilePickersStartInTheFolderOfTheLastFileUsedRememberedInTheSettings) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("qt_operator_folders_" + std::to_string(getpid()));
    fs::create_directories(folder / "images");
    fs::create_directories(folder / "other");
    const std::string settings = (folder / "station.ini").string();
    const auto startFolder = [&settings] {
        QtOperator run(false, settings);
        QString startedIn;
        WhenModal([&](QWidget* modal) {
            startedIn = qobject_cast<QFileDialog*>(modal)->directory().absolutePath();
            qobject_cast<QDialog*>(modal)->reject();
        });
        run.AskFileToOpen("All Files|*.*||", "*.mcs");
        return startedIn.toStdString();
    };
    std::ofstream(settings) << "[Settings]\nPort Address=632\n";
    {
        QtOperator operatorServices(false, settings);
        WhenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            dialog->setDirectory(QString::fromStdString((folder / "images").string()));
            dialog->selectFile("out.bin");
            QMetaObject::invokeMethod(dialog, "accept");
        });
        const std::string chosen = operatorServices.AskFileToSave("Binary Hex (*.bin)|*.bin||", "*.bin");
        EXPECT_EQ(chosen, (folder / "images" / "out.bin").string());
        EXPECT_EQ(startFolder(), QDir::homePath().toStdString()) << "picked, but not saved yet";
        operatorServices.RememberFolderOf(chosen);
        operatorServices.RememberFolderOf("/proc/kmsg");
        operatorServices.RememberFolderOf("/dev/fd/3");
    }
    EXPECT_EQ(startFolder(), (folder / "images").string());
    std::ifstream file(settings);
    const std::string text(std::istreambuf_iterator<char>(file), {});
    EXPECT_EQ(text, "[Settings]\nPort Address=632\nLast Folder=" + (folder / "images").string() + "\n");

    for (const std::string& stale : {std::string("/proc/self"), std::string("/sys"), (folder / "gone").string()}) {
        std::ofstream(settings) << "[Settings]\nLast Folder=" << stale << "\n";
        EXPECT_EQ(startFolder(), QDir::homePath().toStdString()) << stale;
    }
    fs::remove_all(folder);
}

TEST(FileDialogFilters, BecomeQtNameFilters) {
    EXPECT_EQ(ToQtNameFilters("Xilinx - Intel Hex (*.mcs)|*.mcs|Intel Hex (*.hex)|*.hex|Motorola S-Record 32 bit "
                              "address (*.exo)|*.exo|Binary Hex (*.bin)|*.bin|All Files|*.*||"),
              "Xilinx - Intel Hex (*.mcs);;Intel Hex (*.hex);;Motorola S-Record 32 bit address (*.exo);;"
              "Binary Hex (*.bin);;All Files (*)");
    EXPECT_EQ(ToQtNameFilters("Logs|*.txt;*.log|Everything (*.*)|*.*||"), "Logs (*.txt *.log);;Everything (*)");
    EXPECT_EQ(ToQtNameFilters("||"), "");
}

}  // namespace
