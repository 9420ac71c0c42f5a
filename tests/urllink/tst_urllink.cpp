/*
 * Exercises the URLLink control through its properties and through mouse presses on its label, and
 * checks which addresses it asks to open. init() installs a ModalSeam handler that records the
 * requests, opened() picks the ShellOpen ones out of that record, and cleanup() takes the handler
 * away again. Tests with simulated clicks use shownLink(), while pure property tests work on a
 * link that is never shown.
 */
#include "ErrPtnr.h"
#include "InstallSettings.h"
#include "ModalSeam.h"
#include "PropertyBag.h"
#include "URLLink.h"

#include <QApplication>
#include <QLabel>
#include <QtTest>

// The hyperlink control: properties, saving, clicks and the GoToURL event.
class TestURLLink : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void noSavedValuesShowAndOpenTheDefaults();
    void onlyChangedValuesAreSaved();
    void savedValuesAreRead();
    void rightClickRaisesNothingAndOpensNothing();
    void leftClickOpensTheAddress();
    void cancelPreventsOpening();
    void handlerMayChangeTheAddressForOneClick();
    void toolTipFollowsTheAddress();
    void longerTextWidensTheLabelOnly();
    void settingAPropertyMarksItChanged();

private:
    // An empty bag stands for a control without saved values, so the link comes up with its
    // defaults.
    std::unique_ptr<URLLink> shownLink(const PropertyBag &bag = PropertyBag());
    QStringList opened() const;

    QList<ModalRequest> m_requests;
};

void TestURLLink::init()
{
    ErrPtnr::resetForTesting();
    m_requests.clear();
    ModalSeam::setHandler([this](const ModalRequest &request) {
        m_requests.append(request);
        // Each request gets the same answer, so a test only has to look at what was asked.
        return 1;
    });
}

void TestURLLink::cleanup()
{
    ModalSeam::setHandler({});
    ErrPtnr::resetForTesting();
}

std::unique_ptr<URLLink> TestURLLink::shownLink(const PropertyBag &bag)
{
    auto link = std::make_unique<URLLink>();
    link->readProperties(bag);
    link->resize(300, 30);
    link->show();
    // A window that does not appear in time only gives a warning; the checks of the test itself
    // decide the outcome.
    if (!QTest::qWaitForWindowExposed(link.get()))
        qWarning("link window not exposed");
    return link;
}

QStringList TestURLLink::opened() const
{
    QStringList documents;
    for (const ModalRequest &request : m_requests) {
        // Other kinds of request are left out, so an error dialog cannot be mistaken for an opened
        // address.
        if (request.kind == ModalRequest::Kind::ShellOpen)
            documents.append(request.text);
    }
    return documents;
}

void TestURLLink::noSavedValuesShowAndOpenTheDefaults()
{
    const auto link = shownLink();
    QCOMPARE(link->text(), InstallSettings::supportWebHost());
    QCOMPARE(link->lblURL()->text(), InstallSettings::supportWebHost());
    QCOMPARE(link->url(), QStringLiteral("http://") + InstallSettings::supportWebHost());
    QCOMPARE(link->showToolTip(), false);
    QCOMPARE(link->lblURL()->toolTip(), QString());
    QCOMPARE(link->lblURL()->pos(), QPoint(0, 0));

    QTest::mouseClick(link->lblURL(), Qt::LeftButton);
    QCOMPARE(opened(), QStringList{QStringLiteral("http://") + InstallSettings::supportWebHost()});
    QVERIFY(!QApplication::overrideCursor());
}

void TestURLLink::onlyChangedValuesAreSaved()
{
    URLLink link;
    link.initProperties();
    // Values equal to the defaults must leave no key at all, so the check is on the keys and not
    // on what reading them back would give.
    PropertyBag defaults;
    link.writeProperties(defaults);
    QVERIFY(defaults.keys().isEmpty());

    link.setText(QStringLiteral("Hilfe"));
    link.setURL(QStringLiteral("https://hilfe.example/"));
    link.setShowToolTip(true);
    PropertyBag changed;
    link.writeProperties(changed);
    QCOMPARE(changed.read(QStringLiteral("Text")).toString(), QStringLiteral("Hilfe"));
    QCOMPARE(changed.read(QStringLiteral("URL")).toString(), QStringLiteral("https://hilfe.example/"));
    QCOMPARE(changed.read(QStringLiteral("ShowToolTip")).toBool(), true);
}

void TestURLLink::savedValuesAreRead()
{
    PropertyBag bag;
    // The key is written in lower case here although the control saves it as "Text", so reading
    // must not depend on the case of the name.
    bag.write(QStringLiteral("text"), QStringLiteral("Handbuch"));
    bag.write(QStringLiteral("URL"), QStringLiteral("https://handbuch.example/"));
    bag.write(QStringLiteral("ShowToolTip"), true);
    URLLink link;
    link.readProperties(bag);
    QCOMPARE(link.text(), QStringLiteral("Handbuch"));
    QCOMPARE(link.url(), QStringLiteral("https://handbuch.example/"));
    QCOMPARE(link.lblURL()->toolTip(), QStringLiteral("https://handbuch.example/"));
}

