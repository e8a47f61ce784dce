/*
 * Turns numbers and dates into text by number and date-time patterns, and converts between
 * calendar dates and day numbers. A number becomes a Decimal (its significant digits plus a power
 * of ten). That Decimal is rounded as the chosen pattern section asks, then laid out along the
 * section's tokens; FloatToStr uses the same digits in a general 15-digit form. Dates travel as
 * day numbers whose whole part counts days and whose fraction is the time of day. DecodeDateTime
 * splits one into parts, which DateTimeWriter writes by the pattern's specifiers. Both formatters
 * read a TKXFormatSettings for separators and names, with one process-wide default that
 * SetDefaultFormatSettings replaces.
 */
#include "core/KXFormat.h"

#include "core/KXError.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kx {

// ---------------------------------------------------------------------------------------
// Format settings

namespace {
// A function-local static, so the defaults exist on first use; DefaultFormatSettings hands out a
// reference to this same object, so a later SetDefaultFormatSettings changes what earlier holders
// of that reference see.
TKXFormatSettings &MutableDefaults()
{
    static TKXFormatSettings settings;
    return settings;
}
} // namespace

const TKXFormatSettings &DefaultFormatSettings()
{
    return MutableDefaults();
}

void SetDefaultFormatSettings(const TKXFormatSettings &Settings)
{
    MutableDefaults() = Settings;
}

// ---------------------------------------------------------------------------------------
// Decimal digits of a value

namespace {

// A magnitude as decimal digits: value = 0.Digits x 10^Exponent. Digits has no leading and
// no trailing zeros; an empty Digits is zero (Exponent 0).
struct Decimal {
    bool Negative = false; // never set for zero
    std::string Digits;
    int Exponent = 0;

    bool IsZero() const { return Digits.empty(); }
};

// Restores the invariant after digits are built or cut: with no digits left the value is zero, so
// Exponent and Negative are reset and zero has only one form.
void TrimTrailingZeros(Decimal &d)
{
    while (!d.Digits.empty() && d.Digits.back() == '0')
        d.Digits.pop_back();
    if (d.Digits.empty()) {
        d.Exponent = 0;
        d.Negative = false;
    }
}

// A double as its 15 significant decimal digits: the precision a double holds reliably, so
// 0.1 + 0.2 formats as 0.3 and 1.005 rounds to 1.01 as the user reads it.
Decimal DecimalFromDouble(double v)
{
    Decimal d;
    if (v == 0)
        return d;
    char buf[40];
    // %.14e gives one digit, the point and 14 more, i.e. 15 significant digits already rounded by
    // the C library. Example: 0.1 + 0.2 prints as 3.00000000000000e-01, whose digits trim to "3"
    // with exponent -1 + 1 = 0, read as 0.3.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));
    // buf is "d.dddddddddddddde[+-]x..."
    d.Digits.push_back(buf[0]);
    d.Digits.append(buf + 2, 14);
    // The printed exponent is for the d.ddd form; one is added because Decimal keeps the point
    // before the first digit.
    d.Exponent = std::atoi(std::strchr(buf, 'e') + 1) + 1;
    d.Negative = v < 0;
    TrimTrailingZeros(d);
    return d;
}

Decimal DecimalFromInt(int64_t v)
{
    Decimal d;
    // Negating in unsigned arithmetic also covers INT64_MIN, whose magnitude does not fit in
    // int64_t.
    const uint64_t magnitude = v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v);
    if (magnitude == 0)
        return d;
    d.Digits = std::to_string(magnitude);
    // The exponent is the digit count before trimming: 1200 gives "1200" and Exponent 4, then
    // trimming leaves "12" with Exponent 4.
    d.Exponent = int(d.Digits.size());
    d.Negative = v < 0;
    TrimTrailingZeros(d);
    return d;
}

