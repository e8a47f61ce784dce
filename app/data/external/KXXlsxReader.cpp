#include "data/external/KXXlsxReader.h"

#include "core/KXCodec1252.h"
#include "core/KXError.h"
#include "core/KXFormat.h"
#include "data/external/KXExtFile.h"

#include <zip.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kx {

namespace {

[[noreturn]] void Damaged(const QString &What)
{
    throw EKxError(("The workbook cannot be read: " + What).toStdString());
}

// The archive; closed without writing anything.
struct TZip {
    zip_t *Z = nullptr;
    QByteArray Memory; // the bytes of a workbook read from memory
    ~TZip()
    {
        if (Z)
            zip_discard(Z);
    }
    // The index of Name (exact, then ignoring case); -1 when there is none.
    zip_int64_t Locate(const QString &Name) const
    {
        const QByteArray n = Name.toUtf8();
        zip_int64_t i = zip_name_locate(Z, n.constData(), 0);
        if (i < 0)
            i = zip_name_locate(Z, n.constData(), ZIP_FL_NOCASE);
        return i;
    }
};

// One XML part read as a stream: the zip entry is inflated in blocks as the parser needs
// them, never beyond MaxInflated bytes.
class TXmlPart {
public:
    TXmlPart(const TZip &Zip, const QString &Name) : FName(Name)
    {
        const zip_int64_t i = Zip.Locate(Name);
        if (i < 0)
            Damaged("the part " + Name + " is missing");
        FFile = zip_fopen_index(Zip.Z, zip_uint64_t(i), 0);
        if (!FFile)
            Damaged("the part " + Name + " cannot be opened");
    }
    ~TXmlPart()
    {
        if (FFile)
            zip_fclose(FFile);
    }
    TXmlPart(const TXmlPart &) = delete;
    TXmlPart &operator=(const TXmlPart &) = delete;

    // The next token; EndDocument at the end. A damaged part raises.
    QXmlStreamReader::TokenType Next()
    {
        for (;;) {
            const QXmlStreamReader::TokenType t = X.readNext();
            if (!X.hasError())
                return t;
            if (X.error() == QXmlStreamReader::PrematureEndOfDocumentError && !FEnd) {
                Feed();
                continue;
            }
            if (FEnd && FTotal == 0)
                Damaged("the part " + FName + " is empty");
            Damaged(FName + ": " + X.errorString());
        }
    }
    // The text up to the end of the current element (nested elements' text included).
    QString Text()
    {
        QString text;
        int depth = 1;
        while (depth > 0) {
            switch (Next()) {
            case QXmlStreamReader::StartElement: ++depth; break;
            case QXmlStreamReader::EndElement: --depth; break;
            case QXmlStreamReader::Characters: text += X.text(); break;
            case QXmlStreamReader::EndDocument: return text;
            default: break;
            }
        }
        return text;
    }
    // Passes over the rest of the current element.
    void Skip()
    {
        int depth = 1;
        while (depth > 0) {
            const auto t = Next();
            if (t == QXmlStreamReader::StartElement)
                ++depth;
            else if (t == QXmlStreamReader::EndElement)
                --depth;
            else if (t == QXmlStreamReader::EndDocument)
                return;
        }
    }

    QXmlStreamReader X;

private:
    void Feed()
    {
        char buffer[1 << 16];
        const zip_int64_t n = zip_fread(FFile, buffer, sizeof buffer);
        if (n < 0)
            Damaged("the part " + FName + " is damaged");
        if (n == 0) {
            FEnd = true;
            return;
        }
        FTotal += n;
        if (FTotal > TKXXlsxReader::MaxInflated)
            Damaged("the part " + FName + " inflates beyond " +
                    QString::number(TKXXlsxReader::MaxInflated >> 20) + " MiB");
        X.addData(QByteArray(buffer, int(n)));
    }

    QString FName;
    zip_file_t *FFile = nullptr;
    int64_t FTotal = 0;
    bool FEnd = false;
};

// A worksheet's markup read straight from the inflated bytes: a sheet holds millions of
// cells, and a general XML reader spends most of its time on what a cell never uses. It
// yields start and end tags (an empty-element tag as both) with local names and raw
// attributes, decodes character data only where asked, checks that tags nest, and keeps the
// same inflate cap. The part is UTF-8 (a UTF-16 part is converted first).
class TSheetScanner {
public:
    enum TToken { StartElement, EndElement, EndDocument };

    TSheetScanner(const TZip &Zip, const QString &Name) : FName(Name)
    {
        const zip_int64_t i = Zip.Locate(Name);
        if (i < 0)
            Damaged("the part " + Name + " is missing");
        FFile.reset(zip_fopen_index(Zip.Z, zip_uint64_t(i), 0));
        if (!FFile)
            Damaged("the part " + Name + " cannot be opened");
        Feed();
        if (FBuf.empty())
            Damaged("the part " + FName + " is empty");
        Prepare();
    }
    TSheetScanner(const TSheetScanner &) = delete;
    TSheetScanner &operator=(const TSheetScanner &) = delete;

