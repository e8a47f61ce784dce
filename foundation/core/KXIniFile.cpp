/*
 * Reads, edits and writes an ini file while keeping each line's bytes and line ending, so writing
 * back alters only the lines that were changed. Load reads a regular file of at most MaxFileSize,
 * LoadFromBytes splits it into TLine records classified by ParseLine, and ToBytes joins them
 * again. Lookups use a case-insensitive index (FKeyIndex, FSectionIndex) from lowercased names to
 * line positions; LoadFromBytes and Changed mark it stale and BuildIndex rebuilds it on the next
 * use. WriteString keeps the index current in place, while EraseSection and DeleteKey mark it
 * stale. UpdateFile writes a temporary file in the same folder and renames it over the target.
 */
#include "core/KXIniFile.h"

#include "core/KXError.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kx {

namespace {

// The UTF-8 byte order mark: stripped before parsing and written back only when the loaded bytes
// began with it.
constexpr std::string_view Bom = "\xEF\xBB\xBF";

// '\n' is not blank: lines are already split at it, and CheckWrite refuses it separately.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// ASCII letters only, so names compare the same under any locale and UTF-8 bytes are never
// altered; non-ASCII letters that differ in case are different names.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

std::string LowerAscii(std::string_view s)
{
    std::string out(s);
    for (char &c : out)
        c = LowerAscii(c);
    return out;
}

bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

// The NUL byte keeps ("ab", "c") apart from ("a", "bc"); section "Main" with key "Width" gives
// "main\0width".
std::string IndexKey(std::string_view Section, std::string_view Key)
{
    std::string k = LowerAscii(Section);
    k.push_back('\0');
    k += LowerAscii(Key);
    return k;
}

std::string SystemReason(int Error) { return std::system_category().message(Error); }

[[noreturn]] void RaiseFileError(const char *What, const std::filesystem::path &File, int Error)
{
    throw EKxError(std::string(What) + " \"" + File.string() + "\": " + SystemReason(Error));
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// Names and values that would not read back as written are refused.
void CheckWrite(std::string_view Section, std::string_view Key, std::string_view Value)
{
    // ParseLine trims names on reading, so a name with outer blanks (" Main") would come back
    // different; the size comparison catches that.
    const std::string_view s = Trim(Section), k = Trim(Key);
    if (s.empty() || s.size() != Section.size() || Section.find(']') != std::string_view::npos ||
        HasLineBreak(Section))
        throw EKxError("Invalid ini section name \"" + std::string(Section) + "\"");
    // A key starting with ';' or '[' would read back as a comment or header, and one holding '='
    // would be split at it.
    if (k.empty() || k.size() != Key.size() || k.front() == ';' || k.front() == '[' ||
        Key.find('=') != std::string_view::npos || HasLineBreak(Key))
        throw EKxError("Invalid ini key name \"" + std::string(Key) + "\"");
    if (HasLineBreak(Value))
        throw EKxError("An ini value cannot hold a line break (key \"" + std::string(Key) + "\")");
}

} // namespace

// ---------------------------------------------------------------------------------------
// Lifecycle

TKXIniFile::TKXIniFile(const std::filesystem::path &FileName) { Load(FileName); }

// A missing file (ENOENT) loads as empty with the name still set, so a later UpdateFile creates
// it.
void TKXIniFile::Load(const std::filesystem::path &FileName)
{
    std::string bytes;
    // Opened without waiting: a named pipe in the file's place would otherwise hold the
    // caller until some writer came, for ever at a program's start.
    const int fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno != ENOENT)
            RaiseFileError("Cannot read", FileName, errno);
    } else {
        // Closes the descriptor on every way out, the throws included.
        struct Closer {
            int fd;
            ~Closer() { ::close(fd); }
        } closer{fd};
        struct stat st {};
        if (::fstat(fd, &st) != 0)
            RaiseFileError("Cannot read", FileName, errno);
        if (S_ISDIR(st.st_mode))
            RaiseFileError("Cannot read", FileName, EISDIR);
        // Pipes, sockets and devices never end or never begin: only a regular file is read.
        if (!S_ISREG(st.st_mode))
            throw EKxError("Cannot read \"" + FileName.string() + "\": not a regular file");
        // The descriptor was opened non-blocking only for the open itself; the flag is cleared
        // before reading, and a failing fcntl is ignored.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0)
            ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        // Refuses a large file by its size before reading any of it.
        if (st.st_size > off_t(MaxFileSize))
            throw EKxError("The file \"" + FileName.string() + "\" is larger than 4 MiB");
        // Read at most one byte past the limit: a file that grows meanwhile is still refused.
        char buffer[65536];
        for (;;) {
            // Interrupted reads are retried; any other error throws.
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                RaiseFileError("Cannot read", FileName, errno);
            }
            if (n == 0)
                break;
            bytes.append(buffer, std::size_t(n));
            if (bytes.size() > MaxFileSize)
                throw EKxError("The file \"" + FileName.string() + "\" is larger than 4 MiB");
        }
    }
    // The name is set only after the bytes were accepted, so a refused file leaves the previous
    // name.
    LoadFromBytes(bytes);
    FFileName = FileName;
}