// Keeps the first `keep` significant digits, rounding half away from zero (the digits are
// exact decimal digits, so a 5 in the first dropped place is at least a half).
void RoundToDigits(Decimal &d, int keep)
{
    // Nothing to do for zero or when no more than keep digits exist. A negative keep means even
    // the first digit lies below the rounding place, so the value becomes zero.
    if (d.IsZero() || size_t(std::max(keep, 0)) >= d.Digits.size())
        return;
    if (keep < 0) {
        d = Decimal{};
        return;
    }
    // Example with keep 0: 0.006 to two decimals is Digits "6", Exponent -2, keep 0; the dropped 6
    // rounds up, the empty digits carry to "1" with Exponent -1, giving 0.01.
    const bool up = d.Digits[size_t(keep)] >= '5';
    d.Digits.resize(size_t(keep));
    if (up) {
        int i = keep - 1;
        // Carry: trailing 9s become 0, and when every kept digit was 9 a leading 1 is added and
        // the exponent grows. Example: 0.996 kept to 2 digits goes "99" to "00" to "100" with
        // Exponent 1, trimmed to 1.
        while (i >= 0 && d.Digits[size_t(i)] == '9')
            d.Digits[size_t(i--)] = '0';
        if (i < 0) {
            d.Digits.insert(d.Digits.begin(), '1');
            ++d.Exponent;
        } else {
            ++d.Digits[size_t(i)];
        }
    }
    TrimTrailingZeros(d);
}

void RoundToDecimals(Decimal &d, int decimals)
{
    // Exponent counts the digits before the point, so keeping Exponent + decimals digits stops at
    // that decimal place. Example: 1.005 (Digits "1005", Exponent 1) to 2 decimals keeps 3 digits
    // and rounds to "101", i.e. 1.01.
    RoundToDigits(d, d.Exponent + decimals);
}

// The digits before the decimal point ("" for a magnitude below 1).
std::string IntegerDigits(const Decimal &d)
{
    if (d.Exponent <= 0)
        return {};
    // Digits past the point are cut and missing places are filled with zeros: Digits "12",
    // Exponent 4 gives "1200".
    std::string s = d.Digits.substr(0, std::min(d.Digits.size(), size_t(d.Exponent)));
    s.append(size_t(d.Exponent) - s.size(), '0');
    return s;
}

// The digits after the decimal point, without trailing zeros.
std::string FractionDigits(const Decimal &d)
{
    if (d.IsZero())
        return {};
    if (d.Exponent >= 0)
        return size_t(d.Exponent) < d.Digits.size() ? d.Digits.substr(size_t(d.Exponent)) : std::string{};
    // A negative exponent means zeros right after the point: Digits "5", Exponent -2 (0.005) gives
    // "005".
    return std::string(size_t(-d.Exponent), '0') + d.Digits;
}

// The general format of a value already cut to its significant digits.
std::string GeneralFormat(const Decimal &d, int precision, const TKXFormatSettings &fs)
{
    if (d.IsZero())
        return "0";
    std::string out = d.Negative ? "-" : "";
    // Scientific when the integer part needs more than precision digits or the value lies below
    // 0.0001. Example: 0.00001 (Exponent -4) stays "0.00001", while 0.000001 (Exponent -5) becomes
    // "1E-6".
    if (d.Exponent > precision || d.Exponent < -4) {
        // Scientific: one digit before the point, the exponent without padding.
        out += d.Digits[0];
        if (d.Digits.size() > 1)
            out += fs.DecimalSeparator + d.Digits.substr(1);
        // The exponent drops by one because one digit now stands before the point.
        const int e = d.Exponent - 1;
        out += 'E';
        out += std::to_string(e);
        return out;
    }
    const std::string ip = IntegerDigits(d);
    const std::string fp = FractionDigits(d);
    // A value below 1 still shows a leading 0.
    out += ip.empty() ? "0" : ip;
    if (!fp.empty())
        out += fs.DecimalSeparator + fp;
    return out;
}

// ---------------------------------------------------------------------------------------
// Number patterns

struct NumToken {
    // A section compiles to a token list that RenderSection walks in order; only Literal tokens
    // carry text.
    enum Kind { Literal, IntDigit, FracDigit, Point, Exponent } kind;
    std::string text; // Literal
};

