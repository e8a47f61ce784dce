/*
 * Builds and runs the program options dialog on top of TKXOptionDialog, with three pages: currency
 * symbol and decimal counts, a check list of screen font families, and the backup folder. The
 * constructor loads the option values into its own F-fields and the stored font choice into
 * FStored, and ShowResults copies those fields into the controls. TakeResults goes the other way:
 * it checks the backup folder, writes the font choice to the database only when a box was toggled
 * and the list could be read, then reads the formats back. FFilling marks check changes made by
 * code, so only a person's toggles set FChangeFont.
 */
#include "windows/KXOpProgram.h"

#include "controls/KXSpinEditFloat.h"
#include "core/KXError.h"
#include "data/KXDataModule.h"
#include "data/KXDefFonts.h"
#include "dialogs/KXDialogTexts.h"
#include "dialogs/KXModal.h"
#include "prompts/KXPrompts.h"
#include "settings/KXOpcions.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kx {

namespace {

// The dialog's English captions by their translation keys; a translation set for a key
// through SetDialogText replaces them.
const struct {
    const char *Key;
    const char *English;
} OpProgramTexts[] = {
    {"KXTfoprogram", "PROGRAM OPTIONS"},
    {"KXTFormat", "Formats"},
    {"KXTFontToSelect", "Selected Fonts"},
    {"KXADatabase", "Database"}, // the main window's database group
    {"KXTfocursym", "CURRENCY SYMBOL"},
    {"KXTfodecimcur", "CURRENCY DECIMALS"},
    {"KXTfodecimnum", "NUMBER DECIMALS"},
    {"KXTBackupDir", "Backup Directory"},
};

// A translation that differs from the key wins; otherwise the English caption from OpProgramTexts
// is used, and a key in neither table is shown as the key itself.
QString Text(const char *Key)
{
    // DialogText answers the key itself for a key it neither has nor was given.
    const QString translated = designer::DialogText(Key);
    if (translated != QLatin1String(Key))
        return translated;
    for (const auto &t : OpProgramTexts)
        if (std::strcmp(t.Key, Key) == 0)
            return QString::fromUtf8(t.English);
    return translated;
}

// A whole-number spin field for a decimal count: no digits after the point, steps of 1, held to
// 0..MaxDecimals (0..15) and at most 80 pixels wide; Name becomes its object name.
designer::TKxSpinEditFloat *DecimalsField(QWidget *Parent, const char *Name)
{
    auto *edit = new designer::TKxSpinEditFloat(Parent);
    edit->setObjectName(QLatin1String(Name));
    edit->SetDigits(0);
    edit->SetIncrement(1);
    edit->SetMinValue(0);
    edit->SetMaxValue(TFOpProgram::MaxDecimals);
    edit->setMaximumWidth(80);
    return edit;
}

// The folder a backup field's text names, without blanks around it or a closing separator.
QString CleanFolder(const QString &Text)
{
    return QDir::cleanPath(Text.trimmed());
}

} // namespace

// Strips foundry suffixes from the installed font families and drops repeats before handing them
// to the list constructor.
TFOpProgram::TFOpProgram(TDM &Dm, const TOpcions &Options, QWidget *Parent)
    : TFOpProgram(FontFamilies(QFontDatabase::families()), Dm, Options, Parent)
{
}

