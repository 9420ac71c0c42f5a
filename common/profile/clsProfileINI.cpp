/*
 * Reads and writes typed entries of profile files. The getters and setters for texts, numbers,
 * dates and switches pick the file with profileOrDefault, convert with ProfileValueText and meet
 * in GetStringEntry and WriteStringEntry, which call ProfileFile. ClearEntriesList and
 * SetEntriesList use the profile name as given, without the fallback. The default profile is the
 * only state of the object, so it has to be set before a call with an empty name relies on it.
 * Work runs inside Procedure::run, with results declared outside the lambda so that they can be
 * returned after it.
 */
#include "clsProfileINI.h"

#include "ProfileFile.h"
#include "ProfileValueText.h"
#include "Procedure.h"
#include "RuntimeError.h"
#include "modLibraryBasis.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QComboBox>
#include <QListView>

namespace {

// Size handed to ProfileFile::readString. The text that comes back is at most one character
// shorter, and the limit applies before the blanks are trimmed.
constexpr int kEntryBufferSize = 2048;

// Trim: spaces only, tabs stay.
QString trimSpaces(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text.at(from) == u' ')
        ++from;
    // Stops at from, so a text of blanks only becomes empty instead of getting a negative length.
    // GetSwitchEntry relies on this: such an entry counts as empty and yields its default.
    while (to > from && text.at(to - 1) == u' ')
        --to;
    return text.mid(from, to - from);
}

// "If fClearSection Then": Null and Empty are False, numbers and texts as Booleans.
bool isTrue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return false;
    // "true" in any case and "2" are True, "FALSE" and "0" are False. A text that is neither word
    // nor number, the empty text included, raises a type mismatch.
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
            return false;
        bool ok = false;
        const double number = text.toDouble(&ok);
        if (!ok)
            throw RuntimeError(ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch"));
        return number != 0.0;
    }
    // A bool needs no case of its own, because QVariant converts it to 1 or 0. Types without a
    // conversion to a number raise the mismatch.
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        throw RuntimeError(ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch"));
    return number != 0.0;
}

// The control's "List" as its "ListCount" items.
QStringList listOf(QWidget *aControl)
{
    if (aControl == nullptr)
        throw RuntimeError(ErrorNumber::ObjectNotSet, QStringLiteral("Object variable or With block variable not set"));
    QStringList items;
    // A combo box is not an item view itself, so it is asked for its items directly, before the
    // views.
    if (const auto *combo = qobject_cast<QComboBox *>(aControl)) {
        for (int i = 0; i < combo->count(); ++i)
            items.append(combo->itemText(i));
        return items;
    }
    if (const auto *view = qobject_cast<QAbstractItemView *>(aControl)) {
        // A view without a model gives an empty list, not an error.
        if (const QAbstractItemModel *model = view->model()) {
            // Only rows directly below the view's root are taken; children of those rows are not
            // visited.
            const QModelIndex root = view->rootIndex();
            const auto *listView = qobject_cast<const QListView *>(view);
            // A QListView shows one selectable column of its model, so that column is read to
            // match what the user sees. Other views give their first column.
            const int column = listView != nullptr ? listView->modelColumn() : 0;
            for (int i = 0; i < model->rowCount(root); ++i)
                items.append(model->data(model->index(i, column, root)).toString());
        }
        return items;
    }
    throw RuntimeError(ErrorNumber::NotSupportedByObject, QStringLiteral("Object doesn't support this property or method"));
}

} // namespace

// Only an empty name falls back; a name of blanks is used as it stands. If no default was set
// either, the empty name goes on to ProfileFile.
QString clsProfileINI::profileOrDefault(const QString &aProfile) const
{
    return aProfile.isEmpty() ? m_DefaultProfile : aProfile;
}

QString clsProfileINI::GetProfileTextByKey(qint32 aKeyNo, qint32 aKeyDBID, const QString &aDefault)
{
    Procedure proc("[clsProfileINI] Public Function GetProfileTextByKey(aKeyNo As Long, aKeyDBID As Long, "
                   "ByRef aDefault As String) As String",
                   {{"aDefault", aDefault}, {"aKeyDBID", aKeyDBID}, {"aKeyNo", aKeyNo}});
    QString result;
    proc.run([&] {
        // The arguments serve only the recorded entry: aDefault is not what the caller gets back.
        // The message has no colon, so with an error pending all of it becomes the procedure name
        // in the dialog.
        ShowErrorMessage(QStringLiteral("Cannot get Text by a key from profiles!"));
        result = QStringLiteral("0");
    });
    return result;
}