    // The next tag; EndDocument after the root element has ended. A damaged part raises.
    TToken Next()
    {
        if (FPendingEnd) {
            FPendingEnd = false;
            --FDepth;
            return EndElement;
        }
        for (;;) {
            if (!FindByte('<')) {
                if (FDepth > 0 || !FSeenRoot)
                    Bad("the document ends too early");
                return EndDocument;
            }
            Need(2);
            const char c = At(1);
            if (c == '?') {
                SkipPast("?>");
                continue;
            }
            if (c == '!') {
                if (StartsWith("<!--")) {
                    SkipPast("-->");
                } else if (StartsWith("<![CDATA[")) {
                    if (!FDepth)
                        Bad("character data outside the document element");
                    SkipPast("]]>");
                } else {
                    SkipDeclaration();
                }
                continue;
            }
            if (c == '/')
                return ReadEndTag();
            if (!FDepth && FSeenRoot)
                Bad("markup after the document element");
            return ReadStartTag();
        }
    }
    // The local name of the last tag (after any prefix).
    std::string_view Name() const { return FTagName; }
    // The value of the unprefixed attribute Key of the last start tag, entities decoded;
    // empty when it is not there.
    std::string_view Attr(std::string_view Key)
    {
        std::string_view a = FAttrs;
        while (!a.empty()) {
            size_t i = 0;
            while (i < a.size() && IsSpace(a[i]))
                ++i;
            if (i == a.size())
                break;
            const size_t nameStart = i;
            while (i < a.size() && a[i] != '=' && !IsSpace(a[i]))
                ++i;
            const std::string_view name = a.substr(nameStart, i - nameStart);
            while (i < a.size() && IsSpace(a[i]))
                ++i;
            if (name.empty() || i >= a.size() || a[i] != '=')
                Bad("a malformed attribute");
            ++i;
            while (i < a.size() && IsSpace(a[i]))
                ++i;
            if (i >= a.size() || (a[i] != '"' && a[i] != '\''))
                Bad("an attribute value without quotes");
            const char quote = a[i++];
            const size_t end = a.find(quote, i);
            if (end == std::string_view::npos)
                Bad("an attribute value without its closing quote");
            const std::string_view value = a.substr(i, end - i);
            if (name == Key) {
                if (value.find('&') == std::string_view::npos)
                    return value;
                FAttrValue.clear();
                Decode(value, FAttrValue);
                return FAttrValue;
            }
            a.remove_prefix(end + 1);
        }
        return {};
    }
    // The character data up to the end of the current element (nested elements' text
    // included), entities and character references decoded, line ends normalized.
    std::string Text()
    {
        std::string text;
        const int depth = FDepth;
        if (FPendingEnd) {
            FPendingEnd = false;
            --FDepth;
            return text;
        }
        while (FDepth >= depth) {
            const size_t from = FBase + FPos; // FPos moves when the buffer is compacted
            if (!FindByte('<'))
                Bad("the document ends too early");
            const size_t start = from - FBase;
            Decode(std::string_view(FBuf).substr(start, FPos - start), text);
            Need(2);
            if (StartsWith("<![CDATA[")) {
                const size_t cdata = FBase + FPos + 9;
                SkipPast("]]>");
                const size_t at = cdata - FBase;
                text.append(FBuf, at, FPos - 3 - at);
                continue;
            }
            if (Next() == EndDocument)
                break;
        }
        return text;
    }
    // Passes over the rest of the current element.
    void Skip()
    {
        const int depth = FDepth;
        while (FDepth >= depth)
            if (Next() == EndDocument)
                return;
    }

private:
    static bool IsSpace(char C) { return C == ' ' || C == '\t' || C == '\n' || C == '\r'; }
    [[noreturn]] void Bad(const char *What) { Damaged(FName + ": " + QString::fromLatin1(What)); }

