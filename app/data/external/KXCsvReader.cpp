#include "data/external/KXCsvReader.h"

#include "core/KXCodec1252.h"
#include "core/KXError.h"
#include "data/external/KXExtFile.h"
#include "settings/KXMessages.h"

#include <algorithm>
#include <bit>
#include <csignal>
#include <cstring>
#include <type_traits>

#include <cerrno>

#include <sys/mman.h>
#include <unistd.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace kx {

namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(const uchar *p, int64_t n)
{
    int64_t i = 0;
    while (i < n) {
#ifdef __SSE2__
        // Runs of ASCII 64 bytes at a time, then eight.
        while (i + 64 <= n) {
            const auto *q = reinterpret_cast<const __m128i *>(p + i);
            const __m128i any = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(q), _mm_loadu_si128(q + 1)),
                                             _mm_or_si128(_mm_loadu_si128(q + 2), _mm_loadu_si128(q + 3)));
            if (_mm_movemask_epi8(any))
                break;
            i += 64;
        }
        if (i >= n)
            break;
#endif
        if (i + 8 <= n) {
            uint64_t w;
            std::memcpy(&w, p + i, 8);
            if ((w & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        const uchar c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len;
        uint32_t cp;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + len > n)
            return false;
        for (int k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += len;
    }
    return true;
}

// Windows-1252 bytes to UTF-16, one table for the whole program.
const char16_t *Table1252()
{
    static const std::u16string table = [] {
        std::string all(256, '\0');
        for (int i = 0; i < 256; ++i)
            all[size_t(i)] = char(i);
        return AnsiToWide(all);
    }();
    return table.data();
}

// Code units of the three layouts.
struct TBytes {
    const uchar *P;
    char16_t operator()(int64_t I) const { return P[I]; }
};
struct TUtf16LE {
    const uchar *P;
    char16_t operator()(int64_t I) const { return char16_t(P[2 * I] | (P[2 * I + 1] << 8)); }
};
struct TUtf16BE {
    const uchar *P;
    char16_t operator()(int64_t I) const { return char16_t((P[2 * I] << 8) | P[2 * I + 1]); }
};

// Finds a record's fields in a byte encoding by the bits of 64 bytes at a time: one mask of
// where the separators and line ends lie, one of where the quotes lie, each made once for
// the block. Moving from field to field is then a shift and a count of zeros, not a read
// of the bytes that waits on the one before.
class TByteBlocks {
public:
    TByteBlocks(const uchar *P, int64_t N, uchar Sep) : FP(P), FN(N), FSep(Sep) {}

    // The first position from Pos whose byte is the separator, CR or LF; N when none.
    int64_t NextEnd(int64_t Pos) { return Next(Pos, true); }
    // The first position from Pos whose byte is a quote; N when none.
    int64_t NextQuote(int64_t Pos) { return Next(Pos, false); }

private:
    int64_t Next(int64_t Pos, bool Ends)
    {
        for (;;) {
            if (Pos >= FN)
                return FN;
            if (Pos < FBase || Pos - FBase >= 64)
                Load(Pos);
            if (const uint64_t m = (Ends ? FEnds : FQuotes) >> (Pos - FBase))
                return std::min(Pos + std::countr_zero(m), FN);
            Pos = FBase + 64;
        }
    }

    void Load(int64_t At)
    {
        FBase = At;
        const uchar *s = FP + At;
        uchar last[64]; // the file's last bytes, zeros after them
        if (FN - At < 64) {
            std::memset(last, 0, sizeof last);
            std::memcpy(last, s, size_t(FN - At));
            s = last;
        }
        uint64_t ends = 0, quotes = 0;
#ifdef __SSE2__
        const __m128i sep = _mm_set1_epi8(char(FSep)), cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'),
                      quote = _mm_set1_epi8('"');
        for (int k = 0; k < 4; ++k) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 16 * k));
            const __m128i end = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, sep), _mm_cmpeq_epi8(x, cr)), _mm_cmpeq_epi8(x, lf));
            ends |= uint64_t(unsigned(_mm_movemask_epi8(end))) << (16 * k);
            quotes |= uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(x, quote)))) << (16 * k);
        }
#else
        for (int k = 0; k < 64; ++k) {
            ends |= uint64_t(s[k] == FSep || s[k] == '\r' || s[k] == '\n') << k;
            quotes |= uint64_t(s[k] == '"') << k;
        }
