/*
 * A table of dialog captions keyed by name, with English defaults. DialogText looks first in a
 * static map of translated texts, then in the default table, and falls back to the key itself.
 * SetDialogText and ResetDialogTexts change only the map, and DialogTextKeys lists the table's
 * keys.
 */
#include "dialogs/KXDialogTexts.h"

#include <QHash>

#include <cstring>
#include <iterator>

namespace kx::designer {

namespace {

// Key and English both point to string literals in the constant table.
struct TDefaultText {
    const char *Key;
    const char *English;
};

// The English captions; "&" marks the mnemonic.
constexpr TDefaultText DefaultTexts[] = {
    {"KXTbutok", "&OK"},
    {"KXTbutcancel", "&CANCEL"},
    // The printer chooser.
    {"KXTfoselprint", "PRINTER SELECTION"},
    {"KXTprprinter", "Printer"},
    {"KXTprhintcopies", "Copies number to print"},
    // The units chooser: the units commands' captions and the chooser's own.
    {"KXTSelUnits", "Select Units"},
    {"KXTUnitMM", "Millimeters"},
    {"KXTUnitCM", "Centimeters"},
    {"KXTUnitInch", "Inches"},
    {"KXTCurUnits", "Current Units"},
    // The name prompt.
    {"KXTnewname", "NAME"},
    {"KXTEditName", "Name"},
    {"KXTfonewtablecap", "NEW TABLE NAME"},
    {"KXTfonewlinktablecap", "NAME NEW LINKED TABLE"},
    {"KXTfonewfiltercap", "NEW FILTER NAME"},
    {"KXTNewFolder", "New Folder"},
    {"KXTRenameFolder", "Rename Folder"},
    {"KXTLabelName", "Label Name"},
    // The editor properties dialog.
    {"KxEditorPro", "Editor Properties"},
    {"KxGrid", "Grid"},
    {"KxGridX", "Horizontal distance"},
    {"KxGridY", "Vertical distance"},
    {"KxSnapGrid", "Snap to Grid"},
    {"KxShowGrid", "Show Grid"},
    {"KxAlignOb", "Align Objects"},
    {"KxAlignLeft", "Left"},
    {"KxAlignTop", "Top"},
    {"KxShowLines", "Show Lines"},
    {"KxColor", "Color"},
    {"KxOK", "OK"},
    {"KxCancel", "Cancel"},
    {"KxAdjustAlign", "Adjust Lines"},
    {"KxSizeObjects", "Element's size"},
    {"KxShowSize", "Show Size"},
    {"KxSelection", "Selection"},
    {"KxDrawGridPoints", "Points"},
    {"KxDrawGridLines", "Lines"},
    {"KXTedreflines", "Show reference lines"},
};

QHash<QString, QString> &Translated()
{
    // A function-local static is built on first use; it starts empty, which means every caption is
    // English.
    static QHash<QString, QString> Texts;
    return Texts;
}

} // namespace

QString DialogText(const char *Key)
{
    const QString key = QString::fromLatin1(Key);
    // A translated text is used first, and the default is consulted only when none was set.
    if (const auto it = Translated().constFind(key); it != Translated().constEnd())
        return *it;
    // A linear search over the table, comparing C strings.
    for (const TDefaultText &t : DefaultTexts)
        if (std::strcmp(t.Key, Key) == 0)
            return QString::fromLatin1(t.English);
    // For example, DialogText("KXTmissing") returns "KXTmissing".
    return key;
}

void SetDialogText(const char *Key, const QString &Text)
{
    // An empty text removes the entry, so DialogText falls back to the default.
    if (Text.isEmpty())
        Translated().remove(QString::fromLatin1(Key));
    else
        Translated().insert(QString::fromLatin1(Key), Text);
}

void ResetDialogTexts()
{
    Translated().clear();
}

QStringList DialogTextKeys()
{
    QStringList keys;
    // Keys come in table order; translations set only through SetDialogText are not listed.
    for (const TDefaultText &t : DefaultTexts)
        keys << QString::fromLatin1(t.Key);
    return keys;
}

} // namespace kx::designer