    char At(size_t Offset) const { return FBuf[FPos + Offset]; }
    bool StartsWith(std::string_view S)
    {
        while (FBuf.size() - FPos < S.size())
            if (!Feed())
                return false;
        return std::string_view(FBuf).substr(FPos, S.size()) == S;
    }
    // At least N bytes from FPos in the buffer, or the document ends too early.
    void Need(size_t N)
    {
        while (FBuf.size() - FPos < N)
            if (!Feed())
                Bad("the document ends too early");
    }
    // Moves FPos to the next C; false (FPos at the end) when the part ends first.
    bool FindByte(char C)
    {
        size_t from = FPos;
        for (;;) {
            const void *p = std::memchr(FBuf.data() + from, C, FBuf.size() - from);
            if (p) {
                FPos = size_t(static_cast<const char *>(p) - FBuf.data());
                return true;
            }
            from = FBuf.size() - FPos; // offsets move when the buffer is compacted
            if (!Feed()) {
                FPos = FBuf.size();
                return false;
            }
            from += FPos;
        }
    }
    // Moves FPos past the next S.
    void SkipPast(std::string_view S)
    {
        size_t from = FPos;
        for (;;) {
            const size_t at = std::string_view(FBuf).find(S, from);
            if (at != std::string_view::npos) {
                FPos = at + S.size();
                return;
            }
            const size_t seen = FBuf.size() > S.size() ? FBuf.size() - S.size() : 0;
            from = seen > FPos ? seen - FPos : 0;
            if (!Feed())
                Bad("the document ends too early");
            from += FPos;
        }
    }
    // A declaration (<!DOCTYPE ...>, with any bracketed internal subset).
    void SkipDeclaration()
    {
        int brackets = 0;
        for (size_t i = FPos + 2;; ++i) {
            while (i >= FBuf.size()) {
                const size_t offset = i - FPos;
                if (!Feed())
                    Bad("the document ends too early");
                i = FPos + offset;
            }
            const char c = FBuf[i];
            if (c == '[')
                ++brackets;
            else if (c == ']')
                --brackets;
            else if (c == '>' && brackets <= 0) {
                FPos = i + 1;
                return;
            }
        }
    }
    // The end of the tag that starts at FPos: the index of its '>' (quoted '>' skipped).
    size_t TagEnd()
    {
        char quote = 0;
        for (size_t i = FPos + 1;; ++i) {
            while (i >= FBuf.size()) {
                const size_t offset = i - FPos;
                if (!Feed())
                    Bad("the document ends too early");
                i = FPos + offset;
            }
            const char c = FBuf[i];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                return i;
            } else if (c == '<') {
                Bad("a tag is not closed");
            }
        }
    }
    static std::string_view LocalName(std::string_view QName)
    {
        const size_t colon = QName.rfind(':');
        return colon == std::string_view::npos ? QName : QName.substr(colon + 1);
    }
    TToken ReadStartTag()
    {
        const size_t end = TagEnd();
        size_t i = FPos + 1;
        while (i < end && !IsSpace(FBuf[i]) && FBuf[i] != '/')
            ++i;
        const std::string_view qname = std::string_view(FBuf).substr(FPos + 1, i - FPos - 1);
        if (qname.empty())
            Bad("a tag without a name");
        const bool empty = FBuf[end - 1] == '/' && end - 1 >= i;
        FAttrs = std::string_view(FBuf).substr(i, (empty ? end - 1 : end) - i);
        FTagName = LocalName(qname);
        FSeenRoot = true;
        if (empty) {
            FPendingEnd = true;
        } else {
            if (FStack.size() <= size_t(FDepth))
                FStack.emplace_back();
            FStack[size_t(FDepth)].assign(qname);
        }
        ++FDepth;
        FPos = end + 1;
        return StartElement;
    }
    TToken ReadEndTag()
    {
        const size_t end = TagEnd();
        std::string_view qname = std::string_view(FBuf).substr(FPos + 2, end - FPos - 2);
        while (!qname.empty() && IsSpace(qname.back()))
            qname.remove_suffix(1);
        if (FDepth <= 0 || FStack[size_t(FDepth - 1)] != qname)
            Bad("an end tag does not match its start tag");
        --FDepth;
        FTagName = LocalName(qname);
        FAttrs = {};
        FPos = end + 1;
        return EndElement;
    }
    // Appends Raw to Out with entities and character references decoded and line ends
    // normalized.
    void Decode(std::string_view Raw, std::string &Out)
    {
        size_t i = 0;
        while (i < Raw.size()) {
            size_t j = i;
            while (j < Raw.size() && Raw[j] != '&' && Raw[j] != '\r')
                ++j;
            Out.append(Raw.data() + i, j - i);
            if (j == Raw.size())
                return;
            if (Raw[j] == '\r') {
                Out.push_back('\n');
                i = j + 1;
                if (i < Raw.size() && Raw[i] == '\n')
                    ++i;
                continue;
            }
            const size_t semi = Raw.find(';', j);
            if (semi == std::string_view::npos || semi - j > 12)
                Bad("an unknown entity");
            const std::string_view ref = Raw.substr(j + 1, semi - j - 1);
            i = semi + 1;
            if (ref == "amp")
                Out.push_back('&');
            else if (ref == "lt")
                Out.push_back('<');
            else if (ref == "gt")
                Out.push_back('>');
            else if (ref == "quot")
                Out.push_back('"');
            else if (ref == "apos")
                Out.push_back('\'');
            else if (ref.size() >= 2 && ref[0] == '#') {
                const bool hex = ref[1] == 'x';
                const std::string_view digits = ref.substr(hex ? 2 : 1);
                uint32_t code = 0;
                const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
                if (digits.empty() || r.ec != std::errc() || r.ptr != digits.data() + digits.size() || code == 0 ||
                    code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) ||
                    (code < 0x20 && code != 0x9 && code != 0xA && code != 0xD) || code == 0xFFFE || code == 0xFFFF)
                    Bad("an invalid character reference");
                kx::AppendUtf8(Out, code);
            } else {
                Bad("an unknown entity");
            }
        }
    }
    // A byte-order mark dropped; a UTF-16 part converted to UTF-8 whole (under the cap).
    void Prepare()
    {
        Need(2);
        const auto b0 = uchar(FBuf[0]), b1 = uchar(FBuf[1]);
        const bool le = (b0 == 0xFF && b1 == 0xFE) || (b0 == '<' && b1 == 0);
        const bool be = (b0 == 0xFE && b1 == 0xFF) || (b0 == 0 && b1 == '<');
        if (le || be) {
            while (Feed()) {
            }
            std::u16string units(FBuf.size() / 2, u'\0');
            for (size_t k = 0; k < units.size(); ++k) {
                const auto lo = uchar(FBuf[2 * k + (le ? 0 : 1)]), hi = uchar(FBuf[2 * k + (le ? 1 : 0)]);
                units[k] = char16_t(lo | (hi << 8));
            }
            FBuf = QString::fromUtf16(units.data(), qsizetype(units.size())).toStdString();
            FPos = 0;
        }
        if (StartsWith("\xEF\xBB\xBF"))
            FPos += 3;
    }
    // Inflates the next block, dropping what has been read; false at the end of the part.
    bool Feed()
    {
        if (FEnd)
            return false;
        constexpr size_t Block = 1 << 18;
        if (FPos > 0) {
            FBuf.erase(0, FPos);
            FBase += FPos;
            FPos = 0;
        }
        const size_t old = FBuf.size();
        FBuf.resize(old + Block);
        const zip_int64_t n = zip_fread(FFile.get(), FBuf.data() + old, Block);
        if (n < 0)
            Damaged("the part " + FName + " is damaged");
        FBuf.resize(old + size_t(n));
        if (n == 0) {
            FEnd = true;
            return false;
        }
        FTotal += n;
        if (FTotal > TKXXlsxReader::MaxInflated)
            Damaged("the part " + FName + " inflates beyond " + QString::number(TKXXlsxReader::MaxInflated >> 20) +
                    " MiB");
        return true;
    }

    QString FName;
    // Closed also when the constructor raises.
    std::unique_ptr<zip_file_t, int (*)(zip_file_t *)> FFile{nullptr, zip_fclose};
    int64_t FTotal = 0;
    bool FEnd = false;
    std::string FBuf;
    size_t FBase = 0; // bytes dropped from the front of FBuf
    size_t FPos = 0;
    int FDepth = 0;
    bool FSeenRoot = false;
    bool FPendingEnd = false;
    std::vector<std::string> FStack; // the open elements' qualified names
    std::string_view FTagName, FAttrs;
    std::string FAttrValue;
};

QString Attr(const QXmlStreamReader &X, const char *Name)
{
    return X.attributes().value(QLatin1String(Name)).toString();
}

// The relationship id of a workbook's sheet (r:id, whatever the prefix).
QString RelId(const QXmlStreamReader &X)
{
    for (const QXmlStreamAttribute &a : X.attributes())
        if (a.name() == QLatin1String("id") && a.namespaceUri().contains(QLatin1String("relationships")))
            return a.value().toString();
    return {};
}

struct TRelation {
    QString Id, Type, Target; // Target as a path inside the package
};

