/*
 * Edits the telephone settings and opens the separate SMS setup. The constructor builds two groups
 * of fields and ends in Form_Load, which opens gcnTelephone, loads the texts, attaches the filters
 * and fills the controls. From then on shownTexts is the single way the window's state is read:
 * for the reference in m_loaded, for the conversion before a save and for the comparison at
 * closing. The SMS setup runs as its own dialog and shares none of this state.
 */
#include "frmTelephone.h"

#include "ModalSeam.h"
#include "ProgramFolder.h"
#include "modAdminGlobal.h"
#include "FittingLineEdit.h"
#include "Procedure.h"
#include "SmsSetupDialog.h"
#include "clsTextbox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace SettingsForm;

frmTelephone::frmTelephone(QWidget *parent)
    : SettingsWindow(parent)
{
    setObjectName(QStringLiteral("frmTelephone"));
    setWindowTitle(QStringLiteral("Telefoneinstellungen"));

    fraTelMisc = new QGroupBox(QStringLiteral("Telefon"), this);
    fraTelMisc->setObjectName(QStringLiteral("fraTelMisc"));
    // The controls are created as children of their group box, which is also the parent of the
    // grid that lays them out. A control added to this group needs the same parent.
    chkPrefix = checkBox("chkPrefix", QStringLiteral("Amt"), fraTelMisc);
    txtPrefix = lineEdit("txtPrefix", fraTelMisc);
    txtWaveCom = lineEdit("txtWaveCom", fraTelMisc);
    auto *telGrid = new QGridLayout(fraTelMisc);
    telGrid->addWidget(chkPrefix, 0, 0, 1, 2);
    telGrid->addWidget(label("lblPrefix", QStringLiteral("Vorwahl:"), txtPrefix, fraTelMisc), 1, 0);
    telGrid->addWidget(txtPrefix, 1, 1);
    telGrid->addWidget(label("lblWaveCom", QStringLiteral("Wave-Datei:"), txtWaveCom, fraTelMisc), 2, 0);
    telGrid->addWidget(txtWaveCom, 2, 1);

    Frame2 = new QGroupBox(QStringLiteral("Wiederholungen"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    txtRedial = lineEdit("txtRedial", Frame2);
    txtGap = lineEdit("txtGap", Frame2);
    auto *repeatGrid = new QGridLayout(Frame2);
    repeatGrid->addWidget(label("lblRedial", QStringLiteral("Wahlwiederholung:"), txtRedial, Frame2), 0, 0);
    repeatGrid->addWidget(txtRedial, 0, 1);
    repeatGrid->addWidget(label("lblGap", QStringLiteral("Wahlpause (min):"), txtGap, Frame2), 1, 0);
    repeatGrid->addWidget(txtGap, 1, 1);

    Command1 = button("Command1", QStringLiteral("SMS Versand konfigurieren"), this);
    cmdSave = button("cmdSave", QStringLiteral("Speichern"), this);
    cmdCancel = button("cmdCancel", QStringLiteral("Abbrechen"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Command1);
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);

    auto *column = new QVBoxLayout(this);
    column->addWidget(fraTelMisc);
    column->addWidget(Frame2);
    column->addLayout(buttons);
    column->addStretch();

    // Follows the screen from top to bottom across both groups, then goes through the buttons.
    setTabOrder(chkPrefix, txtPrefix);
    setTabOrder(txtPrefix, txtWaveCom);
    setTabOrder(txtWaveCom, txtRedial);
    setTabOrder(txtRedial, txtGap);
    setTabOrder(txtGap, Command1);
    setTabOrder(Command1, cmdSave);
    setTabOrder(cmdSave, cmdCancel);
    chkPrefix->setFocus();

    connectButtons(cmdSave, cmdCancel);
    // Connected by itself because connectButtons takes only the save and cancel buttons.
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });

    Form_Load();
}

// Positional like the struct: flag, prefix, wave file, redial count, gap. A new field has to be
// added here too, or neither the save nor the close question will notice it.
TelephoneSettings::Texts frmTelephone::shownTexts() const
{
    return {checkValue(chkPrefix), txtPrefix->text(), txtWaveCom->text(), txtRedial->text(), txtGap->text()};
}