QString clsProfileINI::GetProfileIdentifier(const QString &aProfile, const QString &aSection, const QString &anEntry,
                                            qint32 aDefault, const QString &aSeparator)
{
    Procedure proc("[clsProfileINI] Public Function GetProfileIdentifier(ByVal aProfile As String, ByVal aSection "
                   "As String, ByVal anEntry As String, aDefault As Long, ByRef aSeparator As String) As String",
                   {{"aSeparator", aSeparator},
                    {"aDefault", aDefault},
                    {"anEntry", anEntry},
                    {"aSection", aSection},
                    {"aProfile", aProfile}});
    QString result;
    proc.run([&] {
        ShowErrorMessage(QStringLiteral("Cannot get identifiers from profiles!"));
        result = QStringLiteral("0");
    });
    return result;
}

void clsProfileINI::ClearEntriesList(const QString &aProfile, const QString &aSection)
{
    Procedure proc("[clsProfileINI] Public Sub ClearEntriesList(ByVal aProfile As String, ByVal aSection As String)",
                   {{"aSection", aSection}, {"aProfile", aProfile}});
    // Leaving out both entry and value addresses the section as a whole. An empty aProfile is not
    // replaced by the default profile here.
    proc.run([&] { ProfileFile::writeString(aProfile, aSection, std::nullopt, std::nullopt); });
}

void clsProfileINI::DefaultProfile(const QString &aProfile)
{
    Procedure proc("[clsProfileINI] Public Property Let DefaultProfile(ByRef aProfile As String)",
                   {{"aProfile", aProfile}});
    proc.run([&] { m_DefaultProfile = aProfile; });
}

QString clsProfileINI::DefaultProfile()
{
    Procedure proc("[clsProfileINI] Public Property Get DefaultProfile() As String");
    QString result;
    proc.run([&] { result = m_DefaultProfile; });
    return result;
}

QVariant clsProfileINI::GetProfileDate(const QString &aProfile, const QString &aSection, const QString &anEntry,
                                       const QVariant &aDefault)
{
    Procedure proc("[clsProfileINI] Public Function GetProfileDate(ByVal aProfile As String, ByVal aSection As "
                   "String, ByVal anEntry As String, aDefault As Variant) As Variant",
                   {{"aDefault", aDefault}, {"anEntry", anEntry}, {"aSection", aSection}, {"aProfile", aProfile}});
    QVariant result;
    proc.run([&] {
        // The default travels as text, just like an entry. With "/" as separator, a QDate default
        // of 2024-03-04 becomes "2024-03-04" and asDate turns it into "03/04/2024". A numeric
        // default such as 2 arrives as the text "2" and is returned as that, not as a day count.
        const QString text = GetStringEntry(profileOrDefault(aProfile), aSection, anEntry,
                                            ProfileValueText::withoutPattern(aDefault));
        result = ProfileValueText::asDate(text);
    });
    return result;
}

QVariant clsProfileINI::GetProfileNumber(const QString &aProfile, const QString &aSection, const QString &anEntry,
                                         const QVariant &aDefault)
{
    Procedure proc("[clsProfileINI] Public Function GetProfileNumber(ByVal aProfile As String, ByVal aSection As "
                   "String, ByVal anEntry As String, aDefault As Variant) As Variant",
                   {{"aDefault", aDefault}, {"anEntry", anEntry}, {"aSection", aSection}, {"aProfile", aProfile}});
    QVariant result;
    proc.run([&] {
        // The default is turned into text and parsed again, so the result is a double in either
        // case: 2.5 goes through "2.5" and returns as 2.5. A default without a leading number,
        // such as Null or True, gives 0.
        const QString text = GetStringEntry(profileOrDefault(aProfile), aSection, anEntry,
                                            ProfileValueText::withoutPattern(aDefault));
        result = ProfileValueText::val(text);
    });
    return result;
}

