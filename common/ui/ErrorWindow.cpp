#include "ErrorWindow.h"

#include "ErrorDialog.h"
#include "ModalSeam.h"

#include <QApplication>

ErrorWindow::ErrorWindow() = default;

ErrorWindow::~ErrorWindow() = default;

ErrorWindow &ErrorWindow::instance()
{
    static ErrorWindow window;
    return window;
}

bool ErrorWindow::canShow() const
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

bool ErrorWindow::isShowing() const
{
    return m_dialog && m_dialog->isVisible();
}

ErrorDialog &ErrorWindow::prepare(const ProblemReportData &report, int ContBits)
{
    if (!m_dialog) {
        m_dialog = std::make_unique<ErrorDialog>();
        QObject::connect(m_dialog.get(), &ErrorDialog::answered, [this](int answer) {
            m_answer = static_cast<qint16>(answer);
            if (m_waitless)
                ErrPtnr::answeredLater(m_answer);
        });
    }
    ErrorDialog &dialog = *m_dialog;
    dialog.setErrorValues(report.errorValues);
    dialog.setWindowTitle(report.caption);
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    dialog.setCallStack(report.callStack);
    dialog.ArrangeDialog(ContBits);
    QApplication::beep();
    return dialog;
}

std::optional<qint16> ErrorWindow::show(const ProblemReportData &report, int ContBits)
{
    m_waitless = false;
    ErrorDialog &dialog = prepare(report, ContBits);
    ModalSeam::execDialog(dialog);
    if (dialog.closedBySystem())
        return std::nullopt;
    return m_answer;
}

void ErrorWindow::showWithoutWaiting(const ProblemReportData &report, int ContBits)
{
    // A window the system closed starts afresh, as the next modal use would.
    if (m_dialog && m_dialog->closedBySystem())
        m_dialog.reset();
    m_waitless = true;
    ModalSeam::showDialog(prepare(report, ContBits));
}

void ErrorWindow::discard()
{
    m_dialog.reset();
}

ErrorDialog *ErrorDialog::current()
{
    return ErrorWindow::instance().dialog();
}
