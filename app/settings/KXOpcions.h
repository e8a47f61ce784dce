// The program's settings and folders: one record for the whole process, filled at start from
// "program.ini" in the data folder and written back once when the main window goes. Dialogs
// read it directly (the printer chooser, the options dialog, the data forms).
#pragma once

#include "core/KXTypes.h"

#include <QString>

#include <cstdint>

namespace kx {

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
};

// The process's one settings record.
TOpcions &Opcions();

} // namespace kx
