/*
 * Routes message boxes, dialogs and other user-facing actions to whoever can answer them. An
 * installed handler comes first, then the presenter, and with neither the call falls back to a
 * fixed result such as the default button or false. Dialogs differ: they always need the
 * presenter, which is given the handler along with the dialog. Handler and presenter are shared by
 * the whole process and can be replaced at run time.
 */
#include "ModalSeam.h"

#include "ProgramInfo.h"

namespace {

ModalSeam::Handler &handler()
{
    static ModalSeam::Handler current;
    return current;
}

// Returns a reference to the pointer so that setPresenter can assign through it; the presenter is
// not owned and must outlive its use here.
ModalPresenter *&presenterSlot()
{
    static ModalPresenter *current = nullptr;
    return current;
}

std::size_t defaultIndex(int style, std::size_t buttonCount)
{
    std::size_t index = 0;
    if (style & MsgBoxStyle::DefaultButton3)
        index = 2;
    else if (style & MsgBoxStyle::DefaultButton2)
        index = 1;
    // A default button the box does not have falls back to the first: DefaultButton3 on a Yes/No
    // box gives index 2 of 2 buttons, so 0, which is Yes.
    return index < buttonCount ? index : 0;
}

// Calls the handler without testing it, so callers must have checked that one is set.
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
    if (ModalPresenter *p = presenter())
        return p->messageBox(prompt, style, shownTitle);
    qWarning("%s: %s", qUtf8Printable(shownTitle), qUtf8Printable(prompt));
    // With nobody to ask, the text goes to the log and the caller goes on as if the default button
    // had been pressed.
    return defaultAnswer(style);
}

int ModalSeam::execDialog(QDialog &dialog)
{
    if (ModalPresenter *p = presenter())
        return p->execDialog(dialog, handler());
    return 0; // a dialog never shown is rejected
}

bool ModalSeam::shellOpen(const QString &document)
{
    if (handler())
        return ask(ModalRequest::Kind::ShellOpen, document) != 0;
    ModalPresenter *p = presenter();
    return p && p->shellOpen(document);
}

bool ModalSeam::setClipboardText(const QString &text)
{
    if (handler())
        return ask(ModalRequest::Kind::Clipboard, text) != 0;
    ModalPresenter *p = presenter();
    return p && p->setClipboardText(text);
}

bool ModalSeam::print(const QStringList &lines)
{
    // The handler receives one text with the lines joined by newlines, while the presenter gets
    // the list itself.
    if (handler())
        return ask(ModalRequest::Kind::Print, lines.join(u'\n')) != 0;
    ModalPresenter *p = presenter();
    return p && p->print(lines);
}

void ModalSeam::beep()
{
    if (handler()) {
        ask(ModalRequest::Kind::Beep, QString());
        return;
    }
    if (ModalPresenter *p = presenter())
        p->beep();
}

void ModalSeam::setHandler(Handler newHandler)
{
    // An empty handler removes the current one, and calls go to the presenter again.
    handler() = std::move(newHandler);
}

bool ModalSeam::hasHandler()
{
    return static_cast<bool>(handler());
}

void ModalSeam::setPresenter(ModalPresenter *newPresenter)
{
    presenterSlot() = newPresenter;
}

ModalPresenter *ModalSeam::presenter()
{
    return presenterSlot();
}

std::vector<int> ModalSeam::buttonAnswers(int style)
{
    using namespace MsgBoxResult;
    // Only the low three bits choose the button set, so the default-button flags must be masked
    // off before comparing; an unlisted value gets a lone OK. The answers stand in button order,
    // because defaultAnswer picks from them by index.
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

int ModalSeam::defaultAnswer(int style)
{
    const std::vector<int> answers = buttonAnswers(style);
    return answers.at(defaultIndex(style, answers.size()));
}
