/*
 * Builds the error window, fills it and turns its buttons into an answer or a problem report. The
 * constructor creates the frames at their designed sizes; setErrorValues must run before
 * ArrangeDialog, which stacks the frames by their current heights and fixes the window size.
 * Reports are assembled from the texts the widgets show. A continuation button emits answered and
 * hides the window, while a close from the window system sets m_closedBySystem instead. The window
 * can be filled and arranged again, so positions are worked out anew from the constants and no
 * earlier shift adds up.
 */
#include "ErrorDialog.h"

#include "InstallSettings.h"
#include "ModalSeam.h"
#include "ProgramInfo.h"
#include "modLibraryBasis.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>

namespace {

constexpr int frameWidth = 7215;
// In pixels the places are 16, 136, 256 and 376. The last button, 89 wide, ends at 465 and so
// leaves the same 16 free before the frame's right edge at 481.
constexpr int buttonLefts[4] = {240, 2040, 3840, 5640};
constexpr int buttonWidth = 1335;
// Each row starts where the one before ends, as in 240 + 480 = 720. fitErrorDescription relies on
// this when it shifts rows 1 to 3 by one common amount.
constexpr int errorRowTops[4] = {240, 720, 960, 1200};
constexpr int errorRowHeights[4] = {480, 240, 240, 240};
constexpr int errorFrameHeight = 1575;
// Where the contents of every frame begin: the dialog's margin.
constexpr int contentLeft = 120;

// The frames stand at the dialog's left edge, where the style would put their captions too; the
// captions move in to the margin the frames' contents keep.
class FrameCaptionStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl part,
                         const QWidget *widget) const override
    {
        QRect rect = QProxyStyle::subControlRect(control, option, part, widget);
        if (control == CC_GroupBox && (part == SC_GroupBoxLabel || part == SC_GroupBoxCheckBox)) {
            const int margin = ErrorDialog::px(contentLeft);
            // Only a caption left of the margin moves: with the margin at 8 pixels, one that
            // starts 2 pixels into the frame goes to 8, and one at 12 stays where the style put
            // it.
            if (rect.left() < option->rect.left() + margin)
                rect.moveLeft(option->rect.left() + margin);
        }
        return rect;
    }
};

QGroupBox *frame(QWidget *parent, const char *name, const QString &caption, int heightTwips)
{
    // One style serves all the frames. QWidget::setStyle takes no ownership, so the style needs a
    // parent of its own, and the application object must exist before the first frame is built.
    static FrameCaptionStyle *const captionStyle = [] {
        auto *style = new FrameCaptionStyle;
        style->setParent(QCoreApplication::instance()); // lives as long as the application
        return style;
    }();
    auto *box = new QGroupBox(caption, parent);
    box->setStyle(captionStyle);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(0, 0, ErrorDialog::px(frameWidth), ErrorDialog::px(heightTwips));
    box->hide();
    return box;
}

QLabel *label(QWidget *parent, const QString &name, const QString &text, int left, int top, int width,
              int height)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(ErrorDialog::px(left), ErrorDialog::px(top), ErrorDialog::px(width), ErrorDialog::px(height));
    return l;
}

// Takes at most four captions, because the index of a caption also picks its place in buttonLefts.
// The same index ends the object name, as in cmdProtocol0.
QList<QPushButton *> buttonRow(QGroupBox *parent, const char *name, const QStringList &captions, int heightTwips)
{
    QList<QPushButton *> buttons;
    for (int i = 0; i < captions.size(); ++i) {
        auto *b = new QPushButton(captions.at(i), parent);
        b->setObjectName(QString::fromLatin1(name) + QString::number(i));
        // Never narrower than its caption in the font the dialog is shown in.
        const QSize fit = b->sizeHint();
        const QSize designed(ErrorDialog::px(buttonWidth), ErrorDialog::px(heightTwips));
        b->setGeometry(QRect(QPoint(ErrorDialog::px(buttonLefts[i]), ErrorDialog::px(240)), designed.expandedTo(fit)));
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then
        // trigger one the user did not choose.
        b->setAutoDefault(false);
        buttons << b;
    }
    return buttons;
}