void frmTelephone::Form_Load()
{
    Procedure proc("[frmTelephone] Private Sub Form_Load()");
    proc.run([&] {
        m_blnAskOnClose = true;
        // Despite its prefix, this connection is a member of the window: opened here, used by load
        // and store, and closed in Form_Unload.
        proc.step([&] { gcnTelephone.open(gConnectionString); });
        // The step hands its result out because the texts are needed again further down, after the
        // filters exist.
        const TelephoneSettings::Texts texts =
            proc.step([&] { return TelephoneSettings::load(gcnTelephone); });
        proc.step([&] {
            const QString digits = QStringLiteral("0123456789");
            // The neighbours form a chain, not a ring: prefix, wave file, redial, gap. The first
            // box has none before it and the last none after it, and the check box is not part of
            // the chain.
            m_fltPrefix = filter(txtPrefix, TelephoneSettings::prefixCharacters(), nullptr, txtWaveCom);
            m_fltWaveCom = filter(txtWaveCom, TelephoneSettings::waveFileCharacters(), txtPrefix, txtRedial);
            m_fltRedial = filter(txtRedial, digits, txtWaveCom, txtGap);
            m_fltGap = filter(txtGap, digits, txtRedial, nullptr);
        });
        proc.step([&] {
            setCheckValue(chkPrefix, texts.amt);
            txtPrefix->setText(texts.vorwahl);
            // Needs the filters from the step before; moved ahead of it, these three calls would
            // go through null pointers.
            m_fltWaveCom->Text(texts.dienstStimmdatei);
            m_fltRedial->Text(texts.wahlWiederholung);
            m_fltGap->Text(texts.zeit);
            showTextBeginnings(*this);
            // Whichever way a text got into its box, the reference is what the box shows now, so
            // an untouched window compares as equal.
            m_loaded = shownTexts();
        });
    });
}

void frmTelephone::cmdSave_Click()
{
    Procedure proc("[frmTelephone] Private Sub cmdSave_Click()");
    proc.run([&] {
        TelephoneSettings::Values values;
        // values is used only after convert has found no problem. Otherwise refuse gets the
        // message and the name of the box, and the database is not touched.
        if (const auto problem = TelephoneSettings::convert(shownTexts(), values)) {
            refuse(this, problem->field, problem->message);
            return;
        }
        if (!TelephoneSettings::store(gcnTelephone, values))
            return;
        closeSaved();
    });
}

void frmTelephone::cmdCancel_Click()
{
    Procedure proc("[frmTelephone] Private Sub cmdCancel_Click()");
    proc.run([&] {
        // Makes sure the flag is true when the close begins, independent of what changed it after
        // Form_Load.
        m_blnAskOnClose = true;
        closeFromCode();
    });
}

void frmTelephone::Command1_Click()
{
    Procedure proc("[frmTelephone] Private Sub Command1_Click()");
    proc.run([&] {
        // The SMS component keeps its settings beside the programs, where the watcher reads them.
        SmsSetupDialog setup(ProgramFolder::path(), this);
        // The dialog lives on the stack of this lambda, so it must be finished when execDialog
        // returns. Nothing from it enters shownTexts, so changes made there never raise this
        // window's own close question.
        ModalSeam::execDialog(setup);
    });
}

void frmTelephone::Form_QueryUnload(qint16 &Cancel, qint16 UnloadMode)
{
    // The close question ignores errors: a failure here never keeps the window open.
    try {
        // Uses a plain try block where the other settings windows call proc.run. If shownTexts or
        // keepOpen throws, Cancel keeps the value it came with.
        const Procedure entry("[frmTelephone] Private Sub Form_QueryUnload(Cancel As Integer, UnloadMode As Integer)",
                              {{"UnloadMode", UnloadMode}, {"Cancel", Cancel}});
        if (keepOpen(shownTexts() != m_loaded))
            Cancel = 1;
    } catch (...) {
    }
}

void frmTelephone::Form_Unload(qint16 &Cancel)
{
    // Covers the entry record as well as the close, so a failure in either is dropped and Cancel
    // is not changed.
    try {
        const Procedure entry("[frmTelephone] Private Sub Form_Unload(Cancel As Integer)", {{"Cancel", Cancel}});
        gcnTelephone.close();
    } catch (...) {
    }
}
