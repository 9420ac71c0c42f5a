/*
 * Replaces one person's number with another's as Bediener in the Einsatz rows of a period.
 * ChangePersonal is the way in: it stores the period, opens the connection, fills both combos and
 * shows the dialog modally. While it is shown, cmdChange_Click can run repeatedly, each completed
 * swap being one UPDATE followed by m_refreshPlan. hideEvent, cmdCancel_Click and the destructor
 * close the connection through closeConnection. Each combo is held under two types: StaffCombo for
 * its rows and text, DataCombo for attaching the type-ahead.
 */
#include "frmPersonaltausch.h"

#include "ModalSeam.h"
#include "Procedure.h"
#include "RosterPicture.h"
#include "RosterFill.h"
#include "RosterRange.h"
#include "SlotTime.h"
#include "IntelliStaffCombo.h"
#include "clsSSOleDBIntelliCombo.h"
#include "modDatabase.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

namespace {
// ChangePersonal must add its fields in this order. Name comes first because typed text is matched
// against the first column, and lfdNr is looked up by its name when swapping.
const QStringList comboColumns = {QStringLiteral("Name"), QStringLiteral("Vorname"), QStringLiteral("lfdNr")};

QLabel *namedLabel(const QString &caption, const char *name, QWidget *parent)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}
}

