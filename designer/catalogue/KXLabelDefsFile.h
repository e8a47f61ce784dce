// The label-stock catalogue file "labels.dls": one stock a line, 14 fields separated by "|",
// a field holding a space, a control character, "|" or "^" enclosed in "^" with each inner
// "^" doubled; decimal numbers with a decimal comma in the line's own units.
//
//   0 name | 1 units (0 mm, 1 inch, 2 cm) | 2 paper name | 3 type (0 rectangle, 1 circle) |
//   4 paper width | 5 paper height | 6 label width | 7 label height | 8 gap across |
//   9 gap down | 10 left margin | 11 top margin | 12 columns | 13 rows
//
// The file keeps the encoding it was read in (a byte-order mark's, else UTF-8 when every byte
// sequence is valid UTF-8, else Windows-1252) and each line its own line end, so writing it
// back changes the bytes of edited lines only. Writing replaces the file in one step.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <vector>

namespace kx::designer {

enum class TKXTextEncoding { Utf8, Utf8Bom, Utf16LE, Utf16BE, Ansi };

// Field numbers of a line.
enum TKXStockField : int {
    sfName, sfUnits, sfPaperName, sfType, sfPaperWidth, sfPaperHeight, sfWidth, sfHeight,
    sfDiHor, sfDiVer, sfMarLeft, sfMarTop, sfNuVer, sfNuHor,
    StockFieldCount
};

class TKXLabelDefsFile {
public:
    // The lines, without their ends.
    QStringList Lines;
    TKXTextEncoding Encoding = TKXTextEncoding::Utf8;

    // The largest list read (2,000 stocks take about 200 KiB).
    static constexpr qint64 MaxFileSize = qint64(16) << 20;
    // Reads Path; EKxError when it cannot be read, is no regular file or is above the limit.
    static TKXLabelDefsFile Read(const QString &Path);
    static TKXLabelDefsFile Decode(const QByteArray &Bytes);
    QByteArray Encode() const;
    // Writes the file atomically (a new file renamed over the old one, as program.ini is);
    // EKxError with the system's reason on failure. A Windows-1252 file given a character the code page lacks
    // is written as UTF-8 with a byte-order mark instead, so nothing typed is lost.
    void Write(const QString &Path) const;
    // A write cut short by a kill or a crash can leave its temporary file beside the list
    // (".labels.dls.XXXXXX"). Those older than StaleAge are removed (a younger one may be
    // another instance's write under way); answers how many went. Write does it first.
    static constexpr std::chrono::seconds StaleAge{60};
    static int RemoveStaleTemporaries(const QString &Path);

    // Appends a line with the file's usual line end; Replace keeps the line's own end.
    void Append(const QString &Line);
    void Remove(int Index);

    // --- Lines -------------------------------------------------------------------------------
    // The fields of Line: leading blanks skipped, "^...^" quoted fields ("^^" inside is
    // one "^"), a bare field ending at "|" or at a blank.
    static QStringList SplitLine(const QString &Line);
    // The fields joined with "|", quoting those that need it; Quoted lists fields quoted
    // whether they need it or not.
    static QString JoinFields(const QStringList &Fields, const std::vector<int> &Quoted = {});
    static QString Quote(const QString &Field);

    // --- Numbers -------------------------------------------------------------------------------
    // A decimal field ("," or "." before the decimals); 0 when it does not parse.
    static double ParseFloat(const QString &Text);
    // A whole-number field; 1 when it does not parse.
    static int ParseInt(const QString &Text);
    // A whole-number field, strictly: false when it does not parse.
    static bool TryInt(const QString &Text, int &Value);
    // The shortest text that gives Value back (up to 15 significant digits), decimal comma.
    static QString Shortest(double Value);
    // Two decimals, decimal comma, no grouping: "210,00".
    static QString TwoDecimals(double Value);

private:
    std::vector<QString> FEnds; // each line's own end ("\r\n", "\n", "\r" or "")
    // Each line as it was read: its text and its bytes, so a line nobody changed is written
    // back exactly as it came.
    struct TReadLine {
        bool FromFile = false;
        QString Text;
        QByteArray Bytes;
    };
    std::vector<TReadLine> FRead;
    TKXTextEncoding FReadEncoding = TKXTextEncoding::Utf8;
    QByteArray FTail; // the odd last byte of a UTF-16 file
    QString FUsualEnd = QStringLiteral("\r\n");
};

// One stock's fields checked for use on a label: units 0..2, type 0..1, counts 1..50. Empty
// when usable, else why not.
QString StockProblem(const QStringList &Fields);

} // namespace kx::designer
