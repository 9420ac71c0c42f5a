/*
 * Lets the user edit the five mail settings, which MailSettings loads, converts and stores over
 * the connection m_cn. The constructor builds the window and ends in Form_Load, which attaches a
 * filter to each box, opens the connection, fills the boxes and remembers their contents in
 * m_loaded. Saving converts the typed texts first and stores only the converted ones. Closing
 * compares the boxes with m_loaded, and Form_Unload closes the connection.
 */
#include "frmEMailParameter.h"

#include "modAdminGlobal.h"
#include "FittingLineEdit.h"
#include "Procedure.h"
#include "clsTextbox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace SettingsForm;

frmEMailParameter::frmEMailParameter(QWidget *parent)
    : SettingsWindow(parent)
{
    setObjectName(QStringLiteral("frmEMailParameter"));
    setWindowTitle(QStringLiteral("E-Mail Parameter"));

    cmdCancel = button("cmdCancel", QStringLiteral("Abbrechen"), this);
    cmdSave = button("cmdSave", QStringLiteral("Speichern"), this);
    // The object names matter beyond the layout: a refused value comes back with the object name
    // of its box, and refuse gets that name in cmdSave_Click.
    txtSMTPServer = lineEdit("txtSMTPServer", this);
    txtSMTPPort = lineEdit("txtSMTPPort", this);
    txtKontoname = lineEdit("txtKontoname", this);
    txtMailAdresse = lineEdit("txtMailAdresse", this);
    txtName = lineEdit("txtName", this);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdSave);
    buttons->addStretch();
    auto *grid = new QGridLayout(this);
    grid->addLayout(buttons, 0, 0, 1, 2);
    // Each entry ties a label to its box, and the order of the entries is the order on screen. A
    // new setting also needs its place in the tab order, the filter chain and shownTexts.
    const struct
    {
        const char *name;
        const char *text;
        QLineEdit *box;
    } rows[] = {{"lblSMTPServer", "SMTP-Server", txtSMTPServer},
                {"lblSMTPPort", "SMTP-Port", txtSMTPPort},
                {"lblKontoname", "Kontoname", txtKontoname},
                {"lblMailAdresse", "Mail-Adresse (Absender)", txtMailAdresse},
                {"lblName", "Name (Absender)", txtName}};
    // Row 0 holds the buttons, so the five boxes take rows 1 to 5. After the loop row is 6, the
    // empty row that gets the stretch and keeps the boxes together at the top.
    int row = 1;
    for (const auto &r : rows) {
        grid->addWidget(label(r.name, QString::fromUtf8(r.text), r.box, this), row, 0);
        grid->addWidget(r.box, row, 1);
        ++row;
    }
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);

    setTabOrder(txtSMTPServer, txtSMTPPort);
    setTabOrder(txtSMTPPort, txtKontoname);
    setTabOrder(txtKontoname, txtMailAdresse);
    setTabOrder(txtMailAdresse, txtName);
    // The buttons come last in the tab order although they stand above the boxes.
    setTabOrder(txtName, cmdCancel);
    setTabOrder(cmdCancel, cmdSave);
    txtSMTPServer->setFocus();

    connectButtons(cmdSave, cmdCancel);

    Form_Load();
}

// The values are matched to the fields of Texts by position, so their order must follow the
// struct: server, port, kontoname, mailadresse, name.
MailSettings::Texts frmEMailParameter::shownTexts() const
{
    return {txtSMTPServer->text(), txtSMTPPort->text(), txtKontoname->text(), txtMailAdresse->text(),
            txtName->text()};
}

void frmEMailParameter::Form_Load()
{
    Procedure proc("[frmEMailParameter] Private Sub Form_Load()");
    proc.run([&] {
        // Up and Down cycle through the five boxes.
        m_fltServer = filter(txtSMTPServer, QString(), txtName, txtSMTPPort);
        m_fltPort = filter(txtSMTPPort, QString(), txtSMTPServer, txtKontoname);
        m_fltKontoname = filter(txtKontoname, QString(), txtSMTPPort, txtMailAdresse);
        m_fltMailAdresse = filter(txtMailAdresse, QString(), txtKontoname, txtName);
        m_fltName = filter(txtName, QString(), txtMailAdresse, txtSMTPServer);
        m_blnAskOnClose = true;
        proc.step([&] { m_cn.open(gConnectionString); });
        proc.step([&] {
            // The texts are set through the filters, so the five filter calls above must have run
            // before this step.
            const MailSettings::Texts texts = MailSettings::load(m_cn);
            m_fltServer->Text(texts.server);
            m_fltPort->Text(texts.port);
            m_fltKontoname->Text(texts.kontoname);
            m_fltMailAdresse->Text(texts.mailadresse);
            m_fltName->Text(texts.name);
            showTextBeginnings(*this);
            // Read back from the boxes instead of copied from texts: if a box or filter alters a
            // value on the way in, that difference does not count as an edit by the user.
            m_loaded = shownTexts();
        });
    });
}

void frmEMailParameter::cmdSave_Click()
{
    Procedure proc("[frmEMailParameter] Private Sub cmdSave_Click()");
    proc.run([&] {
        // A failed save keeps the window open with what was typed.
        const MailSettings::Texts typed{m_fltServer->Text(), m_fltPort->Text(), m_fltKontoname->Text(),
                                        m_fltMailAdresse->Text(), m_fltName->Text()};
        // convert fills this only for store; the boxes keep what was typed. If it reports a
        // problem, nothing is written.
        MailSettings::Texts checked;
        if (const auto problem = MailSettings::convert(typed, checked)) {
            refuse(this, problem->field, problem->message);
            return;
        }
        if (!MailSettings::store(m_cn, checked))
            return;
        closeSaved();
    });
}

void frmEMailParameter::cmdCancel_Click()
{
    Procedure proc("[frmEMailParameter] Private Sub cmdCancel_Click()");
    proc.run([&] { closeFromCode(); });
}

void frmEMailParameter::Form_QueryUnload(qint16 &Cancel, qint16 UnloadMode)
{
    Procedure proc("[frmEMailParameter] Private Sub Form_QueryUnload(Cancel As Integer, UnloadMode As Integer)",
                   {{"UnloadMode", UnloadMode}, {"Cancel", Cancel}});
    proc.run([&] {
        // Compares contents, not keystrokes: changing a port from 25 to 26 and back to 25 leaves
        // nothing to ask about.
        if (keepOpen(shownTexts() != m_loaded))
            Cancel = 1;
    });
}

void frmEMailParameter::Form_Unload(qint16 &Cancel)
{
    // The entry record is made inside the try as well, so an exception from either statement ends
    // here and Cancel stays as it was.
    try {
        const Procedure entry("[frmEMailParameter] Private Sub Form_Unload(Cancel As Integer)", {{"Cancel", Cancel}});
        m_cn.close();
    } catch (...) {
    }
}
