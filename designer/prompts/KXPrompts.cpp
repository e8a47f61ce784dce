#include "prompts/KXPrompts.h"

#include "controls/KXWideEdit.h"
#include "platform/KXPrinterPort.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>

#include <algorithm>

namespace kx {

namespace {

// An empty caption becomes the application's display name, or a fixed name when that is empty too.
QString CaptionOr(const QString &Caption)
{
    if (!Caption.isEmpty())
        return Caption;
    const QString name = QGuiApplication::applicationDisplayName();
    return name.isEmpty() ? QStringLiteral("ZANTOR WIN") : name;
}

// The answer of a message closed without a button.
int EscapeAnswer(TKXMsgButtons Buttons)
{
    // The order matters: a Yes/No/Cancel box closed without a choice answers Cancel, a Yes/No box
    // answers No, any other box answers OK.
    if (Buttons & mbCancel)
        return idCancel;
    if (Buttons & mbNo)
        return idNo;
    return idOK;
}

// Where nobody can answer (the offscreen platform): every question is logged and answered
// as a dialog closed without a choice.
class TKXHeadlessPrompts final : public TKXPrompts {
public:
    // Answers as if the box had been closed, so a caller sees the same idCancel, idNo or idOK that
    // EscapeAnswer gives on a real box.
    int Message(const QString &Text, const QString &Caption, TKXMsgButtons Buttons, TKXMsgIcon) override
    {
        qWarning("Unanswered message \"%s\": %s", qUtf8Printable(Caption), qUtf8Printable(Text));
        return EscapeAnswer(Buttons);
    }
    bool InputText(const QString &Caption, const QString &Prompt, QString &) override
    {
        return Unanswered(Caption, Prompt);
    }
    bool InputInteger(const QString &Caption, const QString &Prompt, int &, int, int) override
    {
        return Unanswered(Caption, Prompt);
    }
    bool OpenFile(const QString &Caption, const std::vector<TKXFileFilter> &, int &, QString &) override
    {
        return Unanswered(Caption, QString());
    }
    bool SaveFile(const QString &Caption, const std::vector<TKXFileFilter> &, int &, QString &) override
    {
        return Unanswered(Caption, QString());
    }
    bool ChooseColor(TKXColor &) override { return Unanswered(QStringLiteral("colour"), QString()); }
    bool ChooseItem(const QString &Caption, const QString &Prompt, const QStringList &, int &) override
    {
        return Unanswered(Caption, Prompt);
    }
    bool ChoosePrinter(QString &) override { return Unanswered(QStringLiteral("printer"), QString()); }
    bool ChooseFolder(const QString &Caption, QString &Folder) override { return Unanswered(Caption, Folder); }
    void ShowError(const QString &Text) override { qWarning("Unshown error: %s", qUtf8Printable(Text)); }
    void ShowInfo(const QString &Text) override { qWarning("Unshown information: %s", qUtf8Printable(Text)); }

private:
    // Returning false leaves every in-out argument as the caller passed it, as a cancelled dialog
    // does.
    static bool Unanswered(const QString &Caption, const QString &Prompt)
    {
        qWarning("Unanswered question \"%s\": %s", qUtf8Printable(Caption), qUtf8Printable(Prompt));
        return false;
    }
};

// The prompts the innermost live TKXPromptsScope installed; null when no scope is alive.
TKXPrompts *Installed = nullptr;

// The patterns of a filter entry as Qt's name filter writes them: "*.eti *.ETI".
QStringList PatternsOf(const TKXFileFilter &Filter)
{
    // Splits on any run of semicolons and white space and drops empty parts: "*.eti; *.ETI;" gives
    // "*.eti" and "*.ETI".
    return Filter.Patterns.split(QRegularExpression(QStringLiteral("[;\\s]+")), Qt::SkipEmptyParts);
}

} // namespace

// ---------------------------------------------------------------------------------------
// The current prompts

TKXPrompts &Prompts()
{
    // An installed scope wins even on the offscreen platform, so a test script answers before the
    // headless fallback is reached.
    if (Installed)
        return *Installed;
    // The platform is checked on each call, and each fallback is a function-local static built on
    // its first use and kept for the program's life.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        static TKXHeadlessPrompts headless;
        return headless;
    }
    static TKXQtPrompts real;
    return real;
}

