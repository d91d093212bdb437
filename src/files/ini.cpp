/*
 * Reads and writes the INI text of the settings files through an ordered list of sections, each an
 * ordered list of tag/value items kept exactly as written. Put calls append, so a tag put twice
 * stands twice; ToBytes and WriteToFile write in that order, and FromBytes or Load replace the
 * whole content. Lookups match names trimmed and case-insensitively and take the first match,
 * which is why RepeatedNames reports the later duplicates. Strings go through EscapeIniString on
 * the way in and Unquote then UnescapeIniString on the way out; long ones are split into numbered
 * " Line" items that RawString joins again.
 */
#include "files/ini.h"

#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>
#include <cerrno>
#include <cstring>

namespace {

// Names match trimmed and case-insensitively: " power " finds "POWER".
bool SameName(const QString& a, const QString& b) {
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// The text between the quotes of a quoted value (escapes kept); an unquoted value as
// it stands; a missing closing quote takes the rest of the line.
QString Unquote(const QString& value) {
    if (!value.startsWith('"')) return value;
    // A backslash skips the next character, so an escaped quote does not end the value; text after
    // the closing quote is dropped.
    for (qsizetype i = 1; i < value.size(); ++i) {
        if (value[i] == '\\') {
            ++i;
        } else if (value[i] == '"') {
            return value.mid(1, i - 1);
        }
    }
    return value.mid(1);
}

bool IsDecimalInteger(const QString& text) {
    // At most 18 digits keeps every accepted text inside the range of long long, so toLongLong
    // cannot overflow; a lone "-" or an empty text has no digits. Example: "-42" checks only "42",
    // while "+5" fails.
    const qsizetype digits = text.size() - (text.startsWith('-') ? 1 : 0);
    if (digits < 1 || digits > 18) return false;
    for (qsizetype i = text.size() - digits; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

QString LineTag(const QString& tag, int n) {
    // "POWER" and 3 give "POWER Line0003"; the number is padded with zeros to four digits.
    return QString("%1 Line%2").arg(tag.trimmed()).arg(n, 4, 10, QChar('0'));
}

QString Decode(const QByteArray& bytes) {
    // Files are written in UTF-8; older files in a single-byte code page still read.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    // A single invalid UTF-8 sequence anywhere makes the whole file read as Latin-1, where each
    // byte becomes one character.
    if (!utf8.hasError()) return text;
    return QString::fromLatin1(bytes);
}

int HexDigit(QChar c) {
    if (c >= '0' && c <= '9') return c.unicode() - '0';
    if (c >= 'a' && c <= 'f') return c.unicode() - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c.unicode() - 'A' + 10;
    return -1;
}

}  // namespace

QString EscapeIniString(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                // Other control characters become \x with two lowercase hexadecimal digits, e.g.
                // character 1 as \x01; characters from 0x80 up stay as they are and reach the file
                // as UTF-8 through ToBytes.
                if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                    out += QString("\\x%1").arg(c.unicode(), 2, 16, QChar('0'));
                else
                    out += c;
        }
    }
    return out;
}

QString UnescapeIniString(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != '\\' || i + 1 >= text.size()) {
            out += c;  // a dangling backslash stays as it is
            continue;
        }
        const QChar e = text[++i];
        switch (e.unicode()) {
            case 't':
                out += '\t';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 'x': {
                // Exactly two hexadecimal digits, or the sequence stays as it is.
                const int high = i + 2 < text.size() ? HexDigit(text[i + 1]) : -1;
                const int low = high >= 0 ? HexDigit(text[i + 2]) : -1;
                if (low >= 0) {
                    out += QChar(high * 16 + low);
                    i += 2;
                } else {
                    out += "\\x";
                }
                break;
            }
            default:
                out += e;  // \" and \\ and anything unknown: the character itself
        }
    }
    return out;
}

IniText NewSettingsFile(const QString& fileType) {
    IniText ini;
    // GENERAL INFO is created first, so it is the first section of every new file.
    ini.PutString(GENERAL_INFO, FILE_TYPE_TAG, fileType);
    ini.PutString(GENERAL_INFO, SCOPE_VERSION_TAG, SCOPE_VERSION);
    return ini;
}

QStringList HeaderProblems(const IniText& ini, const QString& fileType, const QString& typeProblem) {
    QStringList problems;
    // A missing FILE TYPE or SCOPE VERSION item compares as an empty text and so counts as a
    // mismatch.
    if (ini.GetString(GENERAL_INFO, FILE_TYPE_TAG).value_or(QString()) != fileType)
        problems << typeProblem;
    if (ini.GetString(GENERAL_INFO, SCOPE_VERSION_TAG).value_or(QString()) != SCOPE_VERSION)
        problems << VERSION_MISMATCH;
    return problems;
}

IniText::Section& IniText::SectionFor(const QString& name) {
    // The returned reference points into sections_ and stays valid only until the next section is
    // added; PutString holds it while it appends items, which never adds a section.
    for (Section& s : sections_)
        if (SameName(s.name, name)) return s;
    // A new section goes to the end, keeping the order in which sections were first put.
    sections_.push_back({name.trimmed(), {}});
    return sections_.back();
}

