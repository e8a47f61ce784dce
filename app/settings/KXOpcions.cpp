/*
 * Reads and writes the process's settings record and the main window's settings in program.ini.
 * ReadProgramIni fills both records, holding each value to its range. OptionTexts turns both
 * records into an ordered list of key texts. WriteProgramIni compares that list with the same list
 * built from the settings read at start, and writes only the keys that differ or are missing. The
 * recent files live in two lists, both updated by AddRecent; at save time MergeRecent puts this
 * run's opened files ahead of whatever the file holds by then. SaveProgramIni loads the file again
 * before writing, so that keys written meanwhile by others are kept.
 */
#include "settings/KXOpcions.h"

#include "core/KXError.h"
#include "core/KXIniFile.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace kx {

TOpcions &Opcions()
{
    // A function-local static: built on the first call, and the language makes that first
    // construction thread-safe.
    static TOpcions options;
    return options;
}

namespace {

constexpr const char *Options = "options";
constexpr const char *MRU = "MRU";

// The window's and the inspector's limits, pixels.
constexpr int32_t MinFormWidth = 400;
constexpr int32_t MinFormHeight = 300;
constexpr int32_t MinInspectWidth = 160;  // the inspector panel's own minimum
constexpr int32_t MinEditorWidth = 200;   // what the inspector leaves to the editor
constexpr int32_t MinSplit = 30;          // the inspector's own limit on either side
constexpr int32_t MaxDecimals = 15;       // a double holds no more
constexpr double MaxFontHeight = 10000;
constexpr TColor MaxColor = 0xFFFFFF;

std::string Utf8(const QString &Text) { return Text.toStdString(); }

// An ini value is one line: line breaks and NUL characters are dropped.
QString OneLine(QString Text)
{
    Text.remove(QLatin1Char('\r'));
    Text.remove(QLatin1Char('\n'));
    Text.remove(QChar(0));
    return Text;
}
QString FromUtf8(const std::string &Text) { return QString::fromStdString(Text); }

QString ReadText(const TKXIniFile &Ini, const char *Section, const char *Key, const QString &Default)
{
    return FromUtf8(Ini.ReadString(Section, Key, Utf8(Default)));
}

int32_t ReadClamped(const TKXIniFile &Ini, const char *Key, int32_t Default, int32_t Min, int32_t Max)
{
    // std::clamp needs Min <= Max, so Max is raised to Min when the bound is smaller. With a
    // 300-pixel screen, FormWidth is held to 400..400 and reads as 400.
    return std::clamp(Ini.ReadInteger(Options, Key, Default), Min, std::max(Min, Max));
}

// A colour outside $000000..$FFFFFF (a system colour of the other platform, a negative
// number) reads as the default.
TColor ReadColor(const TKXIniFile &Ini, const char *Key)
{
    const int32_t v = Ini.ReadInteger(Options, Key, 0);
    // A missing key also reads as 0, because 0 is the fallback passed to ReadInteger.
    return v >= 0 && TColor(v) <= MaxColor ? TColor(v) : 0;
}

// The shortest text with "." that reads back as the same float.
std::string FloatText(float Value)
{
    char buffer[32];
    // to_chars without a format gives the shortest text that reads back as the same float,
    // whatever the locale. 32 bytes is more than any float needs.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, Value);
    return std::string(buffer, r.ptr);
}

} // namespace

QString BareLanguageName(const QString &Name)
{
    // Anything that could leave the language folder, or break the one-line ini value, falls back
    // to the default.
    static const QString Default = QStringLiteral("zantor-en.ini");
    if (Name.isEmpty() || Name == QLatin1String(".") || Name == QLatin1String("..") ||
        Name.contains(QLatin1Char('/')) || Name.contains(QLatin1Char('\\')) || OneLine(Name) != Name)
        return Default;
    return Name;
}

QString CleanRecentPath(const QString &Path)
{
    // cleanPath resolves "." and ".." segments, so "/a/../b.eti" becomes "/b.eti". A relative path
    // becomes "", which callers treat as a free slot.
    if (Path.isEmpty() || !QDir::isAbsolutePath(Path) || OneLine(Path) != Path)
        return QString();
    return QDir::cleanPath(Path);
}