TFOpProgram::TFOpProgram(const QStringList &ScreenFonts, TDM &Dm, const TOpcions &Options, QWidget *Parent)
    : designer::TKXOptionDialog(Parent), FDm(Dm), FPathBackupData(Options.PathBackupData)
{
    setObjectName(QStringLiteral("FOpProgram"));
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));

    // Formats.
    TabFormats = new QWidget(PageControl);
    TabFormats->setObjectName(QStringLiteral("TabFormats"));
    EdSymCurrency = new QLineEdit(TabFormats);
    EdSymCurrency->setObjectName(QStringLiteral("EdSymCurrency"));
    // The same four-character limit is applied to the stored symbol when the fields are loaded
    // below.
    EdSymCurrency->setMaxLength(MaxSymbol);
    EdSymCurrency->setMaximumWidth(80);
    SEDecimCurrency = DecimalsField(TabFormats, "SEDecimCurrency");
    SEDecimNum = DecimalsField(TabFormats, "SEDecimNum");
    LabSymCurrency = new QLabel(TabFormats);
    LabDecimCurrency = new QLabel(TabFormats);
    LabDecimNum = new QLabel(TabFormats);
    LabSymCurrency->setBuddy(EdSymCurrency);
    LabDecimCurrency->setBuddy(SEDecimCurrency);
    LabDecimNum->setBuddy(SEDecimNum);
    {
        auto *form = new QFormLayout(TabFormats);
        form->addRow(LabSymCurrency, EdSymCurrency);
        form->addRow(LabDecimCurrency, SEDecimCurrency);
        form->addRow(LabDecimNum, SEDecimNum);
    }

    // Selected fonts.
    TabFonts = new QWidget(PageControl);
    TabFonts->setObjectName(QStringLiteral("TabFonts"));
    CkListFonts = new QListWidget(TabFonts);
    CkListFonts->setObjectName(QStringLiteral("CkListFonts"));
    CkListFonts->setUniformItemSizes(true);
    LabFontsError = new QLabel(TabFonts);
    LabFontsError->setObjectName(QStringLiteral("LabFontsError"));
    LabFontsError->setWordWrap(true);
    LabFontsError->hide();
    {
        auto *v = new QVBoxLayout(TabFonts);
        v->addWidget(LabFontsError);
        v->addWidget(CkListFonts);
    }

    // Database.
    TabDatabase = new QWidget(PageControl);
    TabDatabase->setObjectName(QStringLiteral("TabDatabase"));
    LabBackupDir = new QLabel(TabDatabase);
    ButDirBackup = new QLineEdit(TabDatabase);
    ButDirBackup->setObjectName(QStringLiteral("ButDirBackup"));
    LabBackupDir->setBuddy(ButDirBackup);
    ButBrowseBackup = new QToolButton(TabDatabase);
    ButBrowseBackup->setObjectName(QStringLiteral("ButBrowseBackup"));
    ButBrowseBackup->setText(QStringLiteral("..."));
    {
        auto *v = new QVBoxLayout(TabDatabase);
        v->addWidget(LabBackupDir);
        auto *row = new QHBoxLayout;
        row->addWidget(ButDirBackup);
        row->addWidget(ButBrowseBackup);
        v->addLayout(row);
        v->addStretch();
    }
    connect(ButBrowseBackup, &QToolButton::clicked, this, [this] { ButDirBackupRightButtonClick(); });

    // The tabs start without captions; FillLanguage names them, finding each by indexOf.
    PageControl->addTab(TabFormats, QString());
    PageControl->addTab(TabFonts, QString());
    PageControl->addTab(TabDatabase, QString());
    Body()->addWidget(PageControl);
    setMinimumSize(420, 380);

    // The values shown: the stored backup folder whenever it is a full path, also when it is
    // not there at the moment (a disk not plugged in) - an OK for another option must not put
    // the default in its place. Only an empty or relative one shows the default.
    const QString backup = CleanFolder(Options.UserBackupData);
    // Example: " D:/Copies/ " is stored as "D:/Copies", while a relative "copies" is replaced by
    // Options.PathBackupData.
    FBackupDir = !backup.isEmpty() && QDir::isAbsolutePath(backup) ? backup : Options.PathBackupData;
    FSymCurrency = Options.SimbolCurrency.left(MaxSymbol);
    // A stored count outside the range is pulled into it: 20 becomes 15 and -1 becomes 0.
    FDecimCurrency = std::clamp<int16_t>(Options.DecimalsCurrency, 0, MaxDecimals);
    FDecimNum = std::clamp<int16_t>(Options.DecimalsFloat, 0, MaxDecimals);
    // The list is filled before itemChanged is connected, and ShowResults runs last, so no check
    // set while opening can mark the fonts as changed.
    FillFonts(ScreenFonts);
    connect(CkListFonts, &QListWidget::itemChanged, this, [this] {
        if (!FFilling)
            FChangeFont = true;
    });
    FillLanguage();
    ShowResults();
}

