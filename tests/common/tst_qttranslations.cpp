/*
 * Checks which texts Qt's own widgets show once a translator is installed for the default locale,
 * and that the error dialog keeps captions of its own. A data row sets a locale, installs the
 * translator through a scope object, then reads the button captions of real message boxes and the
 * entries of a line edit's context menu. The locale has to be in place before the translator is
 * installed. The German row needs Qt's German catalogue on disk, which is verified before the
 * first row runs.
 */
#include "DefaultLocale.h"
#include "ErrorDialog.h"
#include "ModalSeam.h"
#include "QtTranslations.h"
#include "WidgetModalPresenter.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>
#include <QtTest>

#include <memory>

namespace {

QString caption(QString text)
{
    // Drops the mnemonic markers, so that a button text such as "&Ja" compares equal to "Ja".
    return text.remove(u'&');
}

// The button captions of a box the production presenter shows, sorted.
QStringList boxButtons(int style, const QString &title)
{
    // The call has to return while its box is still open, because the search below looks for it
    // among the top-level widgets. A failure is returned as a one-element list, so the caller's
    // QCOMPARE prints the reason.
    if (!WidgetModalPresenter().showMessageBox(QStringLiteral("Sollen die Einsätze überschrieben werden?"), style,
                                               title))
        return {QStringLiteral("no box shown")};
    QMessageBox *box = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // The title tells this box from others still alive, hence the distinct title in each call.
        if (auto *candidate = qobject_cast<QMessageBox *>(w); candidate && candidate->windowTitle() == title)
            box = candidate;
    }
    if (!box)
        return {QStringLiteral("no box found")};
    QStringList captions;
    const QList<QAbstractButton *> buttons = box->buttons();
    for (const QAbstractButton *b : buttons)
        captions << caption(b->text());
    // The order of buttons depends on the platform's style. Sorting removes that, so expected
    // lists must be alphabetical: "Abbrechen" before "OK", "No" before "Yes".
    captions.sort();
    box->close();
    return captions;
}

// The captions of the error dialog: its frames and buttons.
QStringList errorDialogCaptions()
{
    ErrorDialog dialog;
    dialog.ArrangeDialog(12);
    QStringList captions;
    for (const QGroupBox *frame : dialog.findChildren<QGroupBox *>())
        captions << frame->title();
    for (const QPushButton *button : dialog.findChildren<QPushButton *>())
        captions << button->text();
    // Mnemonic markers stay in these texts, unlike in boxButtons.
    return captions;
}

// Ties the translator to a scope. It is null when install() gave none, which the "C" row expects,
// so the destructor tests for that.
struct Installed
{
    QTranslator *translator = QtTranslations::install();
    ~Installed()
    {
        if (translator) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }
};

}

class TestQtTranslations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void qtTextsFollowTheLocale_data();
    void qtTextsFollowTheLocale();
    void errorDialogStaysAsDesigned();
};

void TestQtTranslations::initTestCase()
{
    const QString german = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_de.qm");
    // A failing initTestCase keeps the test functions from running, so a missing catalogue is not
    // reported as wrong captions.
    QVERIFY2(QFile::exists(german), qPrintable(german + QStringLiteral(" missing: scripts/setup installs it")));
}

void TestQtTranslations::qtTextsFollowTheLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("translated");
    QTest::addColumn<QStringList>("yesNo");
    QTest::addColumn<QStringList>("okCancel");
    QTest::addColumn<QString>("selectAll");
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << true
                            << QStringList{QStringLiteral("Ja"), QStringLiteral("Nein")}
                            << QStringList{QStringLiteral("Abbrechen"), QStringLiteral("OK")}
                            << QStringLiteral("Alles auswählen");
    // No translation: Qt's own English, as before.
    QTest::newRow("C") << QLocale::c() << false << QStringList{QStringLiteral("No"), QStringLiteral("Yes")}
                       << QStringList{QStringLiteral("Cancel"), QStringLiteral("OK")} << QStringLiteral("Select All");
}

void TestQtTranslations::qtTextsFollowTheLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(bool, translated);
    QFETCH(QStringList, yesNo);
    QFETCH(QStringList, okCancel);
    QFETCH(QString, selectAll);
    // Declared before the translator, as install() takes no argument and is expected to follow the
    // default locale.
    const DefaultLocale shown(locale);
    const Installed qt;
    QCOMPARE(qt.translator != nullptr, translated);

    // The row's name makes the titles differ between rows, for example "German Ja/Nein" and "C
    // Ja/Nein".
    const QString row = QString::fromLatin1(QTest::currentDataTag());
    QCOMPARE(boxButtons(MsgBoxStyle::YesNo | MsgBoxStyle::Question, row + QStringLiteral(" Ja/Nein")), yesNo);
    QCOMPARE(boxButtons(MsgBoxStyle::OKCancel, row + QStringLiteral(" OK/Abbrechen")), okCancel);

    QLineEdit field;
    // The caller owns this menu. Declared after the field, it is destroyed before it.
    std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    QStringList entries;
    // An entry's text may carry its shortcut behind a tab: "Select &All\tCtrl+A" is reduced to
    // "Select All".
    for (const QAction *action : menu->actions())
        entries << caption(action->text()).section(u'\t', 0, 0);
    QVERIFY2(entries.contains(selectAll), qPrintable(entries.join(u'|')));
}

// The error dialog's captions are its own, English and German as designed, in every language.
void TestQtTranslations::errorDialogStaysAsDesigned()
{
    // The reference is taken before the locale and the translator are set, and compared with a
    // second dialog built under both.
    const QStringList designed = errorDialogCaptions();
    QVERIFY(designed.contains(QStringLiteral("Error Description:")));
    QVERIFY(designed.contains(QStringLiteral("E&xit Procedure")));
    const DefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
    const Installed qt;
    QVERIFY(qt.translator);
    QCOMPARE(errorDialogCaptions(), designed);
}

QTEST_MAIN(TestQtTranslations)
#include "tst_qttranslations.moc"