void ReadProgramIni(const TKXIniFile &Ini, const TKXSettingsLimits &Limits, TOpcions &O, TKXWindowSettings &W)
{
    const TOpcions defaults;
    const TKXWindowSettings windowDefaults;

    O.LanguageFile = BareLanguageName(ReadText(Ini, Options, "language", defaults.LanguageFile));

    // The fallback is O.PathBackupData, so the caller must set the folder fields before this call.
    const QString backup = ReadText(Ini, Options, "UserBackupData", O.PathBackupData);
    O.UserBackupData = !backup.isEmpty() && QDir::isAbsolutePath(backup) ? QDir::cleanPath(backup) : O.PathBackupData;

    // The printer: by name first, the index only when the name is gone (a queue added or
    // removed moves every index after it); none chosen when neither names a queue.
    const QString printer = ReadText(Ini, Options, "printname", QString());
    const int32_t index = Ini.ReadInteger(Options, "printindex", defaults.PrinterIndex);
    int32_t found = -1;
    // An exact match wins; otherwise the first case-insensitive one. With the queues {"HP",
    // "Zebra"} and the stored name "zebra", found is 1. If no name matches and printindex is 5
    // with two queues, found stays -1.
    if (!printer.isEmpty()) {
        found = int32_t(Limits.Printers.indexOf(printer));
        for (int32_t i = 0; found < 0 && i < Limits.Printers.size(); ++i)
            if (Limits.Printers.at(i).compare(printer, Qt::CaseInsensitive) == 0)
                found = i;
    }
    if (found < 0 && index >= 0 && index < Limits.Printers.size())
        found = index;
    O.PrinterIndex = found;
    O.PrinterName = found >= 0 ? Limits.Printers.at(found) : QString();

    O.FontIndex = Ini.ReadInteger(Options, "fontindex", defaults.FontIndex);
    const double height = Ini.ReadFloat(Options, "fontheight", defaults.FontHeight);
    // A NaN fails both comparisons, so it also falls back to the default.
    O.FontHeight = height >= 0 && height <= MaxFontHeight ? float(height) : defaults.FontHeight;
    O.FontBold = Ini.ReadBool(Options, "fontbold", defaults.FontBold);
    O.FontItalic = Ini.ReadBool(Options, "fontitalic", defaults.FontItalic);
    O.FontUnderline = Ini.ReadBool(Options, "fontunderline", defaults.FontUnderline);
    O.FontColor = ReadColor(Ini, "fontcolor");
    O.SimbolCurrency = ReadText(Ini, Options, "simcurrency", defaults.SimbolCurrency);
    O.DecimalsCurrency = int16_t(ReadClamped(Ini, "decimcurrency", defaults.DecimalsCurrency, 0, MaxDecimals));
    O.DecimalsFloat = int16_t(ReadClamped(Ini, "decimfloat", defaults.DecimalsFloat, 0, MaxDecimals));
    O.ShowInfoHelp = Ini.ReadBool(Options, "showinfo", defaults.ShowInfoHelp);
    O.FeedbackHost = OneLine(ReadText(Ini, Options, "feedbackhost", QString())).trimmed();
    O.WebPage = OneLine(ReadText(Ini, Options, "webpage", QString())).trimmed();
    O.VideoPage = OneLine(ReadText(Ini, Options, "videopage", QString())).trimmed();

    W.ShowObjectSize = Ini.ReadBool(Options, "showobjectsize", windowDefaults.ShowObjectSize);
    W.ShowObjectColor = ReadColor(Ini, "showobjectcolor");
    W.RegExt = Ini.ReadBool(Options, "regext", windowDefaults.RegExt);
    // An empty screen size means the window has no upper bound.
    const int32_t maxWidth = Limits.Screen.isEmpty() ? INT32_MAX : Limits.Screen.width();
    const int32_t maxHeight = Limits.Screen.isEmpty() ? INT32_MAX : Limits.Screen.height();
    W.FormWidth = ReadClamped(Ini, "FormWidth", windowDefaults.FormWidth, MinFormWidth, maxWidth);
    W.FormHeight = ReadClamped(Ini, "FormHeight", windowDefaults.FormHeight, MinFormHeight, maxHeight);
    // This order is required: each bound depends on a value clamped just before it. With FormWidth
    // 900, the inspector may be 160..700; with an inspector width of 200, the split may be
    // 30..170.
    W.InspectWidth = ReadClamped(Ini, "inspectwidth", windowDefaults.InspectWidth, MinInspectWidth,
                                 W.FormWidth - MinEditorWidth);
    W.InspectSplit = ReadClamped(Ini, "inspectsplit", windowDefaults.InspectSplit, MinSplit,
                                 W.InspectWidth - MinSplit);

    W.MRU.clear();
    for (int i = 0; i < MRUCount; ++i) {
        // Entries that become equal after cleaning are kept once.
        const QString path = CleanRecentPath(ReadText(Ini, MRU, std::to_string(i).c_str(), QString()));
        if (!path.isEmpty() && !W.MRU.contains(path))
            W.MRU << path;
    }
    // W.MRU always ends with exactly MRUCount entries, padded with "" as free slots.
    while (W.MRU.size() < MRUCount)
        W.MRU << QString();
}

