/*
 * Lets the user edit the SMS services in a list with one form beside it. The edits live in
 * m_services, a working copy; m_row says which entry the form currently shows, and storeForm()
 * carries the fields back into that entry. Every action that changes the row, reads the copy or
 * saves it therefore stores the form first. Changing the list's current row leads to
 * showService(), which stores the old entry and fills in the new one. Only accept() writes to
 * disk, through the checks of saveSettings().
 */
#include "SmsSetupDialog.h"

#include "FittingLineEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

QLineEdit *lineEdit(const QString &objectName, QWidget *parent)
{
    // Opens wide enough for the folders it shows.
    auto *edit = new FittingLineEdit(parent);
    edit->setObjectName(objectName);
    return edit;
}

}

SmsSetupDialog::SmsSetupDialog(const QString &settingsFolder, QWidget *parent)
    : QDialog(parent)
    , m_folder(settingsFolder)
{
    setWindowTitle(QStringLiteral("SMS-Dienste einrichten"));

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("services"));
    auto *add = new QPushButton(QStringLiteral("&Hinzufügen"), this);
    add->setObjectName(QStringLiteral("add"));
    auto *remove = new QPushButton(QStringLiteral("&Entfernen"), this);
    remove->setObjectName(QStringLiteral("remove"));

    m_name = lineEdit(QStringLiteral("name"), this);
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("type"));
    m_type->addItem(SmsSettings::serviceTypeSmstools());
    m_outgoing = lineEdit(QStringLiteral("outgoing"), this);
    m_checked = lineEdit(QStringLiteral("checked"), this);
    m_sent = lineEdit(QStringLiteral("sent"), this);
    m_failed = lineEdit(QStringLiteral("failed"), this);
    m_reports = lineEdit(QStringLiteral("reports"), this);
    m_report = new QCheckBox(QStringLiteral("Statusberichte anfordern"), this);
    m_report->setObjectName(QStringLiteral("report"));
    m_countryCode = lineEdit(QStringLiteral("countryCode"), this);
    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("problem"));
    m_problem->setWordWrap(true);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Name:"), m_name);
    form->addRow(QStringLiteral("Typ:"), m_type);
    form->addRow(QStringLiteral("Ausgang:"), m_outgoing);
    form->addRow(QStringLiteral("Geprüft:"), m_checked);
    form->addRow(QStringLiteral("Gesendet:"), m_sent);
    form->addRow(QStringLiteral("Fehlgeschlagen:"), m_failed);
    form->addRow(QStringLiteral("Statusberichte:"), m_reports);
    form->addRow(QString(), m_report);
    form->addRow(QStringLiteral("Ländervorwahl:"), m_countryCode);

    auto *listButtons = new QHBoxLayout;
    listButtons->addWidget(add);
    listButtons->addWidget(remove);
    auto *left = new QVBoxLayout;
    left->addWidget(m_list);
    left->addLayout(listButtons);
    auto *columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(form, 1);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(m_problem);
    layout->addWidget(buttons);

    // Connected before the list is filled, because selecting the first row below relies on
    // currentRowChanged to fill the form.
    connect(buttons, &QDialogButtonBox::accepted, this, &SmsSetupDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SmsSetupDialog::reject);
    connect(add, &QPushButton::clicked, this, &SmsSetupDialog::addService);
    connect(remove, &QPushButton::clicked, this, &SmsSetupDialog::removeCurrentService);
    // Left empty, the daemon's checked folder is the one beside Outgoing: shown as the hint.
    connect(m_outgoing, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_checked->setPlaceholderText(SmsService::defaultChecked(text.trimmed()));
    });
    connect(m_list, &QListWidget::currentRowChanged, this, &SmsSetupDialog::showService);
    // textEdited fires only for typing, not for setText(), so filling the form for another row
    // does not touch the list. Without a current row item() gives null.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (QListWidgetItem *item = m_list->item(m_row))
            item->setText(text);
    });

    if (!m_settings.load(m_folder))
        m_problem->setText(QStringLiteral("SMS.ini kann nicht gelesen werden."));
    m_services = m_settings.services();
    for (const SmsService &s : std::as_const(m_services))
        m_list->addItem(s.name);
    // An empty list changes no row and so sends no signal; the form has to be blanked and disabled
    // by hand.
    if (m_services.isEmpty())
        showService(-1);
    else
        m_list->setCurrentRow(0);
    // Comes last, when the first service's folders are in their boxes. Until it has run, m_sized
    // keeps showService() from fitting the dialog.
    fitFolders();
}

