#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QDialog;

// Message box styles and answers with their familiar values, so a style reads like
// MsgBoxStyle::OKCancel | MsgBoxStyle::Question.
namespace MsgBoxStyle {
constexpr int OKOnly = 0;
constexpr int OKCancel = 1;
constexpr int AbortRetryIgnore = 2;
constexpr int YesNoCancel = 3;
constexpr int YesNo = 4;
constexpr int RetryCancel = 5;
constexpr int Critical = 16;
constexpr int Question = 32;
constexpr int Exclamation = 48;
constexpr int Information = 64;
constexpr int DefaultButton1 = 0;
constexpr int DefaultButton2 = 256;
constexpr int DefaultButton3 = 512;
}

namespace MsgBoxResult {
constexpr int OK = 1;
constexpr int Cancel = 2;
constexpr int Abort = 3;
constexpr int Retry = 4;
constexpr int Ignore = 5;
constexpr int Yes = 6;
constexpr int No = 7;
}

// One modal or outside-world request that went through the seam.
struct ModalRequest
{
    enum class Kind { MessageBox, Dialog, ShellOpen, Clipboard, Print, Beep };

    Kind kind = Kind::MessageBox;
    QString text;  // MessageBox: prompt; Dialog: window title; ShellOpen: document;
                   // Clipboard: the text; Print: the printed lines joined by "\n"; Beep: empty
    QString title; // MessageBox: box title (already defaulted); Dialog: object name
    int style = 0; // MessageBox: MsgBoxStyle bits
    QDialog *dialog = nullptr; // Dialog only: the shown dialog, for the handler to drive
};

using ModalHandler = std::function<int(const ModalRequest &)>;

// The production side of the seam: real message boxes, modal dialogs and desktop services. The
// UI library (common_ui) installs one for every program that links it; a program without it
// shows nothing (boxes answer with their default button and are logged).
class ModalPresenter
{
public:
    virtual ~ModalPresenter() = default;
    virtual int messageBox(const QString &prompt, int style, const QString &title) = 0;
    // Shows `dialog` modally, or, with a handler, without a modal wait (see ModalSeam).
    virtual int execDialog(QDialog &dialog, const ModalHandler &handler) = 0;
    virtual bool shellOpen(const QString &document) = 0;
    virtual bool setClipboardText(const QString &text) = 0;
    virtual bool print(const QStringList &lines) = 0;
    virtual void beep() = 0;
};

// The one place where the program waits on the user or reaches the desktop: every message box,
// every modal dialog (error dialog, colour dialog, login, ...), shell open, clipboard, printer.
//
// Production (no handler): the installed presenter shows a real QMessageBox / QDialog::exec()
// and uses QDesktopServices / QClipboard / the default printer. A test installs a handler (see
// ModalRecorder in tests/support) that answers instead:
//   - MessageBox: the handler returns the MsgBoxResult answer;
//   - Dialog: the dialog is shown without a modal wait and handed to the handler, which drives
//     it like a user (fills fields, clicks a button). If it is still visible afterwards the
//     seam closes it as the window system's close command would. The return value is ignored;
//     execDialog returns the dialog's result;
//   - Beep: recorded only, the return value is ignored;
//   - ShellOpen, Clipboard, Print: the handler returns non-zero for success, 0 for failure.
// Nothing ever blocks while a handler is installed.
class ModalSeam
{
public:
    using Handler = ModalHandler;

    // A box without a title of its own shows the program's title.
    static int msgBox(const QString &prompt, int style = MsgBoxStyle::OKOnly, const QString &title = QString());
    // Shows `dialog` modally; returns its result code.
    static int execDialog(QDialog &dialog);
    // Opens a document, mail link or web address the way the desktop's shell does. A text
    // without a scheme is read as a user would type it (a host name becomes a web address).
    static bool shellOpen(const QString &document);
    // Clears the clipboard and puts `text` on it.
    static bool setClipboardText(const QString &text);
    // Prints `lines` on the default printer in its current font; false when there is none.
    static bool print(const QStringList &lines);
    // The computer's beep for a refused key or entry; a handler sees each one as a Beep request.
    static void beep();

    static void setHandler(Handler handler);
    static bool hasHandler();

    // Installed once by the UI library; null in a program without widgets.
    static void setPresenter(ModalPresenter *presenter);
    static ModalPresenter *presenter();

    // The answers of a style's buttons, left to right.
    static std::vector<int> buttonAnswers(int style);
    // The button a box shows first as default, as its answer (what Enter would choose).
    static int defaultAnswer(int style);
};