namespace {

// The [options] keys the program writes with their texts, in the order they are written.
using TKeyTexts = std::vector<std::pair<const char *, std::string>>;

TKeyTexts OptionTexts(const TOpcions &O, const TKXWindowSettings &W)
{
    const auto number = [](int64_t Value) { return std::to_string(Value); };
    const auto flag = [](bool Value) { return std::string(Value ? "1" : "0"); };
    // An in-memory backup folder that is relative, or spans lines, is written as the default
    // folder instead.
    const bool backupOk = OneLine(O.UserBackupData) == O.UserBackupData && QDir::isAbsolutePath(O.UserBackupData);
    // WriteProgramIni relies on this order: it writes [MRU] right after entry 1, which is
    // "printname".
    return {
        {"printindex", number(O.PrinterIndex)},
        {"printname", Utf8(OneLine(O.PrinterName))},
        {"fontindex", number(O.FontIndex)},
        {"fontheight", FloatText(O.FontHeight)},
        {"fontbold", flag(O.FontBold)},
        {"fontitalic", flag(O.FontItalic)},
        {"fontunderline", flag(O.FontUnderline)},
        {"fontcolor", number(int32_t(O.FontColor & MaxColor))},
        {"simcurrency", Utf8(OneLine(O.SimbolCurrency))},
        {"decimcurrency", number(std::clamp<int32_t>(O.DecimalsCurrency, 0, MaxDecimals))},
        {"decimfloat", number(std::clamp<int32_t>(O.DecimalsFloat, 0, MaxDecimals))},
        {"inspectwidth", number(W.InspectWidth)},
        {"inspectsplit", number(W.InspectSplit)},
        {"language", Utf8(BareLanguageName(O.LanguageFile))},
        {"UserBackupData", Utf8(backupOk ? O.UserBackupData : OneLine(O.PathBackupData))},
        {"showobjectsize", flag(W.ShowObjectSize)},
        {"showinfo", flag(O.ShowInfoHelp)},
        {"showobjectcolor", number(int32_t(W.ShowObjectColor & MaxColor))},
        {"FormHeight", number(W.FormHeight)},
        {"FormWidth", number(W.FormWidth)},
    };
}

// The recent list as stored in Ini.
QStringList StoredRecent(const TKXIniFile &Ini)
{
    QStringList list;
    for (int i = 0; i < MRUCount; ++i) {
        // Read the same way ReadProgramIni reads the section, but without padding.
        const QString path = CleanRecentPath(ReadText(Ini, MRU, std::to_string(i).c_str(), QString()));
        if (!path.isEmpty() && !list.contains(path))
            list << path;
    }
    return list;
}

void WriteRecent(TKXIniFile &Ini, const QStringList &List)
{
    for (int i = 0; i < MRUCount; ++i)
        Ini.WriteString(MRU, std::to_string(i), Utf8(CleanRecentPath(List.value(i))));
}

} // namespace

void AddRecent(TKXWindowSettings &W, const QString &Path)
{
    const QString path = CleanRecentPath(Path);
    if (path.isEmpty())
        return;
    // Equal paths compare exactly: on Linux "a.eti" and "A.eti" are two files.
    for (QStringList *list : {&W.MRU, &W.MRUOpened}) {
        list->removeAll(path);
        // Free slots are dropped first, so the new path lands ahead of the real entries and the
        // padding goes back to the end. MRUOpened is never padded.
        list->removeAll(QString());
        list->prepend(path);
        while (list->size() > MRUCount)
            list->removeLast();
    }
    while (W.MRU.size() < MRUCount)
        W.MRU.append(QString());
}

QStringList MergeRecent(const QStringList &Opened, const QStringList &Stored)
{
    QStringList merged;
    for (const QStringList *list : {&Opened, &Stored})
        for (const QString &p : *list) {
            const QString path = CleanRecentPath(p);
            // Opened is walked first, so this run's files take the first slots. Once MRUCount
            // paths are taken, the rest of Stored is dropped.
            if (!path.isEmpty() && !merged.contains(path) && merged.size() < MRUCount)
                merged << path;
        }
    while (merged.size() < MRUCount)
        merged << QString();
    return merged;
}

void WriteProgramIni(TKXIniFile &Ini, const TOpcions &O, const TKXWindowSettings &W, const TKXSettingsRead *Read)
{
    const TKeyTexts now = OptionTexts(O, W);
    // Built by the same function, so was[i] names the same key as now[i].
    const TKeyTexts was = Read ? OptionTexts(Read->Options, Read->Window) : TKeyTexts();
    for (size_t i = 0; i < now.size(); ++i) {
        const auto &[key, text] = now[i];
        // Suppose this instance left fontbold at "0" but another instance has since written 1 to
        // the file. The text still equals Read's and the key exists, so the other instance's 1
        // survives.
        if (!Read || text != was[i].second || !Ini.ValueExists(Options, key))
            Ini.WriteString(Options, key, text);
        if (i == 1) // the recent files after the printer, as the file has always had them
            WriteRecent(Ini, Read ? MergeRecent(W.MRUOpened, StoredRecent(Ini)) : W.MRU);
    }
}

void SaveProgramIni(const QString &FileName, const TOpcions &O, const TKXWindowSettings &W, const TKXSettingsRead *Read)
{
    TKXIniFile ini;
    // encodeName gives the file name in the platform's local 8-bit encoding.
    ini.Load(QFile::encodeName(FileName).toStdString());
    WriteProgramIni(ini, O, W, Read);
    // Nothing is written to disk when no key or [MRU] entry changed.
    if (ini.Modified())
        ini.UpdateFile();
}

} // namespace kx