void TKXIniFile::LoadFromBytes(std::string_view Bytes)
{
    // The limit counts the BOM too, as UpdateFile does when writing.
    if (Bytes.size() > MaxFileSize)
        throw EKxError("An ini file larger than 4 MiB is refused");
    std::vector<TLine> lines;
    lines.reserve(std::size_t(std::count(Bytes.begin(), Bytes.end(), '\n')) + 1);
    const bool bom = Bytes.substr(0, Bom.size()) == Bom;
    if (bom)
        Bytes.remove_prefix(Bom.size());
    // Each '\n' ends a line; the last line gets an empty Eol when there is no '\n' after it, and a
    // trailing '\n' adds no empty line: "a\r\nb" gives "a" with "\r\n" and "b" with "".
    while (!Bytes.empty()) {
        const std::size_t lf = Bytes.find('\n');
        std::string_view text = Bytes.substr(0, lf);
        std::string eol;
        if (lf == std::string_view::npos) {
            Bytes = {};
        } else {
            Bytes.remove_prefix(lf + 1);
            eol = "\n";
            // Only a '\r' right before the '\n' belongs to the ending; any other '\r' stays in the
            // text.
            if (!text.empty() && text.back() == '\r') {
                text.remove_suffix(1);
                eol = "\r\n";
            }
        }
        lines.push_back(ParseLine(std::string(text), std::move(eol)));
    }
    // The object's state is replaced only once every line is parsed.
    FLines = std::move(lines);
    FBom = bom;
    FModified = false;
    FIndexValid = false;
}

// For unmodified lines this restores exactly the bytes LoadFromBytes was given.
std::string TKXIniFile::ToBytes() const
{
    std::string out;
    if (FBom)
        out += Bom;
    for (const TLine &line : FLines) {
        out += line.Text;
        out += line.Eol;
    }
    return out;
}

void TKXIniFile::UpdateFile()
{
    if (FFileName.empty())
        throw EKxError("The ini file has no name");
    const std::string bytes = ToBytes();
    // A file this class writes must stay one it reads: past the limit, nothing is written.
    if (bytes.size() > MaxFileSize)
        throw EKxError("Cannot write \"" + FFileName.string() + "\": it would be larger than 4 MiB");
    WriteWholeFile(FFileName, bytes);
    // Cleared only after the write succeeded; WriteWholeFile throws on any failure.
    FModified = false;
}