qint16 clsProfileINI::GetProfileSwitch(const QString &aProfile, const QString &aSection, const QString &anEntry,
                                       qint16 aDefault)
{
    Procedure proc("[clsProfileINI] Public Function GetProfileSwitch(ByVal aProfile As String, ByVal aSection As "
                   "String, ByVal anEntry As String, aDefault As Integer) As Integer",
                   {{"aDefault", aDefault}, {"anEntry", anEntry}, {"aSection", aSection}, {"aProfile", aProfile}});
    qint16 result = 0;
    // Reduces whatever GetSwitchEntry returns to the two Boolean values: an entry "5" arrives as
    // -5 and becomes -1. A nonzero default, such as 1, likewise ends as -1.
    proc.run([&] { result = GetSwitchEntry(profileOrDefault(aProfile), aSection, anEntry, aDefault) != 0 ? -1 : 0; });
    return result;
}

QString clsProfileINI::GetProfileText(const QString &aProfile, const QString &aSection, const QString &anEntry,
                                      const QString &aDefault)
{
    Procedure proc("[clsProfileINI] Public Function GetProfileText(ByVal aProfile As String, ByVal aSection As "
                   "String, ByVal anEntry As String, ByVal aDefault As String) As String",
                   {{"aDefault", aDefault}, {"anEntry", anEntry}, {"aSection", aSection}, {"aProfile", aProfile}});
    QString result;
    proc.run([&] { result = GetStringEntry(profileOrDefault(aProfile), aSection, anEntry, aDefault); });
    return result;
}

// The typed getters all read through here, so trimming and the length limit hold for them too. The
// file name is used as given; the fallback to the default profile is left to the callers.
QString clsProfileINI::GetStringEntry(const QString &aFileName, const QString &aSection, const QString &anEntry,
                                      const QString &aDefault)
{
    Procedure proc("[clsProfileINI] Public Function GetStringEntry(ByVal aFileName As String, ByVal aSection As "
                   "String, ByVal anEntry As String, ByVal aDefault As String) As String",
                   {{"aDefault", aDefault}, {"anEntry", anEntry}, {"aSection", aSection}, {"aFileName", aFileName}});
    QString result;
    proc.run([&] {
        result = trimSpaces(ProfileFile::readString(aFileName, aSection, anEntry, aDefault, kEntryBufferSize));
    });
    return result;
}

qint16 clsProfileINI::GetSwitchEntry(const QString &aFileName, const QString &aSection, const QString &anEntry,
                                     qint16 aDefault)
{
    Procedure proc("[clsProfileINI] Public Function GetSwitchEntry(ByVal aFileName As String, ByVal aSection As "
                   "String, ByVal anEntry As String, ByRef aDefault As Integer) As Integer",
                   {{"aDefault", aDefault}, {"anEntry", anEntry}, {"aSection", aSection}, {"aFileName", aFileName}});
    qint16 result = 0;
    proc.run([&] {
        // Reads with an empty default in order to recognise a missing entry. Passing aDefault down
        // as text would send it through the negation below and flip its sign.
        const QString text = GetStringEntry(aFileName, aSection, anEntry, QString());
        // "1" gives -1 and "0" gives 0. A text without a number, such as "yes", also gives 0 and
        // not the default, because it is not empty. "40000" is limited to -32768.
        result = text.isEmpty() ? aDefault : ProfileValueText::nearestInt16(-ProfileValueText::val(text));
    });
    return result;
}

void clsProfileINI::SetEntriesList(const QString &aProfile, const QString &aSection, QWidget *aControl,
                                   const QVariant &fClearSection)
{
    Procedure proc("[clsProfileINI] Public Sub SetEntriesList(ByVal aProfile As String, ByVal aSection As String, "
                   "ByRef aControl As Object, fClearSection As Variant)",
                   {{"fClearSection", fClearSection},
                    CallParam::object("aControl"),
                    {"aSection", aSection},
                    {"aProfile", aProfile}});
    proc.run([&] {
        // Without clearing, entries of a longer earlier list remain: writing three items over five
        // leaves the keys "4" and "5" in place. The flag is evaluated first, so one that is no
        // Boolean raises its error before the file is touched.
        if (isTrue(fClearSection))
            ProfileFile::writeString(aProfile, aSection, std::nullopt, std::nullopt);
        const QStringList items = listOf(aControl);
        // Keys count from 1 while the list counts from 0, so the first item goes to "1". Each item
        // is a separate WriteStringEntry call with its own recorded entry, and an empty list
        // writes nothing.
        for (qsizetype i = 0; i < items.size(); ++i)
            WriteStringEntry(aProfile, aSection, QString::number(i + 1), items.at(i));
    });
}

