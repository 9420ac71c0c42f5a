#include "WidgetModalPresenter.h"

#include "DefaultPrinter.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QApplication>
#include <QMessageBox>
#include <QUrl>

#include <utility>

namespace {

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
    return QMessageBox::Ok;
}

QMessageBox::Icon icon(int style)
{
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
        if (clicked && box.standardButton(clicked) == standardButton(answer))
            return answer;
    }
    // Closed without a button: the box's cancel answer, or its only button.
    for (int answer : answers) {
        if (answer == MsgBoxResult::Cancel)
            return answer;
    }
    return answers.front();
}

int WidgetModalPresenter::execDialog(QDialog &dialog, const ModalHandler &handler)
{
    if (!handler)
        return dialog.exec();
    dialog.setResult(QDialog::Rejected);
    // Visible to the program, never put on a screen.
    const bool offScreen = dialog.testAttribute(Qt::WA_DontShowOnScreen);
    dialog.setAttribute(Qt::WA_DontShowOnScreen, true);
    dialog.show();
    ModalRequest request;
    request.kind = ModalRequest::Kind::Dialog;
    request.text = dialog.windowTitle();
    request.title = dialog.objectName();
    request.dialog = &dialog;
    handler(request);
    if (dialog.isVisible())
        dialog.close();
    dialog.setAttribute(Qt::WA_DontShowOnScreen, offScreen);
    return dialog.result();
}

bool WidgetModalPresenter::shellOpen(const QString &document)
{
    return QDesktopServices::openUrl(QUrl::fromUserInput(document));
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