// Scopes nest: each one remembers the prompts before it and puts them back when it ends, so they
// must end in the reverse order they began.
TKXPromptsScope::TKXPromptsScope(TKXPrompts &Prompts) : FPrevious(Installed) { Installed = &Prompts; }

TKXPromptsScope::~TKXPromptsScope() { Installed = FPrevious; }

// ---------------------------------------------------------------------------------------
// Helpers

QString ToNameFilter(const TKXFileFilter &Filter)
{
    // A description that shows its patterns already ("Bitmaps (*.bmp)") gets them once.
    QString description = Filter.Description.trimmed();
    // Matches a trailing parenthesised group that holds a '*', with the blanks before it: "Bitmaps
    // (*.bmp)" loses " (*.bmp)" and gets it back from Patterns, while "Labels (new)" keeps its
    // words.
    static const QRegularExpression shown(QStringLiteral("\\s*\\([^()]*\\*[^()]*\\)$"));
    description.remove(shown);
    return description + QStringLiteral(" (") + PatternsOf(Filter).join(QLatin1Char(' ')) + QLatin1Char(')');
}

QColor ToQColor(TKXColor Color)
{
    // Red sits in the low byte: 0x00336699 gives red 0x99, green 0x66, blue 0x33; the masks drop
    // the high byte.
    return QColor(int(Color & 0xFF), int((Color >> 8) & 0xFF), int((Color >> 16) & 0xFF));
}

TKXColor FromQColor(const QColor &Color)
{
    const QColor rgb = Color.toRgb();
    // Converts to RGB first so a colour given in another spec still yields its channels; the
    // result's high byte is zero.
    return TKXColor(rgb.red()) | (TKXColor(rgb.green()) << 8) | (TKXColor(rgb.blue()) << 16);
}

// ---------------------------------------------------------------------------------------
// Qt's dialogs

QWidget *TKXQtPrompts::Parent() const { return FParent ? FParent : QApplication::activeWindow(); }

namespace {

// One row per button kind: its flag in TKXMsgButtons, Qt's button, the answer it gives and a
// pointer to the member of TKXButtonWords that can reword it.
struct TButtonMap {
    TKXMsgButton Flag;
    QMessageBox::StandardButton Button;
    int Answer;
    QString TKXButtonWords::*Word;
};
// In the order the program's boxes offer them; the first one asked for is the default.
const TButtonMap ButtonMap[] = {{mbYes, QMessageBox::Yes, idYes, &TKXButtonWords::Yes},
                                {mbNo, QMessageBox::No, idNo, &TKXButtonWords::No},
                                {mbOK, QMessageBox::Ok, idOK, &TKXButtonWords::OK},
                                {mbCancel, QMessageBox::Cancel, idCancel, &TKXButtonWords::Cancel}};

TKXMsgButtons ButtonsOrOK(TKXMsgButtons Buttons)
{
    // No known flag, whether Buttons is 0 or holds only other bits, means a single OK button.
    return (Buttons & (mbOK | mbCancel | mbYes | mbNo)) == 0 ? TKXMsgButtons(mbOK) : Buttons;
}

} // namespace

std::unique_ptr<QMessageBox> MakeMessageBox(const QString &Text, const QString &Caption, TKXMsgButtons Buttons,
                                            TKXMsgIcon Icon, const TKXButtonWords &Words, QWidget *Parent)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (Icon) {
    case TKXMsgIcon::Information: icon = QMessageBox::Information; break;
    case TKXMsgIcon::Warning: icon = QMessageBox::Warning; break;
    case TKXMsgIcon::Error: icon = QMessageBox::Critical; break;
    case TKXMsgIcon::Question: icon = QMessageBox::Question; break;
    case TKXMsgIcon::None: break;
    }
    Buttons = ButtonsOrOK(Buttons);
    // Starts with no buttons; the loop adds them in ButtonMap's order whatever order the flags
    // were combined in.
    auto box = std::make_unique<QMessageBox>(icon, CaptionOr(Caption), Text, QMessageBox::NoButton, Parent);
    bool first = true;
    for (const TButtonMap &m : ButtonMap) {
        if (!(Buttons & m.Flag))
            continue;
        QPushButton *button = box->addButton(m.Button);
        if (const QString &word = Words.*m.Word; !word.isEmpty())
            button->setText(word);
        // The first button added is the default: mbYesNoCancel defaults to Yes, mbOKCancel to OK.
        if (first)
            box->setDefaultButton(button);
        first = false;
    }
    return box;
}

