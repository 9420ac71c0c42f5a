/*
 * Turns a filter text into field and value pairs in one left-to-right scan. parseFindString()
 * builds a temporary Parser, whose parse() alternates between term() and keywordAnd(), both moving
 * the shared position m_pos forward. Text that does not fit ends in fail(), which throws, so a
 * caller gets the complete list of terms or none.
 */
#include "FindString.h"

#include "RuntimeError.h"

namespace {

class Parser
{
public:
    explicit Parser(const QString &text) : m_text(text) {}

    QList<FindTerm> parse()
    {
        QList<FindTerm> terms;
        skipBlanks();
        if (atEnd())
            return terms;
        terms.append(term());
        skipBlanks();
        while (!atEnd()) {
            keywordAnd();
            skipBlanks();
            terms.append(term());
            skipBlanks();
        }
        return terms;
    }

private:
    FindTerm term()
    {
        FindTerm t;
        expect(u'[');
        // The name runs to the first closing bracket, so a field name cannot contain one.
        const qsizetype close = m_text.indexOf(u']', m_pos);
        if (close < 0)
            fail();
        t.field = m_text.mid(m_pos, close - m_pos).trimmed();
        if (t.field.isEmpty())
            fail();
        m_pos = close + 1;
        skipBlanks();
        expect(u'=');
        skipBlanks();
        expect(u'\'');
        for (;;) {
            if (atEnd())
                fail();
            const QChar c = m_text.at(m_pos++);
            if (c == u'\'') {
                // Two quotes in a row stand for one quote in the value: 'it''s' yields it's. A
                // quote followed by something else, or by the end of the text, closes the value.
                if (!atEnd() && m_text.at(m_pos) == u'\'') {
                    t.value.append(u'\'');
                    ++m_pos;
                    continue;
                }
                break;
            }
            t.value.append(c);
        }
        return t;
    }

    void keywordAnd()
    {
        // At least one blank separates the previous quote from AND, and AND from the next term.
        if (m_pos == 0 || !m_text.at(m_pos - 1).isSpace())
            fail();
        if (m_text.mid(m_pos, 3).compare(QStringLiteral("AND"), Qt::CaseInsensitive) != 0)
            fail();
        m_pos += 3;
        if (atEnd() || !m_text.at(m_pos).isSpace())
            fail();
    }

    void expect(QChar c)
    {
        if (atEnd() || m_text.at(m_pos) != c)
            fail();
        ++m_pos;
    }

    void skipBlanks()
    {
        while (!atEnd() && m_text.at(m_pos).isSpace())
            ++m_pos;
    }

    bool atEnd() const { return m_pos >= m_text.size(); }

    [[noreturn]] void fail() const
    {
        throw RuntimeError(ErrorNumber::InvalidArgument,
                           QStringLiteral("Malformed find string at position %1: %2")
                               .arg(m_pos + 1)
                               .arg(m_text),
                           QStringLiteral("Recordset.Filter"));
    }

    // A reference, not a copy: the text must outlive the parser, as it does within the one
    // expression in parseFindString().
    const QString &m_text;
    qsizetype m_pos = 0;
};

}

QList<FindTerm> parseFindString(const QString &findString)
{
    return Parser(findString).parse();
}
