// The thumbnail browser: every label file of one folder as a small picture with its label
// name and size under it, in a grid of a fixed number of rows or of columns, one thumbnail
// selected. The mouse and the arrow keys select; OnSelect reports each selection.
//
// The folder is listed at once (names sorted, hidden files, folders, devices and files above
// MaxFileSize left out) and every cell shows a placeholder; the labels are then read a few at
// a time from the event loop, the cells on screen first, each into the browser's own
// document, which keeps only a small picture per cell. A file that is not a label leaves the
// grid when it has been tried. Pictures are kept in a process-wide cache keyed by the file's
// path, size, modification time and the picture's size, so a folder shown again is drawn at
// once. Numbers are written with "." whatever the locale, by settings of their own.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kx {
class TKXCustomLab;
} // namespace kx

namespace kx::designer {

// One thumbnail.
struct TKXabInfo {
    int32_t IdLab = 0;  // position in the grid
    QString Name;       // the label's name; the file's name while not read yet
    QString FileName;   // full path
    QString Measure;    // " (60.00 x 35.00) mm"
    QImage Picture;     // the label, fitted into the cell's picture area
    bool Loaded = false;
    qint64 Size = 0;    // of the file, when listed
    QDateTime Modified;
};

class TKXBaseFilePreview : public QAbstractScrollArea {
public:
    explicit TKXBaseFilePreview(QWidget *Parent = nullptr);
    ~TKXBaseFilePreview() override;

    // --- The folder ------------------------------------------------------------------------
    // Setting another folder or mask lists the folder again; the same text does nothing.
    QString CurrentPath() const { return FCurrentPath; }
    void SetCurrentPath(const QString &Value);
    QString FileExt() const { return FFileExt; }
    void SetFileExt(const QString &Value);
    // Lists the folder again, even when nothing changed.
    void Update();

    // The selected thumbnail's file; empty when the grid is empty.
    QString FileName() const;
    int Selected() const { return FSelected; }
    // Selects thumbnail I (below 0: the first, beyond the last: the last) and scrolls it into
    // view; OnSelect follows any change. Nothing happens on an empty grid.
    void SetSelected(int I);
    int Count() const { return int(FItems.size()); }
    const TKXabInfo &Info(int I) const { return FItems.at(size_t(I)); }

    // Raised after every change of the selection and after every listing.
    std::function<void()> OnSelect;
    // Raised when the last file of a listing has been read.
    std::function<void()> OnLoaded;

    // --- Reading ---------------------------------------------------------------------------
    // Files still to be read.
    bool Loading() const { return FPending > 0; }
    int Pending() const { return FPending; }
    // Reads every file still to be read now.
    void FinishLoading();
    // Files above this many bytes are never read.
    static constexpr qint64 DefaultMaxFileSize = qint64(64) * 1024 * 1024;
    qint64 MaxFileSize() const { return FMaxFileSize; }
    void SetMaxFileSize(qint64 Value);
    // Time one turn of the event loop may spend reading, in milliseconds.
    int SliceMs() const { return FSliceMs; }
    void SetSliceMs(int Value) { FSliceMs = Value; }
    // The document files are read into (its ImagesDir finds the pictures labels name).
    TKXCustomLab &Label() const { return *FLabel; }
    // The pictures kept for every browser, and their bytes.
    static void ClearCache();
    static qint64 CacheBytes();
    static constexpr qint64 CacheLimit = qint64(48) * 1024 * 1024;

    // --- Layout ----------------------------------------------------------------------------
    int Gap() const { return FGap; }
    void SetGap(int Value);
    int ImageWidth() const { return FImageWidth; }
    void SetImageWidth(int Value);
    int ImageHeight() const { return FImageHeight; }
    void SetImageHeight(int Value);
    // A fixed number of rows (then Cols is 0) or of columns (then Rows is 0).
    int Rows() const { return FRows; }
    void SetRows(int Value);
    int Cols() const { return FCols; }
    void SetCols(int Value);
    QColor FrameColor() const { return FFrameColor; }
    void SetFrameColor(const QColor &Value);
    QColor SelectedColor() const { return FSelectedColor; }
    void SetSelectedColor(const QColor &Value);
    QColor Color() const { return FColor; }
    void SetColor(const QColor &Value);
    bool BorderSingle() const { return FBorderSingle; }
    void SetBorderSingle(bool Value);

    // The grid: columns and rows in use, rows and columns on screen (a partly shown one
    // counts), the first row and column shown, the row of the selection.
    int ColCount() const;
    int RowCount() const;
    int VisibleRows() const;
    int VisibleCols() const;
    int FirstRow() const { return FFirstRow; }
    int FirstCol() const { return FFirstCol; }
    int CurrentRow() const { return FCurrentRow; }
    // Thumbnail I's cell in the viewport, and the area its picture is fitted into.
    QRect CellRect(int I) const;
    QRect PictureArea(int I) const;

protected:
    void paintEvent(QPaintEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void scrollContentsBy(int Dx, int Dy) override;
    void changeEvent(QEvent *Event) override;

private:
    void Rescan();
    void UpdateScrollBars();
    void ScrollIntoView(int I);
    void StartLoading();
    void LoadSlice();
    // Reads item I; false when it is no label (the item is then removed).
    bool LoadItem(int I);
    void RemoveItem(int I);
    int NextPending();
    QSize PictureSize(int I) const;
    void InvalidatePictures();
    int TextHeight() const;

    std::unique_ptr<TKXCustomLab> FLabel;
    std::vector<TKXabInfo> FItems;
    QString FCurrentPath;
    QString FFileExt = QStringLiteral("*.ETI");
    int FGap = 4;
    int FImageWidth = 60;
    int FImageHeight = 40;
    int FRows = 1;
    int FCols = 0;
    QColor FFrameColor = QColor(0x80, 0x80, 0x80);
    QColor FSelectedColor = QColor(255, 0, 0);
    QColor FColor;
    bool FBorderSingle = true;
    int FSelected = -1;
    int FFirstRow = 0;
    int FFirstCol = 0;
    int FCurrentRow = 0;
    int FPending = 0;
    int FNextScan = 0; // the first item that may still be unread
    int FSliceMs = 16;
    qint64 FMaxFileSize = DefaultMaxFileSize;
    QTimer FTimer;
    bool FSyncingBars = false;
};

// The browser as the program's windows place it; it adds nothing to its base.
class TKXFilePreview : public TKXBaseFilePreview {
public:
    using TKXBaseFilePreview::TKXBaseFilePreview;
};

} // namespace kx::designer
