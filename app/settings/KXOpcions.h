// The program's settings and folders: one record for the whole process, filled at start from
// "program.ini" in the data folder and written back once when the main window goes. Dialogs
// read it directly (the printer chooser, the options dialog, the data forms).
//
// program.ini, section [options] (key names compare ignoring case; a value that does not read
// as its type, or lies outside its range, reads as the default or is held to the range):
//
//   key               type     default             range kept on reading
//   language          name     zantor-en.ini       a bare file name (no folder, not "." or "..")
//   UserBackupData    folder   <data>/Backup       an absolute folder; empty or relative: default
//   printindex        integer  0                   a queue of the list; else -1 (none chosen)
//   printname         text     ""                  the queue's name; wins over printindex
//   fontindex         integer  0
//   fontheight        float    0                   0 .. 10000, written with "."
//   fontbold          0/1      0                   (new texts start plain)
//   fontitalic        0/1      0
//   fontunderline     0/1      0
//   fontcolor         integer  0                   $000000 .. $FFFFFF ($00BBGGRR)
//   simcurrency       text     €
//   decimcurrency     integer  3                   0 .. 15
//   decimfloat        integer  2                   0 .. 15
//   showinfo          0/1      1
//   showobjectsize    0/1      0
//   showobjectcolor   integer  0                   $000000 .. $FFFFFF
//   inspectwidth      integer  200                 160 .. the window's width - 200
//   inspectsplit      integer  94                  30 .. the inspector's width - 30
//   regext            0/1      0                   written 1 once the file type is registered
//   FormHeight        integer  700                 300 .. the screen's height
//   FormWidth         integer  900                 400 .. the screen's width
//   feedbackhost      text     ""                  read only: the feedback service
//   webpage           text     ""                  read only: the about box's web link
//   videopage         text     ""                  read only: the video tutorials
//
// The last three are addresses an installation places in the file (the program writes
// them never; empty: the command that needs one says that none is configured).
//
// Section [MRU]: keys "0" to "19", the recent label files, newest first: each a clean
// absolute path or empty. A relative entry is dropped, "/a/../b.eti" reads as "/b.eti" and a
// path listed twice is kept once.
//
// Everything the program does not write (other sections, unknown keys, comments) stays in
// the file byte for byte: the file is read again when it is written, and only the keys this
// instance changed are written, so two instances on one data folder lose nothing of each
// other's (the recent lists are merged).
#pragma once

#include "core/KXTypes.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace kx {

class TKXIniFile;

struct TOpcions {
    // Folders, each absolute with a closing "/" unless said otherwise.
    QString PathProgram;     // the executable's folder
    QString PathData;        // <root>/Data/: program.ini, the database, labels.dls
    QString PathBackupData;  // <root>/Data/Backup (no closing "/"): default backup folder
    QString UserBackupData;  // backup folder in use ("UserBackupData")
    QString PathImages;      // <root>/Images/: first folder of picture choosers
    QString PathLabels;      // <root>/Labels/: first folder of the open and save dialogs
    QString PathLanguages;   // <program>/Languages/: the language files
    QString PathTemplates;   // <root>/Templates/: template folders

    int32_t PrinterIndex = 0;  // index in the printer list; below 0 = none chosen
    QString PrinterName;       // the chosen printer's name: the index moves when queues come and go
    int32_t Copies = 1;        // copies per print job: 1 at start, never stored
    int32_t FontIndex = 0;     // DEF_FONTS.ID_FONT of the current font
    float FontHeight = 0;      // kept and written back as read
    bool FontBold = false;     // style of new texts (the stored defaults are plain)
    bool FontItalic = false;
    bool FontUnderline = false;
    TColor FontColor = 0;      // $00BBGGRR
    QString SimbolCurrency = QStringLiteral("\u20AC");
    int16_t DecimalsCurrency = 3;  // 0..15
    int16_t DecimalsFloat = 2;     // 0..15
    bool GetToolBarTextProp = false;
    bool ShowInfoHelp = true;      // run the guided tour when the window is first activated
    QString LanguageFile = QStringLiteral("zantor-en.ini");  // a bare file name in PathLanguages
    QString OpcionesFile = QStringLiteral("program.ini");
    QString DataFile = QStringLiteral("zantor_data.db");
    QString HelpFile;
    QString FeedbackHost;          // "https://host[:port]" of the feedback service; "" none
    QString WebPage;               // the program's web page; "" none
    QString VideoPage;             // the page of the video tutorials; "" none
};