void clsProfileINI::WriteProfileDate(const QString &aProfile, const QString &aSection, const QString &anEntry,
                                     const QVariant &aValue)
{
    Procedure proc("[clsProfileINI] Public Sub WriteProfileDate(ByVal aProfile As String, ByVal aSection As "
                   "String, ByVal anEntry As String, aValue As Variant)",
                   {{"aValue", aValue}, {"anEntry", anEntry}, {"aSection", aSection}, {"aProfile", aProfile}});
    proc.run([&] {
        // asDate has already produced text, which WriteStringEntry passes on unchanged. The
        // separator is that of the locale at the time of writing: "03.04.2024" read later under a
        // locale with "/" matches no format, and GetProfileDate returns it as it is.
        WriteStringEntry(profileOrDefault(aProfile), aSection, anEntry, ProfileValueText::asDate(aValue));
    });
}

void clsProfileINI::WriteProfileSwitch(const QString &aProfile, const QString &aSection, const QString &anEntry,
                                       qint16 aValue)
{
    Procedure proc("[clsProfileINI] Public Sub WriteProfileSwitch(ByVal aProfile As String, ByVal aSection As "
                   "String, ByVal anEntry As String, aValue As Integer)",
                   {{"aValue", aValue}, {"anEntry", anEntry}, {"aSection", aSection}, {"aProfile", aProfile}});
    proc.run([&] {
        // Negating as qint32 leaves room for the lowest value: -32768 becomes "32768", which
        // GetSwitchEntry turns back into -32768. Values other than -1 and 0 are written too, but
        // GetProfileSwitch reads them as -1.
        WriteStringEntry(profileOrDefault(aProfile), aSection, anEntry, QString::number(-qint32(aValue)));
    });
}

void clsProfileINI::WriteProfileText(const QString &aProfile, const QString &aSection, const QString &anEntry,
                                     const QVariant &aValue)
{
    Procedure proc("[clsProfileINI] Public Sub WriteProfileText(ByVal aProfile As String, ByVal aSection As "
                   "String, ByVal anEntry As String, aValue As Variant)",
                   {{"aValue", aValue}, {"anEntry", anEntry}, {"aSection", aSection}, {"aProfile", aProfile}});
    // The variant goes down unconverted, so a date is stored as "yyyy-MM-dd" here, not in the
    // pattern of WriteProfileDate. GetProfileDate can read both.
    proc.run([&] { WriteStringEntry(profileOrDefault(aProfile), aSection, anEntry, aValue); });
}

void clsProfileINI::WriteProfileNumber(const QString &aProfile, const QString &aSection, const QString &anEntry,
                                       qint32 aValue)
{
    Procedure proc("[clsProfileINI] Public Sub WriteProfileNumber(ByVal aProfile As String, ByVal aSection As "
                   "String, ByVal anEntry As String, aValue As Long)",
                   {{"aValue", aValue}, {"anEntry", anEntry}, {"aSection", aSection}, {"aProfile", aProfile}});
    // Each qint32 fits exactly into a double, so GetProfileNumber returns the same number.
    proc.run([&] { WriteStringEntry(profileOrDefault(aProfile), aSection, anEntry, QString::number(aValue)); });
}

void clsProfileINI::WriteStringEntry(const QString &aFileName, const QString &aSection, const QString &anEntry,
                                     const QVariant &aValue)
{
    Procedure proc("[clsProfileINI] Public Sub WriteStringEntry(ByVal aFileName As String, ByVal aSection As "
                   "String, ByVal anEntry As String, aValue As Variant)",
                   {{"aValue", aValue}, {"anEntry", anEntry}, {"aSection", aSection}, {"aFileName", aFileName}});
    proc.run([&] {
        // The conversion happens before the call, so a value without a text raises its error and
        // nothing is written. Null becomes an empty text, not std::nullopt, and so is passed as a
        // value to write. Blanks around a text are handed to the file, but GetStringEntry trims
        // them on reading: " a " comes back as "a".
        ProfileFile::writeString(aFileName, aSection, anEntry, ProfileValueText::withoutPattern(aValue));
    });
}
