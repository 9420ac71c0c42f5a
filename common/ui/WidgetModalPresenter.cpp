/*
 * Carries out message boxes, dialogs, document opening, clipboard text, printing and beeps on the
 * real desktop through Qt. A message box style is read in two parts: icon() looks at the bits
 * under 0x70, while ModalSeam supplies the answers and the default one, which standardButton()
 * maps to Qt buttons. messageBox waits and returns an answer code; showMessageBox returns at once
 * and leaves the box to delete itself on closing. The dialog methods take an optional handler:
 * with one, the dialog is kept off the screen and the handler receives a ModalRequest describing
 * it.
 */
#include "WidgetModalPresenter.h"

#include "DefaultPrinter.h"
#include "DesktopShell.h"
#include "FileModes.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QApplication>
#include <QHash>
#include <QMessageBox>
#include <QPointer>
#include <QUrl>

#include <utility>

namespace {

// The window title goes into the request's text and the object name into its title. The request
// holds a bare pointer, so it must not be used after the dialog is gone.
ModalRequest dialogRequest(QDialog &dialog)
{
    ModalRequest request;
    request.kind = ModalRequest::Kind::Dialog;
    request.text = dialog.windowTitle();
    request.title = dialog.objectName();
    request.dialog = &dialog;
    return request;
}

QMessageBox::StandardButton standardButton(int answer)
{
    using namespace MsgBoxResult;
    static constexpr std::pair<int, QMessageBox::StandardButton> buttons[] = {
        {Cancel, QMessageBox::Cancel}, {Abort, QMessageBox::Abort}, {Retry, QMessageBox::Retry},
        {Ignore, QMessageBox::Ignore}, {Yes, QMessageBox::Yes},     {No, QMessageBox::No},
    };
    for (const auto &[code, button] : buttons) {
        if (code == answer)
            return button;
    }
    // A code without an entry in the table becomes the Ok button.
    return QMessageBox::Ok;
}

QMessageBox::Icon icon(int style)
{
    // The mask drops the bits for buttons and default answer that share the same int: a style of
    // 0x124 is compared as 0x20.
    switch (style & 0x70) {
    case MsgBoxStyle::Critical:
        return QMessageBox::Critical;
    case MsgBoxStyle::Question:
        return QMessageBox::Question;
    case MsgBoxStyle::Exclamation:
        return QMessageBox::Warning;
    case MsgBoxStyle::Information:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

}

int WidgetModalPresenter::messageBox(const QString &prompt, int style, const QString &title)
{
    QMessageBox box(icon(style), title, prompt);
    const std::vector<int> answers = ModalSeam::buttonAnswers(style);
    for (int answer : answers)
        box.addButton(standardButton(answer));
    box.setDefaultButton(standardButton(ModalSeam::defaultAnswer(style)));
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.exec();
    QAbstractButton *clicked = box.clickedButton();
    for (int answer : answers) {
        // Qt reports a button, not an answer code, so each code is mapped the same way as when the
        // buttons were added, and the first match is returned.
        if (clicked && box.standardButton(clicked) == standardButton(answer))
            return answer;
    }
    // Closed without a button: the box's cancel answer, or its only button.
    for (int answer : answers) {
        if (answer == MsgBoxResult::Cancel)
            return answer;
    }
    // Needs a list with at least one answer. Without a Cancel in it, the first answer stands.
    return answers.front();
}

bool WidgetModalPresenter::showMessageBox(const QString &prompt, int style, const QString &title)
{
    // The boxes still open, by title: one of a kind at a time, so a night of failures leaves one
    // box per kind on the screen and the rest in the protocol file.
    static QHash<QString, QPointer<QMessageBox>> open;
    // A box deletes itself on closing, which turns its QPointer null, so a leftover entry counts
    // as no box and is overwritten by the insert below. False tells the caller that this message
    // was not shown.
    const QPointer<QMessageBox> shown = open.value(title);
    if (shown && shown->isVisible())
        return false;
    auto *box = new QMessageBox(icon(style), title, prompt);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    for (int answer : ModalSeam::buttonAnswers(style))
        box->addButton(standardButton(answer));
    box->setDefaultButton(standardButton(ModalSeam::defaultAnswer(style)));
    box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    open.insert(title, box);
    box->show();
    return true;
}

void WidgetModalPresenter::showDialog(QDialog &dialog, const ModalHandler &handler)
{
    dialog.setModal(false);
    if (handler)
        dialog.setAttribute(Qt::WA_DontShowOnScreen, true); // visible to the program only
    dialog.show();
    dialog.raise();
    if (!handler)
        return;
    handler(dialogRequest(dialog));
}

int WidgetModalPresenter::execDialog(QDialog &dialog, const ModalHandler &handler)
{
    if (!handler)
        return dialog.exec();
    // Set beforehand, so a handler that neither accepts nor rejects the dialog yields Rejected and
    // not the result of an earlier run.
    dialog.setResult(QDialog::Rejected);
    // Visible to the program, never put on a screen.
    const bool offScreen = dialog.testAttribute(Qt::WA_DontShowOnScreen);
    dialog.setAttribute(Qt::WA_DontShowOnScreen, true);
    dialog.show();
    handler(dialogRequest(dialog));
    // A handler may leave the dialog open. It is closed while the off-screen attribute is still
    // set; restoring the attribute first would do so on a visible dialog.
    if (dialog.isVisible())
        dialog.close();
    dialog.setAttribute(Qt::WA_DontShowOnScreen, offScreen);
    return dialog.result();
}

bool WidgetModalPresenter::shellOpen(const QString &document)
{
    // A web address goes out as it was built; QUrl would turn the support page's "%46" into "F".
    if (DesktopShell::openWebAddress(document))
        return true;
    // fromUserInput also takes plain file paths and turns them into file URLs, so documents on
    // disk open by this way too.
    return FileModes::startWithUserMask([&] { return QDesktopServices::openUrl(QUrl::fromUserInput(document)); });
}

bool WidgetModalPresenter::setClipboardText(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    clipboard->clear();
    clipboard->setText(text);
    return true;
}

bool WidgetModalPresenter::print(const QStringList &lines)
{
    return DefaultPrinter::print(lines);
}

void WidgetModalPresenter::beep()
{
    QApplication::beep();
}
