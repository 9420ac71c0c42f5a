#pragma once

#include <QString>

// smsd's main process taking one file from its outgoing folder into its checked folder, in the
// steps smsd 3.1 takes (as strace shows them), so that a test can hold it between any two:
//   1. it looks for "outgoing/<name>.LOCK": a file another program locked is skipped;
//   2. it reads the file (and waits until its size is stable);
//   3. it creates "checked/<name>.LOCK" exclusively;
//   4. it opens "outgoing/<name>" (an open that finds nothing removes its lock in checked, and the
//      file is done with) and copies it to "checked/<name>" through that descriptor;
//   5. it unlinks "outgoing/<name>" (gone already is no matter: it has its copy), then its lock.
class SmsdTake
{
public:
    enum Step { NotBegun, LookedForLock, Read, LockedChecked, Opened, Copied, Done };

    SmsdTake(const QString &outgoing, const QString &checked, const QString &name);
    ~SmsdTake();
    SmsdTake(const SmsdTake &) = delete;
    SmsdTake &operator=(const SmsdTake &) = delete;

    // Goes on step by step up to `step`; false once smsd gave the file up (locked by another
    // program, gone, or its lock in checked taken), which ends the take.
    bool to(Step step);
    bool whole() { return to(Done); }
    Step step() const { return m_step; }

private:
    bool next();

    QString m_outgoing;
    QString m_checked;
    QString m_name;
    Step m_step = NotBegun;
    bool m_gaveUp = false;
    int m_fd = -1; // "outgoing/<name>" from step 4's open to the copy
};