const IniText::Section* IniText::FindSection(const QString& name) const {
    for (const Section& s : sections_)
        if (SameName(s.name, name)) return &s;
    return nullptr;
}

const QString* IniText::FindValue(const QString& section, const QString& tag) const {
    const Section* s = FindSection(section);
    if (!s) return nullptr;
    // The first matching item of the first matching section wins; later duplicates are never read.
    for (const Item& item : s->items)
        if (SameName(item.tag, tag)) return &item.value;
    return nullptr;
}

void IniText::PutInt(const QString& section, const QString& tag, int value) {
    // No check for an existing tag: putting the same tag twice writes it twice.
    SectionFor(section).items.push_back({tag.trimmed(), QString::number(value)});
}

void IniText::PutString(const QString& section, const QString& tag, const QString& value) {
    const QString escaped = EscapeIniString(value);
    Section& s = SectionFor(section);
    // The limit counts escaped characters without the two quotes: a value escaping to exactly 80
    // characters stays one item.
    if (escaped.size() <= LINE_CHARS) {
        s.items.push_back({tag.trimmed(), '"' + escaped + '"'});
        return;
    }
    // Pieces of up to 80 characters; an escape sequence is never cut in two, or the
    // piece would end in a backslash that escapes its own closing quote.
    QString piece;
    int n = 0;
    auto flushPiece = [&] {
        s.items.push_back({LineTag(tag, ++n), '"' + piece + '"'});
        piece.clear();
    };
    for (qsizetype i = 0; i < escaped.size();) {
        // A unit is one character, a two-character escape or a four-character \xHH; a lone
        // trailing backslash counts as one. Example: 170 escaped characters without escapes become
        // "TAG Line0001" to "TAG Line0003" holding 80, 80 and 10 characters.
        const qsizetype length = escaped[i] != '\\' || i + 1 >= escaped.size() ? 1
                                 : escaped[i + 1] == 'x'                       ? 4
                                                                               : 2;
        if (piece.size() + length > LINE_CHARS) flushPiece();
        piece += escaped.mid(i, length);
        i += length;
    }
    // The last piece is never empty, since this path is taken only for more than 80 characters.
    flushPiece();
}

QByteArray IniText::ToBytes() const {
    QString text;
    for (const Section& s : sections_) {
        // Each section line, item line and the blank line after a section end in CR LF, and the
        // whole text is encoded as UTF-8.
        text += '[' + s.name + "]\r\n";
        for (const Item& item : s.items) text += item.tag + " = " + item.value + "\r\n";
        text += "\r\n";
    }
    return text.toUtf8();
}

bool IniText::WriteToFile(const QString& path, QString* reason) const {
    QSaveFile file(path);  // temporary file beside the target, synced and renamed on commit
    // With the fallback off, open fails when no temporary file can be made beside path instead of
    // writing into the target directly.
    file.setDirectWriteFallback(false);
    // The system's reason of the step that failed: Qt's text of a failed flush (a size
    // limit) is "Unknown error".
    const auto failed = [&] {
        if (reason)
            *reason = errno != 0 ? QString::fromLocal8Bit(std::strerror(errno)) : file.errorString();
        return false;
    };
    // errno is cleared before each step so that failed reports the reason of that step and not one
    // left by earlier calls.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) return failed();
    const QByteArray bytes = ToBytes();
    errno = 0;
    // A short write (disk full, size limit) must not replace the old file.
    if (file.write(bytes) != bytes.size() || !file.flush() ||
        file.error() != QFileDevice::NoError) {
        // The reason is taken before cancelWriting and commit, which may change errno; commit
        // after cancelWriting discards the temporary file and leaves the target as it was.
        failed();
        file.cancelWriting();
        file.commit();
        return false;
    }
    errno = 0;
    // failed returns false, so this yields commit's result, with a reason set only when it failed.
    return file.commit() || failed();
}

IniText IniText::FromBytes(const QByteArray& bytes) {
    IniText ini;
    Section* current = nullptr;
    const QString text = Decode(bytes);
    // Splitting on LF and trimming also removes the CR of CR LF lines, so LF-only files read the
    // same.
    for (QStringView line : QStringView(text).split('\n')) {
        const QString trimmed = line.trimmed().toString();
        // Lines starting with ';' are comments.
        if (trimmed.isEmpty() || trimmed.startsWith(';')) continue;
        if (trimmed.startsWith('[')) {
            const qsizetype close = trimmed.indexOf(']');
            // A header line without ']' is skipped; text after ']' is ignored.
            if (close > 0) {
                ini.sections_.push_back({trimmed.mid(1, close - 1).trimmed(), {}});
                current = &ini.sections_.back();
            }
            continue;
        }
        const qsizetype equals = trimmed.indexOf('=');
        // Items before the first section and lines with nothing before '=' are dropped.
        if (!current || equals <= 0) continue;
        const QString value = trimmed.mid(equals + 1).trimmed();
        // An empty value is not kept, so "POWER =" reads as if the item were missing.
        if (value.isEmpty()) continue;
        current->items.push_back({trimmed.left(equals).trimmed(), value});
    }
    return ini;
}

