/*
 * Implements the helpers every linked file shares. They map a file name to its kind, a separator
 * value to its character and back, a kind to its dataset name and provider descriptor, and header
 * cells or sheet names to the names a label stores. Only CheckExtFile touches the file system,
 * opening the file briefly to prove it can be read. SheetListName and SheetOfListName undo each
 * other, so a name listed by one gives back its sheet through the other.
 */
#include "data/external/KXExtFile.h"
#include "settings/KXMessages.h"

#include "core/KXError.h"
#include "data/KXDataset.h"

#include <QFile>
#include <QFileInfo>

namespace kx {

TKXExtFileType ExtFileTypeOf(const QString &FileName)
{
    static const struct {
        const char *Ext;
        TKXExtFileType Kind;
    } kinds[] = {
        {".txt", TKXExtFileType::efTxt},        {".csv", TKXExtFileType::efCsv},
        {".xls", TKXExtFileType::efExcelXls},   {".xlsx", TKXExtFileType::efExcelXlsx},
        {".mdb", TKXExtFileType::efAccess},
    };
    // Only the last path component is looked at, so a dot in a folder name never counts:
    // "data.v2/list" is efNone, while "list.tar.CSV" ends in ".CSV" and is efCsv.
    const QString name = QFileInfo(FileName).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return TKXExtFileType::efNone;
    const QString ext = name.mid(dot);
    for (const auto &k : kinds)
        if (ext.compare(QLatin1String(k.Ext), Qt::CaseInsensitive) == 0)
            return k.Kind;
    return TKXExtFileType::efNone;
}

QChar SeparatorChar(TKXExtSeparator Separator)
{
    switch (Separator) {
    case TKXExtSeparator::esComa: return QLatin1Char(',');
    case TKXExtSeparator::esPuntoyComa: return QLatin1Char(';');
    case TKXExtSeparator::esPunto: return QLatin1Char('.');
    case TKXExtSeparator::esDosPuntos: return QLatin1Char(':');
    case TKXExtSeparator::esTabulador: return QLatin1Char('\t');
    }
    return QLatin1Char(',');
}

bool SeparatorOf(QChar Char, TKXExtSeparator &Separator)
{
    // Tries each enum value in turn and takes the first whose character matches; on false,
    // Separator is left as it was.
    for (uint8_t i = 0; i < EnumCount<TKXExtSeparator>(); ++i)
        if (SeparatorChar(TKXExtSeparator(i)) == Char) {
            Separator = TKXExtSeparator(i);
            return true;
        }
    return false;
}

QString ExtDataSetNameOf(TKXExtFileType Kind)
{
    switch (Kind) {
    case TKXExtFileType::efCsv:
    case TKXExtFileType::efTxt: return CsvDataSetName;
    case TKXExtFileType::efExcelXls:
    case TKXExtFileType::efExcelXlsx:
    case TKXExtFileType::efAccess: return AdoDataSetName;
    default: return {};
    }
}

QString ConnectionStringOf(TKXExtFileType Kind, const QString &FileName)
{
    switch (Kind) {
    case TKXExtFileType::efExcelXls:
        return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + FileName +
               QStringLiteral(";Mode=ReadWrite;Extended Properties=Excel 8.0;Persist Security Info=False");
    case TKXExtFileType::efExcelXlsx:
        return QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=") + FileName +
               QStringLiteral(";Mode=ReadWrite;Extended Properties=\"Excel 12.0 Xml;HDR=YES;IMEX=1\";"
                              "Persist Security Info=False");
    case TKXExtFileType::efAccess:
        return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + FileName +
               QStringLiteral(";Mode=ReadWrite;Persist Security Info=False");
    default: return {};
    }
}

void CheckExtFile(const QString &FileName)
{
    const QFileInfo info(FileName);
    // The checks run from the plainest to the costliest, and the first that fails names the file;
    // the probe closes again when it leaves scope.
    if (FileName.isEmpty() || !info.exists())
        throw EKxError(Msgs().KXEFileMissing.arg(FileName).toStdString());
    if (!info.isFile())
        throw EKxError(Msgs().KXEFileNotRegular.arg(FileName).toStdString());
    if (info.size() > MaxExtFileSize)
        throw EKxError(Msgs().KXEFileTooLarge.arg(FileName).toStdString());
    QFile probe(FileName);
    if (!probe.open(QIODevice::ReadOnly))
        throw EKxError(Msgs().KXEFileUnreadable.arg(FileName).toStdString());
}

QStringList MakeFieldNames(const QStringList &Header)
{
    QStringList names;
    names.reserve(Header.size());
    auto taken = [&names](const QString &Name) {
        for (const QString &n : names)
            if (SameName(n, Name))
                return true;
        return false;
    };
    // Example: the header {" Name ", "", "name", "name_2"} gives "Name" (trimmed) and "F2". Then
    // "name" clashes with "Name" and becomes "name_2", and the last cell, now taken, becomes
    // "name_2_2".
    for (int i = 0; i < Header.size(); ++i) {
        QString name = Header[i].trimmed();
        if (name.isEmpty())
            name = QStringLiteral("F%1").arg(i + 1);
        if (taken(name)) {
            int n = 2;
            while (taken(name + QStringLiteral("_%1").arg(n)))
                ++n;
            name += QStringLiteral("_%1").arg(n);
        }
        names.append(name);
    }
    return names;
}

QStringList DefaultFieldNames(int Count)
{
    QStringList names;
    for (int i = 1; i <= Count; ++i)
        names.append(QStringLiteral("F%1").arg(i));
    return names;
}

QString SheetListName(const QString &Sheet)
{
    // An empty name is never plain, so it comes out quoted as "'$'"; isLetterOrNumber accepts any
    // Unicode letter or digit, not only ASCII ones.
    bool plain = !Sheet.isEmpty();
    for (QChar c : Sheet)
        if (!c.isLetterOrNumber() && c != QLatin1Char('_'))
            plain = false;
    if (plain)
        return Sheet + QLatin1Char('$');
    QString inner = Sheet;
    inner.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + inner + QStringLiteral("$'");
}

QString SheetOfListName(const QString &Listed)
{
    // The quoted form needs at least a quote, a dollar and a quote. mid strips the leading quote
    // and the trailing "$'", and doubled quotes become single again: "'O''Brien$'" gives
    // "O'Brien".
    if (Listed.size() >= 3 && Listed.startsWith(QLatin1Char('\'')) && Listed.endsWith(QStringLiteral("$'"))) {
        QString inner = Listed.mid(1, Listed.size() - 3);
        inner.replace(QStringLiteral("''"), QStringLiteral("'"));
        return inner;
    }
    // A name with neither decoration comes back unchanged, which the reader process takes as a
    // named range.
    if (Listed.endsWith(QLatin1Char('$')))
        return Listed.chopped(1);
    return Listed;
}

} // namespace kx
