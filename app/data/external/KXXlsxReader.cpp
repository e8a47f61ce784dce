#include "data/external/KXXlsxReader.h"

#include "core/KXError.h"
#include "data/external/KXExtFile.h"

#include <zip.h>

#include <QDate>
#include <QDir>
#include <QTime>
#include <QFile>
#include <QXmlStreamReader>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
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
                AppendUtf8(code, Out);
            } else {
                Bad("an unknown entity");
            }
        }
    }
    static void AppendUtf8(uint32_t C, std::string &Out)
    {
        if (C < 0x80) {
            Out.push_back(char(C));
        } else if (C < 0x800) {
            Out.push_back(char(0xC0 | (C >> 6)));
            Out.push_back(char(0x80 | (C & 0x3F)));
        } else if (C < 0x10000) {
            Out.push_back(char(0xE0 | (C >> 12)));
            Out.push_back(char(0x80 | ((C >> 6) & 0x3F)));
            Out.push_back(char(0x80 | (C & 0x3F)));
        } else {
            Out.push_back(char(0xF0 | (C >> 18)));
            Out.push_back(char(0x80 | ((C >> 12) & 0x3F)));
            Out.push_back(char(0x80 | ((C >> 6) & 0x3F)));
            Out.push_back(char(0x80 | (C & 0x3F)));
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

// Day number (from 1899-12-30) as ISO text: the date, with the time when there is one.
QString DayNumberText(double V)
{
    const qint64 days = qint64(std::floor(V));
    const QDate date = QDate(1899, 12, 30).addDays(days);
    const qint64 ms = qint64(std::llround((V - double(days)) * 86400000.0));
    if (ms == 0)
        return date.toString(Qt::ISODate);
    const QTime time = QTime(0, 0).addMSecs(int(ms % 86400000));
    return date.toString(Qt::ISODate) + QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

// ---------------------------------------------------------------------------------------
// The workbook

struct TKXXlsxBook {
    TZip Zip;
    QString WorkbookPart;
    QStringList Sheets;      // own names, workbook order
    QStringList SheetParts;  // their parts
    bool Date1904 = false;
    // Read when a sheet is first opened.
    bool Loaded = false;
    QStringList Strings;     // shared strings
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
        TXmlPart x(Zip, stringsPart);
        for (auto t = x.Next(); t != QXmlStreamReader::EndDocument; t = x.Next()) {
            if (t != QXmlStreamReader::StartElement || x.X.name() != QLatin1String("si"))
                continue;
            // Plain <t>, or runs <r><t/></r>; phonetic guides (rPh) are not the text.
            QString text;
            int depth = 1;
            while (depth > 0) {
                const auto u = x.Next();
                if (u == QXmlStreamReader::EndDocument)
                    break;
                if (u == QXmlStreamReader::EndElement) {
                    --depth;
                } else if (u == QXmlStreamReader::StartElement) {
                    if (x.X.name() == QLatin1String("t"))
                        text += x.Text();
                    else if (x.X.name() == QLatin1String("rPh"))
                        x.Skip();
                    else
                        ++depth;
                }
            }
            Strings.append(text);
        }
    }
    if (!stylesPart.isEmpty() && Zip.Locate(stylesPart) >= 0) {
        TXmlPart x(Zip, stylesPart);
        std::vector<std::pair<int, QString>> formats;
        bool inCellXfs = false;
        for (auto t = x.Next(); t != QXmlStreamReader::EndDocument; t = x.Next()) {
            if (t == QXmlStreamReader::StartElement) {
                const auto name = x.X.name();
                if (name == QLatin1String("numFmt"))
                    formats.push_back({Attr(x.X, "numFmtId").toInt(), Attr(x.X, "formatCode")});
                else if (name == QLatin1String("cellXfs"))
                    inCellXfs = true;
                else if (name == QLatin1String("xf") && inCellXfs) {
                    const int id = Attr(x.X, "numFmtId").toInt();
                    bool date = BuiltinDateFormat(id);
                    for (const auto &f : formats)
                        if (f.first == id)
                            date = CustomDateFormat(f.second);
                    DateXf.push_back(date);
                }
            } else if (t == QXmlStreamReader::EndElement && x.X.name() == QLatin1String("cellXfs")) {
                inCellXfs = false;
            }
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
    TKXXlsxSheet(std::shared_ptr<TKXXlsxBook> Book, QString Part) : FBook(std::move(Book)), FPart(std::move(Part))
    {
        FBook->Load();
        Start();
        // The header row names the fields; the rows after it are data.
        std::vector<TCell> header;
        if (!ReadCells(header))
            Damaged("the sheet is empty");
        QStringList names;
        for (const TCell &c : header)
            names << CellText(c);
        names = MakeFieldNames(names);
        // Column kinds from the first few rows, as the spreadsheet providers guess them.
        constexpr int Sample = 8;
        std::vector<TCell> row;
        while (int(FAhead.size()) < Sample && ReadCells(row))
            FAhead.push_back(row);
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
            if (!FInData || name != "row")
                continue;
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
                if (col >= MaxColumns)
                    continue;
                if (cell.Kind != TCellKind::Empty) {
                    if (Cells.size() <= size_t(col))
                        Cells.resize(size_t(col) + 1);
                    Cells[size_t(col)] = std::move(cell);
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
            if (ok && i >= 0 && i < FBook->Strings.size()) {
                c.Kind = TCellKind::Text;
                c.Text = FBook->Strings[i];
            }
        } else if (Type == 'i') {
            c.Kind = TCellKind::Text;
            c.Text = QString::fromUtf8(inlineText.data(), qsizetype(inlineText.size()));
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
                c.Number = date && FBook->Date1904 ? d + 1462 : d;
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
    std::unique_ptr<TSheetScanner> FXml;
    bool FInData = false;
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
        }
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
    return list;
}

std::unique_ptr<TKXExtTableReader> TKXXlsxReader::OpenSheet(const QString &Sheet) const
{
    const QString own = SheetOfListName(Sheet);
    for (int i = 0; i < FBook->Sheets.size(); ++i)
        if (SameName(SheetListName(FBook->Sheets[i]), Sheet) || SameName(FBook->Sheets[i], own))
            return std::make_unique<TKXXlsxSheet>(FBook, FBook->SheetParts[i]);
    throw EKxError(("The workbook has no sheet " + Sheet).toStdString());
}

} // namespace kx