void SmsSetupDialog::fitFolders()
{
    const QScreen *at = screen();
    if (!at)
        return;
    // The boxes' hints changed with their texts; the nested form measures them anew only when
    // the dialog's layout is activated again.
    if (QLayout *own = layout()) {
        own->invalidate();
        own->activate();
    }
    // As wide as the folders need, within the screen (a dialog left to size itself takes at
    // most two thirds of it). Once sized it only grows: shorter folders leave it as it is.
    const QRect free = at->availableGeometry();
    // The screen's free area has to hold the window frame too, while resize() counts without it.
    // With 1920x1040 free and a frame of 2x30, the dialog gets at most 1918x1010.
    const QSize decoration = frameGeometry().size() - size();
    QSize wanted = sizeHint();
    if (m_sized)
        wanted = wanted.expandedTo(size());
    wanted = wanted.boundedTo(free.size() - decoration);
    m_sized = true;
    if (wanted != size())
        resize(wanted);
    // Only a dialog already on screen has a position to correct.
    if (!isVisible())
        return;
    // Grown past the screen's edge, the folders would be cut there instead.
    const QSize outer = wanted + decoration;
    const QPoint corner = pos();
    // On a screen from 0 to 1919 a window 800 wide may start at 1919 + 1 - 800 = 1120 at most, so
    // a corner at 1300 moves to 1120. The 1 is there because QRect::right() is the last column
    // inside. qMax() keeps the upper bound from falling below the lower one, which qBound() does
    // not allow, when the window is larger than the screen.
    const QPoint inside(qBound(free.left(), corner.x(), qMax(free.left(), free.right() + 1 - outer.width())),
                        qBound(free.top(), corner.y(), qMax(free.top(), free.bottom() + 1 - outer.height())));
    if (inside != corner)
        move(inside);
}

// Not const, since what is still only in the form is stored first; the caller gets a copy.
QList<SmsService> SmsSetupDialog::services()
{
    storeForm();
    return m_services;
}

QString SmsSetupDialog::problem() const
{
    return m_problem->text();
}

// Writes to m_row, not to the list's current row: during a row change the list already points at
// the new entry while the form still holds the old one. Without a valid row it does nothing, so it
// can be called at any time.
void SmsSetupDialog::storeForm()
{
    if (m_row < 0 || m_row >= m_services.size())
        return;
    SmsService &s = m_services[m_row];
    s.name = m_name->text().trimmed();
    s.type = m_type->currentText();
    s.outgoing = m_outgoing->text().trimmed();
    s.checked = m_checked->text().trimmed();
    s.sent = m_sent->text().trimmed();
    s.failed = m_failed->text().trimmed();
    s.reports = m_reports->text().trimmed();
    s.report = m_report->isChecked();
    s.countryCode = m_countryCode->text().trimmed();
}

