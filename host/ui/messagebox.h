#pragma once
// Message boxes and common dialogs go through a provider: a scripted one in
// tests (answers queued, every box recorded) and the front end's for a person.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/core/string.h"

namespace host::ui {

enum class Icon { Information, StopSign, Exclamation, Question, None };
enum class Buttons { OK, OKCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };

struct MessageBoxRequest {
    String title;
    String text;
    Icon icon = Icon::Information;
    Buttons buttons = Buttons::OK;
    int defaultButton = 1;  // 1-based
};

struct FileDialogRequest {
    bool save = false;
    String title;
    String path;      // suggested path, by reference in the runtime
    String file;      // suggested file name
    String filter;    // "Text Files (*.txt),*.txt,All Files (*.*),*.*"
    String initialDir;
    String extension;  // added to a typed name without one
};
struct FileDialogAnswer {
    int result = 0;  // 1 chosen, 0 cancelled, -1 error
    String path;     // full path chosen
    String file;     // file name alone
};

class DialogProvider {
public:
    virtual ~DialogProvider() = default;
    // The number of the button pressed, 1-based as the runtime's MessageBox returns it.
    virtual int messageBox(const MessageBoxRequest& request) = 0;
    virtual FileDialogAnswer fileDialog(const FileDialogRequest& request) = 0;
};

// The provider in use. Until one is set, a scripted provider answers.
DialogProvider& dialogs();
void setDialogProvider(std::shared_ptr<DialogProvider> provider);

// The runtime's MessageBox(title, text, icon, buttons, default): runs the
// provider inside the host's nested loop and returns the button pressed.
int MessageBox(const String& title, const String& text, Icon icon = Icon::Information,
               Buttons buttons = Buttons::OK, int defaultButton = 1);

// The runtime's GetFileOpenName and GetFileSaveName: 1 when a file was
// chosen (`path` gets the full path, `file` the name alone), 0 when
// cancelled (both left as they were), -1 on an error. Like a message box,
// the dialog takes the focus and runs what is posted while it is up.
int GetFileOpenName(const String& title, String& path, String& file, const String& extension = {},
                    const String& filter = {}, const String& initialDir = {});
int GetFileSaveName(const String& title, String& path, String& file, const String& extension = {},
                    const String& filter = {}, const String& initialDir = {});

// Test provider: answers queued in order (the default button when none is
// queued), every box recorded.
class ScriptedDialogs : public DialogProvider {
public:
    std::vector<MessageBoxRequest> boxes;
    std::deque<int> answers;
    std::vector<FileDialogRequest> fileRequests;
    std::deque<FileDialogAnswer> fileAnswers;
    int messageBox(const MessageBoxRequest& request) override;
    FileDialogAnswer fileDialog(const FileDialogRequest& request) override;
};

}  // namespace host::ui