void TKXIniFile::WriteWholeFile(const std::filesystem::path &FileName, std::string_view Bytes)
{
    // Through a link, the file it points at is replaced, not the link.
    std::error_code ec;
    std::filesystem::path target = FileName;
    // If the link cannot be resolved, the error is dropped and the link itself is replaced.
    if (std::filesystem::is_symlink(FileName, ec)) {
        const std::filesystem::path resolved = std::filesystem::weakly_canonical(FileName, ec);
        if (!ec)
            target = resolved;
    }

    // The temporary file lives in the same folder, so the rename never crosses file systems.
    std::string pattern = TemporaryPattern(target).string();
    // mkostemp creates the file exclusively and writes the chosen name into pattern, which unlink
    // and rename then use.
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        RaiseFileError("Cannot write", FileName, errno);
    // Closes and removes the temporary file before throwing, so a failed write leaves the target
    // untouched.
    auto fail = [&](int Error) {
        ::close(fd);
        ::unlink(pattern.c_str());
        RaiseFileError("Cannot write", FileName, Error);
    };
    // The new file keeps the old one's permissions; a new file is readable by all, as
    // any other file the program creates.
    struct stat st {};
    // The mask keeps permission, setuid, setgid and sticky bits; fchmod makes the mode independent
    // of the umask.
    const mode_t mode = ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : mode_t(0644);
    if (::fchmod(fd, mode) != 0)
        fail(errno);
    std::size_t done = 0;
    // write may take fewer bytes than asked, so it is repeated until all are written.
    while (done < Bytes.size()) {
        const ssize_t n = ::write(fd, Bytes.data() + done, Bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        done += std::size_t(n);
    }
    // The data reaches the disk before the rename makes the name point at it.
    if (::fsync(fd) != 0)
        fail(errno);
    // The descriptor is gone after close, so fail, which closes again, is not used here.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(pattern.c_str());
        RaiseFileError("Cannot write", FileName, error);
    }
    // Within one file system rename replaces the target at once: readers see either the whole old
    // file or the whole new one.
    if (::rename(pattern.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(pattern.c_str());
        RaiseFileError("Cannot write", FileName, error);
    }
}

// "/etc/app.ini" gives "/etc/.app.ini.XXXXXX"; a bare "app.ini" gives ".app.ini.XXXXXX" in the
// current folder.
std::filesystem::path TKXIniFile::TemporaryPattern(const std::filesystem::path &Target)
{
    const std::string name = "." + Target.filename().string() + ".XXXXXX";
    return Target.parent_path().empty() ? std::filesystem::path(name) : Target.parent_path() / name;
}

int TKXIniFile::RemoveStaleTemporaries(const std::filesystem::path &FileName, std::chrono::seconds Age)
{
    const std::filesystem::path pattern = TemporaryPattern(FileName);
    // The pattern's name without its six X's, e.g. ".app.ini.".
    const std::string stem = pattern.filename().string().substr(0, pattern.filename().string().size() - 6);
    const std::filesystem::path folder = pattern.has_parent_path() ? pattern.parent_path() : ".";
    std::error_code ec;
    // A folder that cannot be listed, or an error while listing, ends the loop and returns the
    // count so far.
    std::filesystem::directory_iterator it(folder, ec), end;
    const auto now = std::filesystem::file_time_type::clock::now();
    int removed = 0;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Exactly the names mkostemp makes of the pattern: six letters or digits.
        if (name.size() != stem.size() + 6 || name.compare(0, stem.size(), stem) != 0)
            continue;
        if (!std::all_of(name.begin() + std::ptrdiff_t(stem.size()), name.end(),
                         [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
            continue;
        std::error_code fileError;
        // Links are left alone even when they point at a regular file.
        if (!it->is_regular_file(fileError) || it->is_symlink(fileError))
            continue;
        // A younger one may be another instance's write under way.
        const auto written = std::filesystem::last_write_time(it->path(), fileError);
        if (fileError || now - written < Age)
            continue;
        if (std::filesystem::remove(it->path(), fileError))
            ++removed;
    }
    return removed;
}

// ---------------------------------------------------------------------------------------
// Parsing and lookup

TKXIniFile::TLine TKXIniFile::ParseLine(std::string Text, std::string Eol)
{
    // A line fitting none of the branches keeps TLine's default Kind and no name, and is carried
    // along only as text.
    TLine line;
    const std::string_view t = Trim(Text);
    if (t.empty()) {
        line.Kind = TLineKind::Blank;
    } else if (t.front() == ';') {
        line.Kind = TLineKind::Comment;
    } else if (t.front() == '[') {
        // "[name]"; a header without its bracket runs to the end of the line.
        std::string_view name = t.substr(1);
        // Without ']' find gives npos and the name runs to the end of the line.
        name = name.substr(0, name.find(']'));
        line.Kind = TLineKind::Section;
        line.Name = std::string(Trim(name));
    } else if (const std::size_t eq = t.find('='); eq != std::string_view::npos && !Trim(t.substr(0, eq)).empty()) {
        line.Kind = TLineKind::Key;
        line.Name = std::string(Trim(t.substr(0, eq)));
        line.Value = std::string(Trim(t.substr(eq + 1)));
    }
    // The untrimmed text is kept, so the line is written back byte for byte.
    line.Text = std::move(Text);
    line.Eol = std::move(Eol);
    return line;
}

// Built only when stale; the fields it fills are changed from const readers.
void TKXIniFile::BuildIndex() const
{
    if (FIndexValid)
        return;
    FKeyIndex.clear();
    FSectionIndex.clear();
    FKeyIndex.reserve(FLines.size());
    std::string section; // keys before the first header belong to the section ""
    bool inSection = false;
    for (std::size_t i = 0; i < FLines.size(); ++i) {
        const TLine &line = FLines[i];
        if (line.Kind == TLineKind::Section) {
            section = LowerAscii(line.Name);
            inSection = true;
            // emplace keeps an existing entry, so a repeated header name points at its first
            // header.
            FSectionIndex.emplace(section, i);
        } else if (line.Kind == TLineKind::Key) {
            // Keys before any header register section "" at the first key's line, which is why
            // ReadSections gives "" for it.
            if (!inSection) {
                FSectionIndex.emplace(section, i);
                inSection = true;
            }
            // A section split into several blocks has the keys of every block indexed under the
            // one name.
            FKeyIndex.emplace(IndexKey(section, line.Name), i); // the first one wins
        }
    }
    FIndexValid = true;
}

const TKXIniFile::TLine *TKXIniFile::FindKey(std::string_view Section, std::string_view Key) const
{
    BuildIndex();
    const auto it = FKeyIndex.find(IndexKey(Section, Key));
    // The pointer is valid only until FLines is next changed.
    return it == FKeyIndex.end() ? nullptr : &FLines[it->second];
}

void TKXIniFile::Changed()
{
    FModified = true;
    FIndexValid = false;
}

std::string TKXIniFile::NewLineEnding() const
{
    // The first line ending in the file sets the style for added lines; "\n" when there is none.
    for (const TLine &line : FLines)
        if (!line.Eol.empty())
            return line.Eol;
    return "\n";
}

// ---------------------------------------------------------------------------------------
// Reading

bool TKXIniFile::SectionExists(std::string_view Section) const
{
    BuildIndex();
    return FSectionIndex.count(LowerAscii(Section)) != 0;
}

bool TKXIniFile::ValueExists(std::string_view Section, std::string_view Key) const
{
    return FindKey(Section, Key) != nullptr;
}

std::vector<std::string> TKXIniFile::ReadSections() const
{
    BuildIndex();
    std::vector<std::pair<std::size_t, std::string>> found;
    // Each distinct lowercased section appears once, spelled as in its first header; sorting by
    // line index gives file order.
    for (const auto &[lower, index] : FSectionIndex)
        found.emplace_back(index, FLines[index].Kind == TLineKind::Section ? FLines[index].Name : std::string());
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    for (auto &f : found)
        names.push_back(std::move(f.second));
    return names;
}

std::vector<std::string> TKXIniFile::ReadSection(std::string_view Section) const
{
    BuildIndex();
    std::vector<std::string> keys;
    // Section "" covers the lines before the first header.
    bool inside = Section.empty(); // the lines before the first header
    for (std::size_t i = 0; i < FLines.size(); ++i) {
        const TLine &line = FLines[i];
        if (line.Kind == TLineKind::Section)
            inside = SameName(line.Name, Section);
        else if (inside && line.Kind == TLineKind::Key) {
            // Only a key's indexed (first) line is listed, so duplicates appear once, in file
            // order.
            const auto it = FKeyIndex.find(IndexKey(Section, line.Name));
            if (it != FKeyIndex.end() && it->second == i)
                keys.push_back(line.Name);
        }
    }
    return keys;
}

std::string TKXIniFile::ReadString(std::string_view Section, std::string_view Key, std::string_view Default) const
{
    const TLine *line = FindKey(Section, Key);
    // The value is already trimmed; a present key with an empty value gives "", not Default.
    return line ? line->Value : std::string(Default);
}

int32_t TKXIniFile::ReadInteger(std::string_view Section, std::string_view Key, int32_t Default) const
{
    const TLine *line = FindKey(Section, Key);
    if (!line)
        return Default;
    std::string_view s = line->Value;
    bool negative = false;
    // At most one sign, then an optional "$" or "0x" for hex: "-$10" is -16.
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    if (!s.empty() && s.front() == '$') {
        base = 16;
        s.remove_prefix(1);
    } else if (s.size() > 1 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    // from_chars takes no sign of its own here: a second one is unreadable.
    if (s.empty() || s.front() == '-' || s.front() == '+')
        return Default;
    uint64_t magnitude = 0;
    // A magnitude too large for 64 bits sets an error and gives Default.
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
    if (ec != std::errc() || end != s.data() + s.size())
        return Default;
    // "$80000000" gives -2147483648; "-$FFFFFFFF" goes on to the range check and gives Default.
    if (base == 16 && !negative && magnitude <= 0xFFFFFFFFu)
        return int32_t(uint32_t(magnitude)); // "$FFFFFFFF" is -1, as a 32-bit pattern
    // Negative down to -2^31, positive up to 2147483647; "2147483648" gives Default.
    if (magnitude > (negative ? uint64_t(1) << 31 : uint64_t(std::numeric_limits<int32_t>::max())))
        return Default;
    return int32_t(negative ? -int64_t(magnitude) : int64_t(magnitude));
}

bool TKXIniFile::ReadBool(std::string_view Section, std::string_view Key, bool Default) const
{
    const TLine *line = FindKey(Section, Key);
    if (!line)
        return Default;
    // Compared with a default that cannot come out of the file's text otherwise.
    const int32_t a = ReadInteger(Section, Key, 0), b = ReadInteger(Section, Key, 1);
    if (a != b)
        return Default; // unreadable
    return a != 0;
}

double TKXIniFile::ReadFloat(std::string_view Section, std::string_view Key, double Default) const
{
    const TLine *line = FindKey(Section, Key);
    if (!line)
        return Default;
    std::string s = line->Value;
    // Comma or point is the decimal mark, and only one may appear: "1,5" is 1.5, "1,000.5" gives
    // Default.
    if (std::count(s.begin(), s.end(), ',') + std::count(s.begin(), s.end(), '.') > 1)
        return Default;
    std::replace(s.begin(), s.end(), ',', '.');
    const char *begin = s.data();
    if (!s.empty() && s.front() == '+')
        ++begin; // from_chars takes "-" only
    // Refuses "+" alone, "++1" and "+-1".
    if (begin == s.data() + s.size() || *begin == '+' || (*begin == '-' && begin != s.data()))
        return Default;
    double value = 0;
    const auto [end, ec] = std::from_chars(begin, s.data() + s.size(), value);
    // from_chars reads "inf" and "nan"; the finite check turns those into Default.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value))
        return Default;
    return value;
}

// ---------------------------------------------------------------------------------------
// Writing

void TKXIniFile::WriteString(std::string_view Section, std::string_view Key, std::string_view Value)
{
    // Checked before any change, so a refused write leaves the file as it was.
    CheckWrite(Section, Key, Value);
    BuildIndex();
    if (const auto it = FKeyIndex.find(IndexKey(Section, Key)); it != FKeyIndex.end()) {
        TLine &line = FLines[it->second];
        // Compared with the stored, trimmed value.
        if (line.Value == Value)
            return; // unchanged: the line keeps its bytes
        // The key keeps its place and spelling, so the index stays as it is.
        line = ParseLine(line.Name + "=" + std::string(Value), line.Eol);
        FModified = true;
        return;
    }
    // The index is kept up to date rather than built again: a file of many sections gets
    // its settings written one key after another.
    const std::string eol = NewLineEnding();
    TLine added = ParseLine(std::string(Key) + "=" + std::string(Value), eol);
    const std::string key = IndexKey(Section, Key);
    if (const auto sec = FSectionIndex.find(LowerAscii(Section)); sec != FSectionIndex.end()) {
        // After the last key of the section's first block (or its header).
        std::size_t at = sec->second;
        // Stops at the next header, so the key joins the first block, before any trailing comments
        // or blanks.
        for (std::size_t i = at + 1; i < FLines.size() && FLines[i].Kind != TLineKind::Section; ++i)
            if (FLines[i].Kind == TLineKind::Key)
                at = i;
        // The line before the insert may be the file's last, without an ending; one is added so
        // the two lines do not join.
        if (FLines[at].Eol.empty())
            FLines[at].Eol = eol;
        FLines.insert(FLines.begin() + std::ptrdiff_t(at + 1), std::move(added));
        // Every position after the insert moves down by one.
        for (auto *index : {&FKeyIndex, &FSectionIndex})
            for (auto &entry : *index)
                if (entry.second > at)
                    ++entry.second;
        FKeyIndex.emplace(key, at + 1);
    } else {
        // A new section goes at the end, after a blank line unless the file already ends in one.
        if (!FLines.empty()) {
            if (FLines.back().Eol.empty())
                FLines.back().Eol = eol;
            if (FLines.back().Kind != TLineKind::Blank)
                FLines.push_back(ParseLine(std::string(), eol));
        }
        // The positions are taken before each push_back, so they are the indices of the lines
        // pushed.
        FSectionIndex.emplace(LowerAscii(Section), FLines.size());
        FLines.push_back(ParseLine("[" + std::string(Section) + "]", eol));
        FKeyIndex.emplace(key, FLines.size());
        FLines.push_back(std::move(added));
    }
    FModified = true;
}

void TKXIniFile::WriteInteger(std::string_view Section, std::string_view Key, int32_t Value)
{
    // Decimal text, which ReadInteger reads back.
    WriteString(Section, Key, std::to_string(Value));
}

void TKXIniFile::WriteBool(std::string_view Section, std::string_view Key, bool Value)
{
    // Written as "1" or "0", which ReadBool reads back.
    WriteString(Section, Key, Value ? "1" : "0");
}

void TKXIniFile::WriteFloat(std::string_view Section, std::string_view Key, double Value)
{
    char buffer[64];
    // to_chars gives the shortest text that reads back as the same double: 0.1 becomes "0.1".
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, Value);
    WriteString(Section, Key, ec == std::errc() ? std::string_view(buffer, std::size_t(end - buffer)) : "0");
}

void TKXIniFile::EraseSection(std::string_view Section)
{
    bool inside = Section.empty();
    const std::size_t before = FLines.size();
    // erase_if visits lines in order, so inside tracks the current section; the header and every
    // line up to the next other header go, in each block of that name.
    std::erase_if(FLines, [&](const TLine &line) {
        if (line.Kind == TLineKind::Section)
            inside = SameName(line.Name, Section);
        return inside;
    });
    if (FLines.size() != before)
        Changed();
}

void TKXIniFile::DeleteKey(std::string_view Section, std::string_view Key)
{
    bool inside = Section.empty();
    const std::size_t before = FLines.size();
    // Removes every key of that name in each block of the section, so no later duplicate surfaces
    // in place of the first.
    std::erase_if(FLines, [&](const TLine &line) {
        if (line.Kind == TLineKind::Section)
            inside = SameName(line.Name, Section);
        return inside && line.Kind == TLineKind::Key && SameName(line.Name, Key);
    });
    if (FLines.size() != before)
        Changed();
}

} // namespace kx
