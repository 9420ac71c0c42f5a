/*
 * Edits a profile file as a list of lines, so that lines a change does not touch keep their text
 * and ending. parse decodes the bytes and classify labels each line; sectionsNamed then gives the
 * line ranges that readString searches and apply changes. writeString checks its arguments first,
 * then loads, changes and replaces the file under one lock, while readString takes no lock. Added
 * or rewritten lines go through classify again, so that their kind, name and value agree with
 * their text.
 */
#include "ProfileFile.h"

#include "AnsiCodePage.h"
#include "AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");
constexpr int kLockWaitMs = 5000;

// Only text and eol are written back; kind, name and value are derived from text by classify.
struct Line
{
    enum class Kind { Blank, Comment, Section, Entry, Other };

    QString text; // without its line ending
    QString eol;  // "\r\n", "\n" or empty for a last line without one
    Kind kind = Kind::Other;
    QString name;          // Section: the section's name; Entry: the key
    std::optional<QString> value; // Entry: the value after "=", none for a line without "="
};

struct Document
{
    bool utf8 = false;
    // Stays in force for a new or empty file and for one without any line feed.
    QString newline = QStringLiteral("\r\n");
    QList<Line> lines;
};

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Takes off blanks and tabs only. QString::trimmed would also remove a carriage return or a
// no-break space, which here remain part of the name or value.
QString trimBlanks(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isBlank(text.at(from)))
        ++from;
    while (to > from && isBlank(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}

void classify(Line &line)
{
    const QString trimmed = trimBlanks(line.text);
    // A line can be classified a second time after a change, so what the first pass found must go.
    line.name.clear();
    line.value.reset();
    if (trimmed.isEmpty()) {
        line.kind = Line::Kind::Blank;
    } else if (trimmed.startsWith(u';')) {
        line.kind = Line::Kind::Comment;
    } else if (trimmed.startsWith(u'[')) {
        // The last "]" closes the header: "[a]b]" names the section "a]b", and text behind that
        // bracket is ignored.
        const qsizetype close = trimmed.lastIndexOf(u']');
        if (close < 0) {
            line.kind = Line::Kind::Other; // a broken header opens no section
            return;
        }
        line.kind = Line::Kind::Section;
        line.name = trimBlanks(trimmed.mid(1, close - 1));
    } else {
        line.kind = Line::Kind::Entry;
        const qsizetype eq = trimmed.indexOf(u'=');
        // "key" leaves the value unset while "key=" sets an empty one; readString answers the
        // first with the default and the second with an empty text.
        if (eq < 0) {
            line.name = trimmed;
        } else {
            line.name = trimBlanks(trimmed.left(eq));
            line.value = trimBlanks(trimmed.mid(eq + 1));
        }
    }
}

Document parse(const QByteArray &raw)
{
    Document doc;
    QString text;
    if (raw.startsWith(kUtf8Bom)) {
        doc.utf8 = true;
        text = QString::fromUtf8(raw.mid(kUtf8Bom.size()));
    } else {
        text = AnsiCodePage::decode(raw);
    }
    // The first line's ending is used for lines added later. Existing lines keep their own, so a
    // file with mixed endings stays mixed.
    const qsizetype firstLf = text.indexOf(u'\n');
    if (firstLf >= 0 && (firstLf == 0 || text.at(firstLf - 1) != u'\r'))
        doc.newline = QStringLiteral("\n");

    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype lf = text.indexOf(u'\n', start);
        Line line;
        if (lf < 0) {
            line.text = text.mid(start);
            start = text.size();
        } else {
            // An empty line at the very start has no character before its line feed, so lf > start
            // must be tested first.
            const bool crlf = lf > start && text.at(lf - 1) == u'\r';
            line.text = text.mid(start, lf - start - (crlf ? 1 : 0));
            line.eol = crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
            start = lf + 1;
        }
        classify(line);
        doc.lines.append(line);
    }
    return doc;
}