// The process's one settings record.
TOpcions &Opcions();

// ---------------------------------------------------------------------------------------
// program.ini

// The number of recent files kept.
constexpr int MRUCount = 20;

// What program.ini holds for the main window beside TOpcions.
struct TKXWindowSettings {
    int32_t InspectWidth = 200;  // pixels
    int32_t InspectSplit = 94;   // pixels from the inspector's left edge
    bool ShowObjectSize = false; // the rulers show the selected element's extent
    TColor ShowObjectColor = 0;  // ... in this colour
    int32_t FormWidth = 900;     // pixels
    int32_t FormHeight = 700;
    bool RegExt = false;         // the label file type was registered
    QStringList MRU;             // MRUCount entries, index 0 the newest; "" a free slot
    QStringList MRUOpened;       // the files this run put first, newest first (not stored)
};

// The settings as this instance read them at its start: what it writes back at the end is
// only what changed since, so that another instance's changes to other keys survive.
struct TKXSettingsRead {
    TOpcions Options;
    TKXWindowSettings Window;
};

// What bounds the values read.
struct TKXSettingsLimits {
    QSize Screen;          // the screen's available area; empty: no upper bound on the window
    QStringList Printers;  // the system's queues, in the order their index counts
};

// The language file name as stored: a bare file name, else the default "zantor-en.ini".
QString BareLanguageName(const QString &Name);
// A recent-file entry as stored: the clean absolute path, or "" for an empty or relative one.
QString CleanRecentPath(const QString &Path);

// Reads section [options] into Options (the folder fields are left alone; UserBackupData
// falls back to Options.PathBackupData) and Window, and [MRU] into Window.MRU.
void ReadProgramIni(const TKXIniFile &Ini, const TKXSettingsLimits &Limits, TOpcions &Options,
                    TKXWindowSettings &Window);
// Puts Path first in Window.MRU (once: an equal entry further down goes; MRUCount kept) and
// in Window.MRUOpened.
void AddRecent(TKXWindowSettings &Window, const QString &Path);
// The recent list to store when this run opened Opened (newest first) and the file now holds
// Stored: this run's files first, then the others of the file, MRUCount at most ("" fills).
QStringList MergeRecent(const QStringList &Opened, const QStringList &Stored);
// Writes the keys of both sections except "regext" (which is written when the file type is
// registered), in a fixed order; keys already in the file keep their place and spelling.
// Without Read every key is written and [MRU] is Window.MRU. With Read (the settings as this
// instance read them) a key is written only when its value differs from Read's or the file
// lacks it, and [MRU] is MergeRecent of Window.MRUOpened and the file's list: two instances
// on one data folder each keep what the other changed.
void WriteProgramIni(TKXIniFile &Ini, const TOpcions &Options, const TKXWindowSettings &Window,
                     const TKXSettingsRead *Read = nullptr);
// Reads FileName again (so that whatever another program or instance put there meanwhile is
// kept), writes the settings as WriteProgramIni does and, when anything changed, replaces the
// file in one atomic write. EKxError when the file cannot be read (it is left as it is), or
// cannot be written (also when it would grow past TKXIniFile::MaxFileSize).
void SaveProgramIni(const QString &FileName, const TOpcions &Options, const TKXWindowSettings &Window,
                    const TKXSettingsRead *Read = nullptr);

} // namespace kx