struct NumSection {
    std::vector<NumToken> tokens;
    int intPlaces = 0;  // '0' and '#' before the decimal point
    int minInt = 0;     // places from the first '0' before the point to the point
    int fracPlaces = 0; // '0' and '#' after the point
    int minFrac = 0;    // places up to the last '0' after the point
    // A comma anywhere among the placeholders turns on thousands separators for the whole integer
    // part, wherever it stands.
    bool grouping = false;
    bool scientific = false;
    char expChar = 'E';
    bool expPlus = false; // "E+": positive exponents show their sign too
    int expDigits = 0;    // 0..4
};

// Splits a pattern at the semicolons outside quotes; at most three sections count.
std::vector<std::string_view> SplitSections(std::string_view p)
{
    std::vector<std::string_view> out;
    size_t start = 0;
    char quote = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const char c = p[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            out.push_back(p.substr(start, i - start));
            start = i + 1;
            // A fourth section and anything after it are ignored: "a;b;c;d" yields a, b and c.
            if (out.size() == 3)
                return out;
        }
    }
    // The text after the last semicolon is always added, so the result is never empty and
    // sections[0] exists even for an empty pattern.
    out.push_back(p.substr(start));
    return out;
}

NumSection ParseSection(std::string_view s)
{
    NumSection sec;
    bool seenPoint = false, seenExp = false;
    int firstZero = -1;
    // Adjacent literal pieces merge into one token.
    auto literal = [&](std::string_view text) {
        if (!sec.tokens.empty() && sec.tokens.back().kind == NumToken::Literal)
            sec.tokens.back().text += text;
        else
            sec.tokens.push_back({NumToken::Literal, std::string(text)});
    };
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"' || c == '\'') {
            // A quoted run is literal text; an unclosed quote runs to the end of the section.
            const size_t close = s.find(c, i + 1);
            const size_t end = close == std::string_view::npos ? s.size() : close;
            literal(s.substr(i + 1, end - i - 1));
            i = end;
        } else if (c == '0' || c == '#' || c == '.' || c == ',') {
            if (seenExp)
                continue; // placeholders after the exponent have no digits left to show
            if (c == ',') {
                sec.grouping = true;
            } else if (c == '.') {
                // Only the first point becomes a token; later points are dropped, and every
                // placeholder after the first point counts as a fraction place.
                if (!seenPoint)
                    sec.tokens.push_back({NumToken::Point, {}});
                seenPoint = true;
            } else if (!seenPoint) {
                // firstZero records how many integer placeholders precede the first '0'; every
                // place from there to the point must show a digit.
                if (c == '0' && firstZero < 0)
                    firstZero = sec.intPlaces;
                ++sec.intPlaces;
                sec.tokens.push_back({NumToken::IntDigit, {}});
            } else {
                ++sec.fracPlaces;
                // minFrac marks the last '0' after the point: fraction digits up to it are padded
                // with zeros, while those after it appear only when the value has them.
                if (c == '0')
                    sec.minFrac = sec.fracPlaces;
                sec.tokens.push_back({NumToken::FracDigit, {}});
            }
        } else if ((c == 'E' || c == 'e') && !seenExp && i + 1 < s.size() &&
                   (s[i + 1] == '+' || s[i + 1] == '-')) {
            // An exponent needs E or e followed by a sign; up to four zeros after the sign set the
            // minimum exponent width.
            seenExp = sec.scientific = true;
            sec.expChar = c;
            sec.expPlus = s[i + 1] == '+';
            i += 2;
            while (i < s.size() && s[i] == '0' && sec.expDigits < 4) {
                ++sec.expDigits;
                ++i;
            }
            // Steps back one so the loop's increment lands on the first character after the
            // exponent zeros.
            --i;
            sec.tokens.push_back({NumToken::Exponent, {}});
        } else {
            literal(s.substr(i, 1));
        }
    }
    // Example: "#,##0.00" has four integer placeholders with the first '0' at index 3, so minInt
    // is 1; fracPlaces and minFrac are both 2.
    sec.minInt = firstZero < 0 ? 0 : sec.intPlaces - firstZero;
    return sec;
}

