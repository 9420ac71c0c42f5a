#include "ModalSeam.h"

#include "ProgramInfo.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QMessageBox>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QUrl>

#include <vector>

namespace {

ModalSeam::Handler &handler()
{
    static ModalSeam::Handler current;
    return current;
}

// The answers of a style's buttons, left to right.
std::vector<int> buttonAnswers(int style)
{
    using namespace MsgBoxResult;
    switch (style & 7) {
    case MsgBoxStyle::OKCancel:
        return {OK, Cancel};
    case MsgBoxStyle::AbortRetryIgnore:
        return {Abort, Retry, Ignore};
    case MsgBoxStyle::YesNoCancel:
        return {Yes, No, Cancel};
    case MsgBoxStyle::YesNo:
        return {Yes, No};
    case MsgBoxStyle::RetryCancel:
        return {Retry, Cancel};
    default:
        return {OK};
    }
}

std::size_t defaultIndex(int style, std::size_t buttonCount)
{
    std::size_t index = 0;
    if (style & MsgBoxStyle::DefaultButton3)
        index = 2;
    else if (style & MsgBoxStyle::DefaultButton2)
        index = 1;
    return index < buttonCount ? index : 0;
}

QMessageBox::StandardButton standardButton(int answer)
{
    switch (answer) {
    case MsgBoxResult::Cancel:
        return QMessageBox::Cancel;
    case MsgBoxResult::Abort:
        return QMessageBox::Abort;
    case MsgBoxResult::Retry:
        return QMessageBox::Retry;
    case MsgBoxResult::Ignore:
        return QMessageBox::Ignore;
    case MsgBoxResult::Yes:
        return QMessageBox::Yes;
    case MsgBoxResult::No:
        return QMessageBox::No;
    default:
        return QMessageBox::Ok;
    }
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

int showMessageBox(const QString &prompt, int style, const QString &title)
{
    QMessageBox box(icon(style), title, prompt);
    const std::vector<int> answers = buttonAnswers(style);
    for (int answer : answers)
        box.addButton(standardButton(answer));
    box.setDefaultButton(standardButton(answers.at(defaultIndex(style, answers.size()))));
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

bool printOnDefaultPrinter(const QStringList &lines)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return false;
    QPrinter printer(info);
    printer.setDocName(ProgramInfo::title());
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const int lineHeight = painter.fontMetrics().lineSpacing();
    const int pageHeight = painter.viewport().height();
    int y = painter.fontMetrics().ascent();
    for (const QString &line : lines) {
        if (y > pageHeight) {
            if (!printer.newPage())
                return false;
            y = painter.fontMetrics().ascent();
        }
        painter.drawText(0, y, line);
        y += lineHeight;
    }
    return painter.end();
}

int ask(ModalRequest::Kind kind, const QString &text)
{
    ModalRequest request;
    request.kind = kind;
    request.text = text;
    return handler()(request);
}

}

int ModalSeam::msgBox(const QString &prompt, int style, const QString &title)
{
    const QString shownTitle = title.isEmpty() ? ProgramInfo::title() : title;
    if (handler()) {
        ModalRequest request;
        request.kind = ModalRequest::Kind::MessageBox;
        request.text = prompt;
        request.title = shownTitle;
        request.style = style;
        return handler()(request);
    }
    return showMessageBox(prompt, style, shownTitle);
}

int ModalSeam::execDialog(QDialog &dialog)
{
    if (!handler())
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
    handler()(request);
    if (dialog.isVisible())
        dialog.close();
    dialog.setAttribute(Qt::WA_DontShowOnScreen, offScreen);
    return dialog.result();
}

bool ModalSeam::shellOpen(const QString &document)
{
    if (handler())
        return ask(ModalRequest::Kind::ShellOpen, document) != 0;
    return QDesktopServices::openUrl(QUrl::fromUserInput(document));
}

bool ModalSeam::setClipboardText(const QString &text)
{
    if (handler())
        return ask(ModalRequest::Kind::Clipboard, text) != 0;
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    clipboard->clear();
    clipboard->setText(text);
    return true;
}

bool ModalSeam::print(const QStringList &lines)
{
    if (handler())
        return ask(ModalRequest::Kind::Print, lines.join(u'\n')) != 0;
    return printOnDefaultPrinter(lines);
}

void ModalSeam::beep()
{
    if (handler()) {
        ask(ModalRequest::Kind::Beep, QString());
        return;
    }
    QApplication::beep();
}

void ModalSeam::setHandler(Handler newHandler)
{
    handler() = std::move(newHandler);
}

bool ModalSeam::hasHandler()
{
    return static_cast<bool>(handler());
}

int ModalSeam::defaultAnswer(int style)
{
    const std::vector<int> answers = buttonAnswers(style);
    return answers.at(defaultIndex(style, answers.size()));
}