// The shown buttons of a row at their places, each moved right of the one before where a wide
// caption needs it; the row then moves back left as far as it must to end inside the frame.
void flowRow(const QList<QPushButton *> &buttons, QGroupBox *frame)
{
    // The least space between two buttons is 8 pixels. At their designed width they stand 31
    // apart, so the gap matters only for widened ones.
    const int gap = ErrorDialog::px(buttonLefts[0]) / 2;
    const int firstLeft = ErrorDialog::px(buttonLefts[0]);
    QList<QPushButton *> shown;
    int right = 0;
    for (int i = 0; i < buttons.size(); ++i) {
        QPushButton *b = buttons.at(i);
        // isVisibleTo ignores that the dialog itself may not be on screen yet; isVisible would be
        // false for every button then, and the row would not be laid out.
        if (!b->isVisibleTo(frame))
            continue;
        const int place = ErrorDialog::px(buttonLefts[i]);
        const int left = shown.isEmpty() ? place : qMax(place, right + gap);
        b->move(left, b->y());
        right = left + b->width();
        shown << b;
    }
    const int overflow = right - (frame->width() - firstLeft);
    if (shown.isEmpty() || overflow <= 0)
        return;
    // The first button never goes left of the margin. Example: buttons 2 and 3, each 150 wide, are
    // first put at 256 and 414 and end at 564, which is 99 past the limit of 465. The first could
    // go back by 240, so both move by 99, to 157 and 315.
    const int back = qMin(overflow, shown.first()->x() - firstLeft);
    for (QPushButton *b : std::as_const(shown))
        b->move(b->x() - back, b->y());
}

QString commentText() { return QStringLiteral("Please report errors to Orvane GmbH."); }

}

// The window flags ask for a title bar without a close button. A button's index in its row is what
// its click handler receives, so the order of the captions below must match the cases in
// cmdProtocol_Click and the bits in ArrangeDialog.
ErrorDialog::ErrorDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("ErrPtnr"));
    setModal(true);

    m_framComment = frame(this, "framComment", QString(), 975);
    m_lblComment = label(m_framComment, QStringLiteral("lblComment"), commentText(), contentLeft, 240, 6975, 600);
    QFont bold = m_lblComment->font();
    bold.setBold(true);
    m_lblComment->setFont(bold);

    m_framFehler = frame(this, "framFehler", ProblemReport::errorFrameCaption(), errorFrameHeight);
    QLabel *mark = label(m_framFehler, QStringLiteral("Label1"), QStringLiteral(" ! "), contentLeft, 240, 960, 1200);
    QFont big = mark->font();
    big.setPointSize(36);
    big.setBold(true);
    mark->setFont(big);
    mark->setStyleSheet(QStringLiteral("color: red;"));
    mark->setAlignment(Qt::AlignCenter);
    const QStringList titles = ProblemReport::errorTitles();
    // Title and value of a row share one index in the two lists, and fitErrorDescription moves
    // them as a pair by it.
    for (int i = 0; i < 4; ++i) {
        m_lblErrTitel << label(m_framFehler, QStringLiteral("lblErrTitel") + QString::number(i), titles.at(i), 1200,
                               errorRowTops[i], 1200, errorRowHeights[i]);
        QLabel *value = label(m_framFehler, QStringLiteral("lblError") + QString::number(i), QString(), 2460,
                              errorRowTops[i], 4635, errorRowHeights[i]);
        value->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        value->setWordWrap(i == 0);
        // Keeps markup in an error text visible as typed; by default a label would render text
        // that looks like rich text.
        value->setTextFormat(Qt::PlainText);
        m_lblError << value;
    }

    m_framProtocol = frame(this, "framProtocol", QStringLiteral("Error Report ..."), 735);
    m_cmdProtocol = buttonRow(m_framProtocol, "cmdProtocol",
                              {QStringLiteral("&Print"), QStringLiteral("&Save"), QStringLiteral("&EMail"),
                               QStringLiteral("&WWW")},
                              375);

    m_framCallStack = frame(this, "framCallStack", ProblemReport::callStackFrameCaption(), 1695);
    m_lstCallStack = new QListWidget(m_framCallStack);
    m_lstCallStack->setObjectName(QStringLiteral("lstCallStack"));
    m_lstCallStack->setGeometry(px(contentLeft), px(240), px(6975), px(1395));

    m_framContinue = frame(this, "framContinue", QStringLiteral("Proceed..."), 855);
    m_framContinue->show();
    m_cmdContinue = buttonRow(m_framContinue, "cmdContinue",
                              {QStringLiteral("Befehl wieder&holen"), QStringLiteral("Fortsetzen mit &nächsten Befehl"),
                               QStringLiteral("E&xit Procedure"), QStringLiteral("Exit &Application")},
                              495);

    for (int i = 0; i < m_cmdProtocol.size(); ++i)
        connect(m_cmdProtocol.at(i), &QPushButton::clicked, this, [this, i] { cmdProtocol_Click(i); });
    for (int i = 0; i < m_cmdContinue.size(); ++i)
        connect(m_cmdContinue.at(i), &QPushButton::clicked, this, [this, i] { cmdContinue_Click(i); });
}