// The relations of Part (a path inside the package); none when it has no relations part.
std::vector<TRelation> ReadRelations(const TZip &Zip, const QString &Part)
{
    const int slash = int(Part.lastIndexOf(QLatin1Char('/')));
    const QString folder = slash < 0 ? QString() : Part.left(slash + 1);
    const QString rels = folder + QStringLiteral("_rels/") + Part.mid(slash + 1) + QStringLiteral(".rels");
    std::vector<TRelation> list;
    if (Zip.Locate(rels) < 0)
        return list;
    TXmlPart x(Zip, rels);
    for (auto t = x.Next(); t != QXmlStreamReader::EndDocument; t = x.Next()) {
        if (t != QXmlStreamReader::StartElement || x.X.name() != QLatin1String("Relationship"))
            continue;
        if (Attr(x.X, "TargetMode") == QLatin1String("External"))
            continue;
        QString target = Attr(x.X, "Target");
        target = target.startsWith(QLatin1Char('/')) ? target.mid(1) : folder + target;
        list.push_back({Attr(x.X, "Id"), Attr(x.X, "Type"), QDir::cleanPath(target)});
    }
    return list;
}

// Built-in number formats that show dates or times.
bool BuiltinDateFormat(int Id)
{
    return (Id >= 14 && Id <= 22) || (Id >= 27 && Id <= 36) || (Id >= 45 && Id <= 47) || (Id >= 50 && Id <= 58);
}

// A custom number format shows a date or time when, outside quoted text, escapes and
// bracketed parts (colours, locales; elapsed [h] [m] [s] count as time), it holds d, m, y,
// h or s.
bool CustomDateFormat(const QString &Code)
{
    // Only the first section (positive numbers) decides.
    bool quoted = false;
    for (int i = 0; i < Code.size(); ++i) {
        const QChar c = Code[i];
        if (quoted) {
            if (c == QLatin1Char('"'))
                quoted = false;
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i;
        } else if (c == QLatin1Char(';')) {
            return false;
        } else if (c == QLatin1Char('[')) {
            const int end = int(Code.indexOf(QLatin1Char(']'), i));
            if (end < 0)
                return false;
            const QString inside = Code.mid(i + 1, end - i - 1).toLower();
            if (!inside.isEmpty() && inside.count(inside[0]) == inside.size() &&
                (inside[0] == QLatin1Char('h') || inside[0] == QLatin1Char('m') || inside[0] == QLatin1Char('s')))
                return true;
            i = end;
        } else {
            const char l = char(c.toLower().unicode());
            if (l == 'd' || l == 'm' || l == 'y' || l == 'h' || l == 's')
                return true;
        }
    }
    return false;
}

// "AB12" -> 27 (0-based column); -1 without letters.
int ColumnOf(std::string_view Ref)
{
    int col = 0, letters = 0;
    for (const char u : Ref) {
        if (u >= 'A' && u <= 'Z')
            col = col * 26 + (u - 'A' + 1);
        else if (u >= 'a' && u <= 'z')
            col = col * 26 + (u - 'a' + 1);
        else
            break;
        if (++letters > 3)
            return -1; // past XFD
    }
    return letters == 0 ? -1 : col - 1;
}

// Columns a worksheet may have (XFD).
constexpr int MaxColumns = 16384;

QString NumberText(double V)
{
    if (std::isfinite(V) && V == std::trunc(V) && std::fabs(V) < 1e15)
        return QString::number(qint64(V));
    return QString::number(V, 'g', 15);
}

// Day number (from 1899-12-30) as ISO text: the date, with the time when there is one; the
// program's own date decoding, so a time that rounds to midnight is the next day.
QString DayNumberText(double V)
{
    const std::string text = DayNumberIsoText(V);
    return text.empty() ? NumberText(V) : QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// A text with the workbook format's escapes undone: "_xHHHH_" (four hex digits) stands for the
// UTF-16 unit HHHH, so "_x000D_" is a carriage return and "_x005F_" an underscore that keeps
// what follows literal ("_x005F_x0041_" is the text "_x0041_").
QString UndoXEscapes(QString S)
{
    if (!S.contains(QLatin1String("_x")))
        return S;
    auto hex = [](QChar C) {
        const char16_t u = C.unicode();
        return u >= '0' && u <= '9' ? int(u - '0')
               : u >= 'a' && u <= 'f' ? int(u - 'a' + 10)
               : u >= 'A' && u <= 'F' ? int(u - 'A' + 10)
                                      : -1;
    };
    QString out;
    out.reserve(S.size());
    const qsizetype n = S.size();
    for (qsizetype i = 0; i < n;) {
        if (S[i] == QLatin1Char('_') && i + 6 < n && S[i + 1] == QLatin1Char('x') && S[i + 6] == QLatin1Char('_')) {
            int code = 0;
            bool ok = true;
            for (qsizetype k = i + 2; k < i + 6 && ok; ++k) {
                const int h = hex(S[k]);
                ok = h >= 0;
                code = code * 16 + h;
            }
            if (ok) {
                out += QChar(char16_t(code));
                i += 7;
                continue;
            }
        }
        out += S[i++];
    }
    return out;
}

// A cell reference or one side of an area ("$B$3", "B3", "$B" a whole column, "$3" a whole
// row): Col 0-based or -1 without letters, Row 1-based or 0 without digits; false when it is
// none of these.
bool ParseCellRef(QStringView Ref, int &Col, int &Row)
{
    qsizetype i = 0;
    if (i < Ref.size() && Ref[i] == QLatin1Char('$'))
        ++i;
    int col = 0, letters = 0;
    while (i < Ref.size() && Ref[i].isLetter() && Ref[i].unicode() < 128) {
        col = col * 26 + (Ref[i].toUpper().unicode() - 'A' + 1);
        if (++letters > 3)
            return false;
        ++i;
    }
    if (i < Ref.size() && Ref[i] == QLatin1Char('$')) {
        if (letters == 0)
            return false;
        ++i;
    }
    qint64 row = 0;
    int digits = 0;
    while (i < Ref.size() && Ref[i].isDigit() && Ref[i].unicode() < 128) {
        row = row * 10 + (Ref[i].unicode() - '0');
        if (++digits > 7)
            return false;
        ++i;
    }
    if (i != Ref.size() || (letters == 0 && digits == 0))
        return false;
    if (letters && col > 16384)
        return false;
    if (digits && (row < 1 || row > 1048576))
        return false;
    Col = letters ? col - 1 : -1;
    Row = int(row);
    return true;
}

} // namespace

// A rectangle of a sheet: rows 1-based, columns 0-based, both ends included.
struct TKXXlsxArea {
    int Sheet = -1; // index in the workbook's sheet list
    int FirstRow = 1, LastRow = 1048576;
    int FirstCol = 0, LastCol = 16383;
};

