/*
 * Turns the message definitions into an in-memory trigger table and takes first values for its
 * file and echo triggers. ReadMessages fills grsMeldung, MakeMessageRecordset copies it into
 * grsTriggerState, and InitializeMessageEvents then measures; the order matters because each step
 * reads what the one before left in these globals. CheckDateiEvent only compares two values and
 * leaves the table alone. Walks over the table share its one cursor, so each begins with
 * moveFirst.
 */
#include "modSVFunctionsa.h"

#include "Procedure.h"
#include "modDatabase.h"
#include "modPingFunctions.h"
#include "modSVGlobal.h"

#include <QFile>

#include <sys/stat.h>

namespace {

// A null trigger text is measured like the empty one: no file, no address.
QString triggerText(const Recordset &rs)
{
    return rs.value(TriggerField::Ausloeser).toString();
}

}

QString PingData()
{
    return QStringLiteral("Test");
}

void ReadMessages()
{
    Procedure proc("[modSVFunctionsa] Sub ReadMessages()");
    proc.run([&] {
        grsMeldung = gcnWatcher().openRecordset(
            QStringLiteral("Select Meldungskennzeichen, Meldung, Ausloeser,AktionID, QuelleID, SMS from Meldung "
                           "ORDER BY MEldungskennzeichen"),
            QVariantList(), Recordset::CursorType::Static);
    });
}

void MakeMessageRecordset()
{
    Procedure proc("[modSVFunctionsa] Sub MakeMessageRecordset()");
    proc.run([&] {
        grsTriggerState = Recordset(); // a new table each time the definitions are read
        // The append order must match the TriggerField enum, whose numbers serve as field
        // positions: Nr is 0, Value is 6. A field inserted here alone would shift the ones after
        // it.
        grsTriggerState.appendField(QStringLiteral("Nr"), QMetaType::Double);
        grsTriggerState.appendField(QStringLiteral("Meldung"), QMetaType::QString);
        grsTriggerState.appendField(QStringLiteral("QuellID"), QMetaType::Int);
        grsTriggerState.appendField(QStringLiteral("AktionID"), QMetaType::Int);
        grsTriggerState.appendField(QStringLiteral("Ausloeser"), QMetaType::QString);
        grsTriggerState.appendField(QStringLiteral("SMS"), QMetaType::Int);
        grsTriggerState.appendField(QStringLiteral("Value"), QMetaType::LongLong);
        grsTriggerState.open();

        // With no definitions the table is still open, just without rows, so later walks find it
        // empty.
        if (IsRecordsetEmpty(grsMeldung))
            return;
        grsMeldung.moveFirst();
        while (!grsMeldung.isEOF()) {
            grsTriggerState.addNew();
            grsTriggerState.setValue(TriggerField::Nr, grsMeldung.value(QStringLiteral("Meldungskennzeichen")));
            grsTriggerState.setValue(TriggerField::Meldung, grsMeldung.value(QStringLiteral("Meldung")));
            // The query's column is QuelleID, while the table's field is named QuellID.
            grsTriggerState.setValue(TriggerField::QuellID, grsMeldung.value(QStringLiteral("QuelleID")));
            grsTriggerState.setValue(TriggerField::AktionID, grsMeldung.value(QStringLiteral("AktionID")));
            grsTriggerState.setValue(TriggerField::Ausloeser, grsMeldung.value(QStringLiteral("Ausloeser")));
            grsTriggerState.setValue(TriggerField::SMS, grsMeldung.value(QStringLiteral("SMS")));
            // -1 stands for "no file" or "no answer"; rows whose source is neither File nor
            // IcmpEcho keep it through InitializeMessageEvents.
            grsTriggerState.setValue(TriggerField::Value, qlonglong(-1));
            grsTriggerState.update();
            grsMeldung.moveNext();
        }
    });
}

QStringList ProbeTriggerAddresses()
{
    QStringList addresses;
    if (!grsTriggerState.isOpen() || grsTriggerState.recordCount() <= 0)
        return addresses;
    grsTriggerState.moveFirst();
    while (!grsTriggerState.isEOF()) {
        // Duplicates stay in the list: two triggers on one address need two results in the round,
        // one for each Ping of the walk.
        if (grsTriggerState.value(TriggerField::QuellID).toInt() == TriggerSource::IcmpEcho)
            addresses << triggerText(grsTriggerState);
        grsTriggerState.moveNext();
    }
    return addresses;
}

