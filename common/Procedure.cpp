/*
 * Records procedure entries on the ErrPtnr call stack and turns a caught exception into the error
 * dialog's answer. The constructor only stores and records the entry text; the object and
 * procedure names are parsed from it when first asked for, usually by trap().
 */
#include "Procedure.h"

#include "ErrPtnr.h"
#include "PendingError.h"

#include <QRegularExpression>

#include <cstdlib>
#include <exception>

CallParam CallParam::object(const char *name)
{
    return CallParam(name, QStringLiteral("[TYPE]"));
}

CallParam CallParam::secret(const char *name)
{
    return CallParam(name, QStringLiteral("[SECRET]"));
}

Procedure::Procedure(const char *entryText, std::initializer_list<CallParam> params)
    : m_entryText(QString::fromUtf8(entryText))
{
    ErrPtnr::CallStack(m_entryText);
    for (const CallParam &p : params)
        ErrPtnr::CallStackParam(p.name(), p.value());
}

// Marking the names as resolved keeps resolveNames() from overwriting them later.
Procedure &Procedure::trapAs(const QString &object, const QString &procedure)
{
    m_object = object;
    m_procedure = procedure;
    m_namesResolved = true;
    return *this;
}

void Procedure::resolveNames() const
{
    if (m_namesResolved)
        return;
    std::tie(m_object, m_procedure) = namesFromEntryText(m_entryText);
    m_namesResolved = true;
}

// "[SVMain] Private Sub Form_Load()" gives {"SVMain", "Form_Load"}. The search starts behind the
// bracket and takes the first identifier before a "(".
std::pair<QString, QString> Procedure::namesFromEntryText(const QString &entryText)
{
    static const QRegularExpression object(QStringLiteral("^\\s*\\[([^\\]]*)\\]"));
    static const QRegularExpression name(QStringLiteral("([A-Za-z_][A-Za-z0-9_]*)\\s*\\("));
    static const QRegularExpression property(QStringLiteral("\\bProperty\\s+(Get|Let|Set)\\b"),
                                             QRegularExpression::CaseInsensitiveOption);

    const QRegularExpressionMatch o = object.match(entryText);
    const QString objectName = o.hasMatch() ? o.captured(1) : QString();
    const qsizetype declarationStart = o.hasMatch() ? o.capturedEnd(0) : 0;

    QString procedureName;
    const QRegularExpressionMatch n = name.match(entryText, declarationStart);
    if (n.hasMatch()) {
        procedureName = n.captured(1);
    } else {
        // Without a parenthesis the last word of the declaration serves as the name.
        const QStringList words = entryText.mid(declarationStart).split(u' ', Qt::SkipEmptyParts);
        procedureName = words.isEmpty() ? QString() : words.last();
    }
    const QRegularExpressionMatch p = property.match(entryText, declarationStart);
    if (p.hasMatch())
        procedureName += QStringLiteral(" [") + p.captured(1).toUpper() + u']';
    return {objectName, procedureName};
}

// Call it only inside a catch block, where current_exception() is set. The Scope must outlive
// OnError(), which runs while the error is pending. Being noexcept, it terminates the program if
// OnError() throws.
qint16 Procedure::trap() noexcept
{
    const PendingError::Scope pending(PendingError::fromException(std::current_exception()));
    const qint16 answer = ErrPtnr::OnError(objectName(), procedureName(), 255);
    if (answer == ExitApplication)
        endProgramNow();
    return answer;
}

void endProgramNow()
{
    std::_Exit(EXIT_FAILURE);
}
