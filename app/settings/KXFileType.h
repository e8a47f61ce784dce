// The label file type on the desktop: "*.eti" files open in this program.
//
// Two files under the XDG data folder ($XDG_DATA_HOME, else ~/.local/share) make the
// association, as the freedesktop.org rules say: a shared-mime-info type
// "application/x-zantor-label" for "*.eti" (mime/packages/zantor-label.xml) and a desktop
// entry that opens that type with the program (applications/zantorwin.desktop). The desktop's
// caches are brought up to date by update-mime-database and update-desktop-database when they
// are installed (started in the background: the files alone are already the registration).
#pragma once

#include <QString>

namespace kx {

inline const QString LabelMimeType = QStringLiteral("application/x-zantor-label");

// The desktop entry's Exec value that opens a file with Program: the path quoted as the
// Desktop Entry rules ask, then " %f".
QString DesktopExecLine(const QString &Program);

// The icon of the program and of label files: ours, in the hicolor theme under the same
// XDG data folder (icons/hicolor/scalable/apps/zantorwin.svg and, for the type,
// .../mimetypes/application-x-zantor-label.svg); the entry says "Icon=zantorwin".
QString ProgramIconFile();
QString LabelIconFile();

// Writes both files and the icons (each atomically) for the program at Program. EKxError naming the file
// that could not be written; nothing is then registered.
void RegisterLabelFileType(const QString &Program);

// The two files RegisterLabelFileType writes.
QString MimePackageFile();
QString DesktopEntryFile();

} // namespace kx
