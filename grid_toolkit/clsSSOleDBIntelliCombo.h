#pragma once

#include "DataCombo.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>

class KeyHook;
struct KeyAsciiArgs;
struct KeyCodeArgs;

// Type-ahead for one data combo: while the user types, the text is completed to the first
// list entry that begins with it and the completed part is selected. With Insert on, Alt+Ins
// starts insert mode (red, text selected), Enter adds the typed text as a new entry, Escape or
// leaving the combo ends it; Alt+Del removes the shown entry. Save and Load keep the list in a
// text file (ListFile.h). Matching and completion are the shared core of TypeAhead.h.
class clsSSOleDBIntelliCombo : public QObject
{
    Q_OBJECT

public:
    explicit clsSSOleDBIntelliCombo(QObject *parent = nullptr);
    ~clsSSOleDBIntelliCombo() override;

    // Binds the combo (its key and focus events arrive here) and ends insert mode.
    void Combo(DataCombo *I_cboData);
    DataCombo *Combo();
    void Enabled(bool I_blnData);
    bool Enabled();
    // Also sets the combo's tool tip to the insert keys, or "" when off.
    void Insert(bool I_blnInsert);
    bool Insert();
    void IgnoreCase(bool I_blnIgnoreCase);
    bool IgnoreCase();
    // Error number of the last failed Save or Load; a later success leaves it.
    qint32 LastError();
    bool IsInsertActive();
    // False (and LastError set) when the file cannot be written or read; Load leaves the list
    // as it was when the file cannot be read.
    bool Save(const QString &Filename, bool Append = false);
    bool Load(const QString &Filename, bool Append = false);

signals:
    void AfterInsert(const QString &text);
    void Delete(const QString &text);
    void StartInsert();

private:
    void M_cboCombo_KeyDown(KeyCodeArgs *args);
    void M_cboCombo_KeyPress(KeyAsciiArgs *args);
    void M_cboCombo_LostFocus();
    bool SearchOn(const QString &text, int mode);
    // Row of the first entry equal to `text` (exact, case-sensitive), -1 for none.
    int GetIndex(const QString &text) const;
    bool InCombo(const QString &text) const { return GetIndex(text) >= 0; }
    void endInsert();
    void unbind();

    QPointer<DataCombo> M_cboCombo;
    qint32 m_lastError = 0;
    bool m_enabled = true;
    bool m_isInsertActive = false;
    QColor m_savedBackColor;
    bool m_insert = false;
    bool m_ignoreCase = false;
};
