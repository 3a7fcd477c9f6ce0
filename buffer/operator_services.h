#pragma once
#include <string>

// Everything the station asks of the operator: message boxes, file pickers, the option-bit
// prompts and the wait cursor. The station shows Qt dialogs; tests answer from a script.
// Kept free of Qt so that command logic below the window can use it too.
enum class MessageIcon { None, Stop, Exclamation, Information, Warning };
// Every question defaults to No: a careless Enter must not do the harmful thing. OkCancel asks
// for a step the operator does by hand (a part put in): Enter (OK) says it is done, Escape
// (Cancel, answered No) stops.
enum class MessageButtons { Ok, YesNoDefaultNo, OkCancel };
enum class MessageAnswer { Ok, Yes, No };
// The option bits the program command asks about when their pair in the window is unset.
enum class OptionPrompt { ResetPolarity, BusyPin, OutputMode };
// A prompt's first button leaves the bit as it is, its second programs it; Abort (also Escape
// and the close box) programs nothing at all.
enum class PromptAnswer { First, Second, Abort };

class OperatorServices {
public:
    virtual ~OperatorServices() = default;

    virtual MessageAnswer ShowMessage(const std::string& text, const std::string& caption,
                                      MessageIcon icon, MessageButtons buttons) = 0;

    // The file pickers take a filter in the "Description|*.ext|...||" form and the default
    // extension ("*.mcs"). They return the chosen file's full path, or "" when cancelled.
    virtual std::string AskFileToOpen(const std::string& filter, const std::string& defaultExtension) = 0;
    virtual std::string AskFileToSave(const std::string& filter, const std::string& defaultExtension) = 0;
    // A file was loaded or saved: its folder is where the next picker starts. Only a file that
    // worked counts, so a failed save never becomes the pickers' folder.
    virtual void RememberFolderOf(const std::string& path) = 0;

    virtual PromptAnswer AskOption(OptionPrompt prompt) = 0;

    virtual void SetWaitCursor(bool on) = 0;
};
