/*
 * The window for changing the menu passwords. The grid never receives a stored password: each row
 * shows the same mask, and a cell that still holds it when saving means unchanged. Form_Load opens
 * gcnPass, fills the rows and binds a tracker in gGridPass. cmdSave_Click commits the pending row,
 * passes the changed rows and the mask to passSave and closes the window only when the save
 * succeeded.
 */
#include "frmPass.h"

#include "ChildWindow.h"
#include "DbConnection.h"
#include "EditGrid.h"
#include "EditorGlobals.h"
#include "EditorStatements.h"
#include "EditorWindow.h"
#include "ModalSeam.h"
#include "Procedure.h"
#include "clsGridChange.h"
#include "modAdminGlobal.h"
#include "modGrid.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmPass::frmPass(QWidget *parent)
    : QWidget(parent)
    , m_fraGov(new QFrame(this))
    , m_lblPass(new QLabel(QStringLiteral("Meldungen"), m_fraGov))
    , m_grdPass(new EditGrid(m_fraGov))
    , m_cmdSave(new QPushButton(QStringLiteral("Speichern"), this))
    , m_cmdCancel(new QPushButton(QStringLiteral("Abbrechen"), this))
{
    setObjectName(QStringLiteral("frmPass"));
    setWindowTitle(QStringLiteral("Paßworte"));
    resize(420, 320);

    m_fraGov->setObjectName(QStringLiteral("fraGov"));
    EditorWindow::labelGrid(m_lblPass, QStringLiteral("lblPass"), m_grdPass, QStringLiteral("grdPass"));
    m_grdPass->setFieldSeparator(QStringLiteral(";"));

    auto *frameLayout = new QVBoxLayout(m_fraGov);
    frameLayout->addWidget(m_lblPass);
    frameLayout->addWidget(m_grdPass);
    auto *buttons = new QHBoxLayout;
    EditorWindow::addButtons(buttons, m_cmdSave, m_cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_fraGov, 1);
    layout->addLayout(buttons);

    connect(m_cmdSave, &QPushButton::clicked, this, &frmPass::cmdSave_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmPass::cmdCancel_Click);

    // passSave reads the change set by these names, so they have to stay the same in both places.
    m_grdPass->setColumns({QStringLiteral("No"), QStringLiteral("Menue"), QStringLiteral("PassWord")});
    m_grdPass->setColumnCaption(1, QStringLiteral("Menü"));
    m_grdPass->setColumnCaption(2, QStringLiteral("Paßwort"));
    m_grdPass->setColumnVisible(0, false); // the key: lfdNr
    m_grdPass->setColumnLocked(1, true);
    m_grdPass->setColumnStyle(2, GridColumnStyle::Password);
    m_grdPass->columnFit().setSamples(1, {QStringLiteral("Fehlermeldungen")});
    m_grdPass->columnFit().setTextColumn(1);
    // Every password cell starts out as the mask, so its width is the one to allow for.
    m_grdPass->columnFit().setSamples(2, {mask()});
    m_grdPass->fitColumns();
    // The rows of _PassWord are delivered: none is added or deleted here.
    m_grdPass->setAllowAddNew(false);
    // passSave has only an update phase, so an added or deleted row could not be stored.
    m_grdPass->setAllowDelete(false);
}

frmPass::~frmPass()
{
    if (m_loaded)
        Form_Unload();
}

bool frmPass::Form_Load()
{
    Procedure proc("[frmPass] Private Sub Form_Load()");
    proc.run([&] {
        gcnPass().open(gConnectionString);
        // Set right after opening, so that the connection is closed again even when reading the
        // rows fails.
        m_loaded = true;
        m_grdPass->removeAll();
        // LoginWord is deliberately not among the fields: the grid has no use for it.
        Recordset rs = gcnPass().openRecordset(QStringLiteral("Select lfdNr, Menue FROM _PassWord ORDER BY lfdNr"));
        while (!rs.isEOF()) {
            const auto text = [&](const char *field) {
                const QVariant v = rs.value(QString::fromLatin1(field));
                return v.isNull() || v.toString().isEmpty() ? QStringLiteral(" ") : v.toString();
            };
            // This must be the same mask that cmdSave_Click hands to passSave. With a different
            // one, an untouched cell in a changed row would be taken for a new password.
            m_grdPass->addRow({text("lfdNr"), text("Menue"), mask()});
            rs.moveNext();
        }
        rs.close();
        m_grdPass->fitColumns();
        m_grdPass->moveFirst();
        // The rows are in and the first one is current before the tracker starts, so loading does
        // not count as editing.
        gGridPass() = std::make_unique<clsGridChange>();
        gGridPass()->Grid(m_grdPass);
        gGridPass()->Active(true);
    });
    // The tracker is bound last, so one bound to this grid shows that the load ran through;
    // m_loaded shows only that the connection was opened.
    return m_loaded && gGridPass() && gGridPass()->grid() == m_grdPass;
}

void frmPass::Form_Unload()
{
    // Also keeps the destructor from unloading a second time after closeEvent.
    m_loaded = false;
    EditorWindow::unload(gGridPass(), gcnPass());
}

void frmPass::closeEvent(QCloseEvent *event)
{
    if (m_loaded)
        Form_Unload();
    event->accept();
}

void frmPass::cmdSave_Click()
{
    Procedure proc("[frmPass] Private Sub cmdSave_Click()");
    proc.run([&] {
        // Without a commit, the row being edited would be missing from the change set. A refused
        // row keeps the window open for correction.
        if (!CommitRowChanges(m_grdPass) || !gGridPass())
            return;
        std::optional<SaveFailure> failure;
        {
            QApplication::setOverrideCursor(Qt::WaitCursor); // each new password is hashed first
            failure = EditorStatements::passSave(gGridPass()->GetChanged(), mask()).run(gcnPass());
            // The normal cursor is back before a failure message asks for a click.
            QApplication::restoreOverrideCursor();
        }
        if (failure) {
            // Unlike SaveChanges for the messages, this leaves the SQL statement out of the text.
            // The phase's text ends in the menu's name, which the user knows from the grid.
            ModalSeam::msgBox(failure->phaseText + failure->number + QStringLiteral("\r\n") + failure->description,
                              MsgBoxStyle::Exclamation | MsgBoxStyle::OKOnly);
            return;
        }
        closeChildWindow(this);
    });
}

void frmPass::cmdCancel_Click()
{
    Procedure proc("[frmPass] Private Sub cmdCancel_Click()");
    proc.run([&] {
        // Ends the window without writing; unsaved entries are dropped only with the user's
        // consent.
        if (EditorWindow::mayDiscard(gGridPass().get()))
            closeChildWindow(this);
    });
}