// Rounds the magnitude m as the section shows it.
void RoundForSection(Decimal &m, const NumSection &sec)
{
    // Scientific sections round to significant digits (all placeholders together, at least one);
    // fixed sections round to their fraction places.
    if (sec.scientific)
        RoundToDigits(m, std::max(1, sec.intPlaces + sec.fracPlaces));
    else
        RoundToDecimals(m, sec.fracPlaces);
}

// Lays the rounded magnitude m out along the section's tokens.
std::string RenderSection(const NumSection &sec, const Decimal &m, const TKXFormatSettings &fs)
{
    std::string intDigits, fracDigits;
    int exponent = 0;
    if (sec.scientific) {
        // Mantissa with intPlaces digits before the point (one when the pattern has no
        // placeholder at all).
        const int lead = (sec.intPlaces == 0 && sec.fracPlaces == 0) ? 1 : sec.intPlaces;
        if (!m.IsZero()) {
            // Example with "0.00E+00" and 12345: rounding kept "123" with Exponent 5, lead 1 gives
            // exponent 4, integer digit "1" and fraction "23", so the output is 1.23E+04.
            exponent = m.Exponent - lead;
            intDigits = m.Digits.substr(0, std::min(m.Digits.size(), size_t(lead)));
            intDigits.append(size_t(lead) - intDigits.size(), '0');
            if (m.Digits.size() > size_t(lead))
                fracDigits = m.Digits.substr(size_t(lead));
        }
    } else {
        intDigits = IntegerDigits(m);
        fracDigits = FractionDigits(m);
    }
    // Padding to the '0' placeholders: 5 under "000" becomes "005", and 0.5 under "0.00" becomes
    // "0.50". A zero value under "#" gets no integer digits at all.
    if (int(intDigits.size()) < sec.minInt)
        intDigits.insert(0, size_t(sec.minInt) - intDigits.size(), '0');
    if (int(fracDigits.size()) < sec.minFrac)
        fracDigits.append(size_t(sec.minFrac) - fracDigits.size(), '0');

    const int L = int(intDigits.size());
    const int P = sec.intPlaces;
    std::string out;
    bool intWritten = false;
    // Puts a separator after digit j when the digits to its right are a positive multiple of
    // three, so 1234567 becomes 1,234,567.
    auto emitInt = [&](int j) {
        out += intDigits[size_t(j)];
        const int rest = L - 1 - j;
        if (sec.grouping && rest > 0 && rest % 3 == 0)
            out += fs.ThousandSeparator;
    };
    auto emitAllInt = [&] {
        for (int j = 0; j < L; ++j)
            emitInt(j);
        intWritten = true;
    };
    int intIdx = 0;
    size_t fracIdx = 0;
    for (const NumToken &t : sec.tokens) {
        switch (t.kind) {
        case NumToken::Literal:
            out += t.text;
            break;
        case NumToken::IntDigit: {
            // Digits are right-aligned to the placeholders; any the placeholders can't hold
            // go out at the first one.
            if (intIdx == 0)
                for (int j = 0; j < L - P; ++j)
                    emitInt(j);
            // Digit j belongs to this placeholder once digits are right-aligned; a negative j
            // (more placeholders than digits) leaves the place empty. Example: 1234567 under
            // "#,##0" (L 7, P 4): the first placeholder sends indices 0 to 2 and then index 3, the
            // rest one each.
            const int j = intIdx + L - P;
            if (j >= 0)
                emitInt(j);
            ++intIdx;
            intWritten = true;
            break;
        }
        case NumToken::FracDigit:
            // A fraction placeholder past the available digits shows nothing; the digits were
            // already rounded to fit the section, so none are lost.
            if (fracIdx < fracDigits.size())
                out += fracDigits[fracIdx];
            ++fracIdx;
            break;
        case NumToken::Point:
            // A point before any integer placeholder still writes the integer digits first, so
            // ".00" shows 12.5 as 12.50.
            if (!intWritten)
                emitAllInt();
            // The separator appears only when fraction digits follow, so 2 under "0.##" prints "2"
            // with no trailing point.
            if (!fracDigits.empty())
                out += fs.DecimalSeparator;
            break;
        case NumToken::Exponent: {
            if (!intWritten)
                emitAllInt();
            out += sec.expChar;
            // A negative exponent always shows its minus; a positive one shows '+' only for an
            // "E+" pattern.
            if (exponent < 0)
                out += '-';
            else if (sec.expPlus)
                out += '+';
            std::string e = std::to_string(exponent < 0 ? -exponent : exponent);
            if (int(e.size()) < sec.expDigits)
                e.insert(0, size_t(sec.expDigits) - e.size(), '0');
            out += e;
            break;
        }
        }
    }
    if (!intWritten)
        emitAllInt(); // a pattern without placeholders still shows the number
    return out;
}

