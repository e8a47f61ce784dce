// The program options dialog: the currency symbol and the decimals of currency and decimal
// numbers (formats page), the fonts the main window's font box offers (selected fonts page:
// every screen font with a check box, the chosen ones kept in DEF_FONTS) and the folder of
// the database's backup copies (database page).
//
// The options come back through the results (read them after OK); the font choice is
// written by OK itself, in one transaction, only when a check box was toggled (ChangeFont).
// A database error on that write is shown and the dialog stays open with nothing written.
// Cancel, Escape and the close box write nothing and show the opening values again.
#pragma once

#include "dialogs/KXOptionDialog.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QToolButton;

namespace kx::designer {
class TKxSpinEditFloat;
}

namespace kx {

class TDM;
struct TOpcions;

class TFOpProgram : public designer::TKXOptionDialog {
public:
    // Decimals are held to this range (a format with more, or fewer than none, is no format).
    static constexpr int16_t MaxDecimals = 15;
    // Characters of the currency symbol.
    static constexpr int MaxSymbol = 4;

    // Lists the screen's font families.
    TFOpProgram(TDM &Dm, const TOpcions &Options, QWidget *Parent = nullptr);
    // Lists ScreenFonts instead (sorted here).
    TFOpProgram(const QStringList &ScreenFonts, TDM &Dm, const TOpcions &Options, QWidget *Parent = nullptr);

    // --- Results: the values shown at opening until the dialog is accepted ------------------
    const QString &SymCurrency() const { return FSymCurrency; }
    int16_t DecimCurrency() const { return FDecimCurrency; }
    int16_t DecimNum() const { return FDecimNum; }
    // The backup folder: absolute and clean, the default folder when the field was emptied.
    const QString &BackupDir() const { return FBackupDir; }
    // A font check box was toggled (and, once accepted, the choice written).
    bool ChangeFont() const { return FChangeFont; }
    // The font list could be read; when not, it is disabled and OK leaves DEF_FONTS alone.
    bool FontsRead() const { return FFontsRead; }

    // Qt's font families by the names a label stores: families that several foundries make
    // come as "Family [Foundry]", which names no font elsewhere; each family once.
    static QStringList FontFamilies(const QStringList &QtFamilies);

    // The browse button: a folder chooser starting at the field's folder.
    void ButDirBackupRightButtonClick();

    // --- Controls, owned by the widget tree ---------------------------------------------------
    QTabWidget *PageControl = nullptr;
    QWidget *TabFormats = nullptr;
    QWidget *TabFonts = nullptr;
    QWidget *TabDatabase = nullptr;
    QLabel *LabSymCurrency = nullptr;
    QLineEdit *EdSymCurrency = nullptr;
    QLabel *LabDecimCurrency = nullptr;
    designer::TKxSpinEditFloat *SEDecimCurrency = nullptr;
    QLabel *LabDecimNum = nullptr;
    designer::TKxSpinEditFloat *SEDecimNum = nullptr;
    QListWidget *CkListFonts = nullptr;
    QLabel *LabFontsError = nullptr; // why the list could not be read; hidden otherwise
    QLabel *LabBackupDir = nullptr;
    QLineEdit *ButDirBackup = nullptr;
    QToolButton *ButBrowseBackup = nullptr;

protected:
    bool TakeResults() override;
    void ShowResults() override;

private:
    void FillLanguage();
    void FillFonts(QStringList ScreenFonts);
    void ShowFontChecks();
    std::vector<bool> CheckedFonts() const;
    static int16_t Decimals(const designer::TKxSpinEditFloat *Edit, int16_t Previous);

    TDM &FDm;
    QString FPathBackupData;     // the default backup folder
    QString FSymCurrency;
    int16_t FDecimCurrency = 0;  // 0..MaxDecimals
    int16_t FDecimNum = 0;       // 0..MaxDecimals
    QString FBackupDir;
    std::vector<bool> FStored;   // per list entry: stored in DEF_FONTS (any letter case)
    bool FChangeFont = false;
    bool FFontsRead = false;
    bool FFilling = false;       // the checks are being set by the dialog, not a person
};

// The options command: shows the dialog modally (RunModal) over Parent. On OK the currency
// symbol, both decimals and the backup folder go into Options (SimbolCurrency,
// DecimalsCurrency, DecimalsFloat, UserBackupData), FontsChanged tells whether the font
// choice was rewritten (reload the font box then), and the answer is true. Any other end
// leaves Options alone, FontsChanged false, and answers false.
bool ConfOptionsExecute(QWidget *Parent, TDM &Dm, TOpcions &Options, bool &FontsChanged);

} // namespace kx