QByteArray serialize(const Document &doc)
{
    QString text;
    for (const Line &line : doc.lines)
        text += line.text + line.eol;
    return doc.utf8 ? kUtf8Bom + text.toUtf8() : AnsiCodePage::encode(text);
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// [header, end) of each section of that name, in file order.
QList<std::pair<qsizetype, qsizetype>> sectionsNamed(const Document &doc, const QString &section)
{
    QList<std::pair<qsizetype, qsizetype>> found;
    const QString wanted = trimBlanks(section);
    for (qsizetype i = 0; i < doc.lines.size(); ++i) {
        if (doc.lines.at(i).kind != Line::Kind::Section || !sameName(doc.lines.at(i).name, wanted))
            continue;
        qsizetype end = i + 1;
        while (end < doc.lines.size() && doc.lines.at(end).kind != Line::Kind::Section)
            ++end;
        found.append({i, end});
        // The loop's increment then lands on the next header. The lines "[a]", "x=1", "[A]" give
        // the ranges 0 to 2 and 2 to 3 for "a".
        i = end - 1;
    }
    return found;
}

enum class Load { Missing, Loaded, Failed };

Load load(const QString &fileName, Document &doc)
{
    const QFileInfo info(fileName);
    // A missing file leaves doc at its defaults, and writeString builds the new file from them. A
    // folder of that name counts as failed.
    if (!info.exists())
        return Load::Missing;
    if (!info.isFile())
        return Load::Failed;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return Load::Failed;
    const QByteArray raw = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Load::Failed;
    doc = parse(raw);
    return Load::Loaded;
}

bool holdsLineBreakOrNul(const QString &text)
{
    return text.contains(u'\r') || text.contains(u'\n') || text.contains(QChar(0));
}

bool acceptable(const QString &section, const std::optional<QString> &key, const std::optional<QString> &value)
{
    if (holdsLineBreakOrNul(section))
        return false;
    // Such keys would read back as something else: "[x" as a header, ";x" as a comment, "a=b" as
    // the key "a".
    if (key) {
        const QString k = trimBlanks(*key);
        if (k.isEmpty() || holdsLineBreakOrNul(k) || k.contains(u'=') || k.startsWith(u'[') || k.startsWith(u';'))
            return false;
    }
    return !value || !holdsLineBreakOrNul(*value);
}

Line makeLine(const QString &text, const QString &eol)
{
    Line line;
    line.text = text;
    line.eol = eol;
    classify(line);
    return line;
}

// Applies the change; false when the file stays as it is.
bool apply(Document &doc, const QString &section, const std::optional<QString> &key,
           const std::optional<QString> &value)
{
    const auto sections = sectionsNamed(doc, section);
    if (!key) {
        if (sections.isEmpty())
            return false;
        // Goes from the last range to the first, because a removal shifts the lines after it and
        // would make later ranges wrong.
        for (auto it = sections.crbegin(); it != sections.crend(); ++it) {
            qsizetype end = it->second;
            // Comments and blank lines just before the next header belong to that section.
            while (end > it->first + 1 && (doc.lines.at(end - 1).kind == Line::Kind::Comment
                                           || doc.lines.at(end - 1).kind == Line::Kind::Blank))
                --end;
            // Blank lines that followed the last entry go with the section. For "[a]", "x=1", a
            // blank line, ";note", "[b]", end falls from 4 to 2 and then rises to 3, so ";note"
            // and "[b]" stay.
            while (end < doc.lines.size() && doc.lines.at(end).kind == Line::Kind::Blank)
                ++end;
            doc.lines.remove(it->first, end - it->first);
        }
        return true;
    }

    const QString wantedKey = trimBlanks(*key);
    if (!value) {
        bool removed = false;
        for (auto it = sections.crbegin(); it != sections.crend(); ++it) {
            // Counts down so that a removal does not move lines still to be looked at. The header
            // itself is left, even when no entry remains.
            for (qsizetype i = it->second - 1; i > it->first; --i) {
                const Line &line = doc.lines.at(i);
                if (line.kind == Line::Kind::Entry && sameName(line.name, wantedKey)) {
                    doc.lines.remove(i);
                    removed = true;
                }
            }
        }
        return removed;
    }

    if (sections.isEmpty()) {
        if (!doc.lines.isEmpty()) {
            Line &last = doc.lines.last();
            // Without an ending, the old last line and the text added next would run together.
            if (last.eol.isEmpty())
                last.eol = doc.newline;
            if (last.kind != Line::Kind::Blank)
                doc.lines.append(makeLine(QString(), doc.newline));
        }
        doc.lines.append(makeLine(QLatin1Char('[') + trimBlanks(section) + QLatin1Char(']'), doc.newline));
        doc.lines.append(makeLine(wantedKey + QLatin1Char('=') + *value, doc.newline));
        return true;
    }

    const auto [header, end] = sections.first();
    // The new key goes behind the last entry or broken line, so blank lines and comments at the
    // section's end stay below it. In a section without entries it follows the header directly.
    qsizetype lastEntry = header;
    for (qsizetype i = header + 1; i < end; ++i) {
        Line &line = doc.lines[i];
        if (line.kind == Line::Kind::Entry && sameName(line.name, wantedKey)) {
            // Keeps the file's spelling of the key and its line ending, but not the indentation or
            // the blanks around "=".
            line.text = line.name + QLatin1Char('=') + *value;
            classify(line);
            return true;
        }
        if (line.kind == Line::Kind::Entry || line.kind == Line::Kind::Other)
            lastEntry = i;
    }
    Line &before = doc.lines[lastEntry];
    if (before.eol.isEmpty())
        before.eol = doc.newline;
    doc.lines.insert(lastEntry + 1, makeLine(wantedKey + QLatin1Char('=') + *value, doc.newline));
    return true;
}

} // namespace