int MessageAnswer(const QMessageBox &Box, TKXMsgButtons Buttons)
{
    // The same normalising as MakeMessageBox, so an empty Buttons still finds its OK button.
    Buttons = ButtonsOrOK(Buttons);
    const QAbstractButton *clicked = Box.clickedButton();
    // A button counts only when it was asked for and is the one clicked; with no click (the box
    // closed) the loop finds nothing and EscapeAnswer decides.
    for (const TButtonMap &m : ButtonMap)
        if ((Buttons & m.Flag) && clicked && clicked == Box.button(m.Button))
            return m.Answer;
    return EscapeAnswer(Buttons);
}

int TKXQtPrompts::Message(const QString &Text, const QString &Caption, TKXMsgButtons Buttons, TKXMsgIcon Icon)
{
    return MessageWorded(Text, Caption, Buttons, Icon, TKXButtonWords());
}

int TKXQtPrompts::MessageWorded(const QString &Text, const QString &Caption, TKXMsgButtons Buttons, TKXMsgIcon Icon,
                                const TKXButtonWords &Words)
{
    // The box is owned here and deleted when this returns, after its answer has been read.
    const std::unique_ptr<QMessageBox> box = MakeMessageBox(Text, Caption, Buttons, Icon, Words, Parent());
    box->exec();
    return MessageAnswer(*box, Buttons);
}

bool TKXQtPrompts::InputText(const QString &Caption, const QString &Prompt, QString &Value)
{
    QInputDialog dialog(Parent());
    dialog.setWindowTitle(CaptionOr(Caption));
    dialog.setLabelText(Prompt);
    dialog.setInputMode(QInputDialog::TextInput);
    // The answer may be as long as any text of the label.
    if (auto *line = dialog.findChild<QLineEdit *>())
        designer::KeepLongTexts(*line);
    dialog.setTextValue(Value);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    Value = dialog.textValue();
    return true;
}

bool TKXQtPrompts::InputInteger(const QString &Caption, const QString &Prompt, int &Value, int Min, int Max)
{
    QInputDialog dialog(Parent());
    dialog.setWindowTitle(CaptionOr(Caption));
    dialog.setLabelText(Prompt);
    dialog.setInputMode(QInputDialog::IntInput);
    // Min and Max may come in either order: Min 10, Max 1 and Value 20 give the range 1..10 with
    // 10 shown at first.
    dialog.setIntRange(std::min(Min, Max), std::max(Min, Max));
    dialog.setIntValue(std::clamp(Value, std::min(Min, Max), std::max(Min, Max)));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    Value = dialog.intValue();
    return true;
}

bool TKXQtPrompts::FileDialog(bool Save, const QString &Caption, const std::vector<TKXFileFilter> &Filters,
                              int &FilterIndex, QString &FileName, bool ConfirmOverwrite)
{
    QFileDialog dialog(Parent(), CaptionOr(Caption));
    // Qt's own dialog is used for every desktop; the confirm flag is the inverse of
    // ConfirmOverwrite, so SaveFileNoConfirm turns Qt's question off.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !ConfirmOverwrite);
    dialog.setAcceptMode(Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    QStringList names;
    for (const TKXFileFilter &f : Filters)
        names << ToNameFilter(f);
    if (!names.isEmpty()) {
        dialog.setNameFilters(names);
        // FilterIndex is 1-based and clamped into the list: 0 selects the first entry, 9 with five
        // entries the fifth.
        dialog.selectNameFilter(names.value(std::clamp(FilterIndex, 1, int(names.size())) - 1));
    }
    // The default extension follows the chosen entry: "*.eti" gives "eti", "*.*" none.
    auto suffixOf = [&](const QString &Name) {
        const int i = int(names.indexOf(Name));
        if (i < 0)
            return QString();
        // Only the entry's first pattern gives the suffix, and it is found by the entry's position
        // in names, which follows Filters one to one.
        const QStringList patterns = PatternsOf(Filters[size_t(i)]);
        const QString first = patterns.value(0);
        return first.startsWith(QLatin1String("*.")) && !first.mid(2).contains(QLatin1Char('*'))
                   ? first.mid(2)
                   : QString();
    };
    if (Save) {
        dialog.setDefaultSuffix(suffixOf(dialog.selectedNameFilter()));
        // The default suffix is set again whenever another entry is chosen; the lambdas capture
        // locals by reference, which holds because the connection's context is the dialog, a local
        // that dies with them.
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&](const QString &Name) { dialog.setDefaultSuffix(suffixOf(Name)); });
    }
    if (!FileName.isEmpty()) {
        const QFileInfo info(FileName);
        // A folder opens the dialog in it with nothing selected; a file opens its folder with its
        // name filled in.
        if (info.isDir())
            dialog.setDirectory(FileName);
        else {
            dialog.setDirectory(info.absolutePath());
            dialog.selectFile(info.fileName());
        }
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    FileName = dialog.selectedFiles().constFirst();
    // FilterIndex changes only when the chosen entry matches one of the given names; otherwise the
    // caller's value stays.
    if (const int i = int(names.indexOf(dialog.selectedNameFilter())); i >= 0)
        FilterIndex = i + 1;
    return true;
}