bool IniText::ReadFromFile(const QString& path) { return Load(path) == ReadResult::Ok; }

IniText::ReadResult IniText::Load(const QString& path, QString* reason) {
    // Cleared first, so every failure leaves an empty content.
    sections_.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (reason) *reason = file.errorString();
        return ReadResult::CannotOpen;
    }
    // For a regular file TooLarge is found here, before any byte is read; it sets no reason.
    if (file.size() > MAX_FILE_BYTES) return ReadResult::TooLarge;
    // A FIFO has no size: it is read piece by piece up to the limit.
    QByteArray bytes;
    // Reads 64 KiB at a time; an empty piece means end of data or a read error, which the error
    // check below tells apart.
    for (QByteArray piece; !(piece = file.read(1 << 16)).isEmpty();) {
        bytes += piece;
        // Stops as soon as the limit is passed, so at most one piece beyond MAX_FILE_BYTES is
        // held.
        if (bytes.size() > MAX_FILE_BYTES) return ReadResult::TooLarge;
    }
    if (file.error() != QFileDevice::NoError) {
        if (reason) *reason = file.errorString();
        return ReadResult::CannotOpen;
    }
    *this = FromBytes(bytes);
    return ReadResult::Ok;
}

std::vector<IniText::Name> IniText::RepeatedNames() const {
    // Keyed as SameName compares, in sets: a file of many items costs no square time.
    const auto key = [](const QString& name) { return name.trimmed().toCaseFolded(); };
    std::vector<Name> repeated;
    QSet<QString> sections, reportedSections;
    for (const Section& s : sections_) {
        const QString section = key(s.name);
        if (sections.contains(section) && !reportedSections.contains(section)) {
            reportedSections.insert(section);
            // A repeated section is reported once, with the spelling of its second occurrence.
            repeated.push_back({s.name, {}});
        }
        sections.insert(section);
        // Tags are compared only within one occurrence of a section: the same tag in two
        // same-named sections yields only the section entry.
        QSet<QString> tags, reportedTags;
        for (const Item& item : s.items) {
            const QString tag = key(item.tag);
            if (tags.contains(tag) && !reportedTags.contains(tag)) {
                reportedTags.insert(tag);
                repeated.push_back({s.name, item.tag});
            }
            tags.insert(tag);
        }
    }
    return repeated;
}

std::optional<long long> IniText::GetInt(const QString& section, const QString& tag) const {
    const QString* value = FindValue(section, tag);
    if (!value) return std::nullopt;
    // Values are stored trimmed, so "+5", "5.0" or a quoted "5" give nothing.
    if (!IsDecimalInteger(*value)) return std::nullopt;
    return value->toLongLong();
}

std::optional<QString> IniText::GetWritten(const QString& section, const QString& tag) const {
    const QString* value = FindValue(section, tag);
    return value ? std::optional<QString>(*value) : std::nullopt;
}

std::optional<QString> IniText::RawString(const QString& section, const QString& tag) const {
    // A plain item of the exact tag takes precedence over any " Line" run.
    if (const QString* value = FindValue(section, tag)) return Unquote(*value);
    // A long string split into a " Line" run: join the pieces 0001, 0002, ... up to
    // the first one missing.
    const Section* s = FindSection(section);
    if (!s) return std::nullopt;
    const QString prefix = tag.trimmed() + " Line";
    std::vector<const QString*> pieces;
    for (const Item& item : s->items) {
        const QString t = item.tag.trimmed();
        // Only tags of exactly the prefix plus four characters count, compared case-insensitively:
        // "Text Line0002" matches the tag "TEXT".
        if (t.size() != prefix.size() + 4 || !t.startsWith(prefix, Qt::CaseInsensitive)) continue;
        const QString digits = t.right(4);
        if (!IsDecimalInteger(digits)) continue;
        // n is at most 9999, which bounds the resize; Line0000 is skipped.
        const size_t n = digits.toUInt();
        if (n == 0) continue;
        if (pieces.size() < n) pieces.resize(n, nullptr);
        // Of two pieces with the same number the first is kept.
        if (!pieces[n - 1]) pieces[n - 1] = &item.value;
    }
    if (pieces.empty() || !pieces[0]) return std::nullopt;
    QString joined;
    for (const QString* piece : pieces) {
        // Joining stops at the first gap: pieces 0001, 0002 and 0004 give 0001 and 0002 only, and
        // without 0001 there is no value at all.
        if (!piece) break;
        joined += Unquote(*piece);
    }
    return joined;
}

std::optional<QString> IniText::GetString(const QString& section, const QString& tag,
                                          int maxChars) const {
    const std::optional<QString> raw = RawString(section, tag);
    if (!raw) return std::nullopt;
    // Escapes are decoded after the pieces are joined, which works because PutString never splits
    // an escape; maxChars cuts the decoded text.
    return UnescapeIniString(*raw).left(maxChars);
}
