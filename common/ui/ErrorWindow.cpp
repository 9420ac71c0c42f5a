/*
 * Shows errors in one reusable dialog and returns the index of the pressed button, or nullopt when
 * the window system closed it. After nullopt, discard must run before the next show, because the
 * dialog's closed flag stays set.
 */
#include "ErrorWindow.h"

#include "ErrorDialog.h"
#include "ModalSeam.h"

#include <QApplication>

ErrorWindow::ErrorWindow() = default;

// Defined where ErrorDialog is a complete type, which unique_ptr needs to delete it.
ErrorWindow::~ErrorWindow() = default;

ErrorWindow &ErrorWindow::instance()
{
    static ErrorWindow window;
    return window;
}

bool ErrorWindow::canShow() const
{
    // Widgets need a QApplication; a plain QCoreApplication fails the cast.
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

bool ErrorWindow::isShowing() const
{
    return m_dialog && m_dialog->isVisible();
}

std::optional<qint16> ErrorWindow::show(const ProblemReportData &report, int ContBits)
{
    if (!m_dialog) {
        m_dialog = std::make_unique<ErrorDialog>();
        QObject::connect(m_dialog.get(), &ErrorDialog::answered,
                         [this](int answer) { m_answer = static_cast<qint16>(answer); });
    }
    ErrorDialog &dialog = *m_dialog;
    dialog.setErrorValues(report.errorValues);
    dialog.setWindowTitle(report.caption);
    // Override cursors are stacked, so one call could leave a wait cursor over the dialog.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    dialog.setCallStack(report.callStack);
    dialog.ArrangeDialog(ContBits);
    QApplication::beep();
    ModalSeam::execDialog(dialog);
    if (dialog.closedBySystem())
        return std::nullopt;
    return m_answer;
}

void ErrorWindow::discard()
{
    m_dialog.reset();
}

ErrorDialog *ErrorDialog::current()
{
    return ErrorWindow::instance().dialog();
}