namespace {

// A name as SameName compares it (ASCII letters in upper case), for looking names up in a
// hash: a workbook may hold many thousands of sheets and names.
QString NameKey(const QString &Name)
{
    QString key = Name;
    for (QChar &c : key)
        if (c.unicode() >= 'a' && c.unicode() <= 'z')
            c = QChar(char16_t(c.unicode() - 'a' + 'A'));
    return key;
}

// The area a defined name refers to when it is one rectangle of one of the sheets (Sheets:
// their NameKey to their index) ("Sheet1!$A$1:$C$10", "'My Sheet'!$B$2", "Data!$A:$C",
// "Data!$2:$9"); false for anything else (formulas, constants, several areas, other
// workbooks, #REF!).
bool ParseNamedArea(const QString &Formula, const QHash<QString, int> &Sheets, TKXXlsxArea &Area)
{
    const QString f = Formula.trimmed();
    QString sheet;
    qsizetype i = 0;
    if (f.startsWith(QLatin1Char('\''))) {
        for (i = 1; i < f.size(); ++i) {
            if (f[i] != QLatin1Char('\''))
                sheet += f[i];
            else if (i + 1 < f.size() && f[i + 1] == QLatin1Char('\''))
                sheet += f[i++];
            else
                break;
        }
        if (i >= f.size())
            return false;
        ++i;
    } else {
        while (i < f.size() && f[i] != QLatin1Char('!'))
            sheet += f[i++];
    }
    if (i >= f.size() || f[i] != QLatin1Char('!') || sheet.isEmpty())
        return false;
    const QStringView area = QStringView(f).mid(i + 1);
    const qsizetype colon = area.indexOf(QLatin1Char(':'));
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    if (!ParseCellRef(colon < 0 ? area : area.left(colon), c1, r1))
        return false;
    if (colon < 0) {
        if (c1 < 0 || r1 == 0)
            return false; // a lone row or column is written as 3:3 or C:C
        c2 = c1;
        r2 = r1;
    } else if (!ParseCellRef(area.mid(colon + 1), c2, r2)) {
        return false;
    }
    // Both sides cells, or both whole columns, or both whole rows.
    if ((c1 < 0) != (c2 < 0) || (r1 == 0) != (r2 == 0))
        return false;
    Area.Sheet = Sheets.value(NameKey(sheet), -1);
    if (Area.Sheet < 0)
        return false;
    if (c1 >= 0) {
        Area.FirstCol = std::min(c1, c2);
        Area.LastCol = std::max(c1, c2);
    }
    if (r1 > 0) {
        Area.FirstRow = std::min(r1, r2);
        Area.LastRow = std::max(r1, r2);
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------
// The workbook

// The shared strings, one block of UTF-16 with the end of each text: a workbook may hold
// millions of them, and a list of strings costs several times their characters.
struct TKXSharedStrings {
    std::u16string Chars;
    std::vector<uint32_t> Ends;
    int64_t Cost = 0; // what they hold, as MaxSharedStrings counts it

    size_t Count() const { return Ends.size(); }
    QString At(size_t I) const
    {
        const uint32_t from = I == 0 ? 0 : Ends[I - 1];
        return QString(reinterpret_cast<const QChar *>(Chars.data() + from), qsizetype(Ends[I] - from));
    }
    void Add(const QString &Text)
    {
        Cost += TKXXlsxReader::SharedStringEntryCost + 2 * int64_t(Text.size());
        if (Cost > TKXXlsxReader::MaxSharedStrings)
            Damaged(QStringLiteral("its shared strings need more than %1 MiB of memory (refused at entry %2)")
                        .arg(TKXXlsxReader::MaxSharedStrings >> 20)
                        .arg(Ends.size() + 1));
        Chars.append(reinterpret_cast<const char16_t *>(Text.utf16()), size_t(Text.size()));
        Ends.push_back(uint32_t(Chars.size()));
    }
};

struct TKXXlsxBook {
    TZip Zip;
    QString WorkbookPart;
    QStringList Sheets;      // own names, workbook order
    QStringList SheetParts;  // their parts
    QStringList RangeNames;  // defined names that refer to one area of a sheet, workbook order
    std::vector<TKXXlsxArea> Ranges; // their areas
    bool Date1904 = false;
    // Read when a sheet is first opened.
    bool Loaded = false;
    TKXSharedStrings Strings;
    std::vector<bool> DateXf; // cell style index -> a date format

    void Load();
};

void TKXXlsxBook::Load()
{
    if (Loaded)
        return;
    QString stringsPart, stylesPart;
    for (const TRelation &r : ReadRelations(Zip, WorkbookPart)) {
        if (r.Type.endsWith(QLatin1String("/sharedStrings")))
            stringsPart = r.Target;
        else if (r.Type.endsWith(QLatin1String("/styles")))
            stylesPart = r.Target;
    }
    if (!stringsPart.isEmpty() && Zip.Locate(stringsPart) >= 0) {
        TSheetScanner x(Zip, stringsPart);
        for (auto t = x.Next(); t != TSheetScanner::EndDocument; t = x.Next()) {
            if (t != TSheetScanner::StartElement || x.Name() != "si")
                continue;
            // Plain <t>, or runs <r><t/></r>; phonetic guides (rPh) are not the text.
            std::string text;
            int depth = 1;
            while (depth > 0) {
                const auto u = x.Next();
                if (u == TSheetScanner::EndDocument)
                    break;
                if (u == TSheetScanner::EndElement) {
                    --depth;
                } else if (x.Name() == "t") {
                    text += x.Text();
                } else if (x.Name() == "rPh") {
                    x.Skip();
                } else {
                    ++depth;
                }
            }
            Strings.Add(UndoXEscapes(QString::fromUtf8(text.data(), qsizetype(text.size()))));
        }
    }
    if (!stylesPart.isEmpty() && Zip.Locate(stylesPart) >= 0) {
        // Which custom formats show dates, each judged once; the cell formats are matched
        // against them when the part has been read (the schema puts the formats first, but
        // nothing here relies on it). Formats of differential styles (dxf) are not cell
        // formats.
        TXmlPart x(Zip, stylesPart);
        std::unordered_map<int, bool> custom;
        std::vector<int> xfFormats;
        bool inCellXfs = false, inNumFmts = false;
        for (auto t = x.Next(); t != QXmlStreamReader::EndDocument; t = x.Next()) {
            if (t == QXmlStreamReader::StartElement) {
                const auto name = x.X.name();
                if (name == QLatin1String("numFmts"))
                    inNumFmts = true;
                else if (name == QLatin1String("numFmt") && inNumFmts)
                    custom[Attr(x.X, "numFmtId").toInt()] = CustomDateFormat(Attr(x.X, "formatCode"));
                else if (name == QLatin1String("cellXfs"))
                    inCellXfs = true;
                else if (name == QLatin1String("xf") && inCellXfs)
                    xfFormats.push_back(Attr(x.X, "numFmtId").toInt());
            } else if (t == QXmlStreamReader::EndElement) {
                if (x.X.name() == QLatin1String("cellXfs"))
                    inCellXfs = false;
                else if (x.X.name() == QLatin1String("numFmts"))
                    inNumFmts = false;
            }
        }
        DateXf.reserve(xfFormats.size());
        for (const int id : xfFormats) {
            const auto f = custom.find(id);
            DateXf.push_back(f != custom.end() ? f->second : BuiltinDateFormat(id));
        }
    }
    Loaded = true;
}

// ---------------------------------------------------------------------------------------
// A sheet

namespace {

enum class TCellKind : uint8_t { Empty, Number, Date, Text, Boolean };

struct TCell {
    TCellKind Kind = TCellKind::Empty;
    double Number = 0;
    QString Text;
};

class TKXXlsxSheet : public TKXExtTableReader {
public:
    // The sheet of Area, read from Area alone (a named range), or when Whole from its used
    // range: the first row and the first column that hold a value.
    TKXXlsxSheet(std::shared_ptr<TKXXlsxBook> Book, const TKXXlsxArea &Area, bool Whole)
        : FBook(std::move(Book)), FPart(FBook->SheetParts[Area.Sheet]), FArea(Area), FWhole(Whole)
    {
        FBook->Load();
        std::vector<TCell> header;
        ReadHead(header);
        if (Whole) {
            // The table may start right of column A: its first column is the leftmost one
            // that holds a value anywhere in the sheet. The rows read so far tell it unless
            // they start right of A; then the rest of the sheet is looked through once.
            int first = FirstValue(header);
            for (const auto &r : FAhead)
                first = std::min(first, FirstValue(r));
            // A used range that the sheet states (its dimension) and that starts in that
            // same column spares the look: nothing lies left of it.
            if (first > 0 && first != FDimensionCol) {
                std::vector<TCell> row;
                while (first > 0 && ReadCells(row))
                    first = std::min(first, FirstValue(row));
            }
            if (first > 0) {
                FArea.FirstCol = first;
                ReadHead(header);
            }
        }
        QStringList names;
        for (const TCell &c : header)
            names << CellText(c);
        names = MakeFieldNames(names);
        // Column kinds from the first few rows, as the spreadsheet providers guess them.
        for (int i = 0; i < names.size(); ++i) {
            TCellKind kind = TCellKind::Empty;
            bool mixed = false;
            for (const auto &r : FAhead) {
                if (size_t(i) >= r.size() || r[size_t(i)].Kind == TCellKind::Empty)
                    continue;
                if (kind == TCellKind::Empty)
                    kind = r[size_t(i)].Kind;
                else if (kind != r[size_t(i)].Kind)
                    mixed = true;
            }
            TKXFieldType type = TKXFieldType::ftWideString;
            if (!mixed && kind == TCellKind::Number)
                type = TKXFieldType::ftFloat;
            else if (!mixed && kind == TCellKind::Date)
                type = TKXFieldType::ftDateTime;
            else if (!mixed && kind == TCellKind::Boolean)
                type = TKXFieldType::ftBoolean;
            FFields.push_back({names[i], type, 0});
        }
        FNextAhead = 0;
        FFresh = true;
    }

    const std::vector<TKXFieldDef> &Fields() const override { return FFields; }

    bool Next(std::vector<QVariant> &Row) override
    {
        std::vector<TCell> &cells = FCells;
        if (FNextAhead < FAhead.size()) {
            cells = FAhead[FNextAhead++];
        } else {
            FFresh = false;
            if (!ReadCells(cells))
                return false;
        }
        Row.assign(FFields.size(), QVariant());
        for (size_t i = 0; i < FFields.size() && i < cells.size(); ++i)
            Row[i] = Value(cells[i], FFields[i].DataType);
        return true;
    }

    void Rewind() override
    {
        FNextAhead = 0; // the sampled rows are served again, then the stream goes on
        if (FFresh)
            return;
        Start();
        std::vector<TCell> skip;
        for (size_t i = 0; i <= FAhead.size(); ++i) // the header row and the sampled rows
            ReadCells(skip);
        FFresh = true;
    }

private:
    void Start()
    {
        FXml.reset();
        FXml = std::make_unique<TSheetScanner>(FBook->Zip, FPart);
        FInData = false;
        FRow = 0;
    }

    // From the start: the header row (the first that holds a value: it names the fields)
    // and the rows sampled after it.
    void ReadHead(std::vector<TCell> &Header)
    {
        Start();
        FAhead.clear();
        if (!ReadCells(Header))
            Damaged(FWhole ? "the sheet is empty" : "the named range is empty");
        constexpr int Sample = 8;
        std::vector<TCell> row;
        while (int(FAhead.size()) < Sample && ReadCells(row))
            FAhead.push_back(row);
    }

    // The column of the first value of a row as read; a large number for none.
    static int FirstValue(const std::vector<TCell> &Row)
    {
        for (size_t i = 0; i < Row.size(); ++i)
            if (Row[i].Kind != TCellKind::Empty)
                return int(i);
        return MaxColumns;
    }

    QString CellText(const TCell &C) const
    {
        switch (C.Kind) {
        case TCellKind::Number: return NumberText(C.Number);
        case TCellKind::Date: return DayNumberText(C.Number);
        case TCellKind::Boolean: return C.Number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        case TCellKind::Text: return C.Text;
        default: return {};
        }
    }

    QVariant Value(const TCell &C, TKXFieldType Type) const
    {
        if (C.Kind == TCellKind::Empty)
            return {};
        switch (Type) {
        case TKXFieldType::ftFloat:
        case TKXFieldType::ftDateTime:
            if (C.Kind == TCellKind::Number || C.Kind == TCellKind::Date)
                return C.Number;
            return C.Text.isEmpty() ? QVariant() : QVariant(CellText(C));
        case TKXFieldType::ftBoolean:
            if (C.Kind == TCellKind::Boolean)
                return C.Number != 0;
            return CellText(C);
        default: {
            const QString t = CellText(C);
            return t.isEmpty() ? QVariant() : QVariant(t);
        }
        }
    }

    // The next row that holds a value, one cell per column up to its last value.
    bool ReadCells(std::vector<TCell> &Cells)
    {
        TSheetScanner &x = *FXml;
        for (;;) {
            const auto t = x.Next();
            if (t == TSheetScanner::EndDocument)
                return false;
            if (t != TSheetScanner::StartElement)
                continue;
            const std::string_view name = x.Name();
            if (name == "sheetData") {
                FInData = true;
                continue;
            }
            if (name == "dimension" && !FInData) {
                // "C3:D5": the first column of the used range as the sheet states it.
                const std::string_view ref = x.Attr("ref");
                FDimensionCol = ref.empty() ? -1 : ColumnOf(ref);
                continue;
            }
            if (!FInData || name != "row")
                continue;
            // Rows without a number follow the one before.
            const std::string_view number = x.Attr("r");
            bool ok = false;
            const int r = number.empty() ? 0 : QByteArrayView(number.data(), qsizetype(number.size())).toInt(&ok);
            FRow = ok && r > 0 ? r : FRow + 1;
            if (FRow < FArea.FirstRow) {
                x.Skip();
                continue;
            }
            if (FRow > FArea.LastRow) {
                x.Skip();
                return false;
            }
            Cells.clear();
            bool any = false;
            int col = -1;
            int depth = 1;
            while (depth > 0) {
                const auto u = x.Next();
                if (u == TSheetScanner::EndDocument)
                    Damaged("a row is cut short");
                if (u == TSheetScanner::EndElement) {
                    --depth;
                    continue;
                }
                if (x.Name() != "c") {
                    x.Skip();
                    continue;
                }
                const std::string_view ref = x.Attr("r");
                const int at = ref.empty() ? col + 1 : ColumnOf(ref);
                col = at < 0 ? col + 1 : at;
                const std::string_view t = x.Attr("t");
                const char type = t.empty()        ? 'n'
                                  : t == "s"         ? 's'
                                  : t == "inlineStr" ? 'i'
                                  : t == "str"       ? 'f'
                                  : t == "b"         ? 'b'
                                  : t == "e"         ? 'e'
                                                     : 'n';
                const std::string_view s = x.Attr("s");
                const int style = s.empty() ? 0 : QByteArrayView(s.data(), qsizetype(s.size())).toInt();
                TCell cell = ReadCell(x, type, style);
                if (col >= MaxColumns || col < FArea.FirstCol || col > FArea.LastCol)
                    continue;
                if (cell.Kind != TCellKind::Empty) {
                    const size_t at = size_t(col - FArea.FirstCol);
                    if (Cells.size() <= at)
                        Cells.resize(at + 1);
                    Cells[at] = std::move(cell);
                    any = true;
                }
            }
            if (any)
                return true;
        }
    }

    // The cell whose start tag was just read, up to its end tag.
    // Type: 's' shared string, 'i' inline string, 'f' a formula's text, 'b' boolean, 'e'
    // error, 'n' number.
    TCell ReadCell(TSheetScanner &x, char Type, int Style)
    {
        std::string v, inlineText;
        bool hasInline = false;
        int depth = 1;
        while (depth > 0) {
            const auto u = x.Next();
            if (u == TSheetScanner::EndDocument)
                Damaged("a cell is cut short");
            if (u == TSheetScanner::EndElement) {
                --depth;
            } else {
                const std::string_view name = x.Name();
                if (name == "v") {
                    v = x.Text();
                } else if (name == "is") {
                    hasInline = true;
                    ++depth;
                } else if (name == "t" && hasInline) {
                    inlineText += x.Text();
                } else if (name == "rPh" || name == "f") {
                    x.Skip(); // a phonetic guide; a formula (its cached value is in <v>)
                } else {
                    ++depth;
                }
            }
        }
        const QByteArrayView value(v.data(), qsizetype(v.size()));
        TCell c;
        if (Type == 's') {
            bool ok = false;
            const int i = value.toInt(&ok);
            if (ok && i >= 0 && size_t(i) < FBook->Strings.Count()) {
                c.Kind = TCellKind::Text;
                c.Text = FBook->Strings.At(size_t(i));
            }
        } else if (Type == 'i') {
            c.Kind = TCellKind::Text;
            c.Text = UndoXEscapes(QString::fromUtf8(inlineText.data(), qsizetype(inlineText.size())));
        } else if (Type == 'f') {
            c.Kind = TCellKind::Text;
            c.Text = QString::fromUtf8(value);
        } else if (Type == 'b') {
            c.Kind = TCellKind::Boolean;
            c.Number = value.trimmed() == "1" ? 1 : 0;
        } else if (Type == 'e') {
            // An error value (#N/A, #DIV/0!) reads as nothing.
        } else if (!v.empty()) {
            bool ok = false;
            const double d = value.toDouble(&ok);
            if (ok && std::isfinite(d)) {
                const bool date = Style >= 0 && size_t(Style) < FBook->DateXf.size() && FBook->DateXf[size_t(Style)];
                c.Kind = date ? TCellKind::Date : TCellKind::Number;
                c.Number = date ? WorkbookSerialToDayNumber(d, FBook->Date1904) : d;
            } else {
                c.Kind = TCellKind::Text;
                c.Text = QString::fromUtf8(value);
            }
        }
        if (c.Kind == TCellKind::Text && c.Text.isEmpty())
            c.Kind = TCellKind::Empty;
        return c;
    }

    std::shared_ptr<TKXXlsxBook> FBook;
    QString FPart;
    TKXXlsxArea FArea; // what is read of the sheet
    bool FWhole = true; // the sheet, not a named range
    std::unique_ptr<TSheetScanner> FXml;
    bool FInData = false;
    int FRow = 0; // the number of the last row met
    int FDimensionCol = -1; // the first column of the sheet's stated used range; -1 for none
    bool FFresh = false; // the stream stands right after the sampled rows
    std::vector<TKXFieldDef> FFields;
    std::vector<std::vector<TCell>> FAhead; // the sampled rows, served first
    size_t FNextAhead = 0;
    std::vector<TCell> FCells; // the row being read
};

} // namespace

// ---------------------------------------------------------------------------------------

namespace {

void ReadWorkbook(TKXXlsxBook &Book)
{
    Book.WorkbookPart = QStringLiteral("xl/workbook.xml");
    for (const TRelation &r : ReadRelations(Book.Zip, QString()))
        if (r.Type.endsWith(QLatin1String("/officeDocument")))
            Book.WorkbookPart = r.Target;
    const std::vector<TRelation> rels = ReadRelations(Book.Zip, Book.WorkbookPart);
    TXmlPart x(Book.Zip, Book.WorkbookPart);
    std::vector<std::pair<QString, QString>> names; // defined names and what they stand for
    for (auto t = x.Next(); t != QXmlStreamReader::EndDocument; t = x.Next()) {
        if (t != QXmlStreamReader::StartElement)
            continue;
        if (x.X.name() == QLatin1String("workbookPr")) {
            const QString v = Attr(x.X, "date1904");
            Book.Date1904 = v == QLatin1String("1") || v == QLatin1String("true");
        } else if (x.X.name() == QLatin1String("sheet")) {
            const QString id = RelId(x.X);
            for (const TRelation &r : rels)
                if (r.Id == id && r.Type.endsWith(QLatin1String("/worksheet"))) {
                    Book.Sheets << Attr(x.X, "name");
                    Book.SheetParts << r.Target;
                }
        } else if (x.X.name() == QLatin1String("definedName")) {
            // Names of the whole workbook that stand for one area, as the spreadsheet
            // providers list them; a sheet's own names, hidden names and the names the
            // program keeps for itself (_xlnm.Print_Area...) are not tables.
            const QString name = Attr(x.X, "name");
            const bool hidden = Attr(x.X, "hidden") == QLatin1String("1") || Attr(x.X, "hidden") == QLatin1String("true");
            const bool local = x.X.attributes().hasAttribute(QLatin1String("localSheetId"));
            const QString formula = x.Text();
            names.push_back({name, formula});
            if (hidden || local || name.isEmpty() || name.startsWith(QLatin1String("_xlnm."), Qt::CaseInsensitive))
                names.pop_back();
        }
    }
    // The sheets are all known only now; the first of two sheets or names that differ in
    // letter case only is the one found.
    QHash<QString, int> sheets;
    for (int i = int(Book.Sheets.size()) - 1; i >= 0; --i)
        sheets.insert(NameKey(Book.Sheets[i]), i);
    QSet<QString> taken;
    for (const auto &n : names) {
        TKXXlsxArea area;
        if (!ParseNamedArea(n.second, sheets, area) || taken.contains(NameKey(n.first)))
            continue;
        taken.insert(NameKey(n.first));
        Book.RangeNames << n.first;
        Book.Ranges.push_back(area);
    }
}

} // namespace

TKXXlsxReader::TKXXlsxReader(const QString &FileName) : FBook(std::make_shared<TKXXlsxBook>())
{
    CheckExtFile(FileName);
    int error = 0;
    FBook->Zip.Z = zip_open(QFile::encodeName(FileName).constData(), ZIP_RDONLY, &error);
    if (!FBook->Zip.Z)
        Damaged(FileName + " is not a workbook");
    ReadWorkbook(*FBook);
}

TKXXlsxReader::TKXXlsxReader(const QByteArray &Bytes) : FBook(std::make_shared<TKXXlsxBook>())
{
    FBook->Zip.Memory = Bytes;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *src = zip_source_buffer_create(FBook->Zip.Memory.constData(), zip_uint64_t(FBook->Zip.Memory.size()),
                                                 0, &error);
    if (src)
        FBook->Zip.Z = zip_open_from_source(src, ZIP_RDONLY, &error);
    if (!FBook->Zip.Z) {
        if (src)
            zip_source_free(src);
        zip_error_fini(&error);
        Damaged("not a workbook");
    }
    zip_error_fini(&error);
    ReadWorkbook(*FBook);
}

TKXXlsxReader::~TKXXlsxReader() = default;

QStringList TKXXlsxReader::SheetNames() const
{
    return FBook->Sheets;
}

QStringList TKXXlsxReader::ListedNames() const
{
    QStringList list;
    for (const QString &s : FBook->Sheets)
        list << SheetListName(s);
    return list + FBook->RangeNames;
}

QStringList TKXXlsxReader::RangeNames() const
{
    return FBook->RangeNames;
}

std::unique_ptr<TKXExtTableReader> TKXXlsxReader::OpenSheet(const QString &Sheet) const
{
    // A sheet as listed ("Clients$"), then a named range ("Clients"), then a sheet by its
    // own name.
    for (int i = 0; i < FBook->Sheets.size(); ++i)
        if (SameName(SheetListName(FBook->Sheets[i]), Sheet)) {
            TKXXlsxArea whole;
            whole.Sheet = i;
            return std::make_unique<TKXXlsxSheet>(FBook, whole, true);
        }
    for (int i = 0; i < FBook->RangeNames.size(); ++i)
        if (SameName(FBook->RangeNames[i], Sheet))
            return std::make_unique<TKXXlsxSheet>(FBook, FBook->Ranges[size_t(i)], false);
    const QString own = SheetOfListName(Sheet);
    for (int i = 0; i < FBook->Sheets.size(); ++i)
        if (SameName(FBook->Sheets[i], own)) {
            TKXXlsxArea whole;
            whole.Sheet = i;
            return std::make_unique<TKXXlsxSheet>(FBook, whole, true);
        }
    throw EKxError(("The workbook has no sheet " + Sheet).toStdString());
}

} // namespace kx
