#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// ICMP echo probes of the trigger checks: one request with the caller's data and a 500 ms time-out.

// The reply record a caller keeps per call and hands to every Ping of that call. Only Status is
// read; the layout is that of the classic echo-reply record.
struct ICMP_ECHO_REPLY
{
    quint32 Address = 0;       // the probed address, host byte order
    quint32 Status = 0;        // 0 answered, 11010 timed out
    quint32 RoundTripTime = 0; // not measured
    quint16 DataSize = 0;
    quint16 Reserved = 0;
    quint32 Data = 0;
    quint8 Ttl = 0;
    quint8 Tos = 0;
    quint8 Flags = 0;
    quint8 OptionsSize = 0;
    quint32 OptionsData = 0;
    char DataArea[250] = {};
};

// 0 when an echo reply came back; -1 when the address does not parse (host names, the empty
// text, 255.255.255.255) or this process can open no ICMP socket; otherwise the non-zero
// status of the probe (11010: timed out). An error left through the error dialog counts as
// not answering (-1), never as an answer.
long Ping(const QString &sAddress, const QString &sDataToSend, ICMP_ECHO_REPLY &ECHO);

// The socket layer needs no start-up here: always True.
bool SocketsInitialize();
// Nothing to stop; kept so every probe is bracketed as the trigger checks expect.
void SocketsCleanup();

// Probes every address of a round at once when it is made (one shared wait instead of one
// time-out per silent host). While it lives, each Ping of one of its addresses with the same data
// takes the next result the round holds for that address instead of probing again; any other
// Ping probes on its own. Rounds nest; the newest one answers.
class PingRound
{
public:
    PingRound(const QStringList &addresses, const QString &sDataToSend);
    ~PingRound();
    PingRound(const PingRound &) = delete;
    PingRound &operator=(const PingRound &) = delete;

    // The next result for `address`, or false when the round holds none for it.
    bool take(const QString &address, const QString &dataToSend, long &result);

    static PingRound *active();

private:
    QString m_data;
    QHash<QString, QList<long>> m_results; // per address text, in probe order
    PingRound *m_previous;
};