void InitializeMessageEvents()
{
    Procedure proc("[modSVFunctionsa] Sub InitializeMessageEvents()");
    proc.run([&] {
        if (IsRecordsetEmpty(grsTriggerState))
            return;
        // Every probe of the walk goes out now; each Ping below takes its own result.
        const PingRound round(ProbeTriggerAddresses(), PingData());
        ICMP_ECHO_REPLY ECHO;
        // Needed although the table was just opened: ProbeTriggerAddresses has left the cursor at
        // the end.
        grsTriggerState.moveFirst();
        while (!grsTriggerState.isEOF()) {
            switch (grsTriggerState.value(TriggerField::QuellID).toInt()) {
            case TriggerSource::File:
                grsTriggerState.setValue(TriggerField::Value, GetFileSize(triggerText(grsTriggerState)));
                break;
            case TriggerSource::IcmpEcho:
                if (SocketsInitialize()) {
                    long r = Ping(triggerText(grsTriggerState), PingData(), ECHO);
                    // Folds failures into one value, so the table holds 0 for an answer and -1
                    // otherwise; a time-out, 11010, becomes -1. Different kinds of failure
                    // therefore don't look like a change of state.
                    if (r != 0)
                        r = -1;
                    grsTriggerState.setValue(TriggerField::Value, qlonglong(r));
                    SocketsCleanup();
                }
                break;
            default:
                break;
            }
            grsTriggerState.moveNext();
        }
    });
}

qint64 GetFileSize(const QString &p_strAusloeser)
{
    Procedure proc("[modSVFunctionsa] Function GetFileSize(p_strAusloeser As String) As Long",
                   {{"p_strAusloeser", p_strAusloeser}});
    // -1 keeps a missing file apart from an empty one, whose size is 0.
    qint64 result = -1;
    proc.run([&] {
        if (p_strAusloeser.isEmpty())
            return;
        // stat() straight away: this runs for every file trigger at every tick.
        struct stat info;
        // stat follows symbolic links, so a link to a file yields the target's size and a dangling
        // link yields -1.
        if (::stat(QFile::encodeName(p_strAusloeser).constData(), &info) != 0 || S_ISDIR(info.st_mode))
            return;
        result = static_cast<qint64>(info.st_size);
    });
    return result;
}

bool CheckDateiEvent(int p_nAktionID, qint64 p_OldValue, qint64 p_newValue)
{
    Procedure proc("[modSVFunctionsa] Function CheckDateiEvent(p_nAktionID As Integer, p_OldValue As Long, "
                   "p_newValue As Long) As Boolean",
                   {{"p_newValue", p_newValue}, {"p_OldValue", p_OldValue}, {"p_nAktionID", p_nAktionID}});
    bool result = false;
    proc.run([&] {
        switch (p_nAktionID) {
        case TriggerAction::FileAppeared:
            // From -1 to 0 counts as appeared, since an empty file exists; from 0 to 500 does not.
            result = p_OldValue == -1 && p_newValue != p_OldValue;
            break;
        case TriggerAction::FileVanished:
            result = p_newValue == -1 && p_OldValue != p_newValue;
            break;
        case TriggerAction::FileSizeChanged:
            // Appearing and vanishing count here too: -1 to 100 and 100 to -1 are both events.
            result = p_OldValue != p_newValue;
            break;
        // Other actions, HostLost and HostBack among them, give false here whatever the values
        // are.
        default:
            break;
        }
    });
    return result;
}

QString GeneralDateText(const QDateTime &when)
{
    const QString date = when.date().toString(QStringLiteral("dd.MM.yyyy"));
    const QTime time = when.time();
    // Milliseconds are not looked at: 00:00:00.500 also gives the date alone, while 00:00:01 gives
    // date and time.
    if (time.hour() == 0 && time.minute() == 0 && time.second() == 0)
        return date;
    return date + u' ' + time.toString(QStringLiteral("HH:mm:ss"));
}
