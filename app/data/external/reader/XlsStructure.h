// What the reader process learns from an .xls workbook's own records, beside what FreeXL
// gives: the defined names that refer to a range, which numeric cells are booleans or
// error values (FreeXL hands both over as integers), and the longest shared text (FreeXL
// refuses a workbook whose texts it cannot hold, without saying so).
//
// The workbook stream is found in the compound file by a small reader of our own and its
// BIFF8 records are walked; every offset and length comes from a hostile file, so each is
// checked against what was read, every chain is bounded by the sectors the file has, and
// anything that does not add up leaves the structure empty rather than guessing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zxr {

// What BIFF8 can hold in one sheet.
constexpr uint32_t Biff8Rows = 65536;
constexpr uint32_t Biff8Columns = 256;

// A global defined name that refers to one rectangle of one sheet (0-based, last row and
// column included).
struct TXlsRange {
    std::string Name;  // UTF-8
    std::string Sheet; // the sheet's name, UTF-8
    uint32_t Row1 = 0, Row2 = 0, Col1 = 0, Col2 = 0;
};

// A cell that FreeXL reports as a number but that holds a boolean or an error value.
struct TXlsFlag {
    bool IsError = false;
    bool Value = false;
};

class TXlsStructure {
public:
    // Reads the structure of the workbook in Bytes (the whole file). False when the file is
    // not a compound file holding a BIFF8 workbook stream that can be walked; what was
    // learnt up to a fault in a later record is kept.
    bool Load(std::string_view Bytes);
    // The same for the file at Path (at most MaxFile bytes are looked at).
    bool LoadFile(const char *Path);

    const std::vector<TXlsRange> &Ranges() const { return FRanges; }
    // The sheets' names (UTF-8), in workbook order.
    std::vector<std::string> SheetNames() const;
    // The longest text of the shared string table, in characters.
    uint32_t LongestText() const { return FLongestText; }
    // The boolean and error cells of the sheet named Sheet, keyed by row * 256 + column.
    std::unordered_map<uint32_t, TXlsFlag> Flags(std::string_view Sheet) const;

    static constexpr size_t MaxFile = size_t(512) << 20;

private:
    bool ReadWorkbookStream(std::string_view File);
    void ReadGlobals();

    std::string FStream; // the workbook stream
    std::vector<std::pair<std::string, uint32_t>> FSheets; // name and offset of its BOF
    std::vector<TXlsRange> FRanges;
    uint32_t FLongestText = 0;
};

} // namespace zxr