void SmsSetupDialog::showService(int row)
{
    // Has to run before m_row changes, or the old entry's fields would overwrite the new one.
    storeForm();
    m_row = row;
    const bool valid = row >= 0 && row < m_services.size();
    const SmsService s = valid ? m_services.at(row) : SmsService{};
    m_name->setText(s.name);
    // MatchFixedString ignores case, so "SMSTools" finds its entry. A type not in the box shows as
    // the first one, and the next storeForm() stores that.
    const int type = m_type->findText(s.type, Qt::MatchFixedString);
    m_type->setCurrentIndex(type < 0 ? 0 : type);
    m_outgoing->setText(s.outgoing);
    m_checked->setText(s.checked);
    m_sent->setText(s.sent);
    m_failed->setText(s.failed);
    m_reports->setText(s.reports);
    m_report->setChecked(s.report);
    m_countryCode->setText(s.countryCode);
    // Longer folders may need a wider dialog; the first fit is left to the constructor.
    if (m_sized)
        fitFolders();
    showTextBeginnings(*this);
    // Without an entry storeForm() would drop whatever is typed, so the fields are locked.
    for (QWidget *w : {static_cast<QWidget *>(m_name), static_cast<QWidget *>(m_type),
                       static_cast<QWidget *>(m_outgoing), static_cast<QWidget *>(m_checked),
                       static_cast<QWidget *>(m_sent),
                       static_cast<QWidget *>(m_failed), static_cast<QWidget *>(m_reports),
                       static_cast<QWidget *>(m_report), static_cast<QWidget *>(m_countryCode)})
        w->setEnabled(valid);
}

void SmsSetupDialog::addService()
{
    storeForm();
    SmsService s;
    s.type = SmsSettings::serviceTypeSmstools();
    // Starts counting after the present number: with two services "Dienst 3" is tried first, then
    // "Dienst 4" if that is taken in any case.
    int n = int(m_services.size()) + 1;
    do
        s.name = QStringLiteral("Dienst ") + QString::number(n++);
    while ([&] {
        for (const SmsService &o : std::as_const(m_services))
            if (o.name.compare(s.name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }());
    // The entry has to exist before its row is selected, as showService() reads it from m_services
    // at once.
    m_services.append(s);
    m_list->addItem(s.name);
    m_list->setCurrentRow(int(m_services.size()) - 1);
}

void SmsSetupDialog::removeCurrentService()
{
    const int row = m_row;
    if (row < 0 || row >= m_services.size())
        return;
    m_row = -1; // the form belongs to the entry going away
    m_services.removeAt(row);
    // takeItem() hands the item over, so it is deleted here. It can also change the current row
    // and call showService() midway; with m_row at -1 that call stores nothing into the shortened
    // list.
    delete m_list->takeItem(row);
    // Shows the row that is current once the item is gone. With the list empty that is -1, which
    // blanks and disables the form.
    showService(m_list->currentRow());
}

// Stops at the first problem, shows it and returns false; nothing is written unless every service
// passes.
bool SmsSetupDialog::saveSettings()
{
    storeForm();
    QString problem;
    for (qsizetype i = 0; i < m_services.size() && problem.isEmpty(); ++i) {
        const SmsService &s = m_services.at(i);
        if (!SmsSettings::isValidServiceName(s.name))
            problem = QStringLiteral("Ungültiger Dienstname: \"") + s.name + u'"';
        else if (s.outgoing.isEmpty())
            problem = QStringLiteral("Bitte den Ausgangsordner für \"") + s.name + QStringLiteral("\" angeben.");
        // Compares with earlier entries only, so each pair is checked once and the later of "D1"
        // and "d1" is reported. Case is ignored because load() would keep just the first of them.
        for (qsizetype j = 0; j < i && problem.isEmpty(); ++j) {
            if (m_services.at(j).name.compare(s.name, Qt::CaseInsensitive) == 0)
                problem = QStringLiteral("Der Dienstname \"") + s.name + QStringLiteral("\" ist doppelt vergeben.");
        }
    }
    if (problem.isEmpty()) {
        m_settings.setServices(m_services);
        if (!m_settings.save(m_folder))
            problem = QStringLiteral("SMS.ini kann nicht geschrieben werden: ") + SmsSettings::pathIn(m_folder);
    }
    // Set on success too, which clears the message of an earlier try.
    m_problem->setText(problem);
    return problem.isEmpty();
}

// The dialog closes only once the file is written; otherwise it stays open with the edits and the
// message.
void SmsSetupDialog::accept()
{
    if (saveSettings())
        QDialog::accept();
}
