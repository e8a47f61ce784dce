// The reader of delimited text files (CSV and text), over a read-only mapping of the file.
//
// Records follow RFC 4180 with the separator chosen: a field between double quotes may hold
// separators, doubled quotes (one quote each) and line breaks, kept as they stand in the
// file; a record ends at CR, LF or CR LF outside quotes. Characters after a closing quote
// up to the next separator are kept; a quote inside an unquoted field is an ordinary
// character; a quote left open runs to the end of the file. Empty lines hold no record.
//
// A file cut short by another program while it is mapped (an editor saving in place) would
// fault on the next read of a page that is gone: such a read, and every read after it,
// raises EKxError instead.
//
// Encoding: a byte-order mark decides (UTF-8, UTF-16 LE, UTF-16 BE); without one the file
// is UTF-8 when every byte sequence of it is valid UTF-8, else Windows-1252. ASCII reads the
// same in both, so the look through the whole file is made when a text first holds a byte
// above ASCII (or the encoding is asked): a file of plain ASCII is never looked through.
//
// A file is refused as not text (KXEFileNotText, naming it) when its first block, read in
// the encoding found, holds a NUL character (UTF-16 files, which need NUL bytes, are known
// by their mark), or when more than a tenth of it is control characters other than tab,
// line feed, form feed and carriage return, lone UTF-16 surrogates, or the five bytes that
// Windows-1252 leaves undefined: what a binary file (a picture, a workbook, random bytes)
// shows at once, and a text file exported by any program does not.
//
// Nothing is held per record until asked: a record is parsed from its offset when it is
// read. The record-offset index (the start of every record) is built by one scan the first
// time a count or a seek needs it, so opening a file and reading its first page cost only
// the bytes of that page. Records read in order (ReadFields, the index's scan) come from a
// window of the file the reader fills with plain reads, which cost the system less than
// faulting the mapping in page by page; other reads go through the mapping.
#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <vector>

namespace kx {

// One record as read: its fields' texts side by side in one buffer that is used again for
// the next record, so reading a file allocates nothing per field.
struct TKXCsvRecord {
    int Count() const { return int(Bounds.size()); }
    QStringView Field(int I) const
    {
        return QStringView(Text.data() + Bounds[size_t(I)].first, qsizetype(Bounds[size_t(I)].second));
    }
    std::u16string Text;                      // the decoded fields, one after the other
    std::vector<std::pair<size_t, size_t>> Bounds; // start and length of each field in Text
};

class TKXCsvReader {
public:
    enum class TEncoding : uint8_t { Utf8, Utf16LE, Utf16BE, Windows1252 };

    // Maps FileName read-only (CheckExtFile's refusals apply); EKxError when it cannot or
    // when the file is not text.
    TKXCsvReader(const QString &FileName, QChar Separator);
    // Reads Bytes (kept by reference: they must outlive the reader), for tests and fuzzing.
    TKXCsvReader(const char *Bytes, int64_t Size, QChar Separator);
    ~TKXCsvReader();
    TKXCsvReader(const TKXCsvReader &) = delete;
    TKXCsvReader &operator=(const TKXCsvReader &) = delete;

    TEncoding Encoding() const;
    QChar Separator() const { return FSeparator; }

    // --- Sequential reading ------------------------------------------------------------
    // Offsets are positions of code units (bytes, or 16-bit units in UTF-16) after the BOM.
    int64_t FirstRecord() const;
    // Reads the record starting at Offset into Record and answers the offset of the record
    // after it (past empty lines); false when Offset is at the end.
    bool ReadRecord(int64_t &Offset, TKXCsvRecord &Record) const;
    // The same, each field a string of its own.
    bool ReadRecord(int64_t &Offset, QStringList &Fields) const;
    // Reads the record at Offset in one pass, decoding field i straight into *Texts[i] for
    // i below Count (null pointers passed over). Each string's text is replaced; its buffer
    // is written again in place when the string is not shared and large enough, so a record
    // read over the last one allocates nothing. A field without a character (an empty or
    // "" field) leaves its string empty; any other field gives at least one character.
    // Answers how many fields the record has and moves Offset to the next record; 0 at the
    // end (a record has at least one field).
    size_t ReadFields(int64_t &Offset, QString *const *Texts, size_t Count) const;
    // Passes over the record at Offset without decoding it; false at the end.
    bool SkipRecord(int64_t &Offset) const;

    // --- Index ---------------------------------------------------------------------------
    // Number of records in the file (the header row included); builds the index.
    int64_t RecordCount();
    // Offset of record Index (0-based); builds the index. Index == RecordCount(): the end.
    int64_t RecordOffset(int64_t Index);
    bool Indexed() const { return FIndexed; }

private:
    void Init();
    // Whether the first block reads as text in the encoding found (see above).
    bool StartsAsText() const;
    void BuildIndex();
    // The record at Offset read through the mapping: OnField(From, To, Quoted, TailFrom,
    // TailTo) for each field; Start is where the record begins (past empty lines).
    template <typename F> bool Scan(int64_t &Offset, int64_t &Start, F &&OnField) const;
    // Scan for reading in order: a file in a byte encoding is read through the window. Base
    // is set to the bytes the positions given to OnField refer to (Readable of them may be
    // read); Restart is called before a record is scanned again from its start.
    template <typename R, typename F>
    bool ScanAt(int64_t &Offset, int64_t &Start, const uchar *&Base, int64_t &Readable, R &&Restart, F &&OnField) const;
    // Reads Length units from At into the window (fewer at the end of the file).
    void FillWindow(int64_t At, int64_t Length) const;
    // The record at Offset passed over; Start is where it begins (past empty lines).
    bool SkipRecord(int64_t &Offset, int64_t &Start) const;
    // Runs Body, turning a fault on the mapping (the file was cut short) into EKxError.
    template <typename F> void Guarded(F &&Body) const;
    // Writes the text of units [From, To) of Bytes (the file after its mark, or the window)
    // to Out, which has room for To - From units, and answers how many it wrote; in a quoted
    // field's text a doubled quote is one quote.
    size_t DecodeTo(const uchar *Bytes, int64_t From, int64_t To, bool Quoted, char16_t *Out) const;

    std::unique_ptr<QFile> FFile;
    QString FFileName;
    const uchar *FData = nullptr; // the file's bytes
    int64_t FSize = 0;            // bytes
    int64_t FStart = 0;           // bytes of the byte-order mark
    int64_t FUnits = 0;           // code units after the mark
    // Without a mark: UTF-8 until the look through the file (Decide) says otherwise.
    void Decide() const;
    mutable TEncoding FEncoding = TEncoding::Utf8;
    mutable bool FDecided = true;
    mutable bool FCut = false; // the file was cut short under the mapping
    QChar FSeparator;
    // Bytes of the file read in order (a byte encoding), units [FWindowStart, + Length).
    static constexpr int64_t WindowBytes = 256 * 1024, MaxWindowBytes = 16 * 1024 * 1024, WindowSpare = 64;
    mutable std::vector<uchar> FWindow;
    mutable int64_t FWindowStart = 0, FWindowLength = 0;
    std::vector<int64_t> FIndex;  // record starts, then the end; valid when FIndexed
    bool FIndexed = false;
};

} // namespace kx
