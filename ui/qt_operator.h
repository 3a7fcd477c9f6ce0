#pragma once
#include <QString>
#include <string>

#include "buffer/operator_services.h"

// The operator services as Qt dialogs, each owned by the main window: message boxes, Qt's file
// dialogs and the three option prompts. A box with only OK returns at once; at start it waits
// for the main window (see dialog_owner.h). A question cannot wait: it comes up at once.
class QtOperator final : public OperatorServices {
public:
    // Native file dialogs cannot be driven by a program; tests and headless runs ask for Qt's own.
    // With a `settingsPath` the file pickers start in the folder last used, remembered there.
    explicit QtOperator(bool nativeFileDialogs = true, std::string settingsPath = "");
    ~QtOperator() override;

    MessageAnswer ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon,
                              MessageButtons buttons) override;
    std::string AskFileToOpen(const std::string& filter, const std::string& defaultExtension) override;
    std::string AskFileToSave(const std::string& filter, const std::string& defaultExtension) override;
    void RememberFolderOf(const std::string& path) override;
    PromptAnswer AskOption(OptionPrompt prompt) override;
    void SetWaitCursor(bool on) override;

private:
    std::string AskFile(bool save, const std::string& filter, const std::string& defaultExtension);
    // Where the pickers start: the folder last used while it is still there, else the home folder.
    QString StartFolder() const;

    bool nativeFileDialogs;
    std::string settingsPath;
    std::string lastFolder;
    bool waitCursorShown = false;
};

// Shows the port driver's open failure (reported before any window exists, and when a port change
// opens the driver again) in a warning box.
void InstallDriverWarningBox(OperatorServices& operatorServices);