bool TKXQtPrompts::OpenFile(const QString &Caption, const std::vector<TKXFileFilter> &Filters, int &FilterIndex,
                            QString &FileName)
{
    return FileDialog(false, Caption, Filters, FilterIndex, FileName);
}

bool TKXQtPrompts::SaveFile(const QString &Caption, const std::vector<TKXFileFilter> &Filters, int &FilterIndex,
                            QString &FileName)
{
    return FileDialog(true, Caption, Filters, FilterIndex, FileName);
}

bool TKXQtPrompts::SaveFileNoConfirm(const QString &Caption, const std::vector<TKXFileFilter> &Filters,
                                     int &FilterIndex, QString &FileName)
{
    return FileDialog(true, Caption, Filters, FilterIndex, FileName, false);
}

bool TKXQtPrompts::ChooseColor(TKXColor &Color)
{
    QColorDialog dialog(ToQColor(Color), Parent());
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || !dialog.selectedColor().isValid())
        return false;
    Color = FromQColor(dialog.selectedColor());
    return true;
}

bool TKXQtPrompts::ChooseItem(const QString &Caption, const QString &Prompt, const QStringList &Items, int &Index)
{
    // With nothing to choose from, the dialog is not shown and the answer is false.
    if (Items.isEmpty())
        return false;
    QInputDialog dialog(Parent());
    dialog.setWindowTitle(CaptionOr(Caption));
    dialog.setLabelText(Prompt);
    dialog.setComboBoxItems(Items);
    dialog.setComboBoxEditable(false);
    // Index is clamped to 0..size-1 before the initial item is selected, so an out-of-range Index
    // still shows a valid item.
    dialog.setTextValue(Items.value(std::clamp(Index, 0, int(Items.size()) - 1)));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The dialog answers with text, so the index is found again by looking the text up in Items.
    const int chosen = int(Items.indexOf(dialog.textValue()));
    if (chosen < 0)
        return false;
    Index = chosen;
    return true;
}

bool TKXQtPrompts::ChoosePrinter(QString &Name)
{
    const QStringList printers = TKXPrinterPort::PrinterNames();
    if (printers.isEmpty()) {
        // Reports through ShowError and answers false without asking anything.
        ShowError(QStringLiteral("No printer is installed."));
        return false;
    }
    int index = int(printers.indexOf(Name));
    // An unknown Name starts on the default printer; when that is not listed either, indexOf's -1
    // becomes 0, the first printer.
    if (index < 0)
        index = std::max(0, int(printers.indexOf(TKXPrinterPort::DefaultPrinterName())));
    if (!ChooseItem(QStringLiteral("Printer"), QStringLiteral("Printer:"), printers, index))
        return false;
    Name = printers.at(index);
    return true;
}

bool TKXQtPrompts::ChooseFolder(const QString &Caption, QString &Folder)
{
    // Qt's own folder dialog: its "Create New Folder" button makes a folder in place.
    QFileDialog dialog(Parent(), CaptionOr(Caption));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // A start folder that does not exist is ignored and the dialog keeps its own start.
    if (!Folder.isEmpty() && QFileInfo(Folder).isDir())
        dialog.setDirectory(Folder);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    // The answer is made absolute, as the interface promises.
    Folder = QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath();
    return true;
}

// Both go through the virtual Message, so a subclass that overrides Message also shows these.
void TKXQtPrompts::ShowError(const QString &Text) { Message(Text, QString(), mbOK, TKXMsgIcon::Error); }

void TKXQtPrompts::ShowInfo(const QString &Text) { Message(Text, QString(), mbOK, TKXMsgIcon::Information); }

} // namespace kx