std::string FormatDecimal(std::string_view pattern, const Decimal &value,
                          const TKXFormatSettings &fs)
{
    const std::vector<std::string_view> sections = SplitSections(pattern);
    auto present = [&](size_t i) { return sections.size() > i && !sections[i].empty(); };

    size_t idx = 0;
    // The second section serves negatives and the third serves zero, each only when present and
    // not empty; otherwise the first section is used.
    if (value.Negative && present(1))
        idx = 1;
    else if (value.IsZero() && present(2))
        idx = 2;

    NumSection sec = ParseSection(sections[idx]);
    Decimal magnitude = value;
    magnitude.Negative = false;
    RoundForSection(magnitude, sec);
    // Only the first section gets an automatic minus; a negative section writes any sign it wants
    // as literal text.
    bool minus = value.Negative && idx == 0;
    if (magnitude.IsZero() && !value.IsZero()) {
        // Rounded away to nothing: shown as zero, never as "-0.00".
        idx = present(2) ? 2 : 0;
        // The section is chosen again as for an exact zero, and the magnitude stays the rounded
        // zero. Example: -0.001 under "0.00" prints 0.00.
        sec = ParseSection(sections[idx]);
        minus = false;
    }
    std::string out = RenderSection(sec, magnitude, fs);
    return minus ? "-" + out : out;
}

bool PositiveSectionEmpty(std::string_view pattern)
{
    // An empty first section, which includes an empty pattern, sends the caller to the plain
    // conversion.
    return SplitSections(pattern)[0].empty();
}

} // namespace

std::string FormatFloat(std::string_view Pattern, double Value, const TKXFormatSettings &Settings)
{
    // NaN and infinities have no digits, so they get fixed texts before the pattern is read.
    if (std::isnan(Value))
        return "NAN";
    if (std::isinf(Value))
        return Value < 0 ? "-INF" : "INF";
    if (PositiveSectionEmpty(Pattern))
        return FloatToStr(Value, Settings);
    return FormatDecimal(Pattern, DecimalFromDouble(Value), Settings);
}

std::string FormatLargeInt(std::string_view Pattern, int64_t Value, const TKXFormatSettings &Settings)
{
    if (PositiveSectionEmpty(Pattern))
        return std::to_string(Value);
    return FormatDecimal(Pattern, DecimalFromInt(Value), Settings);
}

std::string FloatToStr(double Value, const TKXFormatSettings &Settings)
{
    if (std::isnan(Value))
        return "NAN";
    if (std::isinf(Value))
        return Value < 0 ? "-INF" : "INF";
    // With 15 as the precision, integer parts of up to 15 digits print in full and longer ones go
    // scientific.
    return GeneralFormat(DecimalFromDouble(Value), 15, Settings);
}

// ---------------------------------------------------------------------------------------
// Calendar

