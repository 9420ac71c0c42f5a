#pragma once

#include <QString>
#include <QVariant>

class QWidget;

// Reads and writes profile files (sections of key=value entries, see ProfileFile.h): texts,
// numbers, dates and on/off switches, and the items of a list as numbered entries.
//
// Files are in the ANSI code page (Windows-1252), so umlauts and files from the Windows
// programs keep their bytes. A name is used as given; the members marked "default profile"
// use the default profile when `aProfile` is empty. Failures of the file itself are not
// reported: a read then gives its default, a write changes nothing. Every member records its
// entry and runs under the error trap.
//
// Texts in the file:
//   number  decimal text ("-7", "42")
//   date    "mm/dd/yyyy" with the locale's date separator for "/" (ProfileValueText.h)
//   switch  "1" for True (-1), "0" for False (0): the negated value
//   list    item i under the key "i+1"
class clsProfileINI
{
public:
    // Not supported: show "Cannot get Text by a key from profiles!" and return "0".
    QString GetProfileTextByKey(qint32 aKeyNo, qint32 aKeyDBID, const QString &aDefault);
    // Not supported: show "Cannot get identifiers from profiles!" and return "0".
    QString GetProfileIdentifier(const QString &aProfile, const QString &aSection, const QString &anEntry,
                                 qint32 aDefault, const QString &aSeparator);

    // Removes the whole section.
    void ClearEntriesList(const QString &aProfile, const QString &aSection);

    // The default profile: empty for a new object.
    void DefaultProfile(const QString &aProfile);
    QString DefaultProfile();

    // Default profile. The entry as "mm/dd/yyyy" when it reads as a date, else unchanged
    // (a QString in the variant); `aDefault` when missing.
    QVariant GetProfileDate(const QString &aProfile, const QString &aSection, const QString &anEntry,
                            const QVariant &aDefault);
    // Default profile. The number at the start of the entry as a double (0 for none).
    QVariant GetProfileNumber(const QString &aProfile, const QString &aSection, const QString &anEntry,
                              const QVariant &aDefault);
    // Default profile. True (-1) or False (0); `aDefault` decides when missing or empty.
    qint16 GetProfileSwitch(const QString &aProfile, const QString &aSection, const QString &anEntry,
                            qint16 aDefault);
    // Default profile. The entry's text.
    QString GetProfileText(const QString &aProfile, const QString &aSection, const QString &anEntry,
                           const QString &aDefault);

    // The entry's text without blanks around it, at most 2047 characters; `aDefault` likewise
    // when missing.
    QString GetStringEntry(const QString &aFileName, const QString &aSection, const QString &anEntry,
                           const QString &aDefault);
    // The entry's number negated, as the nearest 16-bit integer; `aDefault` when missing or empty.
    qint16 GetSwitchEntry(const QString &aFileName, const QString &aSection, const QString &anEntry,
                          qint16 aDefault);

    // Writes the items of a list or combo box (QComboBox, QListWidget, any item view) as entries
    // "1", "2", ...; removes the section first when `fClearSection` is True (Null: False).
    void SetEntriesList(const QString &aProfile, const QString &aSection, QWidget *aControl,
                        const QVariant &fClearSection);

    // Default profile. The value as "mm/dd/yyyy", its negation ("1" / "0"), its text, its decimal
    // text.
    void WriteProfileDate(const QString &aProfile, const QString &aSection, const QString &anEntry,
                          const QVariant &aValue);
    void WriteProfileSwitch(const QString &aProfile, const QString &aSection, const QString &anEntry,
                            qint16 aValue);
    void WriteProfileText(const QString &aProfile, const QString &aSection, const QString &anEntry,
                          const QVariant &aValue);
    void WriteProfileNumber(const QString &aProfile, const QString &aSection, const QString &anEntry,
                            qint32 aValue);

    // Writes the value (a text unchanged, anything else as ProfileValueText::withoutPattern).
    void WriteStringEntry(const QString &aFileName, const QString &aSection, const QString &anEntry,
                          const QVariant &aValue);

private:
    QString profileOrDefault(const QString &aProfile) const;

    QString m_DefaultProfile;
};
