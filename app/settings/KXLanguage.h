// Interface languages. A language file is a UTF-8 ini file in the program's "Languages"
// folder (Opcions().PathLanguages); the one in use is Opcions().LanguageFile, a bare file
// name. Applying it sets every caption and hint of the main window (found by objectName
// under the window), the message strings (KXMessages.h), the small dialogs' captions
// (designer/dialogs/KXDialogTexts.h), and hands the file to the label and the inspector,
// whose dialogs and captions read their own sections of it. Every key has an English
// default, so a missing file or key never stops the program; each application starts again
// from English, so nothing of a previous language stays.
//
// Values are read as the ini module gives them, trimmed; a value written in double quotes
// ("Delete table: ") loses the quotes and keeps its blanks.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

class QAction;
class QActionGroup;
class QMenu;
class QWidget;

namespace kx {

class TKXCustomLab;
class TKXIniFile;
namespace designer {
class TKXCustomInspector;
}

// Language files above this size are neither listed nor read (1 MiB; a complete
// translation is some tens of kilobytes).
inline constexpr qint64 MaxLanguageFileSize = qint64(1) << 20;

// A file name without any folder part: not empty, not "." or "..", no "/", "\" or NUL.
// Language files and help files are named only so: a name from a settings or language
// file must not reach outside its folder.
bool IsBareFileName(const QString &Name);

// Reads the language file Path into Ini: false, with Ini left empty, when Path is no
// regular file, is larger than MaxLanguageFileSize or cannot be read.
bool LoadLanguageFile(const QString &Path, TKXIniFile &Ini);

// One language file: its display name ([language] "name", "english" when missing) and its
// bare file name.
struct TKXLanguageFile {
    QString Name;
    QString FileName;
};

// The language files directly in Folder (no subfolders) whose names match Mask ignoring
// letter case ("*.ini" takes "es.INI"), in file-name order; files that cannot be read or
// are too large are left out without a message.
std::vector<TKXLanguageFile> ListLanguageFiles(const QString &Folder, const QString &Mask);

// The "Language" menu: one checkable entry per language file, in one exclusive group.
// The entries are children of the menu; an entry's data and hint are its file name.
class TKXLanguageMenu {
public:
    explicit TKXLanguageMenu(QMenu *Menu);
    ~TKXLanguageMenu();
    TKXLanguageMenu(const TKXLanguageMenu &) = delete;
    TKXLanguageMenu &operator=(const TKXLanguageMenu &) = delete;

    // Adds an entry for each file ListLanguageFiles finds; the entry whose file name equals
    // Opcions().LanguageFile ignoring letter case is checked, becomes Languaje_Action and
    // names the language (OnLanguageName).
    void ScanLanguageFiles(const QString &Folder, const QString &Mask);
    // Removes every entry and scans Opcions().PathLanguages for "*.ini".
    void RebuildLanguageActions();
    // The entries' handler: an entry whose file name equals Opcions().LanguageFile exactly
    // does nothing; another becomes the language in use (LanguageFile, the check, the
    // name), and OnApplyLanguage runs.
    void SelLanguageExecute(QAction *Sender);

    QAction *Languaje_Action() const;
    QList<QAction *> Actions() const;
    QMenu *Menu() const;

    // After a change of language: apply it (ApplyLanguage).
    std::function<void()> OnApplyLanguage;
    // The display name of the language in use (the status bar's language panel).
    std::function<void(const QString &Name)> OnLanguageName;

private:
    QPointer<QMenu> FMenu;
    QPointer<QActionGroup> FGroup;
    QPointer<QAction> FLanguajeAction;
};

// What a language is applied to.
struct TKXLanguageTargets {
    QWidget *Root = nullptr;          // captions and hints of the objects below it, by objectName
    TKXCustomLab *Lab = nullptr;       // its dialogs read their texts from the file
    designer::TKXCustomInspector *Inspector = nullptr; // reads its captions from the file
};

// The file in use when it may be read: Opcions().PathLanguages + Opcions().LanguageFile
// (when no file has that name, the one whose name differs only in letter case), or empty
// when the name is not bare, the file does not exist or is too large.
QString LanguageFilePath();

// Reads the language in use (LanguageFilePath; none reads as an empty file) and applies it
// to the message strings, the small dialogs' captions and Targets; the label's and the
// inspector's IniTranslate become LanguageFilePath().
void ApplyLanguage(const TKXLanguageTargets &Targets);

// Every (section, key) ApplyLanguage reads, in reading order; a key read for two targets
// is listed twice.
std::vector<std::pair<QString, QString>> LanguageKeys();
// The objectNames ApplyLanguage gives a caption or a hint.
QStringList LanguageTargetNames();

} // namespace kx