#endif
        FEnds = ends;
        FQuotes = quotes;
    }

    const uchar *FP;
    int64_t FN;
    uchar FSep;
    int64_t FBase = -64; // start of the block the masks describe
    uint64_t FEnds = 0, FQuotes = 0;
};

// One record from Pos: OnField(From, To, Quoted, TailFrom, TailTo) for each field, where a
// quoted field's text is [From, To) with doubled quotes and its tail what follows the
// closing quote. Start is where the record begins (past empty lines), and Pos ends at the
// next record (empty lines passed). False at the end.
template <typename U, typename F>
bool ScanRecord(const U &u, int64_t n, char16_t sep, int64_t &pos, int64_t &start, F &&OnField)
{
    auto eol = [](char16_t c) { return c == u'\r' || c == u'\n'; };
    while (pos < n && eol(u(pos)))
        ++pos;
    start = pos;
    if (pos >= n)
        return false;
    // Bytes are searched for the characters that end a run by blocks of 64.
    constexpr bool bytes = std::is_same_v<U, TBytes>;
    const uchar sepByte = sep <= 0xFF ? uchar(sep) : uchar('\n');
    [[maybe_unused]] TByteBlocks blocks(bytes ? u.P : nullptr, n, sepByte);
    for (;;) {
        if (u(pos) == u'"') {
            const int64_t from = ++pos;
            int64_t to = n;
            while (pos < n) {
                if constexpr (bytes) {
                    pos = blocks.NextQuote(pos);
                    if (pos >= n)
                        break;
                }
                if (u(pos) != u'"') {
                    ++pos;
                    continue;
                }
                if (pos + 1 < n && u(pos + 1) == u'"') {
                    pos += 2;
                    continue;
                }
                to = pos++;
                break;
            }
            const int64_t tail = pos;
            if constexpr (bytes)
                pos = blocks.NextEnd(pos);
            else
                while (pos < n && u(pos) != sep && !eol(u(pos)))
                    ++pos;
            OnField(from, to, true, tail, pos);
        } else {
            const int64_t from = pos;
            if constexpr (bytes)
                pos = blocks.NextEnd(pos);
            else
                while (pos < n && u(pos) != sep && !eol(u(pos)))
                    ++pos;
            OnField(from, pos, false, pos, pos);
        }
        if (pos < n && u(pos) == sep) {
            ++pos;
            if (pos >= n || eol(u(pos))) {
                OnField(pos, pos, false, pos, pos); // a separator at the end: one more empty field
                break;
            }
            continue;
        }
        break;
    }
    while (pos < n && eol(u(pos)))
        ++pos;
    return true;
}

// A bus error while a mapped file is read means the file was cut short under the mapping.
// The handler puts pages of zeros in place of the mapping from the faulting page to its end
// and marks the guard: the read goes on over zeros (never past the mapping) and its guard
// raises EKxError when it returns. No jump is made, so a read costs no saved context. Any
// other bus error goes where it went before.
struct TBusGuard {
    const uchar *Lo = nullptr, *Hi = nullptr; // the mapping
    TBusGuard *Prev = nullptr;
    volatile sig_atomic_t Cut = 0;
};
thread_local TBusGuard *GBusGuard = nullptr;
struct sigaction GPreviousBus;
uintptr_t GPageSize = 4096;

void OnBusError(int Sig, siginfo_t *Info, void *Context)
{
    const auto *at = static_cast<const uchar *>(Info->si_addr);
    if (TBusGuard *g = GBusGuard; g && at >= g->Lo && at < g->Hi) {
        const uintptr_t from = reinterpret_cast<uintptr_t>(at) & ~(GPageSize - 1);
        const uintptr_t to = (reinterpret_cast<uintptr_t>(g->Hi) + GPageSize - 1) & ~(GPageSize - 1);
        if (mmap(reinterpret_cast<void *>(from), to - from, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) !=
            MAP_FAILED) {
            g->Cut = 1;
            return; // the faulting read is made again, over zeros
        }
    }
    if (GPreviousBus.sa_flags & SA_SIGINFO) {
        if (GPreviousBus.sa_sigaction) {
            GPreviousBus.sa_sigaction(Sig, Info, Context);
            return;
        }
    } else if (GPreviousBus.sa_handler == SIG_IGN) {
        return;
    } else if (GPreviousBus.sa_handler != SIG_DFL) {
        GPreviousBus.sa_handler(Sig);
        return;
    }
    signal(SIGBUS, SIG_DFL);
    raise(SIGBUS);
}

