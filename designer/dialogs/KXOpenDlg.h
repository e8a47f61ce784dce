// The label open dialog: Qt's own file dialog (never the platform's, so the panel can be
// added) with a preview panel at its right. While the person moves through a folder, the
// highlighted file is read into a label document that belongs to the dialog, and the panel
// shows the label's name, its size in its units, the file's format version and a picture of
// the label. Nothing the person highlights touches the label being edited.
//
// The panel's numbers are written with "." whatever the locale: they are formatted with
// settings of their own, never by changing the process-wide ones.
#pragma once

#include <QFileDialog>
#include <QString>

#include <cstdint>
#include <memory>

class QFrame;
class QLabel;

namespace kx {
class TKXCustomLab;
} // namespace kx

namespace kx::designer {

class TKXLabelPicture;

class TKXBaseOpenDialog : public QFileDialog {
public:
    // --- Lifecycle -------------------------------------------------------------------------
    explicit TKXBaseOpenDialog(QWidget *Parent = nullptr);
    ~TKXBaseOpenDialog() override;

    // Shows the dialog modally (through RunModal); true when a file was chosen, whose full
    // path is then FileName(). Any other end leaves FileName() empty.
    bool Execute();
    const QString &FileName() const { return FFileName; }

    // --- The preview -----------------------------------------------------------------------
    // Fills the panel for the highlighted file Path (the dialog calls it whenever the
    // highlighted file changes). A file that is missing, not a regular file, larger than
    // MaxPreviewSize, unreadable or not a label shows "invalid file", "0" and "0 x 0" and
    // no picture; such a file is never opened (above the limit) or never breaks the dialog.
    void DoSelectionChange(const QString &Path);
    // Files above this many bytes are not read for a preview.
    static constexpr qint64 DefaultMaxPreviewSize = qint64(64) * 1024 * 1024;
    qint64 MaxPreviewSize() const { return FMaxPreviewSize; }
    void SetMaxPreviewSize(qint64 Value) { FMaxPreviewSize = Value; }

    // The dialog's own document, holding the last file previewed; its ImagesDir is where
    // pictures named by a label are looked up.
    TKXCustomLab &Label() const { return *FLabel; }
    // The panel's three lines and whether it shows a picture.
    QString NameText() const;
    QString SizeText() const;
    QString VersionText() const;
    bool HasPicture() const;

    // The panel's texts for a loaded label: " Version: 2.81" (the file version over 1000 from
    // version 1000 on, else over 10) and " (60.00 x 35.00) mm" (mm, inch or cm by the
    // label's units).
    static QString VersionLine(int32_t FileVersion);
    static QString SizeLine(const TKXCustomLab &Label);

private:
    void BuildPreviewPanel();
    void ShowInvalid();

    std::unique_ptr<TKXCustomLab> FLabel;
    QFrame *FPreviewPanel = nullptr; // children, owned by the widget tree
    QLabel *FLabName = nullptr;
    QLabel *FLabSize = nullptr;
    QLabel *FLabFile = nullptr;
    TKXLabelPicture *FImage = nullptr;
    QString FFileName;
    qint64 FMaxPreviewSize = DefaultMaxPreviewSize;
};

// The open dialog the program's window uses; it adds nothing to its base.
class TKXOpenDialog : public TKXBaseOpenDialog {
public:
    using TKXBaseOpenDialog::TKXBaseOpenDialog;
};

} // namespace kx::designer