frmPersonaltausch::frmPersonaltausch(const QString &connectionString, std::function<void()> refreshPlan,
                                     QWidget *parent)
    : QDialog(parent), m_connectionString(connectionString), m_refreshPlan(std::move(refreshPlan))
{
    setObjectName(QStringLiteral("frmPersonaltausch"));
    setWindowTitle(QStringLiteral("Personal tauschen"));
    cmdCancel = new QPushButton(QStringLiteral("Schliessen"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdChange = new QPushButton(QStringLiteral("Tauschen"), this);
    cmdChange->setObjectName(QStringLiteral("cmdChange"));
    // Without this, QDialog would let Enter in a combo press a button, and confirming a name could
    // start a swap; the same goes for cmdCancel below.
    cmdChange->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);
    auto *lbl = namedLabel(QStringLiteral("Tausche Personal im Zeitraum vom"), "lbl", this);
    lblVon = namedLabel(QString(), "lblVon", this);
    auto *Label2 = namedLabel(QStringLiteral("bis zum "), "Label2", this);
    lblBis = namedLabel(QString(), "lblBis", this);
    auto *Label1 = namedLabel(QStringLiteral("tausche"), "Label1", this);
    auto *Label3 = namedLabel(QStringLiteral("gegen"), "Label3", this);
    auto *alt = new IntelliStaffCombo(comboColumns, this);
    alt->setObjectName(QStringLiteral("cboPersonalAlt"));
    auto *neu = new IntelliStaffCombo(comboColumns, this);
    neu->setObjectName(QStringLiteral("cboPersonalNeu"));
    m_alt = alt;
    m_neu = neu;
    m_altCombo = alt;
    m_neuCombo = neu;
    Label1->setBuddy(alt);
    Label3->setBuddy(neu);
    // Assistive technology reaches an editable combo through its edit field.
    alt->lineEdit()->setAccessibleName(Label1->text());
    neu->lineEdit()->setAccessibleName(Label3->text());

    auto *layout = new QGridLayout(this);
    layout->addWidget(cmdCancel, 0, 0);
    layout->addWidget(cmdChange, 0, 2);
    layout->addWidget(lbl, 1, 0, 1, 3);
    layout->addWidget(lblVon, 2, 0);
    layout->addWidget(Label2, 2, 1);
    layout->addWidget(lblBis, 2, 2);
    layout->addWidget(Label1, 3, 0);
    layout->addWidget(Label3, 3, 2);
    layout->addWidget(alt, 4, 0);
    layout->addWidget(neu, 4, 2);

    connect(cmdChange, &QPushButton::clicked, this, &frmPersonaltausch::cmdChange_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmPersonaltausch::cmdCancel_Click);
    // Form_Load passes m_altCombo and m_neuCombo to StaffTypeAhead, so both must be set before
    // this call.
    Form_Load();
}

frmPersonaltausch::~frmPersonaltausch()
{
    closeConnection();
}

void frmPersonaltausch::Form_Load()
{
    Procedure proc("[frmPersonaltausch] Private Sub Form_Load()");
    // Both combos complete typed text to the first person whose surname begins with it, case
    // ignored; they insert nothing.
    proc.run([&] {
        m_typeAheadAlt = StaffTypeAhead(m_altCombo);
        m_typeAheadNeu = StaffTypeAhead(m_neuCombo);
    });
}

qint16 frmPersonaltausch::ChangePersonal(QDate &p_dtFrom, QDate &p_dtTo)
{
    Procedure proc("[frmPersonaltausch] Public Function ChangePersonal(p_dtFrom As Date, p_dtTo As Date) As Integer",
                   {{"p_dtTo", p_dtTo}, {"p_dtFrom", p_dtFrom}});
    // Becomes 1 only after the dialog has closed; a step that throws before that leaves it at 0.
    qint16 result = 0;
    proc.run([&] {
        // The local format serves the labels only; the UPDATE gets its dates through IsoDate.
        const QLocale locale;
        lblVon->setText(locale.toString(p_dtFrom, QLocale::ShortFormat));
        lblBis->setText(locale.toString(p_dtTo, QLocale::ShortFormat));
        // Kept in members because cmdChange_Click reads the period later, while the dialog is
        // shown.
        m_from = p_dtFrom;
        m_to = p_dtTo;
        // Closing first makes the open below independent of how the previous showing ended.
        m_cn.close();
        m_cn.open(m_connectionString);
        // Read anew at each opening, since the dialog stays loaded and its rows would otherwise
        // miss changes made meanwhile. The read precedes the clearing, so if it throws, the combos
        // keep their rows.
        const std::vector<StaffRow> staff = ReadStaffByNumber(m_cn);
        m_alt->removeAll();
        m_neu->removeAll();
        for (const StaffRow &person : staff) {
            const QStringList fields = {person.Name, person.Vorname, person.lfdNr};
            m_alt->addRow(fields);
            m_neu->addRow(fields);
        }
        // Returns once the dialog has closed, so period, connection and rows must be ready before
        // it.
        ModalSeam::execDialog(*this);
        result = 1;
    });
    return result;
}

void frmPersonaltausch::cmdChange_Click()
{
    Procedure proc("[frmPersonaltausch] Private Sub cmdChange_Click()");
    proc.run([&] {
        // Equal dates pass: one day is a valid period, because the UPDATE includes both ends.
        if (m_from > m_to) {
            ModalSeam::msgBox(QString::fromUtf8(RosterText::StartDateAfterEnd), MsgBoxStyle::OKOnly);
            return;
        }
        // Each person is found again from the text shown now: text that came by paste, drop or
        // assistive technology moves no chosen row, and a name nobody has is no person.
        const int oldRow = m_alt->row();
        const int newRow = m_neu->row();
        if (oldRow < 0 || newRow < 0) {
            ModalSeam::msgBox(QStringLiteral("Bitte wählen Sie beide Personen aus der Liste aus!"), MsgBoxStyle::OKOnly);
            return;
        }
        const QString oldNumber = m_alt->columnText(oldRow, QStringLiteral("lfdNr"));
        const QString newNumber = m_neu->columnText(newRow, QStringLiteral("lfdNr"));
        // Numbers are compared rather than names, since two people may share a surname.
        if (oldNumber == newNumber) {
            ModalSeam::msgBox(QStringLiteral("Bitte wählen Sie zwei verschiedene Personen aus!"), MsgBoxStyle::OKOnly);
            return;
        }
        // ISO dates compare as text in calendar order, so 2024-03-07 to 2024-03-09 covers three
        // whole days. Only Bediener changes; the other roles in these rows stay as they are. The
        // values follow the order of the question marks, new number before old. The swap goes one
        // way: afterwards the rows taken over look like those the new person already held, so
        // running it in reverse would move both kinds.
        SQLExecute(m_cn,
                   QStringLiteral("UPDATE Einsatz SET Bediener = ? WHERE Bediener = ? AND Datum >= ? AND Datum <= ?"),
                   {newNumber, oldNumber, IsoDate(m_from), IsoDate(m_to)}, QStringLiteral("Einsatzplan"),
                   QStringLiteral("Update"), true);
        // Comes after the write so that the repaint can show the new numbers. Calling an empty
        // std::function would throw, hence the test.
        if (m_refreshPlan)
            m_refreshPlan();
    });
}

void frmPersonaltausch::cmdCancel_Click()
{
    Procedure proc("[frmPersonaltausch] Private Sub cmdCancel_Click()");
    try {
        closeConnection();
        // Hiding keeps the object loaded for the next opening; hideEvent then calls
        // closeConnection once more.
        hide();
    } catch (...) {
    }
}

void frmPersonaltausch::closeConnection()
{
    // The destructor and hideEvent call this, and neither may let an exception out, so a failed
    // close is swallowed.
    try {
        m_cn.close();
    } catch (...) {
    }
}

void frmPersonaltausch::hideEvent(QHideEvent *event)
{
    // However the dialog goes (its button, Esc, the window's close box), its connection goes
    // with it, so the next opening starts clean.
    closeConnection();
    QDialog::hideEvent(event);
}
