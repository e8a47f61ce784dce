/*
 * Reads, edits and writes back the label-stock catalogue so that the bytes of lines nobody changed
 * stay exactly as read. Read checks the path and passes the bytes to Decode. Decode picks the
 * encoding from a byte-order mark or a strict UTF-8 trial, splits the bytes at CR and LF, and
 * fills Lines, FEnds and FRead index by index. Encode walks those three in step, reusing stored
 * bytes where it can. Append and Remove keep them aligned, and the split, join and number helpers
 * turn a line's text into fields and back.
 */
#include "catalogue/KXLabelDefsFile.h"

#include "core/KXCodec1252.h"
#include "core/KXError.h"
#include "core/KXIniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cmath>

namespace kx::designer {

namespace {

// Every code unit up to the space counts, so tabs and other control characters separate fields
// just as spaces do.
bool IsBlank(QChar C) { return C.unicode() <= 0x20; }

QString Utf16Decode(const QByteArray &Bytes, bool Little)
{
    QString out;
    out.reserve(Bytes.size() / 2);
    // Two bytes make one code unit and a lone trailing byte is dropped; surrogate pairs pass
    // through as two units.
    for (qsizetype i = 0; i + 1 < Bytes.size(); i += 2) {
        const auto a = uchar(Bytes[i]), b = uchar(Bytes[i + 1]);
        out.append(QChar(char16_t(Little ? a | (b << 8) : (a << 8) | b)));
    }
    return out;
}

// No byte-order mark is written here; Encode puts it once at the start of the file.
QByteArray Utf16Encode(const QString &Text, bool Little)
{
    QByteArray out;
    out.reserve(Text.size() * 2);
    for (QChar c : Text) {
        const char16_t u = c.unicode();
        if (Little) {
            out.append(char(u & 0xFF));
            out.append(char(u >> 8));
        } else {
            out.append(char(u >> 8));
            out.append(char(u & 0xFF));
        }
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------------------------------
// The file

TKXLabelDefsFile TKXLabelDefsFile::Read(const QString &Path)
{
    // Only a regular file of a size a list of stocks reaches (a pipe would wait for ever).
    const QFileInfo info(Path);
    // A missing file passes both checks (its size reads as 0), so open below reports it with the
    // system's reason.
    if (info.exists() && !info.isFile())
        throw EKxError((Path + QStringLiteral(": not a regular file")).toStdString());
    if (info.size() > MaxFileSize)
        throw EKxError((Path + QStringLiteral(": larger than %1 MiB").arg(MaxFileSize >> 20)).toStdString());
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly))
        throw EKxError((Path + QStringLiteral(": ") + file.errorString()).toStdString());
    const QByteArray bytes = file.readAll();
    // readAll gives no failure of its own; only error() shows a read cut short.
    if (file.error() != QFileDevice::NoError)
        throw EKxError((Path + QStringLiteral(": ") + file.errorString()).toStdString());
    return Decode(bytes);
}

TKXLabelDefsFile TKXLabelDefsFile::Decode(const QByteArray &Bytes)
{
    TKXLabelDefsFile out;
    QByteArray body;
    if (Bytes.startsWith("\xEF\xBB\xBF")) {
        out.Encoding = TKXTextEncoding::Utf8Bom;
        body = Bytes.mid(3);
    } else if (Bytes.startsWith("\xFF\xFE")) {
        out.Encoding = TKXTextEncoding::Utf16LE;
        body = Bytes.mid(2);
    } else if (Bytes.startsWith("\xFE\xFF")) {
        out.Encoding = TKXTextEncoding::Utf16BE;
        body = Bytes.mid(2);
    } else {
        // Without a mark the whole file is tried as UTF-8; any invalid sequence makes it
        // Windows-1252. For example, a lone 0xE9 byte followed by ASCII gives Ansi, and an empty
        // file stays Utf8.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString probe = utf8.decode(Bytes); // decoding happens on conversion
        out.Encoding = utf8.hasError() ? TKXTextEncoding::Ansi : TKXTextEncoding::Utf8;
        body = Bytes;
    }
    // Kept apart from the public Encoding so Encode can tell whether the encoding was changed
    // after reading.
    out.FReadEncoding = out.Encoding;
    const bool wide = out.Encoding == TKXTextEncoding::Utf16LE || out.Encoding == TKXTextEncoding::Utf16BE;
    const bool little = out.Encoding == TKXTextEncoding::Utf16LE;
    // A UTF-16 file of an odd length: the last byte is no character, but it is kept.
    const qsizetype unit = wide ? 2 : 1;
    const qsizetype units = body.size() / unit;
    // The odd byte is left out of every line and written back only when the encoding is unchanged.
    if (wide && body.size() % 2)
        out.FTail = body.right(1);
    // Indexes count code units, so CR and LF are found at the same index in one- and two-byte
    // encodings.
    auto codeAt = [&](qsizetype I) -> char16_t {
        if (!wide)
            return uchar(body[I]);
        const auto a = uchar(body[2 * I]), b = uchar(body[2 * I + 1]);
        return char16_t(little ? a | (b << 8) : (a << 8) | b);
    };
    auto decode = [&](const QByteArray &Line) {
        switch (out.Encoding) {
        case TKXTextEncoding::Utf16LE: return Utf16Decode(Line, true);
        case TKXTextEncoding::Utf16BE: return Utf16Decode(Line, false);
        case TKXTextEncoding::Ansi:
            return QString::fromStdU16String(AnsiToWide(std::string_view(Line.constData(), size_t(Line.size()))));
        default: return QString::fromUtf8(Line);
        }
    };
    // Lines split where CR or LF stands (in UTF-8 and Windows-1252 those bytes are never part
    // of another character), each with its own end and its bytes as read.
    auto addLine = [&](qsizetype From, qsizetype To, const QString &End) {
        // The line's bytes without its end, kept so Encode can write them back unchanged.
        const QByteArray raw = body.mid(From * unit, (To - From) * unit);
        const QString text = decode(raw);
        out.Lines << text;
        out.FEnds.push_back(End);
        out.FRead.push_back({true, text, raw});
    };
    qsizetype start = 0;
    bool sawEnd = false;
    // Example: "a\r\nb\rc" gives the lines "a", "b" and "c" with the ends "\r\n", "\r" and "". The
    // LF of a CRLF is skipped by adding end.size() - 1. FUsualEnd becomes the first end seen, or
    // stays "\r\n" when the file has none.
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t c = codeAt(i);
        if (c != u'\n' && c != u'\r')
            continue;
        QString end = QString(QChar(c));
        if (c == u'\r' && i + 1 < units && codeAt(i + 1) == u'\n')
            end = QStringLiteral("\r\n");
        addLine(start, i, end);
        if (!sawEnd) {
            out.FUsualEnd = end;
            sawEnd = true;
        }
        i += end.size() - 1;
        start = i + 1;
    }
    // Only text after the last end makes a line with an empty end; a file ending in an end gets no
    // empty last line.
    if (start < units)
        addLine(start, units, QString());
    return out;
}

QByteArray TKXLabelDefsFile::Encode() const
{
    // A line counts as untouched only when it came from the file and its text still equals what
    // was read.
    auto untouched = [this](qsizetype I) {
        return size_t(I) < FRead.size() && FRead[size_t(I)].FromFile && FRead[size_t(I)].Text == Lines[I];
    };
    // A Windows-1252 file given a character the code page lacks becomes UTF-8 with a
    // byte-order mark, so nothing typed is lost; its lines are then all written anew.
    TKXTextEncoding encoding = Encoding;
    // Only edited lines are tested, since a switch of encoding re-encodes every line from its text
    // anyway.
    if (encoding == TKXTextEncoding::Ansi)
        for (qsizetype i = 0; i < Lines.size(); ++i)
            if (!untouched(i) && !IsAnsiText(Lines[i].toStdU16String())) {
                encoding = TKXTextEncoding::Utf8Bom;
                break;
            }
    // Lines nobody changed go back byte for byte, whatever they hold (a stray byte of another
    // code page in a UTF-8 file is not turned into a replacement character).
    const bool asRead = encoding == FReadEncoding;
    auto encode = [encoding](const QString &Text) -> QByteArray {
        switch (encoding) {
        case TKXTextEncoding::Utf8:
        case TKXTextEncoding::Utf8Bom: return Text.toUtf8();
        case TKXTextEncoding::Utf16LE: return Utf16Encode(Text, true);
        case TKXTextEncoding::Utf16BE: return Utf16Encode(Text, false);
        case TKXTextEncoding::Ansi: {
            const std::string ansi = WideToAnsi(Text.toStdU16String());
            return QByteArray(ansi.data(), qsizetype(ansi.size()));
        }
        }
        return {};
    };
    QByteArray out;
    // UTF-8 without a mark and Windows-1252 get no prefix, matching how they are recognised when
    // read.
    switch (encoding) {
    case TKXTextEncoding::Utf8Bom: out = "\xEF\xBB\xBF"; break;
    case TKXTextEncoding::Utf16LE: out = "\xFF\xFE"; break;
    case TKXTextEncoding::Utf16BE: out = "\xFE\xFF"; break;
    default: break;
    }
    for (qsizetype i = 0; i < Lines.size(); ++i) {
        // Ends are encoded like text, so "\r\n" becomes four bytes in UTF-16. Lines added straight
        // to Lines have no FEnds entry and take FUsualEnd, the last one included.
        out += asRead && untouched(i) ? FRead[size_t(i)].Bytes : encode(Lines[i]);
        const QString end = size_t(i) < FEnds.size() ? FEnds[size_t(i)] : FUsualEnd;
        // A line that had no end (the last one) gets one when lines follow it.
        out += encode(end.isEmpty() && i + 1 < Lines.size() ? FUsualEnd : end);
    }
    // A re-encoded file loses the odd byte, which belongs to no character.
    if (asRead)
        out += FTail;
    return out;
}

int TKXLabelDefsFile::RemoveStaleTemporaries(const QString &Path)
{
    // An empty path answers 0 without touching the disk.
    if (Path.isEmpty())
        return 0;
    return TKXIniFile::RemoveStaleTemporaries(QFile::encodeName(Path).toStdString(), StaleAge);
}

void TKXLabelDefsFile::Write(const QString &Path) const
{
    // The count of files removed is not needed here.
    RemoveStaleTemporaries(Path);
    // Written as program.ini is: its temporary file (".labels.dls.XXXXXX") is a name the
    // cleaning above can tell from any file of the person's (a "labels.dls.backup" stays).
    const QByteArray bytes = Encode();
    TKXIniFile::WriteWholeFile(QFile::encodeName(Path).toStdString(), std::string_view(bytes.constData(), size_t(bytes.size())));
}

void TKXLabelDefsFile::Append(const QString &Line)
{
    // The last line may have had no end: it gets the usual one now.
    if (!FEnds.empty() && FEnds.back().isEmpty())
        FEnds.back() = FUsualEnd;
    // Lines is public and may have grown without Append, so both vectors are padded first to keep
    // indexes aligned.
    while (FEnds.size() < size_t(Lines.size()))
        FEnds.push_back(FUsualEnd);
    while (FRead.size() < size_t(Lines.size()))
        FRead.push_back({});
    Lines << Line;
    FEnds.push_back(FUsualEnd);
    // An empty entry has FromFile false, so Encode encodes the new line from its text.
    FRead.push_back({});
}

void TKXLabelDefsFile::Remove(int Index)
{
    // An index out of range is ignored.
    if (Index < 0 || Index >= Lines.size())
        return;
    Lines.removeAt(Index);
    if (size_t(Index) < FRead.size())
        FRead.erase(FRead.begin() + Index);
    // Example: with lines "a" and "b" and the ends "\n" and "", removing "b" gives "a" the end "",
    // so the file still ends without a line end.
    if (size_t(Index) < FEnds.size()) {
        // The last line's missing end goes to the line that is last now.
        const bool last = size_t(Index) + 1 == FEnds.size();
        const QString end = FEnds[size_t(Index)];
        FEnds.erase(FEnds.begin() + Index);
        if (last && !FEnds.empty())
            FEnds.back() = end;
    }
}

// ---------------------------------------------------------------------------------------
// Lines

QStringList TKXLabelDefsFile::SplitLine(const QString &Line)
{
    QStringList out;
    const qsizetype n = Line.size();
    qsizetype p = 0;
    while (p < n && IsBlank(Line[p]))
        ++p;
    while (p < n) {
        QString field;
        // An unclosed quote runs to the end of the line. For example, "^a^^b^|x" gives "a^b" and
        // "x".
        if (Line[p] == QLatin1Char('^')) {
            ++p;
            while (p < n) {
                if (Line[p] == QLatin1Char('^')) {
                    if (p + 1 < n && Line[p + 1] == QLatin1Char('^')) {
                        field += QLatin1Char('^');
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                field += Line[p++];
            }
        } else {
            const qsizetype from = p;
            // A bare field also stops at a blank, so "a b" yields the two fields "a" and "b" with
            // no bar between them.
            while (p < n && !IsBlank(Line[p]) && Line[p] != QLatin1Char('|'))
                ++p;
            field = Line.mid(from, p - from);
        }
        out << field;
        while (p < n && IsBlank(Line[p]))
            ++p;
        // Between two bars an empty bare field is read, so "a||b" gives "a", "", "b". A bar ending
        // the line adds a last empty field, so "a|" gives "a", "".
        if (p < n && Line[p] == QLatin1Char('|')) {
            if (p + 1 == n)
                out << QString();
            ++p;
            while (p < n && IsBlank(Line[p]))
                ++p;
        }
    }
    return out;
}

QString TKXLabelDefsFile::Quote(const QString &Field) { return QLatin1Char('^') + QString(Field).replace(QLatin1String("^"), QLatin1String("^^")) + QLatin1Char('^'); }

QString TKXLabelDefsFile::JoinFields(const QStringList &Fields, const std::vector<int> &Quoted)
{
    QString out;
    for (qsizetype i = 0; i < Fields.size(); ++i) {
        if (i)
            out += QLatin1Char('|');
        const QString &f = Fields[i];
        // An empty field is not quoted; it is written as nothing between bars, which SplitLine
        // reads back as an empty field.
        bool quote = std::find(Quoted.begin(), Quoted.end(), int(i)) != Quoted.end();
        for (QChar c : f)
            quote = quote || IsBlank(c) || c == QLatin1Char('|') || c == QLatin1Char('^');
        out += quote ? Quote(f) : f;
    }
    return out;
}

// ---------------------------------------------------------------------------------------
// Numbers

double TKXLabelDefsFile::ParseFloat(const QString &Text)
{
    QString t = Text.trimmed();
    // Both decimal marks are accepted, but "1.234,5" turns into "1.234.5", which fails and gives
    // 0.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    // Text that fails to parse, and an infinite or NaN result, both give 0.
    return ok && std::isfinite(v) ? v : 0.0;
}

bool TKXLabelDefsFile::TryInt(const QString &Text, int &Value)
{
    bool ok = false;
    // Base 10 after trimming; a value beyond int range fails and leaves Value as it was.
    const int v = Text.trimmed().toInt(&ok);
    if (ok)
        Value = v;
    return ok;
}

int TKXLabelDefsFile::ParseInt(const QString &Text)
{
    int v = 1;
    return TryInt(Text, v) ? v : 1;
}

QString TKXLabelDefsFile::Shortest(double Value)
{
    // -0.0 compares equal to 0, so this stores a positive zero.
    if (Value == 0)
        Value = 0; // no "-0"
    QString out = QString::number(Value, 'g', 15);
    // Example: 1e-5 gives "1e-05" in 'g' form, then "0.000010000000000" fixed, then "0.00001"
    // after the trailing zeros go, and "0,00001" in the end.
    if (out.contains(QLatin1Char('e')))
        out = QString::number(Value, 'f', 15).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
    return out.replace(QLatin1Char('.'), QLatin1Char(','));
}

QString TKXLabelDefsFile::TwoDecimals(double Value)
{
    // A value that would round to zero is set to 0 first, so -0.004 gives "0,00" and not "-0,00".
    if (std::abs(Value) < 0.005)
        Value = 0;
    return QString::number(Value, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString StockProblem(const QStringList &Fields)
{
    // The checks run in order and only the first failure is reported; fields beyond the 14th are
    // not looked at.
    if (Fields.size() < StockFieldCount)
        return QStringLiteral("it has %1 of the 14 fields").arg(Fields.size());
    int v = 0;
    if (!TKXLabelDefsFile::TryInt(Fields[sfUnits], v) || v < 0 || v > 2)
        return QStringLiteral("its units \"%1\" are not 0 (mm), 1 (inch) or 2 (cm)").arg(Fields[sfUnits]);
    if (!TKXLabelDefsFile::TryInt(Fields[sfType], v) || v < 0 || v > 1)
        return QStringLiteral("its label type \"%1\" is not 0 (rectangle) or 1 (circle)").arg(Fields[sfType]);
    for (int f : {int(sfNuVer), int(sfNuHor)})
        if (!TKXLabelDefsFile::TryInt(Fields[f], v) || v < 1 || v > 50)
            return QStringLiteral("its count \"%1\" is not a whole number from 1 to 50").arg(Fields[f]);
    return {};
}

} // namespace kx::designer
