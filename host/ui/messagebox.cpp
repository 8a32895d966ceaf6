#include "host/ui/messagebox.h"

#include "host/core/runtime.h"
#include "host/ui/input.h"

namespace host::ui {
namespace {
std::shared_ptr<DialogProvider>& provider() {
    static std::shared_ptr<DialogProvider> p = std::make_shared<ScriptedDialogs>();
    return p;
}
}  // namespace

DialogProvider& dialogs() {
    return *provider();
}

void setDialogProvider(std::shared_ptr<DialogProvider> p) {
    provider() = p ? std::move(p) : std::make_shared<ScriptedDialogs>();
}

int MessageBox(const String& title, const String& text, Icon icon, Buttons buttons, int defaultButton) {
    // The box takes the focus from the field that had it (its losefocus
    // and modified fire) and gives it back when it closes.
    auto had = suspendFocus();
    // While the box is up its loop runs what scripts have posted.
    EventQueue::instance().runPosted();
    int answer = dialogs().messageBox(MessageBoxRequest{title, text, icon, buttons, defaultButton});
    restoreFocus(had);
    return answer;
}

namespace {
int fileDialog(bool save, const String& title, String& path, String& file, const String& extension,
               const String& filter, const String& initialDir) {
    auto had = suspendFocus();
    EventQueue::instance().runPosted();
    FileDialogRequest r;
    r.save = save;
    r.title = title;
    r.path = path;
    r.file = file;
    r.filter = filter;
    r.initialDir = initialDir;
    r.extension = extension;
    FileDialogAnswer a = dialogs().fileDialog(r);
    restoreFocus(had);
    if (a.result == 1) {
        path = a.path;
        file = a.file;
    }
    return a.result;
}
}  // namespace

int GetFileOpenName(const String& title, String& path, String& file, const String& extension, const String& filter,
                    const String& initialDir) {
    return fileDialog(false, title, path, file, extension, filter, initialDir);
}

int GetFileSaveName(const String& title, String& path, String& file, const String& extension, const String& filter,
                    const String& initialDir) {
    return fileDialog(true, title, path, file, extension, filter, initialDir);
}

int ScriptedDialogs::messageBox(const MessageBoxRequest& request) {
    boxes.push_back(request);
    if (answers.empty()) return request.defaultButton;
    int a = answers.front();
    answers.pop_front();
    return a;
}

FileDialogAnswer ScriptedDialogs::fileDialog(const FileDialogRequest& request) {
    fileRequests.push_back(request);
    if (fileAnswers.empty()) return FileDialogAnswer{0, {}, {}};
    auto a = fileAnswers.front();
    fileAnswers.pop_front();
    return a;
}

}  // namespace host::ui
