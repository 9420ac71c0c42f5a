/*
 * Edits two intervals in seconds and the flag for collected messages, with IntervalSettings doing
 * the loading, converting and storing. The constructor ends in Form_Load, which opens m_cn, limits
 * both interval boxes to digits, shows the stored values and keeps them in m_loaded. The save and
 * the close question both read the window through shownTexts, so they see the same state.
 * Form_Unload closes the connection.
 */
#include "frmEinstellungen.h"

#include "modAdminGlobal.h"
#include "FittingLineEdit.h"
#include "Procedure.h"
#include "modLibraryBasis.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace SettingsForm;

frmEinstellungen::frmEinstellungen(QWidget *parent)
    : SettingsWindow(parent)
{
    setObjectName(QStringLiteral("frmEinstellungen"));
    setWindowTitle(QStringLiteral("allgemeine Einstellungen"));

    cmdCancel = button("cmdCancel", QStringLiteral("Abbrechen"), this);
    cmdSave = button("cmdSave", QStringLiteral("Speichern"), this);
    txtFehlerintervall = lineEdit("txtFehlerintervall", this, 5);
    txtMeldungsintervall = lineEdit("txtMeldungsintervall", this, 5);
    chkSammelfehler = checkBox("chkSammelfehler", QStringLiteral("Sammelmeldungen aktivieren"), this);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdSave);
    buttons->addStretch();
    auto *grid = new QGridLayout(this);
    grid->addLayout(buttons, 0, 0, 1, 3);
    grid->addWidget(label("Label1", QStringLiteral("Fehlerabfrageintervall"), txtFehlerintervall, this), 1, 0);
    grid->addWidget(txtFehlerintervall, 1, 1);
    // The unit labels stand beside a box that already has its own label, so they are given no box.
    grid->addWidget(label("Label3", QStringLiteral("Sek."), nullptr, this), 1, 2);
    grid->addWidget(label("Label2", QStringLiteral("Meldungsintervall"), txtMeldungsintervall, this), 2, 0);
    grid->addWidget(txtMeldungsintervall, 2, 1);
    grid->addWidget(label("Label4", QStringLiteral("Sek."), nullptr, this), 2, 2);
    grid->addWidget(chkSammelfehler, 3, 0, 1, 3);
    grid->setRowStretch(4, 1);

    setTabOrder(txtFehlerintervall, txtMeldungsintervall);
    setTabOrder(txtMeldungsintervall, chkSammelfehler);
    setTabOrder(chkSammelfehler, cmdCancel);
    setTabOrder(cmdCancel, cmdSave);
    txtFehlerintervall->setFocus();

    connectButtons(cmdSave, cmdCancel);

    Form_Load();
}

// The order must match the fields of IntervalSettings::Texts: error interval, message interval,
// flag. Form_Load fills the boxes in another order, which does no harm because it uses the field
// names.
IntervalSettings::Texts frmEinstellungen::shownTexts() const
{
    return {txtFehlerintervall->text(), txtMeldungsintervall->text(), checkValue(chkSammelfehler)};
}

void frmEinstellungen::Form_Load()
{
    Procedure proc("[frmEinstellungen] Private Sub Form_Load()");
    proc.run([&] {
        m_blnAskOnClose = true;
        proc.step([&] { m_cn.open(gConnectionString); });
        proc.step([&] {
            const QString digits = QStringLiteral("0123456789");
            // The returned filters are not kept, because this window reads and fills its boxes
            // directly. No neighbour boxes are passed either.
            filter(txtFehlerintervall, digits);
            filter(txtMeldungsintervall, digits);
        });
        proc.step([&] {
            const IntervalSettings::Texts texts = IntervalSettings::load(m_cn);
            txtMeldungsintervall->setText(texts.meldungsintervall);
            txtFehlerintervall->setText(texts.fehlerintervall);
            setCheckValue(chkSammelfehler, texts.sammelmeldung);
            showTextBeginnings(*this);
            // Taken after all three controls are filled; taken earlier, the loaded values
            // themselves would look like changes.
            m_loaded = shownTexts();
        });
    });
}

void frmEinstellungen::cmdSave_Click()
{
    Procedure proc("[frmEinstellungen] Private Sub cmdSave_Click()");
    proc.run([&] {
        IntervalSettings::Values values;
        // The digit filter does not replace this check: an emptied box holds no wrong character,
        // yet it has no number to store.
        if (const auto problem = IntervalSettings::convert(shownTexts(), values)) {
            refuse(this, problem->field, problem->message);
            return;
        }
        // On failure the window stays open with its entries, and m_loaded is unchanged, so closing
        // afterwards still compares with the values first loaded.
        if (!IntervalSettings::store(m_cn, values)) {
            ShowErrorMessage(QStringLiteral("Error by Update Einstellungen"));
            return;
        }
        closeSaved();
    });
}

void frmEinstellungen::cmdCancel_Click()
{
    Procedure proc("[frmEinstellungen] Private Sub cmdCancel_Click()");
    proc.run([&] {
        // Set again right before closing, so the flag is true at this point whatever happened to
        // it since Form_Load.
        m_blnAskOnClose = true;
        closeFromCode();
    });
}

void frmEinstellungen::Form_QueryUnload(qint16 &Cancel, qint16 UnloadMode)
{
    Procedure proc("[frmEinstellungen] Private Sub Form_QueryUnload(Cancel As Integer, UnloadMode As Integer)",
                   {{"UnloadMode", UnloadMode}, {"Cancel", Cancel}});
    // Cancel becomes 1 only when keepOpen returns true; otherwise it is left alone. A ticked and
    // unticked check box is back at its loaded value and counts as unchanged.
    proc.run([&] {
        // Exact text comparison: "030" differs from "30".
        if (keepOpen(shownTexts() != m_loaded))
            Cancel = 1;
    });
}

void frmEinstellungen::Form_Unload(qint16 &Cancel)
{
    // Closing the connection must not stop the window from going away, so exceptions from it are
    // dropped.
    try {
        const Procedure entry("[frmEinstellungen] Private Sub Form_Unload(Cancel As Integer)", {{"Cancel", Cancel}});
        m_cn.close();
    } catch (...) {
    }
}
