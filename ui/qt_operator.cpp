#include "ui/qt_operator.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <filesystem>

#include "link/operator_notice.h"
#include "platform/profile_file.h"
#include "ui/dialog_owner.h"
#include "ui/file_filter.h"
#include "ui/option_prompt_dialog.h"

namespace {

QMessageBox::Icon BoxIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Stop:
        return QMessageBox::Critical;
    case MessageIcon::Exclamation:
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// "*.mcs" as the dialogs' default extension is the suffix "mcs".
QString SuffixOf(const std::string& defaultExtension) {
    QString suffix = QString::fromStdString(defaultExtension);
    if (suffix.startsWith("*.")) {
        suffix.remove(0, 2);
    }
    return suffix == "*" ? QString() : suffix;
}

MessageAnswer RunMessageBox(const std::string& text, const std::string& caption, MessageIcon icon,
                            MessageButtons buttons) {
    const QMessageBox::StandardButtons choices = buttons == MessageButtons::Ok         ? QMessageBox::Ok
                                                 : buttons == MessageButtons::OkCancel ? QMessageBox::Ok | QMessageBox::Cancel
                                                                                       : QMessageBox::Yes | QMessageBox::No;
    QMessageBox box(BoxIcon(icon), QString::fromStdString(caption), QString::fromStdString(text), choices,
                    DialogOwner());
    if (buttons == MessageButtons::YesNoDefaultNo) {
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
    } else if (buttons == MessageButtons::OkCancel) {
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Cancel);
        // The part is changed by hand, or in the simulated station's own window, which stays usable.
        box.setWindowModality(Qt::WindowModal);
    }
    const int answer = box.exec();
    if (buttons == MessageButtons::Ok || (buttons == MessageButtons::OkCancel && answer == QMessageBox::Ok)) {
        return MessageAnswer::Ok;
    }
    return answer == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}

// Kept beside "Port Address" in the station's settings file.
const char* const kSettingsSection = "Settings";
const char* const kLastFolderKey = "Last Folder";

// The kernel's own file systems: a picker that lists them reads files such as /proc/kmsg,
// which block, and none of them holds an image.
bool IsSystemFolder(const std::string& folder) {
    std::error_code ignored;
    // As given (/proc/self/cwd leads elsewhere, but the picker would list it as /proc) and as
    // it resolves (a link into /proc).
    for (const std::string& path : {std::filesystem::path(folder).lexically_normal().string(),
                                     std::filesystem::weakly_canonical(folder, ignored).string()}) {
        for (const char* system : {"/proc", "/sys", "/dev"}) {
            const std::string top = system;
            if (path == top || path.rfind(top + "/", 0) == 0) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

QtOperator::QtOperator(bool nativeFileDialogs, std::string settingsPath)
    : nativeFileDialogs(nativeFileDialogs), settingsPath(std::move(settingsPath)) {
    if (!this->settingsPath.empty()) {
        lastFolder = platform::GetPrivateProfileString(kSettingsSection, kLastFolderKey, "", this->settingsPath);
    }
}

QtOperator::~QtOperator() {
    SetWaitCursor(false);
}

MessageAnswer QtOperator::ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon,
                                      MessageButtons buttons) {
    if (buttons != MessageButtons::Ok) {
        return RunMessageBox(text, caption, icon, buttons);
    }
    // Nothing waits for an OK: a box of the start comes up once the main window is there.
    ShowWhenOwnerShows([=] { RunMessageBox(text, caption, icon, buttons); });
    return MessageAnswer::Ok;
}

std::string QtOperator::AskFile(bool save, const std::string& filter, const std::string& defaultExtension) {
    QFileDialog dialog(DialogOwner());
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(QString::fromStdString(ToQtNameFilters(filter)).split(";;"));
    dialog.setDefaultSuffix(SuffixOf(defaultExtension));
    dialog.setOption(QFileDialog::DontUseNativeDialog, !nativeFileDialogs);
    dialog.setDirectory(StartFolder());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return "";
    }
    return dialog.selectedFiles().first().toStdString();
}

QString QtOperator::StartFolder() const {
    if (!lastFolder.empty() && !IsSystemFolder(lastFolder) && QFileInfo(QString::fromStdString(lastFolder)).isDir()) {
        return QString::fromStdString(lastFolder);
    }
    return QDir::homePath();
}

void QtOperator::RememberFolderOf(const std::string& path) {
    const std::string folder = QFileInfo(QString::fromStdString(path)).absolutePath().toStdString();
    if (folder == lastFolder || IsSystemFolder(folder)) {
        return;
    }
    lastFolder = folder;
    if (!settingsPath.empty()) {
        platform::WritePrivateProfileString(kSettingsSection, kLastFolderKey, lastFolder, settingsPath);
    }
}

std::string QtOperator::AskFileToOpen(const std::string& filter, const std::string& defaultExtension) {
    return AskFile(false, filter, defaultExtension);
}

std::string QtOperator::AskFileToSave(const std::string& filter, const std::string& defaultExtension) {
    return AskFile(true, filter, defaultExtension);
}

PromptAnswer QtOperator::AskOption(OptionPrompt prompt) {
    return OptionPromptDialog(prompt, DialogOwner()).Ask();
}

void QtOperator::SetWaitCursor(bool on) {
    if (on == waitCursorShown) {
        return;
    }
    if (on) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
    waitCursorShown = on;
}

void InstallDriverWarningBox(OperatorServices& operatorServices) {
    SetWarningHook([&operatorServices](const std::string& text, const std::string& caption) {
        operatorServices.ShowMessage(text, caption, MessageIcon::Warning, MessageButtons::Ok);
    });
}