// The pattern removes a trailing " [Foundry]" and any blanks before it. "Courier [A]" and "Courier
// [B]" both become "Courier" and are kept once, and an entry left empty is skipped.
QStringList TFOpProgram::FontFamilies(const QStringList &QtFamilies)
{
    static const QRegularExpression Foundry(QStringLiteral("\\s*\\[[^\\]]*\\]$"));
    QStringList families;
    for (QString family : QtFamilies) {
        family.remove(Foundry);
        if (!family.isEmpty() && !families.contains(family))
            families << family;
    }
    return families;
}

void TFOpProgram::FillFonts(QStringList ScreenFonts)
{
    // Sorted as a person reads a list: without regard to case, then by spelling.
    std::sort(ScreenFonts.begin(), ScreenFonts.end(), [](const QString &A, const QString &B) {
        const int c = A.compare(B, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : A < B;
    });
    // std::unique removes only exact repeats, so names that differ in case both stay in the list.
    ScreenFonts.erase(std::unique(ScreenFonts.begin(), ScreenFonts.end()), ScreenFonts.end());

    FFilling = true;
    for (const QString &name : ScreenFonts) {
        auto *item = new QListWidgetItem(name, CkListFonts);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    FFilling = false;

    // FStored gets one entry per list row, in row order. ShowFontChecks and TakeResults rely on
    // that index match, and it stays all false if the read fails.
    FStored.assign(size_t(ScreenFonts.size()), false);
    try {
        const std::vector<TKXDefFont> stored = ReadDefFonts(FDm);
        for (qsizetype i = 0; i < ScreenFonts.size(); ++i)
            FStored[size_t(i)] = HasDefFont(stored, ScreenFonts[i]);
        FFontsRead = true;
    } catch (const EKxError &e) {
        // Without the stored choice every box would show unticked, and an OK after one
        // click would delete every stored font: the list stays out of reach instead.
        FFontsRead = false;
        LabFontsError->setText(QString::fromStdString(e.what()));
        LabFontsError->show();
        CkListFonts->setEnabled(false);
    }
}

void TFOpProgram::FillLanguage()
{
    setWindowTitle(Text("KXTfoprogram"));
    PageControl->setTabText(PageControl->indexOf(TabFormats), Text("KXTFormat"));
    PageControl->setTabText(PageControl->indexOf(TabFonts), Text("KXTFontToSelect"));
    PageControl->setTabText(PageControl->indexOf(TabDatabase), Text("KXADatabase"));
    LabSymCurrency->setText(Text("KXTfocursym"));
    LabDecimCurrency->setText(Text("KXTfodecimcur"));
    LabDecimNum->setText(Text("KXTfodecimnum"));
    LabBackupDir->setText(Text("KXTBackupDir"));
    ButBrowseBackup->setToolTip(Text("KXTBackupDir"));
}

// The field's trimmed text is the chooser's starting folder; when ChooseFolder answers false, the
// field keeps its text.
void TFOpProgram::ButDirBackupRightButtonClick()
{
    QString folder = ButDirBackup->text().trimmed();
    if (!Prompts().ChooseFolder(Text("KXTBackupDir"), folder))
        return;
    // The chosen folder is shown cleaned and with native separators, the same form ShowResults
    // uses.
    ButDirBackup->setText(QDir::toNativeSeparators(CleanFolder(folder)));
}

// One flag per list row, in row order, so index i matches FStored[i] and row i's text.
std::vector<bool> TFOpProgram::CheckedFonts() const
{
    std::vector<bool> checked;
    for (int i = 0; i < CkListFonts->count(); ++i)
        checked.push_back(CkListFonts->item(i)->checkState() == Qt::Checked);
    return checked;
}

// Puts the stored choice back onto the boxes under FFilling, so restoring them never sets
// FChangeFont.
void TFOpProgram::ShowFontChecks()
{
    FFilling = true;
    for (int i = 0; i < CkListFonts->count(); ++i)
        CkListFonts->item(i)->setCheckState(FStored[size_t(i)] ? Qt::Checked : Qt::Unchecked);
    FFilling = false;
}

// Rounds and clamps the field's value: 2.6 gives 3, 40 gives 15, and -2 gives 0.
int16_t TFOpProgram::Decimals(const designer::TKxSpinEditFloat *Edit, int16_t Previous)
{
    long double v = 0;
    if (!Edit->TryValue(v))
        return Previous; // an emptied field keeps the count it showed
    return int16_t(std::clamp<long double>(std::round(v), 0, MaxDecimals));
}

// A false answer keeps the dialog open. The folder is checked before anything is written, and the
// fields are only taken after both checks pass, so a refused OK changes neither the database nor
// the results.
bool TFOpProgram::TakeResults()
{
    // A relative folder would be taken from wherever the program happens to run.
    const QString backupText = ButDirBackup->text().trimmed();
    // The separators are made portable before the test; an empty field is allowed and stands for
    // the default folder.
    if (!backupText.isEmpty() && QDir::isRelativePath(QDir::fromNativeSeparators(backupText))) {
        Prompts().ShowError(QStringLiteral("The backup folder must be a full path: %1").arg(backupText));
        PageControl->setCurrentWidget(TabDatabase);
        ButDirBackup->setFocus();
        return false;
    }

    // Every row is written with its name and check state, but only when a box was toggled and the
    // list came from the database.
    if (FChangeFont && FFontsRead) {
        const std::vector<bool> checked = CheckedFonts();
        std::vector<TKXFontChoice> choice;
        choice.reserve(checked.size());
        for (int i = 0; i < CkListFonts->count(); ++i)
            choice.push_back({CkListFonts->item(i)->text(), checked[size_t(i)]});
        try {
            WriteDefFonts(FDm, choice);
        } catch (const EKxError &e) {
            // Nothing was written; the choice stays on screen to try again or cancel.
            Prompts().ShowError(QString::fromStdString(e.what()));
            PageControl->setCurrentWidget(TabFonts);
            return false;
        }
        // After a successful write, FStored holds the new choice, so a later ShowResults shows it
        // rather than the opening one.
        FStored = checked;
    }

    FSymCurrency = EdSymCurrency->text();
    FDecimCurrency = Decimals(SEDecimCurrency, FDecimCurrency);
    FDecimNum = Decimals(SEDecimNum, FDecimNum);
    // Example: "D:\Copies\" is stored as "D:/Copies"; an empty field gives FPathBackupData.
    FBackupDir = backupText.isEmpty() ? FPathBackupData : CleanFolder(QDir::fromNativeSeparators(backupText));
    return true;
}

// Besides filling the controls, this clears FChangeFont, so toggles made before it no longer count
// as a change.
void TFOpProgram::ShowResults()
{
    EdSymCurrency->setText(FSymCurrency);
    SEDecimCurrency->SetAsInteger(FDecimCurrency);
    SEDecimNum->SetAsInteger(FDecimNum);
    ButDirBackup->setText(QDir::toNativeSeparators(FBackupDir));
    ShowFontChecks();
    FChangeFont = false;
}

bool ConfOptionsExecute(QWidget *Parent, TDM &Dm, TOpcions &Options, bool &FontsChanged)
{
    // FontsChanged is cleared first, so every way out other than OK reports false.
    FontsChanged = false;
    TFOpProgram dialog(Dm, Options, Parent);
    if (designer::RunModal(dialog) != QDialog::Accepted)
        return false;
    Options.SimbolCurrency = dialog.SymCurrency();
    Options.DecimalsCurrency = dialog.DecimCurrency();
    Options.DecimalsFloat = dialog.DecimNum();
    Options.UserBackupData = dialog.BackupDir();
    FontsChanged = dialog.ChangeFont();
    return true;
}

} // namespace kx