namespace {

constexpr int64_t MSecsPerDay = 86400000;
// Day numbers of 0001-01-01 and 9999-12-31.
constexpr int64_t MinDay = -693593;
constexpr int64_t MaxDay = 2958465;

// Days from 1970-01-01 of a proleptic Gregorian date (the era-of-400-years method: March is
// the first month of the computing year so the leap day falls last).
int64_t DaysFromCivil(int64_t y, int m, int d)
{
    // January and February count as the last months of the previous computing year, so the leap
    // day ends that year.
    y -= m <= 2;
    // Floor division for negative years, so each era is a whole 400-year block of 146097 days.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;                                   // 0..399
    const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1; // 0..365
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;           // 0..146096
    // The fixed offset shifts the era count to days from 1970-01-01; CivilFromDays undoes it at
    // its start.
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int &year, int &month, int &day)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Year of the era from the day of the era, correcting for the leap days of the 4-, 100- and
    // 400-year cycles.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp is the month counted from March (0..11); the last lines move January and February back
    // into the next civil year.
    const int64_t mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = int(yoe + era * 400 + (month <= 2));
}

} // namespace

bool IsLeapYear(int Year)
{
    return (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0;
}

int DaysInMonth(int Year, int Month)
{
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Answers 0 for a month outside 1..12 instead of reading outside the table.
    if (Month < 1 || Month > 12)
        return 0;
    return Month == 2 && IsLeapYear(Year) ? 29 : days[Month - 1];
}

TKXDateTimeParts DecodeDateTime(double DayNumber)
{
    // This first check allows a one-day margin and keeps the conversion to int64_t in range. The
    // exact limits are tested after rounding, since the time may carry into the next day.
    if (!std::isfinite(DayNumber) || DayNumber < double(MinDay) - 1 || DayNumber > double(MaxDay) + 1)
        throw EKxError("Invalid date-time value");
    const double whole = std::trunc(DayNumber);
    int64_t days = int64_t(whole);
    // The time counts forward from the start of the day whatever the sign, so -1.25 is day -1 at
    // 06:00.
    int64_t ms = std::llround(std::fabs(DayNumber - whole) * double(MSecsPerDay));
    if (ms >= MSecsPerDay) { // 23:59:59.9996 and later round into the next day
        ms -= MSecsPerDay;
        ++days;
    }
    if (days < MinDay || days > MaxDay)
        throw EKxError("Invalid date-time value");
    TKXDateTimeParts p;
    // CivilFromDays counts from 1970-01-01, so the day number is shifted by UnixDateDelta first.
    CivilFromDays(days - UnixDateDelta, p.Year, p.Month, p.Day);
    p.Hour = int(ms / 3600000);
    p.Minute = int(ms / 60000 % 60);
    p.Second = int(ms / 1000 % 60);
    p.MSec = int(ms % 1000);
    // Day 0 (1899-12-30) was a Saturday, day 7 of the week.
    p.DayOfWeek = int(((days + 6) % 7 + 7) % 7) + 1;
    return p;
}

double WorkbookSerialToDayNumber(double Serial, bool Date1904)
{
    if (!std::isfinite(Serial))
        return Serial;
    double linear = Serial; // days from 1899-12-30 with the fraction counted forward
    // The 1904 system is moved 1462 days onto the same origin. In the other system, serials 1 to
    // 59 move one day later, so serial 1 reads as day 2 while serial 60 stays 60.
    if (Date1904)
        linear += 1462;
    else if (Serial >= 1 && Serial < 60)
        linear += 1;
    if (linear >= 0)
        return linear;
    // Before 1899-12-30 a day number keeps its day whole and adds the time backwards.
    const double day = std::floor(linear);
    // Example: linear -1.25 floors to -2 with 0.75 left over, giving -2.75, which DecodeDateTime
    // reads as day -2 at 18:00.
    return day - (linear - day);
}

std::string DayNumberIsoText(double DayNumber)
{
    TKXDateTimeParts p;
    try {
        p = DecodeDateTime(DayNumber);
    } catch (const EKxError &) {
        return {};
    }
    char text[32];
    // Milliseconds alone also select the long form, though only whole seconds are printed.
    if (p.Hour || p.Minute || p.Second || p.MSec)
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", p.Year, p.Month, p.Day, p.Hour, p.Minute,
                      p.Second);
    else
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", p.Year, p.Month, p.Day);
    std::string out = text;
    return out;
}

