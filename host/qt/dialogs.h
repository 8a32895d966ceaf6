#pragma once
// Message boxes and the common file dialogs for a person, through Qt.
#include <QStringList>

#include "host/ui/messagebox.h"

namespace host::qt {

class QtDialogs : public ui::DialogProvider {
public:
    // A modal QMessageBox with the icon, buttons and default button asked for.
    int messageBox(const ui::MessageBoxRequest& request) override;
    // QFileDialog for GetFileOpenName and GetFileSaveName.
    ui::FileDialogAnswer fileDialog(const ui::FileDialogRequest& request) override;
};

// "Text Files (*.txt),*.txt,All Files (*.*),*.*" as Qt's name filters.
QStringList nameFilters(const String& filter);

}  // namespace host::qt