void InstallBusHandler()
{
    static const bool installed = [] {
        if (const long page = sysconf(_SC_PAGESIZE); page > 0)
            GPageSize = uintptr_t(page);
        struct sigaction action = {};
        action.sa_sigaction = OnBusError;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        return sigaction(SIGBUS, &action, &GPreviousBus) == 0;
    }();
    (void)installed;
}

} // namespace

template <typename F>
void TKXCsvReader::Guarded(F &&Body) const
{
    if (!FFile || !FData) {
        Body();
        return;
    }
    // Once cut, the mapping holds zeros where the file was: every later read is refused.
    if (FCut)
        throw EKxError(("The file changed while it was read: " + FFileName).toStdString());
    TBusGuard guard;
    guard.Lo = FData;
    guard.Hi = FData + FSize;
    guard.Prev = GBusGuard;
    GBusGuard = &guard;
    struct TRestore {
        TBusGuard &G;
        bool &Cut;
        ~TRestore()
        {
            GBusGuard = G.Prev;
            Cut = Cut || G.Cut;
        }
    };
    {
        TRestore restore{guard, FCut};
        Body();
    }
    if (FCut)
        throw EKxError(("The file changed while it was read: " + FFileName).toStdString());
}

TKXCsvReader::TKXCsvReader(const QString &FileName, QChar Separator) : FFileName(FileName), FSeparator(Separator)
{
    CheckExtFile(FileName);
    FFile = std::make_unique<QFile>(FileName);
    if (!FFile->open(QIODevice::ReadOnly))
        throw EKxError(("The file cannot be read: " + FileName).toStdString());
    FSize = FFile->size();
    if (FSize > 0) {
        FData = FFile->map(0, FSize);
        if (!FData)
            throw EKxError(("The file cannot be read: " + FileName).toStdString());
        InstallBusHandler();
    }
    Guarded([this, &FileName] {
        Init();
        if (!StartsAsText())
            throw EKxError(Msgs().KXEFileNotText.arg(FileName).toStdString());
    });
}

TKXCsvReader::TKXCsvReader(const char *Bytes, int64_t Size, QChar Separator)
    : FData(reinterpret_cast<const uchar *>(Bytes)), FSize(Size), FSeparator(Separator)
{
    Init();
}

TKXCsvReader::~TKXCsvReader() = default; // the mapping ends with the file

void TKXCsvReader::Init()
{
    const uchar *p = FData;
    if (FSize >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
        FEncoding = TEncoding::Utf8;
        FStart = 3;
    } else if (FSize >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
        FEncoding = TEncoding::Utf16LE;
        FStart = 2;
    } else if (FSize >= 2 && p[0] == 0xFE && p[1] == 0xFF) {
        FEncoding = TEncoding::Utf16BE;
        FStart = 2;
    } else {
        FEncoding = TEncoding::Utf8;
        FDecided = false;
    }
    const int64_t bytes = FSize - FStart;
    FUnits = FEncoding == TEncoding::Utf16LE || FEncoding == TEncoding::Utf16BE ? bytes / 2 : bytes;
}

