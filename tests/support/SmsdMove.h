#pragma once

#include <QByteArray>
#include <QString>

// smsd's modem process moving a message it is done with from its checked folder on to Sent or
// Failed, in smsd 3.1's steps, so that a test can hold it between any two:
//   1. it creates "<to>/<name>.LOCK";
//   2. it opens "<to>/<name>" with O_TRUNC (the file is there, empty);
//   3. it writes the file: its headers (Sent:, Message_id: ...) before the checked file's
//      content (played here in two halves, to show a file half written);
//   4. it closes it and removes its lock;
//   5. it unlinks "checked/<name>".
class SmsdMove
{
public:
    enum Step { NotBegun, Locked, Opened, HalfWritten, Written, Unlocked, Done };

    SmsdMove(const QString &checked, const QString &to, const QString &name, const QByteArray &addedHeaders);
    ~SmsdMove();
    SmsdMove(const SmsdMove &) = delete;
    SmsdMove &operator=(const SmsdMove &) = delete;

    // Goes on step by step up to `step`; false when a step failed.
    bool to(Step step);
    bool whole() { return to(Done); }

private:
    bool next();

    QString m_checked;
    QString m_to;
    QString m_name;
    QByteArray m_content;
    Step m_step = NotBegun;
    bool m_failed = false;
    int m_fd = -1;
};
