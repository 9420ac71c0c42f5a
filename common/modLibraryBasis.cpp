/*
 * Shows messages and errors to the user and replaces text inside strings. ShowErrorMessage chooses
 * between a plain message box and the error dialog by whether an error is pending, so a handler
 * has to make its error pending first, as SQLExecute does. ReplaceInvalidCharsInURL runs
 * StringReplaceAll once per table row over the same string, so each row works on the result of the
 * rows before it.
 */
#include "modLibraryBasis.h"

#include "ErrPtnr.h"
#include "ModalSeam.h"
#include "PendingError.h"
#include "Procedure.h"

void ShowErrorMessage(const QString &message)
{
    if (!PendingError::isPending()) {
        ModalSeam::msgBox(message, MsgBoxStyle::Critical | MsgBoxStyle::OKOnly);
        return;
    }
    const qsizetype colon = message.indexOf(u':');
    // A message without a colon, or with one as its first character, is passed on whole rather
    // than as an empty name.
    const QString procedure = colon <= 0 ? message : message.left(colon);
    if (ErrPtnr::OnError(QString(), procedure, 255) == Procedure::ExitApplication)
        endProgramNow();
}

bool StringReplaceAll(QString &aString, const QString &aStringToBeReplaced, const QString &aStringReplacement)
{
    Procedure proc("[modLibraryBasis] Function StringReplaceAll(aString As String, ByVal aStringToBeReplaced As "
                   "String, ByVal aStringReplacement As String) As Boolean",
                   {{"aStringReplacement", aStringReplacement},
                    {"aStringToBeReplaced", aStringToBeReplaced},
                    {"aString", aString}});
    bool result = false;
    proc.run([&] {
        // An empty search text would match at every start position, and the loop below would not
        // end.
        if (aStringToBeReplaced.isEmpty())
            return;
        qsizetype start = 0;
        for (;;) {
            const qsizetype p = aString.indexOf(aStringToBeReplaced, start, Qt::CaseSensitive);
            if (p < 0)
                return;
            aString = aString.left(p) + aStringReplacement + aString.mid(p + aStringToBeReplaced.size());
            // Goes on behind the inserted text. Replacing "a" by "aa" turns "aba" into "aaba" and
            // then "aabaa"; a search from p would find the new "a" again and again.
            start = p + aStringReplacement.size();
            result = true;
        }
    });
    return result;
}

QString ReplaceInvalidCharsInURL(const QString &IO_strURL)
{
    Procedure proc("[modLibraryBasis] Function ReplaceInvalidCharsInURL(IO_strURL As String) As string",
                   {{"I_strURL", IO_strURL}});
    QString result;
    proc.run([&] {
        // "%" first, so the codes of later steps stay; "+" before the blank, so its "+" stays.
        static const std::pair<const char16_t *, const char16_t *> table[] = {
            {u"%", u"%45"}, {u"&", u"%46"}, {u"?", u"%5F"},        {u"'", u"%27"},
            {u"+", u"%4B"}, {u" ", u"+"},   {u"\r\n", u"%OD%OA"},
        };
        QString url = IO_strURL;
        // Row by row, "a+b c%" becomes "a+b c%45", then "a%4Bb c%45", then "a%4Bb+c%45".
        for (const auto &[text, code] : table)
            StringReplaceAll(url, QString::fromUtf16(text), QString::fromUtf16(code));
        result = url;
    });
    return result;
}