bool TKXCsvReader::StartsAsText() const
{
    // The first block: enough to tell, and what opening reads anyway.
    constexpr int64_t Block = 64 * 1024;
    auto control = [](char16_t c) { return (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\f' && c != u'\r') || c == 0x7F; };
    const uchar *p = FData + FStart;
    int64_t odd = 0, units = 0;
    if (FEncoding == TEncoding::Utf16LE || FEncoding == TEncoding::Utf16BE) {
        units = std::min(FUnits, Block / 2);
        auto unit = [&](int64_t i) { return FEncoding == TEncoding::Utf16LE ? TUtf16LE{p}(i) : TUtf16BE{p}(i); };
        for (int64_t i = 0; i < units; ++i) {
            const char16_t u = unit(i);
            if (u == 0)
                return false;
            if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF)
                ++i; // a pair
            else if ((u >= 0xD800 && u <= 0xDBFF && i + 1 < units) || (u >= 0xDC00 && u <= 0xDFFF) || control(u))
                ++odd; // a high surrogate cut by the block's end is not counted
        }
    } else {
        units = std::min(FUnits, Block);
        for (int64_t i = 0; i < units; ++i) {
            const uchar c = p[i];
            if (c == 0)
                return false;
            if (control(c))
                ++odd;
            else if (c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D) {
                Decide();
                odd += FEncoding == TEncoding::Windows1252;
            }
        }
    }
    return odd * 10 <= units;
}

void TKXCsvReader::Decide() const
{
    if (FDecided)
        return;
    FEncoding = IsValidUtf8(FData, FSize) ? TEncoding::Utf8 : TEncoding::Windows1252;
    FDecided = true;
}

TKXCsvReader::TEncoding TKXCsvReader::Encoding() const
{
    Guarded([this] { Decide(); });
    return FEncoding;
}

int64_t TKXCsvReader::FirstRecord() const { return 0; }

template <typename F>
bool TKXCsvReader::Scan(int64_t &Offset, int64_t &Start, F &&OnField) const
{
    const uchar *p = FData + FStart;
    const char16_t sep = FSeparator.unicode();
    switch (FEncoding) {
    case TEncoding::Utf16LE: return ScanRecord(TUtf16LE{p}, FUnits, sep, Offset, Start, OnField);
    case TEncoding::Utf16BE: return ScanRecord(TUtf16BE{p}, FUnits, sep, Offset, Start, OnField);
    default: return ScanRecord(TBytes{p}, FUnits, sep, Offset, Start, OnField);
    }
}

void TKXCsvReader::FillWindow(int64_t At, int64_t Length) const
{
    Length = std::max<int64_t>(std::min(Length, FUnits - At), 0);
    // Spare bytes after the window: a block of the scan or a short field's sixteen bytes
    // may be read past its end (and are never used).
    if (FWindow.size() < size_t(Length) + WindowSpare)
        FWindow.resize(size_t(Length) + WindowSpare);
    const int fd = FFile->handle();
    for (int64_t got = 0; got < Length;) {
        const ssize_t n = pread(fd, FWindow.data() + got, size_t(Length - got), off_t(FStart + At + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            FWindowLength = 0;
            if (n < 0)
                throw EKxError(("The file cannot be read: " + FFileName).toStdString());
            FCut = true; // shorter than when it was opened
            throw EKxError(("The file changed while it was read: " + FFileName).toStdString());
        }
        got += n;
    }
    FWindowStart = At;
    FWindowLength = Length;
}

template <typename R, typename F>
bool TKXCsvReader::ScanAt(int64_t &Offset, int64_t &Start, const uchar *&Base, int64_t &Readable, R &&Restart,
                          F &&OnField) const
{
    const char16_t sep = FSeparator.unicode();
    const bool bytes = FEncoding == TEncoding::Utf8 || FEncoding == TEncoding::Windows1252;
    if (FFile && bytes) {
        // A file read in order is read into a window: reading through the mapping would
        // cost the system a fault for every few pages, more than the copy.
        if (Offset < FWindowStart || Offset >= FWindowStart + FWindowLength)
            FillWindow(Offset, WindowBytes);
        for (;;) {
            Base = FWindow.data();
            Readable = FWindowLength + WindowSpare;
            int64_t pos = Offset - FWindowStart, start = pos;
            const bool read = ScanRecord(TBytes{Base}, FWindowLength, sep, pos, start, OnField);
            if (pos < FWindowLength || FWindowStart + FWindowLength >= FUnits) {
                Offset = FWindowStart + pos;
                Start = FWindowStart + start;
                return read;
            }
            // The record may go on past the window: read it again from its start, in a
            // window twice as large when it filled the last one; a record larger than
            // windows go is read through the mapping.
            const int64_t wanted = Offset == FWindowStart ? 2 * FWindowLength : WindowBytes;
            Restart();
            if (wanted > MaxWindowBytes)
                break;
            FillWindow(Offset, wanted);
        }
    }
    Base = FData + FStart;
    Readable = FUnits;
    return Scan(Offset, Start, OnField);
}

size_t TKXCsvReader::DecodeTo(const uchar *p, int64_t From, int64_t To, bool Quoted, char16_t *Out) const
{
    if (To <= From)
        return 0;
    char16_t *d = Out;
    if (FEncoding == TEncoding::Utf8 || FEncoding == TEncoding::Windows1252) {
        // Most fields are plain ASCII: widened in one go, and read again byte by byte only
        // when they hold something else (or a doubled quote).
        const size_t len = size_t(To - From);
        const uchar *s = p + From;
        uchar high = 0;
        bool quote = false;
        size_t i = 0;
#ifdef __SSE2__
        {
            const __m128i zero = _mm_setzero_si128(), q = _mm_set1_epi8('"');
            int highs = 0, quotes = 0;
            for (; i + 16 <= len; i += 16) {
                const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
                highs |= _mm_movemask_epi8(x);
                quotes |= _mm_movemask_epi8(_mm_cmpeq_epi8(x, q));
                _mm_storeu_si128(reinterpret_cast<__m128i *>(d + i), _mm_unpacklo_epi8(x, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i *>(d + i + 8), _mm_unpackhi_epi8(x, zero));
            }
            for (; i + 8 <= len; i += 8) {
                const __m128i x = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(s + i));
                highs |= _mm_movemask_epi8(x) & 0xFF;
                quotes |= _mm_movemask_epi8(_mm_cmpeq_epi8(x, q)) & 0xFF;
                _mm_storeu_si128(reinterpret_cast<__m128i *>(d + i), _mm_unpacklo_epi8(x, zero));
            }
            high = highs ? 0x80 : 0;
            quote = quotes != 0;
        }
#endif
        for (; i < len; ++i) {
            d[i] = s[i];
            high |= s[i];
            quote |= s[i] == '"';
        }
        if (!(high & 0x80) && !(Quoted && quote))
            return len;
        // Above ASCII: now the encoding matters.
        if (high & 0x80)
            Decide();
    }
    switch (FEncoding) {
    case TEncoding::Utf8:
        for (int64_t i = From; i < To;) {
            const uchar c = p[i];
            if (c < 0x80) {
                *d++ = char16_t(c);
                // Within a quoted field's text every quote is the first of a doubled pair.
                i += Quoted && c == '"' ? 2 : 1;
                continue;
            }
            // A sequence; a malformed one (possible only after a UTF-8 mark) is U+FFFD.
            const int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
            uint32_t cp = len == 4 ? (c & 0x07) : len == 3 ? (c & 0x0F) : (c & 0x1F);
            bool ok = len > 0 && i + len <= To;
            for (int k = 1; ok && k < len; ++k) {
                ok = (p[i + k] & 0xC0) == 0x80;
                cp = (cp << 6) | (p[i + k] & 0x3F);
            }
            if (ok && ((len == 2 && cp < 0x80) || (len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
                       (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))))
                ok = false;
            if (!ok) {
                *d++ = u'\xFFFD';
                ++i;
                continue;
            }
            // Never more units than bytes (Out's room): two or three bytes give one unit,
            // four give two.
            if (cp >= 0x10000) {
                cp -= 0x10000;
                *d++ = char16_t(0xD800 + (cp >> 10));
                *d++ = char16_t(0xDC00 + (cp & 0x3FF));
            } else {
                *d++ = char16_t(cp);
            }
            i += len;
        }
        break;
    case TEncoding::Windows1252: {
        const char16_t *table = Table1252();
        for (int64_t i = From; i < To;) {
            *d++ = table[p[i]];
            i += Quoted && p[i] == '"' ? 2 : 1;
        }
        break;
    }
    case TEncoding::Utf16LE:
    case TEncoding::Utf16BE:
        for (int64_t i = From; i < To;) {
            const char16_t u = FEncoding == TEncoding::Utf16LE ? TUtf16LE{p}(i) : TUtf16BE{p}(i);
            *d++ = u;
            i += Quoted && u == u'"' ? 2 : 1;
        }
        break;
    }
    return size_t(d - Out);
}

bool TKXCsvReader::ReadRecord(int64_t &Offset, TKXCsvRecord &Record) const
{
    Record.Text.clear();
    Record.Bounds.clear();
    bool read = false;
    int64_t at = Offset, start = 0;
    Guarded([&] {
        read = Scan(at, start, [&](int64_t From, int64_t To, bool Quoted, int64_t TailFrom, int64_t TailTo) {
            const size_t start = Record.Text.size();
            Record.Text.resize(start + size_t(To - From) + size_t(TailTo - TailFrom));
            size_t n = DecodeTo(FData + FStart, From, To, Quoted, Record.Text.data() + start);
            n += DecodeTo(FData + FStart, TailFrom, TailTo, false, Record.Text.data() + start + n);
            Record.Text.resize(start + n);
            Record.Bounds.emplace_back(start, n);
        });
    });
    Offset = at;
    return read;
}

bool TKXCsvReader::ReadRecord(int64_t &Offset, QStringList &Fields) const
{
    TKXCsvRecord record;
    Fields.clear();
    if (!ReadRecord(Offset, record))
        return false;
    for (int i = 0; i < record.Count(); ++i)
        Fields.append(record.Field(i).toString());
    return true;
}

size_t TKXCsvReader::ReadFields(int64_t &Offset, QString *const *Texts, size_t Count) const
{
    size_t fields = 0;
    int64_t at = Offset, start = 0, readable = 0;
    const bool bytes = FEncoding == TEncoding::Utf8 || FEncoding == TEncoding::Windows1252;
    const uchar *p = nullptr;
    Guarded([&] {
        ScanAt(at, start, p, readable, [&] { fields = 0; },
               [&](int64_t From, int64_t To, bool Quoted, int64_t TailFrom, int64_t TailTo) {
            const size_t i = fields++;
            if (i >= Count || !Texts[i])
                return;
            QString &out = *Texts[i];
            const qsizetype room = qsizetype(To - From) + qsizetype(TailTo - TailFrom);
            // A string shared with a reader of an earlier record keeps its text: this one
            // gets a buffer of its own, with room for a field of sixteen units at least and
            // the null after its text.
            QString::DataPointer &dp = out.data_ptr();
            if (!dp.d || dp.d->isShared() || dp.d->constAllocatedCapacity() - dp.freeSpaceAtBegin() <= std::max<qsizetype>(room, 16))
                out = QString(std::max<qsizetype>(room + 1, 32), Qt::Uninitialized);
            char16_t *d = dp.data();
            size_t n = 0;
#ifdef __SSE2__
            // A short field of a byte encoding: sixteen bytes widened at once (they can be
            // read, and the string has room for them), the ones past the field ignored.
            if (bytes && To - From <= 16 && TailFrom == TailTo && From + 16 <= readable) {
                const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + From));
                const __m128i zero = _mm_setzero_si128();
                _mm_storeu_si128(reinterpret_cast<__m128i *>(d), _mm_unpacklo_epi8(x, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i *>(d + 8), _mm_unpackhi_epi8(x, zero));
                const unsigned inField = unsigned((1u << (To - From)) - 1);
                const unsigned high = unsigned(_mm_movemask_epi8(x)) & inField;
                const unsigned quote = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8('"')))) & inField;
                n = !high && !(Quoted && quote) ? size_t(To - From) : DecodeTo(p, From, To, Quoted, d);
            } else
#endif
            {
                n = DecodeTo(p, From, To, Quoted, d);
                if (TailTo > TailFrom)
                    n += DecodeTo(p, TailFrom, TailTo, false, d + n);
            }
            // The new length, and the terminating null a string keeps after its text; the
            // string is this reader's alone and has room for both (see above).
            dp.size = qsizetype(n);
            d[n] = u'\0';
        });
    });
    Offset = at;
    return fields;
}

