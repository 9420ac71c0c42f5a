/*
 * Turns an editor's change sets into an EditorSave: each kind of change becomes a phase that pairs
 * one SQL statement with a function giving the bound values for one record. No statement is
 * executed here; the caller runs the returned object on its own connection. Values bind by
 * position, so the order in messValues and staffValues has to match the column lists of the
 * statements that use them. passSave differs in that it reads through its records once beforehand
 * to prepare the hashes its phase looks up.
 */
#include "EditorStatements.h"

#include "PasswordHash.h"

#include <QHash>

namespace EditorStatements {

namespace {

QVariantList messValues(const Recordset &r)
{
    // The order is that of the columns in both Meldung statements of messSave:
    // MeldungsKennzeichen, Meldung, QuelleID, Ausloeser, AktionID, SMS. A new column has to be
    // added here and in both statements at the same position.
    return {recordWholeNumber(r, QStringLiteral("No")), recordText(r, QStringLiteral("Text")),
            recordWholeNumber(r, QStringLiteral("QuelleID")), recordText(r, QStringLiteral("Auslöser")),
            recordWholeNumber(r, QStringLiteral("AktionID")), recordFlag(r, QStringLiteral("SMS"))};
}

qint64 colourOf(const Recordset &r)
{
    // A cell of blanks counts as empty and gives 1, "7" gives 7, and a text such as "red" raises
    // the type mismatch of recordWholeNumber.
    return recordText(r, QStringLiteral("ColBed")).trimmed().isEmpty() ? 1 : recordWholeNumber(r, QStringLiteral("ColBed"));
}

QVariantList staffValues(const Recordset &r)
{
    QVariantList values;
    // lfdNr goes in as text, unlike the message number, which has to be a whole number.
    for (const char *field : {"lfdNr", "Vorname", "Name", "Strasse", "PLZ", "Ort", "fon", "SMS_Anbieter"})
        values.append(recordText(r, QString::fromLatin1(field)));
    // These four follow the eight texts and complete the twelve placeholders of the INSERT in
    // staffSave.
    values << colourOf(r) << recordFlag(r, QStringLiteral("SMSAktiv")) << recordText(r, QStringLiteral("EMailAdresse"))
           << recordFlag(r, QStringLiteral("EMailAktiv"));
    return values;
}

}

EditorSave messSave(Recordset deleted, Recordset changed, Recordset inserted)
{
    EditorSave save;
    // Deletes run first, so a number freed by a deleted row can be taken by a changed or new row
    // in the same save.
    save.addPhase(
        std::move(deleted), QStringLiteral("DELETE FROM Meldung WHERE MeldungsKennzeichen = ?"),
        [](const Recordset &r) { return QVariantList{recordWholeNumber(r, QStringLiteral("ID"))}; },
        QStringLiteral("Löschen des Satzes fehlgeschlagen! Meldungskennzeichen = "), QStringLiteral("No"));
    // The last placeholder takes the loaded key: a row loaded as 5 and edited to 8 binds 8 first
    // and 5 last. The failure text names the number from No, here 8.
    save.addPhase(
        std::move(changed),
        QStringLiteral("UPDATE Meldung SET MeldungsKennzeichen = ?, Meldung = ?, QuelleID = ?, Ausloeser = ?, "
                       "AktionID = ?, SMS = ? WHERE MeldungsKennzeichen = ?"),
        [](const Recordset &r) { return messValues(r) << recordWholeNumber(r, QStringLiteral("ID")); },
        QStringLiteral("Ändern des Satzes fehlgeschlagen! Meldungskennzeichen = "), QStringLiteral("No"));
    save.addPhase(
        std::move(inserted),
        QStringLiteral("INSERT INTO Meldung (MeldungsKennzeichen, Meldung, QuelleID, Ausloeser, AktionID, SMS) "
                       "VALUES (?, ?, ?, ?, ?, ?)"),
        [](const Recordset &r) { return messValues(r); },
        QStringLiteral("Anhängen des Satzes fehlgeschlagen! Meldungskennzeichen = "), QStringLiteral("No"));
    return save;
}

EditorSave staffSave(Recordset deleted, Recordset changed, Recordset inserted)
{
    EditorSave save;
    save.addPhase(
        std::move(deleted), QStringLiteral("DELETE FROM Personal WHERE lfdNr = ?"),
        [](const Recordset &r) { return QVariantList{recordText(r, QStringLiteral("ID"))}; },
        QStringLiteral("Löschen des Satzes fehlgeschlagen! Pers.Nr. = "), QStringLiteral("lfdNr"));
    // Thirteen placeholders: the twelve of staffValues, then the loaded key for the WHERE.
    save.addPhase(
        std::move(changed),
        QStringLiteral("UPDATE Personal SET lfdNr = ?, Vorname = ?, Name = ?, Strasse = ?, PLZ = ?, Ort = ?, fon = ?, "
                       "SMS_Anbieter = ?, ColBed = ?, SMSAktiv = ?, EMailAdresse = ?, EMailAktiv = ? WHERE lfdNr = ?"),
        [](const Recordset &r) { return staffValues(r) << recordText(r, QStringLiteral("ID")); },
        QStringLiteral("Ändern des Satzes fehlgeschlagen! Pers.Nr. = "), QStringLiteral("lfdNr"));
    save.addPhase(
        std::move(inserted),
        QStringLiteral("INSERT INTO Personal (lfdNr, Vorname, Name, Strasse, PLZ, Ort, fon, SMS_Anbieter, ColBed, "
                       "SMSAktiv, EMailAdresse, EMailAktiv) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        [](const Recordset &r) { return staffValues(r); },
        QStringLiteral("Anhängen des Satzes fehlgeschlagen! Pers.Nr. = "), QStringLiteral("lfdNr"));
    return save;
}

EditorSave passSave(Recordset changed, const QString &mask)
{
    QHash<QString, QString> hashes; // by No
    if (changed.isOpen() && changed.recordCount() > 0) {
        // A filter left on the change set would hide rows from the loop, and their new passwords
        // would count as unchanged.
        changed.clearFilter();
        for (changed.moveFirst(); !changed.isEOF(); changed.moveNext()) {
            const QString password = recordText(changed, QStringLiteral("PassWord"));
            if (!password.isEmpty() && password != mask)
                hashes.insert(recordText(changed, QStringLiteral("No")), PasswordHash::hash(password));
        }
    }
    EditorSave save;
    // The records are moved only now, after the loop above has read them. The function keeps its
    // own copy of the hashes because it is called after passSave has returned.
    save.addPhase(
        std::move(changed), QStringLiteral("UPDATE _PassWord SET LoginWord = ? WHERE lfdNr = ?"),
        [hashes](const Recordset &r) -> std::optional<QVariantList> {
            const QString no = recordText(r, QStringLiteral("No"));
            const auto hash = hashes.constFind(no);
            if (hash == hashes.constEnd())
                return std::nullopt; // the mask or an empty cell: the stored password stays
            // The look-up above uses No as text, but the statement binds it as a whole number.
            return QVariantList{*hash, recordWholeNumber(r, QStringLiteral("No"))};
        },
        QStringLiteral("Ändern des Paßworts fehlgeschlagen! Menü = "), QStringLiteral("Menue"));
    return save;
}

}
