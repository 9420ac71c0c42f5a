#include "PasswordAccessibility.h"

#include <QAccessible>
#include <QAccessibleBridge>
#include <QAccessibleBridgePlugin>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>
#include <QtPlugin>
#include <QtTest>

namespace {

// What reached the platform's accessibility: the source, the kind and, for text and table
// changes, what changed.
struct Delivered
{
    QObject *object;
    QAccessible::Event type;
    QString text;
    int modelChange = -1;
    int firstRow = -1;
    int lastRow = -1;
};
QList<Delivered> s_delivered;

// Sits where assistive technology sits: behind the platform's accessibility, which hands every
// event it is given to its bridges.
class RecordingBridge : public QAccessibleBridge
{
public:
    void setRootObject(QAccessibleInterface *) override {}
    void notifyAccessibilityUpdate(QAccessibleEvent *event) override
    {
        Delivered d{event->object(), event->type(), QString()};
        if (event->type() == QAccessible::TextInserted)
            d.text = static_cast<QAccessibleTextInsertEvent *>(event)->textInserted();
        if (event->type() == QAccessible::TableModelChanged) {
            const auto *e = static_cast<QAccessibleTableModelChangeEvent *>(event);
            d.modelChange = e->modelChangeType();
            d.firstRow = e->firstRow();
            d.lastRow = e->lastRow();
        }
        s_delivered << d;
    }
};

}

class RecordingBridgePlugin : public QAccessibleBridgePlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QAccessibleBridgeFactoryInterface_iid FILE "recording_bridge.json")

public:
    QAccessibleBridge *create(const QString &) override { return new RecordingBridge; }
};

Q_IMPORT_PLUGIN(RecordingBridgePlugin)

// The masking as the programs install it: first, with no update handler before it, while
// assistive technology listens.
class TestPasswordAccessibility : public QObject
{
    Q_OBJECT

    static QList<Delivered> deliveredFor(QObject *object, QAccessible::Event type)
    {
        QList<Delivered> found;
        for (const Delivered &d : std::as_const(s_delivered))
            if (d.object == object && d.type == type)
                found << d;
        return found;
    }

private slots:
    void initTestCase()
    {
        const QAccessible::UpdateHandler before = QAccessible::installUpdateHandler(nullptr);
        QVERIFY(!before);
        PasswordAccessibility::install();
        QPlatformIntegration *integration = QGuiApplicationPrivate::platformIntegration();
        QVERIFY(integration && integration->accessibility());
        // As when a screen reader registers on the bus.
        integration->accessibility()->setActive(true);
        QVERIFY(QAccessible::isActive());
    }

    // Qt applies a table's model change to its accessible table before it calls the handler;
    // applied twice, the row headers assistive technology holds would move two rows (or be
    // dropped) for one. Every held row header keeps naming its own row, the table matches the
    // model, and the change reaches the platform once.
    void gridRowsChangeOnce_data()
    {
        QTest::addColumn<bool>("insert");
        QTest::newRow("row inserted") << true;
        QTest::newRow("row removed") << false;
    }

    void gridRowsChangeOnce()
    {
        QFETCH(bool, insert);
        const QStringList names{QStringLiteral("Anna"), QStringLiteral("Bert"), QStringLiteral("Carl"),
                                QStringLiteral("Dora"), QStringLiteral("Emil")};
        QStandardItemModel model(0, 2);
        for (const QString &name : names) {
            model.appendRow({new QStandardItem(name), new QStandardItem(name + QStringLiteral(" Dienst"))});
            model.setVerticalHeaderItem(model.rowCount() - 1, new QStandardItem(name));
        }
        QTableView view;
        view.setModel(&model);
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(&view);
        QVERIFY(table && table->tableInterface());
        // Assistive technology walks the grid: every row header gets its accessible object.
        QHash<QAccessible::Id, QString> held;
        for (int i = 0; i < table->childCount(); ++i) {
            QAccessibleInterface *child = table->child(i);
            if (child && child->role() == QAccessible::RowHeader)
                held.insert(QAccessible::uniqueId(child), child->text(QAccessible::Name));
        }
        QCOMPARE(held.size(), names.size());

        s_delivered.clear();
        if (insert) {
            model.insertRow(1, {new QStandardItem(QStringLiteral("Xaver")), new QStandardItem(QStringLiteral("Xaver Dienst"))});
            model.setVerticalHeaderItem(1, new QStandardItem(QStringLiteral("Xaver")));
        } else {
            model.removeRow(1);
        }

        const QList<Delivered> changes = deliveredFor(&view, QAccessible::TableModelChanged);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.constFirst().modelChange,
                 int(insert ? QAccessibleTableModelChangeEvent::RowsInserted : QAccessibleTableModelChangeEvent::RowsRemoved));
        QCOMPARE(changes.constFirst().firstRow, 1);
        QCOMPARE(changes.constFirst().lastRow, 1);

        for (auto it = held.cbegin(); it != held.cend(); ++it) {
            if (!insert && it.value() == QStringLiteral("Bert"))
                continue; // its row is gone
            QAccessibleInterface *header = QAccessible::accessibleInterface(it.key());
            QVERIFY2(header, qPrintable(it.value() + QStringLiteral(": dropped")));
            QCOMPARE(header->text(QAccessible::Name), it.value());
        }
        QAccessibleTableInterface *cells = table->tableInterface();
        QCOMPARE(cells->rowCount(), model.rowCount());
        QStringList headers;
        for (int i = 0; i < table->childCount(); ++i) {
            QAccessibleInterface *child = table->child(i);
            if (child && child->role() == QAccessible::RowHeader)
                headers << child->text(QAccessible::Name);
        }
        QStringList expected;
        for (int r = 0; r < model.rowCount(); ++r) {
            expected << model.headerData(r, Qt::Vertical).toString();
            QCOMPARE(cells->cellAt(r, 1)->text(QAccessible::Name), model.item(r, 1)->text());
        }
        QCOMPARE(headers, expected);
    }

    // Typing reaches the platform once per key: masked in a password field, as typed elsewhere.
    void textEventsReachThePlatformOnce()
    {
        QWidget window;
        auto *secret = new QLineEdit(&window);
        secret->setEchoMode(QLineEdit::Password);
        auto *plain = new QLineEdit(&window);
        plain->move(0, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        s_delivered.clear();
        secret->setFocus();
        QTest::keyClicks(secret, QStringLiteral("Ab"));
        plain->setFocus();
        QTest::keyClicks(plain, QStringLiteral("Ab"));

        const QList<Delivered> typedSecret = deliveredFor(secret, QAccessible::TextInserted);
        QCOMPARE(typedSecret.size(), 2);
        for (const Delivered &d : typedSecret)
            QCOMPARE(d.text, QStringLiteral("*"));
        const QList<Delivered> typedPlain = deliveredFor(plain, QAccessible::TextInserted);
        QCOMPARE(typedPlain.size(), 2);
        QCOMPARE(typedPlain.at(0).text, QStringLiteral("A"));
        QCOMPARE(typedPlain.at(1).text, QStringLiteral("b"));
    }
};

QTEST_MAIN(TestPasswordAccessibility)
#include "tst_passwordaccessibility.moc"