bool TKXCsvReader::SkipRecord(int64_t &Offset, int64_t &Start) const
{
    bool skipped = false;
    int64_t at = Offset, readable = 0;
    const uchar *base = nullptr;
    Guarded([&] {
        skipped = ScanAt(at, Start, base, readable, [] {}, [](int64_t, int64_t, bool, int64_t, int64_t) {});
    });
    Offset = at;
    return skipped;
}

bool TKXCsvReader::SkipRecord(int64_t &Offset) const
{
    int64_t start = 0;
    return SkipRecord(Offset, start);
}

void TKXCsvReader::BuildIndex()
{
    if (FIndexed)
        return;
    FIndex.clear();
    // About 120 bytes a record: one reservation for a typical file.
    FIndex.reserve(size_t(FUnits / 64 + 16));
    int64_t pos = 0, start = 0;
    while (SkipRecord(pos, start))
        FIndex.push_back(start); // where the record really starts: past empty lines
    FIndex.push_back(FUnits);
    FIndexed = true;
}

int64_t TKXCsvReader::RecordCount()
{
    BuildIndex();
    return int64_t(FIndex.size()) - 1;
}

int64_t TKXCsvReader::RecordOffset(int64_t Index)
{
    BuildIndex();
    if (Index < 0)
        Index = 0;
    if (Index >= int64_t(FIndex.size()))
        Index = int64_t(FIndex.size()) - 1;
    return FIndex[size_t(Index)];
}

} // namespace kx