namespace ProfileFile {

QString readString(const QString &fileName, const QString &section, const QString &key,
                   const QString &defaultValue, int bufferSize)
{
    if (bufferSize < 1)
        return QString();
    QString result;
    bool found = false;
    Document doc;
    if (!fileName.isEmpty() && load(fileName, doc) == Load::Loaded) {
        const auto sections = sectionsNamed(doc, section);
        const QString wantedKey = trimBlanks(key);
        if (!sections.isEmpty()) {
            const auto [header, end] = sections.first();
            for (qsizetype i = header + 1; i < end; ++i) {
                const Line &line = doc.lines.at(i);
                if (line.kind == Line::Kind::Entry && sameName(line.name, wantedKey)) {
                    if (line.value) {
                        result = *line.value;
                        found = true;
                    }
                    // The first key of the name decides: if it has no "=", the default is returned
                    // even when a later line of that name has a value.
                    break;
                }
            }
        }
    }
    if (found) {
        // Takes off a single pair of equal quotes; a lone quote, or two different ones, stay. A
        // default keeps its quotes.
        if (result.size() >= 2 && (result.front() == u'"' || result.front() == u'\'')
            && result.back() == result.front())
            result = result.mid(1, result.size() - 2);
    } else {
        result = defaultValue;
        while (!result.isEmpty() && isBlank(result.back()))
            result.chop(1);
    }
    // The cut comes after the quotes are gone: "abcdef" in quotes with a bufferSize of 5 gives
    // abcd.
    return result.left(bufferSize - 1);
}

bool writeString(const QString &fileName, const QString &section, const std::optional<QString> &key,
                 const std::optional<QString> &value)
{
    // Checked before the lock is asked for, so a refused call touches no file.
    if (fileName.isEmpty() || !acceptable(section, key, value))
        return false;

    return AtomicFile::underLock(
        fileName,
        [&] {
            // Read under the lock, so that the change adds to what the previous writer saved
            // instead of undoing it.
            Document doc;
            const Load loaded = load(fileName, doc);
            if (loaded == Load::Failed)
                return false; // never replace a file whose content we could not read
            if (loaded == Load::Loaded && !QFileInfo(fileName).isWritable())
                return false;
            if (!apply(doc, section, key, value))
                return true; // nothing to remove: the file already is as asked
            return AtomicFile::replace(fileName, serialize(doc));
        },
        kLockWaitMs);
}

} // namespace ProfileFile
