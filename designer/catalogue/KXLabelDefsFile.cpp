#include "catalogue/KXLabelDefsFile.h"

#include "core/KXCodec1252.h"
#include "core/KXError.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cmath>

namespace kx::designer {

namespace {

bool IsBlank(QChar C) { return C.unicode() <= 0x20; }

QString Utf16Decode(const QByteArray &Bytes, bool Little)
{
    QString out;
    out.reserve(Bytes.size() / 2);
    for (qsizetype i = 0; i + 1 < Bytes.size(); i += 2) {
        const auto a = uchar(Bytes[i]), b = uchar(Bytes[i + 1]);
        out.append(QChar(char16_t(Little ? a | (b << 8) : (a << 8) | b)));
    }
    return out;
}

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
    if (info.exists() && !info.isFile())
        throw EKxError((Path + QStringLiteral(": not a regular file")).toStdString());
    if (info.size() > MaxFileSize)
        throw EKxError((Path + QStringLiteral(": larger than %1 MiB").arg(MaxFileSize >> 20)).toStdString());
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly))
        throw EKxError((Path + QStringLiteral(": ") + file.errorString()).toStdString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EKxError((Path + QStringLiteral(": ") + file.errorString()).toStdString());
    return Decode(bytes);
}

TKXLabelDefsFile TKXLabelDefsFile::Decode(const QByteArray &Bytes)
{
    TKXLabelDefsFile out;
    QString text;
    if (Bytes.startsWith("\xEF\xBB\xBF")) {
        out.Encoding = TKXTextEncoding::Utf8Bom;
        text = QString::fromUtf8(Bytes.mid(3));
    } else if (Bytes.startsWith("\xFF\xFE")) {
        out.Encoding = TKXTextEncoding::Utf16LE;
        text = Utf16Decode(Bytes.mid(2), true);
    } else if (Bytes.startsWith("\xFE\xFF")) {
        out.Encoding = TKXTextEncoding::Utf16BE;
        text = Utf16Decode(Bytes.mid(2), false);
    } else {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8.decode(Bytes);
        if (utf8.hasError()) {
            out.Encoding = TKXTextEncoding::Ansi;
            const std::u16string wide = AnsiToWide(std::string_view(Bytes.constData(), size_t(Bytes.size())));
            text = QString::fromStdU16String(wide);
        } else {
            out.Encoding = TKXTextEncoding::Utf8;
        }
    }
    // Lines with their own ends.
    qsizetype start = 0;
    bool sawEnd = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            continue;
        QString end = QString(c);
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            end = QStringLiteral("\r\n");
        out.Lines << text.mid(start, i - start);
        out.FEnds.push_back(end);
        if (!sawEnd) {
            out.FUsualEnd = end;
            sawEnd = true;
        }
        i += end.size() - 1;
        start = i + 1;
    }
    if (start < text.size()) {
        out.Lines << text.mid(start);
        out.FEnds.push_back(QString());
    }
    return out;
}

QByteArray TKXLabelDefsFile::Encode() const
{
    QString text;
    for (qsizetype i = 0; i < Lines.size(); ++i) {
        text += Lines[i];
        const QString end = size_t(i) < FEnds.size() ? FEnds[size_t(i)] : FUsualEnd;
        // A line that had no end (the last one) gets one when lines follow it.
        text += end.isEmpty() && i + 1 < Lines.size() ? FUsualEnd : end;
    }
    switch (Encoding) {
    case TKXTextEncoding::Utf8: return text.toUtf8();
    case TKXTextEncoding::Utf8Bom: return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case TKXTextEncoding::Utf16LE: return QByteArray("\xFF\xFE") + Utf16Encode(text, true);
    case TKXTextEncoding::Utf16BE: return QByteArray("\xFE\xFF") + Utf16Encode(text, false);
    case TKXTextEncoding::Ansi: {
        const std::u16string wide = text.toStdU16String();
        if (!IsAnsiText(wide))
            return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        const std::string ansi = WideToAnsi(wide);
        return QByteArray(ansi.data(), qsizetype(ansi.size()));
    }
    }
    return {};
}

void TKXLabelDefsFile::Write(const QString &Path) const
{
    QSaveFile file(Path);
    if (!file.open(QIODevice::WriteOnly))
        throw EKxError((Path + QStringLiteral(": ") + file.errorString()).toStdString());
    const QByteArray bytes = Encode();
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw EKxError((Path + QStringLiteral(": ") + file.errorString()).toStdString());
}

void TKXLabelDefsFile::Append(const QString &Line)
{
    // The last line may have had no end: it gets the usual one now.
    if (!FEnds.empty() && FEnds.back().isEmpty())
        FEnds.back() = FUsualEnd;
    while (FEnds.size() < size_t(Lines.size()))
        FEnds.push_back(FUsualEnd);
    Lines << Line;
    FEnds.push_back(FUsualEnd);
}

void TKXLabelDefsFile::Remove(int Index)
{
    if (Index < 0 || Index >= Lines.size())
        return;
    Lines.removeAt(Index);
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
            while (p < n && !IsBlank(Line[p]) && Line[p] != QLatin1Char('|'))
                ++p;
            field = Line.mid(from, p - from);
        }
        out << field;
        while (p < n && IsBlank(Line[p]))
            ++p;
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
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

bool TKXLabelDefsFile::TryInt(const QString &Text, int &Value)
{
    bool ok = false;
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
    if (Value == 0)
        Value = 0; // no "-0"
    QString out = QString::number(Value, 'g', 15);
    if (out.contains(QLatin1Char('e')))
        out = QString::number(Value, 'f', 15).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
    return out.replace(QLatin1Char('.'), QLatin1Char(','));
}

QString TKXLabelDefsFile::TwoDecimals(double Value)
{
    if (std::abs(Value) < 0.005)
        Value = 0;
    return QString::number(Value, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString StockProblem(const QStringList &Fields)
{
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
