#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The trigger table: message definitions copied at start into grsTriggerState, each with the
// last value its trigger showed. SVMain's start-up calls ReadMessages, MakeMessageRecordset and
// InitializeMessageEvents in this order; the tick (TriggerCheck.h) walks the table afterwards.

// Fields of grsTriggerState, in the order they are appended.
namespace TriggerField {
enum : int { Nr, Meldung, QuellID, AktionID, Ausloeser, SMS, Value };
}

// Sources the watcher measures, and the actions it knows.
namespace TriggerSource {
constexpr int File = 1;
constexpr int IcmpEcho = 7;
}
namespace TriggerAction {
constexpr int FileAppeared = 1;
constexpr int FileVanished = 2;
constexpr int FileSizeChanged = 5;
constexpr int HostLost = 6;
constexpr int HostBack = 7;
}

// The data every probe of the watcher carries.
QString PingData();

// Opens grsMeldung on gcnWatcher: every definition, in the order of its number.
void ReadMessages();
// Builds grsTriggerState in memory from grsMeldung, every Value -1. Texts of any length fit.
void MakeMessageRecordset();
// Takes every trigger's first value, so a state that already holds at start raises nothing.
void InitializeMessageEvents();

// Size in bytes of the file at the path, 64-bit; -1 when there is no such file (also for a
// folder or the empty path).
qint64 GetFileSize(const QString &p_strAusloeser);
// True when the change of a file trigger's value is an event for its action.
bool CheckDateiEvent(int p_nAktionID, qint64 p_OldValue, qint64 p_newValue);

// The general date format of the system: "dd.MM.yyyy HH:mm:ss", at exactly midnight the date alone.
QString GeneralDateText(const QDateTime &when);

// The addresses of the probe triggers, in table order; for one PingRound per walk.
QStringList ProbeTriggerAddresses();
