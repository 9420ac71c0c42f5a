#pragma once

#include "ModalSeam.h"

// The seam's production side with widgets: QMessageBox, QDialog::exec(), the desktop's shell,
// the clipboard and the default printer. Installed by InstallPresenters.cpp.
class WidgetModalPresenter : public ModalPresenter
{
public:
    int messageBox(const QString &prompt, int style, const QString &title) override;
    int execDialog(QDialog &dialog, const ModalHandler &handler) override;
    bool shellOpen(const QString &document) override;
    bool setClipboardText(const QString &text) override;
    bool print(const QStringList &lines) override;
    void beep() override;
};