double EncodeDateTime(int Year, int Month, int Day, int Hour, int Minute, int Second, int MSec)
{
    if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 ||
        Day > DaysInMonth(Year, Month))
        throw EKxError("Invalid argument to date encode");
    if (Hour < 0 || Hour > 23 || Minute < 0 || Minute > 59 || Second < 0 || Second > 59 ||
        MSec < 0 || MSec > 999)
        throw EKxError("Invalid argument to time encode");
    const int64_t days = DaysFromCivil(Year, Month, Day) + UnixDateDelta;
    const double time =
        double(((int64_t(Hour) * 60 + Minute) * 60 + Second) * 1000 + MSec) / double(MSecsPerDay);
    // Before day 0 the time is subtracted, matching DecodeDateTime: 12:00 on day -1 encodes as
    // -1.5.
    return days >= 0 ? double(days) + time : double(days) - time;
}

// ---------------------------------------------------------------------------------------
// Date-time patterns

namespace {

char Upper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

bool StartsWithNoCase(std::string_view s, size_t at, std::string_view word)
{
    // The unsigned subtraction needs at to be no larger than the size; every caller passes an
    // index inside the text.
    if (s.size() - at < word.size())
        return false;
    for (size_t k = 0; k < word.size(); ++k)
        if (Upper(s[at + k]) != Upper(word[k]))
            return false;
    return true;
}

void AppendNumber(std::string &out, int value, int width)
{
    std::string s = std::to_string(value);
    if (int(s.size()) < width)
        out.append(size_t(width) - s.size(), '0');
    out += s;
}

// True when an am/pm specifier follows `from` outside quotes: h then counts to 12.
bool UsesTwelveHours(std::string_view f, size_t from)
{
    // Only specifiers after the hour count, so in "ampm hh" the hour stays in 24-hour form.
    char quote = 0;
    for (size_t i = from; i < f.size(); ++i) {
        if (quote) {
            if (f[i] == quote)
                quote = 0;
        } else if (f[i] == '"' || f[i] == '\'') {
            quote = f[i];
        } else if (StartsWithNoCase(f, i, "am/pm") || StartsWithNoCase(f, i, "a/p") ||
                   StartsWithNoCase(f, i, "ampm")) {
            return true;
        }
    }
    return false;
}

// Writes a date-time into out by a pattern. p and fs are held by reference, so both must outlive
// the writer; FormatDateTime keeps the writer within its own scope.
struct DateTimeWriter {
    const TKXDateTimeParts &p;
    const TKXFormatSettings &fs;
    std::string out;

    bool Midnight() const { return p.Hour == 0 && p.Minute == 0 && p.Second == 0 && p.MSec == 0; }

