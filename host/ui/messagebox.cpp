#include "host/ui/messagebox.h"

namespace host::ui {
namespace {
std::shared_ptr<DialogProvider>& provider() {
    static std::shared_ptr<DialogProvider> p = std::make_shared<ScriptedDialogs>();
    return p;
}
}  // namespace

DialogProvider& dialogs() { return *provider(); }

void setDialogProvider(std::shared_ptr<DialogProvider> p) {
    provider() = p ? std::move(p) : std::make_shared<ScriptedDialogs>();
}

int MessageBox(const String& title, const String& text, Icon icon, Buttons buttons, int defaultButton) {
    return dialogs().messageBox(MessageBoxRequest{title, text, icon, buttons, defaultButton});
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
