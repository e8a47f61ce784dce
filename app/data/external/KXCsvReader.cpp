#include "data/external/KXCsvReader.h"

#include "core/KXCodec1252.h"
#include "core/KXError.h"
#include "data/external/KXExtFile.h"
#include "settings/KXMessages.h"

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <csignal>
#include <cstring>
#include <type_traits>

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

// The first position from Pos below N whose byte is A, B or C; N when there is none. Sixteen
// bytes at a time where the processor allows, never reading past N.
inline int64_t FindByte(const uchar *P, int64_t Pos, int64_t N, uchar A, uchar B, uchar C)
{
#ifdef __SSE2__
    const __m128i a = _mm_set1_epi8(char(A)), b = _mm_set1_epi8(char(B)), c = _mm_set1_epi8(char(C));
    for (; Pos + 16 <= N; Pos += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(P + Pos));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, a), _mm_cmpeq_epi8(x, b)), _mm_cmpeq_epi8(x, c));
        if (const int mask = _mm_movemask_epi8(hit))
            return Pos + std::countr_zero(unsigned(mask));
    }
#endif
    while (Pos < N && P[Pos] != A && P[Pos] != B && P[Pos] != C)
        ++Pos;
    return Pos;
}

// One record from Pos: OnField(From, To, Quoted, TailFrom, TailTo) for each field, where a
// quoted field's text is [From, To) with doubled quotes and its tail what follows the
// closing quote. Pos ends at the next record (empty lines passed). False at the end.
template <typename U, typename F>
bool ScanRecord(const U &u, int64_t n, char16_t sep, int64_t &pos, F &&OnField)
{
    auto eol = [](char16_t c) { return c == u'\r' || c == u'\n'; };
    while (pos < n && eol(u(pos)))
        ++pos;
    if (pos >= n)
        return false;
    // Bytes are searched for the characters that end a run, sixteen at a time.
    constexpr bool bytes = std::is_same_v<U, TBytes>;
    const uchar sepByte = sep <= 0xFF ? uchar(sep) : uchar('\n');
    for (;;) {
        if (u(pos) == u'"') {
            const int64_t from = ++pos;
            int64_t to = n;
            while (pos < n) {
                if constexpr (bytes) {
                    pos = FindByte(u.P, pos, n, '"', '"', '"');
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
                pos = FindByte(u.P, pos, n, sepByte, '\r', '\n');
            else
                while (pos < n && u(pos) != sep && !eol(u(pos)))
                    ++pos;
            OnField(from, to, true, tail, pos);
        } else {
            const int64_t from = pos;
            if constexpr (bytes)
                pos = FindByte(u.P, pos, n, sepByte, '\r', '\n');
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

// A bus error while a mapped file is read means the file was cut short under the mapping:
// the read that faulted jumps back to its guard, which raises EKxError. Any other bus error
// goes where it went before.
struct TBusGuard {
    sigjmp_buf Jump;
    const uchar *Lo = nullptr, *Hi = nullptr; // the mapping
    TBusGuard *Prev = nullptr;
};
thread_local TBusGuard *GBusGuard = nullptr;
struct sigaction GPreviousBus;

void OnBusError(int Sig, siginfo_t *Info, void *Context)
{
    const auto *at = static_cast<const uchar *>(Info->si_addr);
    if (TBusGuard *g = GBusGuard; g && at >= g->Lo && at < g->Hi)
        siglongjmp(g->Jump, 1);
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
        struct sigaction action = {};
        action.sa_sigaction = OnBusError;
        // Not blocked while handled: the jump out of the handler leaves the mask as it was.
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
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
    TBusGuard guard;
    guard.Lo = FData;
    guard.Hi = FData + FSize;
    guard.Prev = GBusGuard;
    if (sigsetjmp(guard.Jump, 0)) {
        GBusGuard = guard.Prev;
        throw EKxError(("The file changed while it was read: " + FFileName).toStdString());
    }
    GBusGuard = &guard;
    try {
        Body();
    } catch (...) {
        GBusGuard = guard.Prev;
        throw;
    }
    GBusGuard = guard.Prev;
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
bool TKXCsvReader::Scan(int64_t &Offset, F &&OnField) const
{
    const uchar *p = FData + FStart;
    const char16_t sep = FSeparator.unicode();
    switch (FEncoding) {
    case TEncoding::Utf16LE: return ScanRecord(TUtf16LE{p}, FUnits, sep, Offset, OnField);
    case TEncoding::Utf16BE: return ScanRecord(TUtf16BE{p}, FUnits, sep, Offset, OnField);
    default: return ScanRecord(TBytes{p}, FUnits, sep, Offset, OnField);
    }
}

size_t TKXCsvReader::DecodeTo(int64_t From, int64_t To, bool Quoted, char16_t *Out) const
{
    if (To <= From)
        return 0;
    const uchar *p = FData + FStart;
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
    int64_t at = Offset;
    Guarded([&] {
        read = Scan(at, [&](int64_t From, int64_t To, bool Quoted, int64_t TailFrom, int64_t TailTo) {
            const size_t start = Record.Text.size();
            Record.Text.resize(start + size_t(To - From) + size_t(TailTo - TailFrom));
            size_t n = DecodeTo(From, To, Quoted, Record.Text.data() + start);
            n += DecodeTo(TailFrom, TailTo, false, Record.Text.data() + start + n);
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

bool TKXCsvReader::ReadSpans(int64_t &Offset, std::vector<TKXCsvSpan> &Spans) const
{
    Spans.clear();
    bool read = false;
    int64_t at = Offset;
    Guarded([&] {
        read = Scan(at, [&](int64_t From, int64_t To, bool Quoted, int64_t TailFrom, int64_t TailTo) {
            Spans.push_back({From, To, TailFrom, TailTo, Quoted});
        });
    });
    Offset = at;
    return read;
}

void TKXCsvReader::DecodeFields(const TKXCsvSpan *Spans, QString *const *Texts, size_t Count) const
{
    Guarded([&] {
        for (size_t i = 0; i < Count; ++i) {
            if (!Texts[i])
                continue;
            QString &out = *Texts[i];
            const TKXCsvSpan &s = Spans[i];
            const qsizetype room = qsizetype(s.MaxLength());
            // A string shared with a reader of an earlier record keeps its text: this one
            // gets a buffer of its own.
            if (!out.isDetached() || out.capacity() < room)
                out = QString(room, Qt::Uninitialized);
            else if (out.size() != room)
                out.resize(room);
            auto *d = reinterpret_cast<char16_t *>(out.data());
            size_t n = DecodeTo(s.From, s.To, s.Quoted, d);
            n += DecodeTo(s.TailFrom, s.TailTo, false, d + n);
            if (qsizetype(n) != room) // fewer units than bytes: not ASCII, or doubled quotes
                out.resize(qsizetype(n));
        }
    });
}

bool TKXCsvReader::SkipRecord(int64_t &Offset) const
{
    bool skipped = false;
    int64_t at = Offset;
    Guarded([&] { skipped = Scan(at, [](int64_t, int64_t, bool, int64_t, int64_t) {}); });
    Offset = at;
    return skipped;
}

void TKXCsvReader::BuildIndex()
{
    if (FIndexed)
        return;
    FIndex.clear();
    // About 120 bytes a record: one reservation for a typical file.
    FIndex.reserve(size_t(FUnits / 64 + 16));
    Guarded([this] {
        int64_t pos = 0;
        for (;;) {
            int64_t start = pos;
            // Where the record really starts: past empty lines.
            const uchar *p = FData + FStart;
            auto isEol = [&](int64_t i) {
                char16_t c = FEncoding == TEncoding::Utf16LE   ? TUtf16LE{p}(i)
                             : FEncoding == TEncoding::Utf16BE ? TUtf16BE{p}(i)
                                                               : char16_t(p[i]);
                return c == u'\r' || c == u'\n';
            };
            while (start < FUnits && isEol(start))
                ++start;
            if (!SkipRecord(pos))
                break;
            FIndex.push_back(start);
        }
    });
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
