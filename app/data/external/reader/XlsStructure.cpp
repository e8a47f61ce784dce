#include "XlsStructure.h"

#include "core/KXCodec1252.h"

#include <algorithm>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zxr {

namespace {

uint16_t U16(const unsigned char *P) { return uint16_t(P[0] | (P[1] << 8)); }
uint32_t U32(const unsigned char *P) { return uint32_t(P[0]) | (uint32_t(P[1]) << 8) | (uint32_t(P[2]) << 16) | (uint32_t(P[3]) << 24); }

const unsigned char *Bytes(std::string_view S) { return reinterpret_cast<const unsigned char *>(S.data()); }

// Count characters at P (Size bytes there), one byte each (the low bytes of UTF-16) or two
// (UTF-16LE), as UTF-8; false when they do not fit.
bool Chars(const unsigned char *P, size_t Size, size_t Count, bool Wide, std::string &Out)
{
    Out.clear();
    if (Count * (Wide ? 2 : 1) > Size)
        return false;
    for (size_t i = 0; i < Count; ++i) {
        uint32_t c = Wide ? U16(P + 2 * i) : P[i];
        if (Wide && c >= 0xD800 && c < 0xDC00 && i + 1 < Count) {
            const uint32_t low = U16(P + 2 * i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        kx::AppendUtf8(Out, c);
    }
    return true;
}

// The records of a BIFF stream from Pos: type, length and data, never past the stream.
class TRecords {
public:
    TRecords(std::string_view Stream, size_t Pos) : FS(Stream), FPos(Pos) {}
    bool Next()
    {
        if (FPos + 4 > FS.size())
            return false;
        Type = U16(Bytes(FS) + FPos);
        const uint16_t len = U16(Bytes(FS) + FPos + 2);
        if (FPos + 4 + len > FS.size())
            return false;
        Data = Bytes(FS) + FPos + 4;
        Size = len;
        FPos += 4 + size_t(len);
        return true;
    }
    // The type of the record after the current one, or 0 at the end.
    uint16_t Peek() const { return FPos + 4 <= FS.size() ? U16(Bytes(FS) + FPos) : 0; }

    uint16_t Type = 0;
    const unsigned char *Data = nullptr;
    size_t Size = 0;

private:
    std::string_view FS;
    size_t FPos;
};

constexpr uint16_t RecBof = 0x0809, RecEof = 0x000A, RecBoundSheet = 0x0085, RecSupBook = 0x01AE,
                   RecExternSheet = 0x0017, RecName = 0x0018, RecSst = 0x00FC, RecContinue = 0x003C,
                   RecBoolErr = 0x0205, RecFormula = 0x0006;

// Walks the strings of the shared string table, which run on over CONTINUE records (each
// continued run of characters starts with its own flags byte), for their lengths.
class TSstWalker {
public:
    explicit TSstWalker(std::vector<std::string_view> Parts) : FParts(std::move(Parts)) {}

    // The length of the next string; false at the end or on a string that does not add up.
    bool Next(uint32_t &Length)
    {
        unsigned char head[3];
        if (!Raw(head, 3))
            return false;
        Length = U16(head);
        const unsigned char flags = head[2];
        uint32_t runs = 0, ext = 0;
        unsigned char b[4];
        if (flags & 0x08) {
            if (!Raw(b, 2))
                return false;
            runs = U16(b);
        }
        if (flags & 0x04) {
            if (!Raw(b, 4))
                return false;
            ext = U32(b);
        }
        bool wide = flags & 0x01;
        uint32_t left = Length;
        while (left > 0) {
            size_t avail = Avail();
            if (avail == 0) {
                // The characters go on in the next record, behind a flags byte of their own.
                if (!NextPart() || !Raw(b, 1))
                    return false;
                wide = b[0] & 0x01;
                avail = Avail();
                if (avail == 0)
                    return false;
            }
            const size_t width = wide ? 2 : 1;
            const size_t n = std::min<size_t>(left, avail / width);
            if (n == 0)
                return false;
            FOff += n * width;
            left -= uint32_t(n);
        }
        return Skip(size_t(runs) * 4) && Skip(ext);
    }

private:
    size_t Avail() const { return FPart < FParts.size() ? FParts[FPart].size() - FOff : 0; }
    bool NextPart()
    {
        if (FPart + 1 >= FParts.size())
            return false;
        ++FPart;
        FOff = 0;
        return true;
    }
    bool Raw(unsigned char *Out, size_t N)
    {
        for (size_t i = 0; i < N; ++i) {
            while (Avail() == 0)
                if (!NextPart())
                    return false;
            Out[i] = Bytes(FParts[FPart])[FOff++];
        }
        return true;
    }
    bool Skip(size_t N)
    {
        while (N > 0) {
            while (Avail() == 0)
                if (!NextPart())
                    return false;
            const size_t n = std::min(N, Avail());
            FOff += n;
            N -= n;
        }
        return true;
    }

    std::vector<std::string_view> FParts;
    size_t FPart = 0, FOff = 0;
};

} // namespace

bool TXlsStructure::LoadFile(const char *Path)
{
    // Mapped, not copied: a copy of a large workbook cost a tenth of what FreeXL takes to
    // read it.
    const int fd = open(Path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = false;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && size_t(st.st_size) <= MaxFile) {
        const size_t size = size_t(st.st_size);
        void *map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (map != MAP_FAILED) {
            ok = Load(std::string_view(static_cast<const char *>(map), size));
            munmap(map, size);
        }
    }
    close(fd);
    return ok;
}

bool TXlsStructure::Load(std::string_view File)
{
    FStream.clear();
    FSheets.clear();
    FRanges.clear();
    FLongestText = 0;
    if (!ReadWorkbookStream(File))
        return false;
    TRecords first(FStream, 0);
    // BIFF8 only: a BOF of version 0x0600 for the workbook globals.
    if (!first.Next() || first.Type != RecBof || first.Size < 4 || U16(first.Data) != 0x0600 ||
        U16(first.Data + 2) != 0x0005)
        return false;
    ReadGlobals();
    return true;
}

// The "Workbook" stream of the compound file.
bool TXlsStructure::ReadWorkbookStream(std::string_view File)
{
    static const unsigned char Signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    if (File.size() < 512 || std::memcmp(File.data(), Signature, 8) != 0)
        return false;
    const unsigned char *h = Bytes(File);
    const uint16_t shift = U16(h + 0x1E);
    if ((shift != 9 && shift != 12) || U16(h + 0x20) != 6)
        return false;
    const size_t sector = size_t(1) << shift;
    const size_t sectors = File.size() / sector; // at most this many, the header's included
    constexpr uint32_t EndOfChain = 0xFFFFFFFE, Free = 0xFFFFFFFF;
    auto sectorData = [&](uint32_t I) -> const unsigned char * {
        const size_t at = (size_t(I) + 1) * sector;
        return size_t(I) + 1 < sectors + 1 && at + sector <= File.size() ? h + at : nullptr;
    };

    // The sectors of the allocation table: 109 in the header, the rest in a chain of its own.
    std::vector<uint32_t> fatSectors;
    const uint32_t fatCount = U32(h + 0x2C);
    if (fatCount > sectors)
        return false;
    for (uint32_t i = 0; i < 109 && fatSectors.size() < fatCount; ++i)
        fatSectors.push_back(U32(h + 0x4C + 4 * i));
    uint32_t difat = U32(h + 0x44);
    for (size_t guard = 0; fatSectors.size() < fatCount && difat != EndOfChain && difat != Free; ++guard) {
        const unsigned char *d = sectorData(difat);
        if (!d || guard > sectors)
            return false;
        const size_t per = sector / 4 - 1;
        for (size_t i = 0; i < per && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(U32(d + 4 * i));
        difat = U32(d + 4 * per);
    }
    if (fatSectors.size() < fatCount)
        return false;
    std::vector<uint32_t> fat;
    fat.reserve(fatSectors.size() * (sector / 4));
    for (uint32_t s : fatSectors) {
        const unsigned char *d = sectorData(s);
        if (!d)
            return false;
        for (size_t i = 0; i < sector / 4; ++i)
            fat.push_back(U32(d + 4 * i));
    }

    // A chain of sectors (of Table, each Unit bytes, read by At) as one run of bytes; no
    // sector is visited twice, so a loop in a damaged table ends.
    auto chain = [](const std::vector<uint32_t> &Table, uint32_t Start, size_t Unit, size_t Limit,
                    auto &&At, std::string &Out) -> bool {
        Out.clear();
        Out.reserve(std::min(Limit, Table.size() * Unit));
        std::vector<bool> seen(Table.size(), false);
        for (uint32_t s = Start; s != EndOfChain && Out.size() < Limit;) {
            if (s >= Table.size() || seen[s])
                return false;
            seen[s] = true;
            const unsigned char *d = At(s);
            if (!d)
                return false;
            Out.append(reinterpret_cast<const char *>(d), Unit);
            s = Table[s];
        }
        return true;
    };

    std::string dir;
    if (!chain(fat, U32(h + 0x30), sector, File.size(), sectorData, dir))
        return false;
    // The root entry holds the mini stream; the workbook stream is found by its name.
    if (dir.size() < 128 || uint8_t(dir[0x42]) != 5)
        return false;
    const unsigned char *root = Bytes(dir);
    int book = -1;
    for (size_t e = 0; e + 128 <= dir.size() && book < 0; e += 128) {
        const unsigned char *d = Bytes(dir) + e;
        const uint16_t nameBytes = U16(d + 0x40);
        if (d[0x42] != 2 || nameBytes != 18)
            continue;
        static const char Name[] = "workbook";
        bool same = true;
        for (int i = 0; i < 8 && same; ++i) {
            const uint16_t c = U16(d + 2 * i);
            same = c < 0x80 && char(c | 0x20) == Name[i];
        }
        if (same)
            book = int(e / 128);
    }
    if (book < 0)
        return false;
    const unsigned char *entry = Bytes(dir) + size_t(book) * 128;
    const uint32_t start = U32(entry + 0x74);
    const size_t size = U32(entry + 0x78);
    if (size > File.size())
        return false;
    if (size >= U32(h + 0x38)) {
        if (!chain(fat, start, sector, size, sectorData, FStream) || FStream.size() < size)
            return false;
    } else {
        // A small stream lives in 64-byte sectors of the mini stream.
        std::string miniFatBytes, mini;
        if (!chain(fat, U32(h + 0x3C), sector, File.size(), sectorData, miniFatBytes) ||
            !chain(fat, U32(root + 0x74), sector, File.size(), sectorData, mini))
            return false;
        std::vector<uint32_t> miniFat(miniFatBytes.size() / 4);
        for (size_t i = 0; i < miniFat.size(); ++i)
            miniFat[i] = U32(Bytes(miniFatBytes) + 4 * i);
        auto miniData = [&](uint32_t I) -> const unsigned char * {
            const size_t at = size_t(I) * 64;
            return at + 64 <= mini.size() ? Bytes(mini) + at : nullptr;
        };
        if (!chain(miniFat, start, 64, size, miniData, FStream) || FStream.size() < size)
            return false;
    }
    FStream.resize(size);
    return true;
}

void TXlsStructure::ReadGlobals()
{
    struct TSupBook {
        bool Internal = false;
    };
    struct TXti {
        uint16_t Book = 0, First = 0, Last = 0;
    };
    std::vector<TSupBook> books;
    std::vector<TXti> refs;
    struct TPending {
        std::string Name;
        uint16_t Ref = 0;
        uint32_t Row1 = 0, Row2 = 0, Col1 = 0, Col2 = 0;
    };
    std::vector<TPending> pending;

    TRecords r(FStream, 0);
    r.Next(); // the BOF
    std::string text;
    while (r.Next() && r.Type != RecEof) {
        switch (r.Type) {
        case RecBoundSheet: {
            // Offset of its BOF, visibility, kind, name (length, flags, characters).
            if (r.Size < 8)
                break;
            if (Chars(r.Data + 8, r.Size - 8, r.Data[6], r.Data[7] & 1, text))
                FSheets.emplace_back(text, U32(r.Data));
            break;
        }
        case RecSupBook:
            // The workbook's own sheets: a count and the marker 0x0401.
            books.push_back({r.Size == 4 && U16(r.Data + 2) == 0x0401});
            break;
        case RecExternSheet: {
            if (r.Size < 2)
                break;
            const size_t n = U16(r.Data);
            for (size_t i = 0; i < n && 2 + 6 * i + 6 <= r.Size; ++i) {
                const unsigned char *x = r.Data + 2 + 6 * i;
                refs.push_back({U16(x), U16(x + 2), U16(x + 4)});
            }
            break;
        }
        case RecName: {
            if (r.Size < 15)
                break;
            const uint16_t options = U16(r.Data);
            const size_t length = r.Data[3];
            const size_t formula = U16(r.Data + 4);
            const uint16_t localTo = U16(r.Data + 8);
            // Hidden, function and macro, built-in (print areas and the like): not tables; a
            // name local to one sheet is not listed either.
            if ((options & (0x0001 | 0x0002 | 0x0004 | 0x0008 | 0x0020)) != 0 || localTo != 0 || length == 0)
                break;
            const bool wide = r.Data[14] & 1;
            const size_t at = 15 + length * (wide ? 2 : 1);
            if (!Chars(r.Data + 15, r.Size - 15, length, wide, text) || at + formula > r.Size)
                break;
            const unsigned char *f = r.Data + at;
            // One 3-D area (or 3-D cell) reference, nothing else.
            const uint8_t ptg = formula > 0 ? f[0] : 0;
            TPending p{text, 0};
            if ((ptg == 0x3B || ptg == 0x5B || ptg == 0x7B) && formula == 11) {
                p.Ref = U16(f + 1);
                p.Row1 = U16(f + 3);
                p.Row2 = U16(f + 5);
                p.Col1 = U16(f + 7) & 0x3FFF;
                p.Col2 = U16(f + 9) & 0x3FFF;
            } else if ((ptg == 0x3A || ptg == 0x5A || ptg == 0x7A) && formula == 7) {
                p.Ref = U16(f + 1);
                p.Row1 = p.Row2 = U16(f + 3);
                p.Col1 = p.Col2 = U16(f + 5) & 0x3FFF;
            } else {
                break;
            }
            if (p.Row1 > p.Row2 || p.Col1 > p.Col2 || p.Col1 >= Biff8Columns)
                break;
            p.Col2 = std::min(p.Col2, Biff8Columns - 1);
            pending.push_back(std::move(p));
            break;
        }
        case RecSst: {
            if (r.Size < 8)
                break;
            std::vector<std::string_view> parts;
            parts.emplace_back(reinterpret_cast<const char *>(r.Data) + 8, r.Size - 8);
            const uint32_t unique = U32(r.Data + 4);
            while (r.Peek() == RecContinue && r.Next())
                parts.emplace_back(reinterpret_cast<const char *>(r.Data), r.Size);
            TSstWalker w(std::move(parts));
            uint32_t length = 0;
            for (uint32_t i = 0; i < unique && w.Next(length); ++i)
                FLongestText = std::max(FLongestText, length);
            break;
        }
        default: break;
        }
    }
    // The references resolved now that the link table is whole: a name counts when it points
    // into one sheet of this workbook.
    for (TPending &p : pending) {
        if (p.Ref >= refs.size())
            continue;
        const TXti &x = refs[p.Ref];
        if (x.Book >= books.size() || !books[x.Book].Internal || x.First != x.Last || x.First >= FSheets.size())
            continue;
        FRanges.push_back({std::move(p.Name), FSheets[x.First].first, p.Row1, p.Row2, p.Col1, p.Col2});
    }
}

std::vector<std::string> TXlsStructure::SheetNames() const
{
    std::vector<std::string> names;
    for (const auto &sheet : FSheets)
        names.push_back(sheet.first);
    return names;
}

std::unordered_map<uint32_t, TXlsFlag> TXlsStructure::Flags(std::string_view Sheet) const
{
    std::unordered_map<uint32_t, TXlsFlag> flags;
    for (const auto &[name, offset] : FSheets) {
        if (name != Sheet)
            continue;
        TRecords r(FStream, offset);
        if (!r.Next() || r.Type != RecBof)
            break;
        while (r.Next() && r.Type != RecEof) {
            if (r.Type == RecBoolErr && r.Size >= 8) {
                const uint32_t row = U16(r.Data), col = U16(r.Data + 2);
                if (col < Biff8Columns)
                    flags[row * Biff8Columns + col] = {r.Data[7] != 0, r.Data[6] != 0};
            } else if (r.Type == RecFormula && r.Size >= 14 && U16(r.Data + 12) == 0xFFFF) {
                // A formula's cached result that is not a number: a boolean or an error.
                const uint32_t row = U16(r.Data), col = U16(r.Data + 2);
                const uint8_t kind = r.Data[6];
                if (col < Biff8Columns && (kind == 1 || kind == 2))
                    flags[row * Biff8Columns + col] = {kind == 2, r.Data[8] != 0};
            }
        }
        break;
    }
    return flags;
}

} // namespace zxr