    // depth limits the expansion of the settings' own formats (c, ddddd, t...), which may
    // themselves name such specifiers.
    void Append(std::string_view f, int depth)
    {
        // Past two nested expansions nothing more is written, so a settings format that names
        // itself stops instead of recursing without end.
        if (depth > 2)
            return;
        char last = 0; // the last specifier letter, for "m after h means minutes"
        for (size_t i = 0; i < f.size();) {
            const char c = f[i];
            const char u = Upper(c);
            size_t n = 1;
            // n is the run of the same letter in either case ("dddd" gives 4). Each case consumes
            // the whole run unless it advances on its own.
            while (i + n < f.size() && Upper(f[i + n]) == u)
                ++n;
            switch (u) {
            case 'Y':
                // Up to two y give the year modulo 100 in two digits; three or more give four
                // digits.
                if (n <= 2)
                    AppendNumber(out, p.Year % 100, 2);
                else
                    AppendNumber(out, p.Year, 4);
                break;
            case 'M':
                // m or mm right after an hour means minutes, and last becomes N so a following m
                // is a month again. Separators and quoted text leave last alone, so "hh:mm" still
                // finds the hour.
                if (last == 'H' && n <= 2) {
                    AppendNumber(out, p.Minute, n == 1 ? 1 : 2);
                    last = 'N';
                    i += n;
                    continue;
                }
                if (n <= 2)
                    AppendNumber(out, p.Month, int(n));
                else
                    out += n == 3 ? fs.ShortMonthNames[size_t(p.Month - 1)]
                                  : fs.LongMonthNames[size_t(p.Month - 1)];
                break;
            case 'D':
                if (n <= 2)
                    AppendNumber(out, p.Day, int(n));
                else if (n == 3)
                    out += fs.ShortDayNames[size_t(p.DayOfWeek - 1)];
                else if (n == 4)
                    out += fs.LongDayNames[size_t(p.DayOfWeek - 1)];
                else if (n == 5)
                    Append(fs.ShortDateFormat, depth + 1);
                else
                    Append(fs.LongDateFormat, depth + 1);
                break;
            case 'H': {
                int h = p.Hour;
                // With an am/pm specifier later in the pattern the hour runs 12, 1 .. 11, so 00:30
                // shows as 12 and 13:00 as 1.
                if (UsesTwelveHours(f, i + n)) {
                    h %= 12;
                    if (h == 0)
                        h = 12;
                }
                AppendNumber(out, h, n == 1 ? 1 : 2);
                break;
            }
            case 'N':
                AppendNumber(out, p.Minute, n == 1 ? 1 : 2);
                break;
            case 'S':
                AppendNumber(out, p.Second, n == 1 ? 1 : 2);
                break;
            case 'Z':
                // One z writes milliseconds as they are; any longer run pads them to three digits.
                AppendNumber(out, p.MSec, n == 1 ? 1 : 3);
                break;
            case 'T':
                Append(n == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, depth + 1);
                break;
            case 'C':
                Append(fs.ShortDateFormat, depth + 1);
                // c is the short date, with the long time added only when the time is not exactly
                // midnight.
                if (!Midnight()) {
                    out += ' ';
                    Append(fs.LongTimeFormat, depth + 1);
                }
                break;
            case 'A':
                // AppendAmPm decides how many characters it used, so n from the letter run is
                // replaced.
                n = AppendAmPm(f, i);
                if (n == 0) {
                    out += c; // a lone "a" is plain text
                    n = 1;
                }
                last = 'A';
                i += n;
                continue;
            case '/':
                out += fs.DateSeparator;
                i += 1;
                continue;
            case ':':
                out += fs.TimeSeparator;
                i += 1;
                continue;
            case '"':
            case '\'': {
                const size_t close = f.find(c, i + 1);
                const size_t end = close == std::string_view::npos ? f.size() : close;
                out.append(f.substr(i + 1, end - i - 1));
                // Skips past the closing quote; with no closing quote the rest of the pattern is
                // taken as text and the loop ends.
                i = end + 1;
                continue;
            }
            default:
                out += c;
                if (u >= 'A' && u <= 'Z')
                    last = u;
                i += 1;
                continue;
            }
            last = u;
            i += n;
        }
    }

    // Writes the am/pm specifier at f[i] and answers its length, or 0 when there is none.
    size_t AppendAmPm(std::string_view f, size_t i)
    {
        const bool pm = p.Hour >= 12;
        if (StartsWithNoCase(f, i, "am/pm")) {
            // For "am/pm" the two letters before the slash are copied for morning and the two
            // after it for afternoon, so "AM/PM" and "am/pm" keep the case written.
            out.append(f.substr(pm ? i + 3 : i, 2)); // the letters in the case written
            return 5;
        }
        if (StartsWithNoCase(f, i, "ampm")) {
            out += pm ? fs.TimePMString : fs.TimeAMString;
            return 4;
        }
        if (StartsWithNoCase(f, i, "a/p")) {
            // For "a/p" the single letter before or after the slash is copied.
            out += f[pm ? i + 2 : i];
            return 3;
        }
        return 0;
    }
};

} // namespace

std::string FormatDateTime(std::string_view Pattern, double DayNumber, const TKXFormatSettings &Settings)
{
    const TKXDateTimeParts parts = DecodeDateTime(DayNumber);
    DateTimeWriter w{parts, Settings, {}};
    // An empty pattern formats as "c": the short date, plus the long time unless it is midnight.
    // An out-of-range day number throws from DecodeDateTime before anything is written.
    w.Append(Pattern.empty() ? std::string_view("c") : Pattern, 0);
    return std::move(w.out);
}

} // namespace kx