void ErrorDialog::setErrorValues(const QStringList &values)
{
    // A list shorter than the rows gives empty texts, so nothing of an earlier error stays behind.
    // The fitting follows because it measures the new description.
    for (int i = 0; i < m_lblError.size(); ++i)
        m_lblError.at(i)->setText(values.value(i));
    fitErrorDescription();
}

// A description longer than its two designed lines gets the lines it needs: the rows below it
// and the frame move down, so nothing of it is cut off.
void ErrorDialog::fitErrorDescription()
{
    QLabel *description = m_lblError.at(0);
    // Measured against the designed height, so a shorter description later brings the rows back
    // up. One that needs 80 pixels gives extra = 80 - 32 = 48: row 1 moves from 48 to 96, and the
    // frame grows from 105 to 153.
    const int extra = qMax(0, description->heightForWidth(description->width()) - px(errorRowHeights[0]));
    description->resize(description->width(), px(errorRowHeights[0]) + extra);
    for (int i = 1; i < m_lblError.size(); ++i) {
        m_lblError.at(i)->move(m_lblError.at(i)->x(), px(errorRowTops[i]) + extra);
        m_lblErrTitel.at(i)->move(m_lblErrTitel.at(i)->x(), px(errorRowTops[i]) + extra);
    }
    m_framFehler->resize(m_framFehler->width(), px(errorFrameHeight) + extra);
}

QStringList ErrorDialog::errorValues() const
{
    QStringList values;
    for (const QLabel *l : m_lblError)
        values << l->text();
    return values;
}

void ErrorDialog::setCallStack(const QStringList &lines)
{
    m_lstCallStack->clear();
    m_lstCallStack->addItems(lines);
}

void ErrorDialog::ArrangeDialog(int ContBits)
{
    int y = 0;
    // y is the top of the next frame and, after the last, the height of the window: 65 + 105 + 49
    // + 113 + 57 = 389 pixels while the description fits its designed lines.
    const auto stack = [&y](QGroupBox *f) {
        f->show();
        f->move(0, y);
        y += f->height();
    };
    stack(m_framComment);
    m_lblComment->setText(commentText());
    stack(m_framFehler);
    stack(m_framProtocol);
    for (QPushButton *b : std::as_const(m_cmdProtocol))
        b->show();
    stack(m_framCallStack);
    stack(m_framContinue);

    // The first two buttons stay hidden whatever ContBits holds. For the other two, bit i belongs
    // to button i: 4 shows only button 2, 8 only button 3, and 12 both.
    m_cmdContinue.at(0)->hide();
    m_cmdContinue.at(1)->hide();
    m_cmdContinue.at(2)->setVisible((ContBits & 4) != 0);
    m_cmdContinue.at(3)->setVisible((ContBits & 8) != 0);
    // Runs after the visibility is set, because flowRow leaves hidden buttons out of the row.
    flowRow(m_cmdProtocol, m_framProtocol);
    flowRow(m_cmdContinue, m_framContinue);

    setFixedSize(m_framFehler->width(), y);
    centreOnScreen();
}

void ErrorDialog::centreOnScreen()
{
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Adding the area's origin keeps the window on its own screen. On a 1920 x 1080 screen that
    // starts at x = 1920, a 481 x 389 window goes to 1920 + 719 = 2639 and 345.
    const QRect area = screen->geometry();
    const QRect outer = frameGeometry();
    move(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
}

// The window frame is known only once the window is on screen; the first showing centres again.
void ErrorDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    centreOnScreen();
}

ProblemReportData ErrorDialog::reportData() const
{
    ProblemReportData data;
    data.caption = windowTitle();
    data.errorFrameCaption = m_framFehler->title();
    data.errorTitles = ProblemReport::errorTitles();
    data.errorValues = errorValues();
    // The time is that of the click, not of the error, so two actions on the same error can carry
    // different times.
    data.when = QDateTime::currentDateTime();
    data.callStackFrameCaption = m_framCallStack->title();
    for (int i = 0; i < m_lstCallStack->count(); ++i)
        data.callStack << m_lstCallStack->item(i)->text();
    data.systemInfo = ProblemReport::currentSystemInfo();
    return data;
}