void TestURLLink::rightClickRaisesNothingAndOpensNothing()
{
    const auto link = shownLink();
    bool raised = false;
    connect(link.get(), &URLLink::GoToURL, this, [&](QString &, bool &) { raised = true; });
    // Sets a pointer that the press has to remove; without it the last check would pass even if
    // the handler did nothing.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QTest::mouseClick(link->lblURL(), Qt::RightButton);
    // Calls the handler directly with 4, another button value that lacks the bit 1 for the left
    // button.
    link->lblURL_MouseDown(4, 0, 0, 0);
    QVERIFY(!raised);
    QVERIFY(opened().isEmpty());
    QVERIFY(!QApplication::overrideCursor()); // the pointer goes back to the default after any press
}

void TestURLLink::leftClickOpensTheAddress()
{
    const auto link = shownLink();
    link->setURL(QStringLiteral("https://example.org/status"));
    QString raisedWith;
    connect(link.get(), &URLLink::GoToURL, this, [&](QString &address, bool &) { raisedWith = address; });
    // 1 | 2 is 3, so the handler has to test the bit for the left button and may not compare the
    // whole value with 1.
    link->lblURL_MouseDown(1 | 2, 1, 15, 15); // left among the pressed buttons
    QCOMPARE(raisedWith, QStringLiteral("https://example.org/status"));
    QCOMPARE(opened(), QStringList{QStringLiteral("https://example.org/status")});
    QVERIFY(ErrPtnr::callStackLines().join(u'\n').contains(QStringLiteral(
        "[URLLink] Private Sub lblURL_MouseDown(Button As Integer, Shift As Integer, X As Single, Y As Single)")));
}

void TestURLLink::cancelPreventsOpening()
{
    const auto link = shownLink();
    // The signal passes its arguments by reference and the connection runs within the emit, so the
    // control can read the changed flag as soon as the signal returns.
    connect(link.get(), &URLLink::GoToURL, this, [](QString &, bool &cancel) { cancel = true; });
    QTest::mouseClick(link->lblURL(), Qt::LeftButton);
    QVERIFY(opened().isEmpty());
}

// The listener changes the address passed with the signal, not the property. The click opens the
// new address, while url() keeps the old one for the next click.
void TestURLLink::handlerMayChangeTheAddressForOneClick()
{
    const auto link = shownLink();
    link->setURL(QStringLiteral("https://alt.example/"));
    connect(link.get(), &URLLink::GoToURL, this,
            [](QString &address, bool &) { address = QStringLiteral("https://neu.example/"); });
    QTest::mouseClick(link->lblURL(), Qt::LeftButton);
    QCOMPARE(opened(), QStringList{QStringLiteral("https://neu.example/")});
    QCOMPARE(link->url(), QStringLiteral("https://alt.example/"));
}

void TestURLLink::toolTipFollowsTheAddress()
{
    URLLink link;
    link.initProperties();
    link.setShowToolTip(true);
    QCOMPARE(link.lblURL()->toolTip(), URLLink::defaultURL());
    link.setURL(QStringLiteral("https://neu.example/"));
    QCOMPARE(link.lblURL()->toolTip(), QStringLiteral("https://neu.example/"));
    link.setShowToolTip(false);
    QCOMPARE(link.lblURL()->toolTip(), QString());
    // With the tooltip switched off, a new address must not bring it back.
    link.setURL(QStringLiteral("https://noch.example/"));
    QCOMPARE(link.lblURL()->toolTip(), QString());
}

void TestURLLink::longerTextWidensTheLabelOnly()
{
    const auto link = shownLink();
    link->resize(200, 25);
    const QSize controlSize = link->size();
    link->setText(QStringLiteral("kurz"));
    const int shortWidth = link->lblURL()->width();
    link->setText(QStringLiteral("ein deutlich längerer Verweistext für die Hilfe"));
    QVERIFY(link->lblURL()->width() > shortWidth);
    // The label is exactly as wide as its text and one line high, so the area that reacts to
    // clicks ends where the text ends.
    QCOMPARE(link->lblURL()->width(), link->fontMetrics().horizontalAdvance(link->text()));
    QCOMPARE(link->lblURL()->height(), link->fontMetrics().height());
    // The control keeps the size it was given, so a longer text does not disturb the layout around
    // it.
    QCOMPARE(link->size(), controlSize);
}

void TestURLLink::settingAPropertyMarksItChanged()
{
    URLLink link;
    QStringList changed;
    connect(&link, &URLLink::propertyChanged, this, [&](const QString &name) { changed.append(name); });
    link.setText(QStringLiteral("a"));
    link.setURL(QStringLiteral("b"));
    link.setShowToolTip(true);
    // Comparing the whole list catches a missing signal, a doubled one and a wrong name, since
    // each setter has to report its own property once.
    QCOMPARE(changed, (QStringList{QStringLiteral("Text"), QStringLiteral("URL"), QStringLiteral("ShowToolTip")}));
}

QTEST_MAIN(TestURLLink)
#include "tst_urllink.moc"
