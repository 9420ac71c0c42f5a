#include "SettingsForm.h"

#include "ChildWindow.h"
#include "FittingLineEdit.h"
#include "ModalSeam.h"
#include "clsTextbox.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <limits>

namespace {

// Refuses typed text that would make the box longer than the limit, as the box's own limit
// did, without ever cutting text set by code. It sees the characters the keystroke filter
// lets through: the filter's key hook hands each accepted key on past itself.
class TypingLimit : public QObject
{
public:
    TypingLimit(QLineEdit *box, int limit) : QObject(box), m_box(box), m_limit(limit)
    {
        box->installEventFilter(this);
        // Layouts and tests tell a short box from an open one by it; maxLength no longer does.
        box->setProperty("typingLimit", limit);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_box)
            return false;
        QString typed;
        if (event->type() == QEvent::KeyPress)
            typed = static_cast<QKeyEvent *>(event)->text();
        else if (event->type() == QEvent::InputMethod)
            typed = static_cast<QInputMethodEvent *>(event)->commitString();
        if (typed.isEmpty() || !typed.at(0).isPrint())
            return false; // Backspace, Enter, shortcuts: never limited
        const qsizetype after = m_box->text().size() - m_box->selectionLength() + typed.size();
        if (after <= m_limit)
            return false;
        event->accept();
        return true;
    }

private:
    QLineEdit *m_box;
    int m_limit;
};

}

namespace SettingsForm {

QLabel *label(const char *objectName, const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(objectName));
    if (buddy) {
        l->setBuddy(buddy);
        buddy->setAccessibleName(text);
    }
    return l;
}

QLineEdit *lineEdit(const char *objectName, QWidget *parent, int typingLimit)
{
    auto *e = new FittingLineEdit(parent);
    e->setObjectName(QLatin1String(objectName));
    e->setMaxLength(std::numeric_limits<int>::max());
    if (typingLimit > 0)
        new TypingLimit(e, typingLimit);
    else // a box without a limit shows an ordinary server name or mail address without scrolling
        e->setMinimumWidth(e->fontMetrics().averageCharWidth() * 32);
    return e;
}

QPushButton *button(const char *objectName, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(objectName));
    b->setAutoDefault(false);
    return b;
}

QCheckBox *checkBox(const char *objectName, const QString &caption, QWidget *parent)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(QLatin1String(objectName));
    return c;
}

clsTextbox *filter(QLineEdit *box, const QString &include, QWidget *up, QWidget *down)
{
    // Owned by the box: it lives exactly as long as the window holding the box.
    auto *f = new clsTextbox(box);
    f->Item(box);
    if (!include.isEmpty())
        f->Include(include);
    f->LeaveOnReturn(true);
    if (up)
        f->CursorUpCtl(up);
    if (down)
        f->CursorDownCtl(down);
    return f;
}

int checkValue(const QCheckBox *box)
{
    return box->isChecked() ? 1 : 0;
}

void setCheckValue(QCheckBox *box, int value)
{
    box->setChecked(value != 0);
}

bool confirmDiscard()
{
    return ModalSeam::msgBox(QStringLiteral("Wollen Sie die Änderungen wirklich verwerfen?"), MsgBoxStyle::OKCancel)
        == MsgBoxResult::OK;
}

void refuse(QWidget *window, const QString &field, const QString &message)
{
    ModalSeam::msgBox(message, MsgBoxStyle::OKOnly | MsgBoxStyle::Exclamation);
    if (auto *box = window->findChild<QWidget *>(field))
        box->setFocus(Qt::OtherFocusReason);
}

}

SettingsWindow::SettingsWindow(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

bool SettingsWindow::closeFromCode()
{
    m_fromCode = true;
    // Inside the main window the frame closes, and asks this window first.
    const bool closed = closeChildWindow(this);
    m_fromCode = false;
    return closed;
}

void SettingsWindow::closeSaved()
{
    m_blnAskOnClose = false;
    closeFromCode();
}

bool SettingsWindow::keepOpen(bool changed)
{
    return m_blnAskOnClose && changed && !SettingsForm::confirmDiscard();
}

void SettingsWindow::connectButtons(QPushButton *save, QPushButton *cancel)
{
    connect(save, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void SettingsWindow::closeEvent(QCloseEvent *event)
{
    qint16 cancel = 0;
    const qint16 mode = m_fromCode ? FormCode : FormControlMenu;
    Form_QueryUnload(cancel, mode);
    if (cancel) {
        event->ignore();
        return;
    }
    Form_Unload(cancel);
    event->accept();
}