void ErrorDialog::BuildProblemReport(QString &Report) const
{
    Report = ProblemReport::build(reportData());
}

void ErrorDialog::cmdContinue_Click(int Index)
{
    // The answer goes out before the window hides, so a directly connected receiver has stored it
    // by the time the modal run ends.
    emit answered(Index);
    hide();
}

// Every report action ends silently at its first failure; the dialog stays as it is.
void ErrorDialog::cmdProtocol_Click(int Index)
{
    // Clicks arrive from Qt's event loop, which does not support exceptions passing through it, so
    // none may leave this handler.
    try {
        QString report;
        BuildProblemReport(report);
        switch (Index) {
        case 0:
            printReport(report);
            break;
        case 1:
            saveReport(report);
            break;
        case 2:
            mailReport(report);
            break;
        case 3:
            openSupportPage(report);
            break;
        default:
            break;
        }
    } catch (...) {
    }
}

void ErrorDialog::printReport(const QString &report)
{
    // These lines go ahead of the report and are not wrapped; only the report text passes through
    // wrapForPrint.
    QStringList lines = {QStringLiteral("Please fax this Report to ") + InstallSettings::supportFaxNumber(),
                         QStringLiteral("or send as E-Mail to ") + InstallSettings::supportEMailAddress() + u'.',
                         QString()};
    lines += ProblemReport::wrapForPrint(report);
    ModalSeam::print(lines);
}

void ErrorDialog::saveReport(const QString &report)
{
    const QString path = ProblemReport::filePath(QStringLiteral(".ERR"));
    // Written before the message, so an exception here leaves the box that announces the saved
    // file unshown.
    ProblemReport::appendToFile(path, report);
    ModalSeam::msgBox(QStringLiteral("Problem Report saved as '") + path + QStringLiteral("' !"),
                      MsgBoxStyle::OKOnly);
}

void ErrorDialog::mailReport(const QString &report)
{
    ModalSeam::msgBox(QStringLiteral("Problem Report will run your default E-Mail Client. Please copy the Problem "
                                     "Description\r\nfrom the Clipboard into your E-Mail (use [Ctrl]+[V] or the "
                                     "command 'Paste' from the 'Edit' menu)."),
                      MsgBoxStyle::OKOnly);
    // The mailto address carries only a subject, so the report reaches the mail through the
    // clipboard. If the clipboard refuses it, the mail client is not started, as there would be
    // nothing to paste.
    if (!ModalSeam::setClipboardText(report))
        return;
    ModalSeam::shellOpen(QStringLiteral("mailto:") + InstallSettings::supportEMailAddress().trimmed()
                         + QStringLiteral("?subject=problem report"));
}

void ErrorDialog::openSupportPage(const QString &report)
{
    ModalSeam::msgBox(QStringLiteral("Problem Report will run your default Browser. Please copy the Problem "
                                     "Description\r\nfrom the Clipboard into the field called 'CALLSTACK' (use "
                                     "[Ctrl]+[V] or the command 'Paste' from the 'Edit' menu)."),
                      MsgBoxStyle::OKOnly);
    const QStringList values = errorValues();
    // Each value is converted by itself before it is joined, since the '&' and '=' between the
    // parts must stay as they are. The fourth error value is not sent.
    const QString address = InstallSettings::supportWebHost() + QStringLiteral("?Version=")
        + ReplaceInvalidCharsInURL(ProgramInfo::versionText()) + QStringLiteral("&Application=")
        + ReplaceInvalidCharsInURL(ProgramInfo::fileBaseName()) + QStringLiteral("&Error=")
        + ReplaceInvalidCharsInURL(values.value(0)) + QStringLiteral("&Module=")
        + ReplaceInvalidCharsInURL(values.value(1)) + QStringLiteral("&Procedure=")
        + ReplaceInvalidCharsInURL(values.value(2));
    if (!ModalSeam::setClipboardText(report))
        return;
    ModalSeam::shellOpen(address);
}

void ErrorDialog::closeEvent(QCloseEvent *event)
{
    // QDialog::closeEvent calls reject(), which lets the call through only while m_closing is set.
    // Whether the window is still visible afterwards tells if the close took effect.
    m_closing = true;
    QDialog::closeEvent(event);
    m_closing = false;
    if (!isVisible())
        m_closedBySystem = true;
}

// Escape does not answer the dialog; only the window system's close command ends it without
// a button.
void ErrorDialog::reject()
{
    // Escape reaches this point with m_closing false, so the window stays open and no answer is
    // sent.
    if (m_closing)
        QDialog::reject();
}
