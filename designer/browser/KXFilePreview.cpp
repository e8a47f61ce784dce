/*
 * Shows a scrolling grid of label-file thumbnails, listing the folder at once and reading the
 * files later in small batches. Rescan fills FItems, copies whatever the process-wide picture
 * cache already holds and counts the rest in FPending. A zero-interval timer then runs LoadSlice,
 * which asks NextPending for the next unread item, visible cells first, and has LoadItem read it
 * into the shared FLabel document. LoadItem paints a fitted picture, stores it in the cache, and
 * drops from the grid any file whose reading throws. Scroll bars count whole cells, and paintEvent
 * draws only the visible cells that touch the dirty rectangle.
 */
#include "browser/KXFilePreview.h"

#include "dialogs/KXOpenDlg.h"
#include "document/KXBaseLab.h"
#include "platform/KXQtCanvas.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QRegion>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <deque>

namespace kx::designer {

namespace {

// --- The picture cache ------------------------------------------------------------------

struct TCachedPicture {
    // What LoadItem learns about one file; Rescan copies all three back on a hit,
    // InvalidatePictures only the picture.
    QString Name;
    QString Measure;
    QImage Picture;
};

// Evicts in insertion order: lookups in Rescan and InvalidatePictures never move a key in Order,
// so this is first-in-first-out rather than least-recently-used.
struct TPictureCache {
    QHash<QString, TCachedPicture> Entries;
    std::deque<QString> Order; // oldest first
    // Running sum of BytesOf over every entry in Entries; Put, Remove and Clear keep it in step.
    qint64 Bytes = 0;

    // A flat 256 bytes is added per entry, so an entry whose picture is null still counts toward
    // CacheLimit.
    static qint64 BytesOf(const TCachedPicture &E) { return E.Picture.sizeInBytes() + 256; }

    void Put(const QString &Key, TCachedPicture Entry)
    {
        // Removing first means a key stored again neither leaves a second copy in Order nor counts
        // its old bytes twice.
        Remove(Key);
        Bytes += BytesOf(Entry);
        Entries.insert(Key, std::move(Entry));
        Order.push_back(Key);
        // May evict the entry just added: one picture above CacheLimit (48 MiB) empties the cache,
        // and the loop ends on an empty Order.
        while (Bytes > TKXBaseFilePreview::CacheLimit && !Order.empty()) {
            Remove(Order.front());
        }
    }
    void Remove(const QString &Key)
    {
        const auto it = Entries.find(Key);
        if (it == Entries.end())
            return;
        Bytes -= BytesOf(*it);
        Entries.erase(it);
        // Every key in Entries appears once in Order, so find does not return end here; the search
        // is linear in the number of entries.
        Order.erase(std::find(Order.begin(), Order.end(), Key));
    }
    void Clear()
    {
        Entries.clear();
        Order.clear();
        Bytes = 0;
    }
};

// A function-local static, built on first use and shared by every browser in the process.
TPictureCache &Cache()
{
    static TPictureCache cache;
    return cache;
}

// A file that changes size or modification time, or a cell that changes picture area, misses the
// cache. Example: a 1234-byte file with a 52x25 area gives path, "1234", the milliseconds, and
// "52x25", separated by newlines.
QString CacheKey(const TKXabInfo &Info, QSize Area)
{
    return Info.FileName + QLatin1Char('\n') + QString::number(Info.Size) + QLatin1Char('\n') +
           QString::number(Info.Modified.toMSecsSinceEpoch()) + QLatin1Char('\n') + QString::number(Area.width()) +
           QLatin1Char('x') + QString::number(Area.height());
}

QFont CellFont()
{
    // The same font is used for painting and for TextHeight, so the layout does not follow the
    // widget's own font.
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(7);
    return font;
}

// Width x Height fitted into Area keeping its proportions (the narrower side shrinks).
QSize Fitted(QSize Area, int Width, int Height)
{
    // An empty size tells LoadItem to keep no picture for the label.
    if (Area.width() <= 0 || Area.height() <= 0 || Width <= 0 || Height <= 0)
        return {};
    const qint64 aw = Area.width(), ah = Area.height();
    // Compares the two aspect ratios by cross-multiplying in 64 bits. Example: area 52x25 and
    // label 6000x3500 give 182000 > 150000, so height limits: 25*6000/3500 = 42, giving 42x25. A
    // 6000x1000 label gives 52000 < 150000, so width limits: 52*1000/6000 = 8, giving 52x8.
    if (aw * Height > qint64(Width) * ah)
        return {int(std::max<qint64>(1, ah * Width / Height)), int(ah)};
    return {int(aw), int(std::max<qint64>(1, aw * Height / Width))};
}

} // namespace

// ---------------------------------------------------------------------------------------
// Lifecycle

TKXBaseFilePreview::TKXBaseFilePreview(QWidget *Parent)
    : QAbstractScrollArea(Parent), FLabel(std::make_unique<TKXCustomLab>())
{
    FLabel->SetMarkEmptyImage(false);
    FColor = palette().color(QPalette::Base);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // paintEvent fills its whole dirty rectangle with FColor itself, so Qt need not erase the
    // background first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setFont(CellFont());
    resize(225, 200);
    // Interval 0 fires the timer on each idle turn of the event loop; LoadSlice bounds the work of
    // each turn with FSliceMs.
    FTimer.setInterval(0);
    connect(&FTimer, &QTimer::timeout, this, [this] { LoadSlice(); });
    // The bar's value is the first row shown, in whole cells. FSyncingBars drops the change
    // signals that UpdateScrollBars causes itself, since it has already set FFirstRow.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int Value) {
        if (FSyncingBars)
            return;
        FFirstRow = Value;
        viewport()->update();
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int Value) {
        if (FSyncingBars)
            return;
        FFirstCol = Value;
        viewport()->update();
    });
    UpdateScrollBars();
}

TKXBaseFilePreview::~TKXBaseFilePreview() { FTimer.stop(); }

// ---------------------------------------------------------------------------------------
// The folder

void TKXBaseFilePreview::SetCurrentPath(const QString &Value)
{
    // The same text does nothing; Update forces a new listing.
    if (Value == FCurrentPath)
        return;
    FCurrentPath = Value;
    Rescan();
}

void TKXBaseFilePreview::SetFileExt(const QString &Value)
{
    if (Value == FFileExt)
        return;
    FFileExt = Value;
    Rescan();
}

void TKXBaseFilePreview::Update() { Rescan(); }

QString TKXBaseFilePreview::FileName() const
{
    // FSelected is -1 on an empty grid, so this returns an empty string.
    if (FSelected < 0 || FSelected >= Count())
        return {};
    return FItems[size_t(FSelected)].FileName;
}

void TKXBaseFilePreview::Rescan()
{
    // The timer stops and the counters are reset before the items are cleared, so no LoadSlice
    // runs on indices of the old listing.
    FTimer.stop();
    FItems.clear();
    FPending = 0;
    FNextScan = 0;
    // An empty path leaves the grid empty, but selection, OnSelect, scroll bars and repaint still
    // follow below.
    if (!FCurrentPath.isEmpty()) {
        QDir dir(FCurrentPath);
        // Files only (no folders, no hidden files, no devices, pipes or sockets), the mask's
        // letters in any case, sorted by name.
        const QFileInfoList entries =
            dir.entryInfoList({FFileExt}, QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
        FItems.reserve(size_t(entries.size()));
        for (const QFileInfo &info : entries) {
            // Files above FMaxFileSize are left out without being opened.
            if (!info.isFile() || info.size() > FMaxFileSize)
                continue;
            TKXabInfo item;
            // IdLab equals the index in FItems; RemoveItem renumbers the items after a removal.
            item.IdLab = int32_t(FItems.size());
            item.FileName = info.absoluteFilePath();
            item.Name = info.completeBaseName();
            item.Size = info.size();
            item.Modified = info.lastModified();
            FItems.push_back(std::move(item));
        }
    }
    // PictureSize ignores its index, so every item is looked up with the same area; only the
    // file's own path, size and time differ.
    const TPictureCache &cache = Cache();
    for (size_t i = 0; i < FItems.size(); ++i) {
        TKXabInfo &item = FItems[i];
        const auto hit = cache.Entries.constFind(CacheKey(item, PictureSize(int(i))));
        if (hit != cache.Entries.constEnd()) {
            item.Name = hit->Name;
            item.Measure = hit->Measure;
            item.Picture = hit->Picture;
            item.Loaded = true;
        } else {
            // FPending counts the items with Loaded false. LoadItem decrements it for both a
            // success and a removal, which keeps the two in step.
            ++FPending;
        }
    }
    // A new listing always selects the first file and raises OnSelect, even when the folder is the
    // same.
    FCurrentRow = 0;
    FSelected = FItems.empty() ? -1 : 0;
    if (OnSelect)
        OnSelect();
    UpdateScrollBars();
    viewport()->update();
    StartLoading();
}

// ---------------------------------------------------------------------------------------
// Reading

void TKXBaseFilePreview::SetMaxFileSize(qint64 Value)
{
    if (Value == FMaxFileSize)
        return;
    FMaxFileSize = Value;
    Rescan();
}

void TKXBaseFilePreview::StartLoading()
{
    // A running timer is left alone rather than restarted.
    if (FPending > 0) {
        if (!FTimer.isActive())
            FTimer.start();
    } else {
        FTimer.stop();
    }
}

void TKXBaseFilePreview::FinishLoading()
{
    // Reads synchronously until nothing is pending. NextPending is asked each time because a
    // failed read removes an item and shifts the indices; OnLoaded is raised even when nothing was
    // pending.
    while (FPending > 0) {
        const int i = NextPending();
        if (i < 0)
            break;
        LoadItem(i);
    }
    FTimer.stop();
    viewport()->update();
    if (OnLoaded)
        OnLoaded();
}

// The cells on screen first, then the rest in order.
int TKXBaseFilePreview::NextPending()
{
    // Example: 3 columns, first row 1, first column 0, 2 visible rows and 5 visible columns scan
    // indices 3 to 8, with columns capped at 3. Indices past Count are skipped.
    const int cols = ColCount();
    if (cols > 0) {
        const int lastRow = FFirstRow + VisibleRows();
        const int lastCol = FFirstCol + VisibleCols();
        for (int r = FFirstRow; r < lastRow; ++r)
            for (int c = FFirstCol; c < std::min(lastCol, cols); ++c) {
                const int i = r * cols + c;
                if (i < Count() && !FItems[size_t(i)].Loaded)
                    return i;
            }
    }
    // Everything before FNextScan is read already.
    while (FNextScan < Count() && FItems[size_t(FNextScan)].Loaded)
        ++FNextScan;
    return FNextScan < Count() ? FNextScan : -1;
}

void TKXBaseFilePreview::LoadSlice()
{
    // The first item is read even when FSliceMs is 0 or already spent, so every turn makes
    // progress.
    QElapsedTimer clock;
    clock.start();
    bool first = true;
    // Only cells on screen are painted again; a file dropped from the grid moves the cells
    // after it, and RemoveItem repaints.
    QRegion shown;
    const QRect view = viewport()->rect();
    while (FPending > 0 && (first || clock.elapsed() < FSliceMs)) {
        first = false;
        const int i = NextPending();
        if (i < 0)
            break;
        if (LoadItem(i)) {
            // Grown by 2 because paintEvent draws the frame 2 pixels outside the cell.
            const QRect cell = CellRect(i).adjusted(-2, -2, 2, 2);
            if (cell.intersects(view))
                shown += cell;
        }
    }
    if (!shown.isEmpty())
        viewport()->update(shown);
    // OnLoaded is raised on the turn that reads the last pending file, and the timer stops then.
    if (FPending == 0) {
        FTimer.stop();
        if (OnLoaded)
            OnLoaded();
    }
}

bool TKXBaseFilePreview::LoadItem(int I)
{
    TKXabInfo &item = FItems[size_t(I)];
    // The area is taken before reading, because the cache key in Rescan uses the same area.
    const QSize area = PictureSize(I);
    // Counted as done before the attempt, so both the success path and the removal path leave
    // FPending right.
    --FPending;
    try {
        // Any exception means the file is no label; the item leaves the grid and is not used after
        // RemoveItem.
        FLabel->LoadLabel(item.FileName, true);
    } catch (...) {
        RemoveItem(I);
        return false;
    }
    const TKXMeasure &m = *FLabel->Measure();
    item.Name = m.LabelName();
    item.Measure = TKXBaseOpenDialog::SizeLine(*FLabel);
    // Cleared first: when Fitted gives an empty size, the cell shows only its frame and text.
    item.Picture = QImage();
    const QSize fitted = Fitted(area, m.WidthInternal(), m.HeightInternal());
    if (!fitted.isEmpty()) {
        // 16 bits a pixel: half the memory of full colour, the same look at thumbnail size.
        QImage picture(fitted, QImage::Format_RGB16);
        picture.fill(Qt::white);
        {
            // The painter is scoped so that it ends before the image is moved into the item.
            QPainter painter(&picture);
            TKXQtCanvas canvas(painter, TKXMapping{});
            FLabel->PaintLabelPicture(canvas, fitted.width(), fitted.height());
        }
        item.Picture = std::move(picture);
    }
    item.Loaded = true;
    // Stored under the area from before the read, matching the key Rescan and InvalidatePictures
    // look up.
    Cache().Put(CacheKey(item, area), {item.Name, item.Measure, item.Picture});
    return true;
}

void TKXBaseFilePreview::RemoveItem(int I)
{
    // The path is kept so OnSelect is raised only when the selected file actually changes.
    const QString selectedFile = FileName();
    FItems.erase(FItems.begin() + I);
    FNextScan = std::min(FNextScan, I);
    for (size_t i = size_t(I); i < FItems.size(); ++i)
        FItems[i].IdLab = int32_t(i);
    // Example: removing item 2 while item 5 is selected moves the selection to 4, the same file.
    // Removing the selected last item moves it to the new last; removing the selected item
    // elsewhere gives the following file its index.
    if (FItems.empty()) {
        FSelected = -1;
    } else if (I < FSelected) {
        --FSelected;
    } else if (FSelected >= Count()) {
        FSelected = Count() - 1;
    }
    const int cols = ColCount();
    // The selection's row is recomputed, because removal shifts cells across row ends.
    FCurrentRow = FSelected >= 0 && cols > 0 ? FSelected / cols : 0;
    UpdateScrollBars();
    viewport()->update();
    if (FileName() != selectedFile && OnSelect)
        OnSelect();
}

// On a cache miss the old picture stays in the item, but Loaded is false, so paintEvent shows the
// grey placeholder until it is read at the new size.
void TKXBaseFilePreview::InvalidatePictures()
{
    FPending = 0;
    FNextScan = 0;
    const TPictureCache &cache = Cache();
    for (size_t i = 0; i < FItems.size(); ++i) {
        TKXabInfo &item = FItems[i];
        const auto hit = cache.Entries.constFind(CacheKey(item, PictureSize(int(i))));
        if (hit != cache.Entries.constEnd()) {
            item.Picture = hit->Picture;
            item.Loaded = true;
        } else {
            item.Loaded = false;
            ++FPending;
        }
    }
    StartLoading();
}

void TKXBaseFilePreview::ClearCache() { Cache().Clear(); }

qint64 TKXBaseFilePreview::CacheBytes() { return Cache().Bytes; }

// ---------------------------------------------------------------------------------------
// Layout

int TKXBaseFilePreview::ColCount() const
{
    // Relies on exactly one of FRows and FCols being nonzero, which SetRows and SetCols keep.
    // Example: 10 files with 3 fixed rows give (10+2)/3 = 4 columns.
    if (FItems.empty())
        return 0;
    if (FCols != 0)
        return FCols;
    return (Count() + FRows - 1) / FRows;
}

int TKXBaseFilePreview::RowCount() const
{
    if (FItems.empty())
        return 0;
    if (FRows != 0)
        return FRows;
    return (Count() + FCols - 1) / FCols;
}

// Counts a partly shown row. Example: a 100-pixel viewport with height 40 and gap 4 gives a
// 44-pixel step and (100+43)/44 = 3 rows.
int TKXBaseFilePreview::VisibleRows() const
{
    const int step = std::max(1, FImageHeight + FGap);
    return (viewport()->height() + step - 1) / step;
}

int TKXBaseFilePreview::VisibleCols() const
{
    const int step = std::max(1, FImageWidth + FGap);
    return (viewport()->width() + step - 1) / step;
}

// Positions are relative to the first row and column shown, so off-screen cells get coordinates
// outside the viewport. Example: 4 columns, I = 6, nothing scrolled, gap 4, 60x40 cells give
// column 2, row 1 and a rect at 132,48 sized 60x40.
QRect TKXBaseFilePreview::CellRect(int I) const
{
    const int cols = ColCount();
    if (cols <= 0 || I < 0 || I >= Count())
        return {};
    const int c = I % cols, r = I / cols;
    return QRect(FGap + (c - FFirstCol) * (FImageWidth + FGap), FGap + (r - FFirstRow) * (FImageHeight + FGap),
                 FImageWidth, FImageHeight);
}

int TKXBaseFilePreview::TextHeight() const { return QFontMetrics(CellFont()).height(); }

// The cell less 4 pixels at the sides and the top, and the text lines at the bottom: the
// name, and the size when the cell is tall enough for both under a picture.
QSize TKXBaseFilePreview::PictureSize(int) const
{
    // Example: if the font were 11 pixels high, a 40-pixel cell is under 66 and gets one line,
    // giving 52 x (40-4-11-2) = 52x23 for a 60-wide cell.
    const int th = TextHeight();
    const int lines = FImageHeight >= 6 * th ? 2 : 1;
    return {std::max(0, FImageWidth - 8), std::max(0, FImageHeight - 4 - lines * th - 2)};
}

QRect TKXBaseFilePreview::PictureArea(int I) const
{
    const QRect cell = CellRect(I);
    // An index outside the grid gives a null cell and an empty area.
    if (cell.isNull())
        return {};
    const QSize area = PictureSize(I);
    // Until a picture exists, the area is the whole PictureSize box, 4 pixels in from the cell's
    // top left.
    QRect out(cell.left() + 4, cell.top() + 4, area.width(), area.height());
    const QImage &picture = FItems[size_t(I)].Picture;
    if (!picture.isNull()) {
        // The picture is fitted already: centred across, and down when it is wider.
        out = QRect(out.left() + (out.width() - picture.width()) / 2, out.top() + (out.height() - picture.height()) / 2,
                    picture.width(), picture.height());
    }
    return out;
}

void TKXBaseFilePreview::SetGap(int Value)
{
    // The gap changes only positions, not the picture area, so pictures are kept.
    FGap = std::max(0, Value);
    UpdateScrollBars();
    viewport()->update();
}

void TKXBaseFilePreview::SetImageWidth(int Value)
{
    if (Value == FImageWidth)
        return;
    // At least 1, so cell steps and divisions stay positive; a new width changes PictureSize, so
    // pictures are reread.
    FImageWidth = std::max(1, Value);
    UpdateScrollBars();
    InvalidatePictures();
    viewport()->update();
}

void TKXBaseFilePreview::SetImageHeight(int Value)
{
    if (Value == FImageHeight)
        return;
    FImageHeight = std::max(1, Value);
    UpdateScrollBars();
    InvalidatePictures();
    viewport()->update();
}

// A count of 0 or less keeps the layout by columns when there is one, else makes it one
// row: one of the two counts is always 0, so no thumbnail falls outside the grid.
void TKXBaseFilePreview::SetRows(int Value)
{
    if (Value <= 0)
        Value = FCols > 0 ? 0 : 1;
    if (Value == FRows)
        return;
    FRows = Value;
    if (Value > 0)
        FCols = 0;
    UpdateScrollBars();
    viewport()->update();
}

void TKXBaseFilePreview::SetCols(int Value)
{
    if (Value <= 0)
        Value = FRows > 0 ? 0 : 1;
    if (Value == FCols)
        return;
    FCols = Value;
    if (Value > 0)
        FRows = 0;
    UpdateScrollBars();
    viewport()->update();
}

void TKXBaseFilePreview::SetFrameColor(const QColor &Value)
{
    if (Value == FFrameColor)
        return;
    FFrameColor = Value;
    viewport()->update();
}

void TKXBaseFilePreview::SetSelectedColor(const QColor &Value)
{
    if (Value == FSelectedColor)
        return;
    FSelectedColor = Value;
    viewport()->update();
}

void TKXBaseFilePreview::SetColor(const QColor &Value)
{
    FColor = Value;
    viewport()->update();
}

void TKXBaseFilePreview::SetBorderSingle(bool Value)
{
    if (Value == FBorderSingle)
        return;
    FBorderSingle = Value;
    setFrameStyle(Value ? QFrame::StyledPanel | QFrame::Sunken : QFrame::NoFrame);
}

// Example: 10 rows with 3 visible (one partly) give a range of 0 to 8. No scrolling is possible
// when everything fits.
void TKXBaseFilePreview::UpdateScrollBars()
{
    const int rows = RowCount(), cols = ColCount();
    const int vr = VisibleRows(), vc = VisibleCols();
    const int lastRow = rows >= vr ? rows - vr + 1 : 0;
    const int lastCol = cols >= vc ? cols - vc + 1 : 0;
    FFirstRow = std::clamp(FFirstRow, 0, lastRow);
    FFirstCol = std::clamp(FFirstCol, 0, lastCol);
    // Raised around the setters so the valueChanged handlers do not write the values back.
    FSyncingBars = true;
    verticalScrollBar()->setRange(0, lastRow);
    verticalScrollBar()->setPageStep(std::max(1, vr));
    verticalScrollBar()->setValue(FFirstRow);
    horizontalScrollBar()->setRange(0, lastCol);
    horizontalScrollBar()->setPageStep(std::max(1, vc));
    horizontalScrollBar()->setValue(FFirstCol);
    FSyncingBars = false;
}

// The first row and column shown move as little as needed for cell I to show whole (or
// from its top-left corner when the viewport is smaller than a cell).
void TKXBaseFilePreview::ScrollIntoView(int I)
{
    const int cols = ColCount();
    if (cols <= 0 || I < 0)
        return;
    const int r = I / cols, c = I % cols;
    // Only whole cells count here. Example: a 100-pixel viewport gives (100-4)/44 = 2 full rows;
    // at least 1 is kept for small viewports.
    const int fullRows = std::max(1, (viewport()->height() - FGap) / std::max(1, FImageHeight + FGap));
    const int fullCols = std::max(1, (viewport()->width() - FGap) / std::max(1, FImageWidth + FGap));
    if (r < FFirstRow)
        FFirstRow = r;
    else if (r >= FFirstRow + fullRows)
        FFirstRow = r - fullRows + 1;
    if (c < FFirstCol)
        FFirstCol = c;
    else if (c >= FFirstCol + fullCols)
        FFirstCol = c - fullCols + 1;
    UpdateScrollBars();
}

// ---------------------------------------------------------------------------------------
// Selection

void TKXBaseFilePreview::SetSelected(int I)
{
    // Reselecting the current item neither scrolls nor raises OnSelect.
    if (FItems.empty() || I == FSelected)
        return;
    FSelected = I < 0 ? 0 : std::min(I, Count() - 1);
    // ColCount is positive here, because the grid is not empty.
    FCurrentRow = FSelected / ColCount();
    ScrollIntoView(FSelected);
    viewport()->update();
    if (OnSelect)
        OnSelect();
}

void TKXBaseFilePreview::keyPressEvent(QKeyEvent *Event)
{
    // Ignored keys travel to the parent, so the dialog can close or accept.
    switch (Event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The dialog's own keys.
        Event->ignore();
        return;
    default: break;
    }
    // Every other key is taken, including ones that do nothing.
    Event->accept();
    if (FItems.empty())
        return;
    const int cols = ColCount();
    switch (Event->key()) {
    // Moves through the flat order, so Left on a row's first cell goes to the end of the previous
    // row.
    case Qt::Key_Left:
    case Qt::Key_PageUp:
        if (FSelected > 0)
            SetSelected(FSelected - 1);
        break;
    case Qt::Key_Right:
    // SetSelected clamps a step past the last file.
    case Qt::Key_PageDown: SetSelected(FSelected + 1); break;
    case Qt::Key_Up:
        // Guarded by the row, so the index stays at or above 0.
        if (FCurrentRow > 0)
            SetSelected(FSelected - cols);
        break;
    case Qt::Key_Down: SetSelected(std::min(FSelected + cols, Count() - 1)); break;
    default: break;
    }
}

void TKXBaseFilePreview::mousePressEvent(QMouseEvent *Event)
{
    const QPoint at = Event->position().toPoint();
    // A click on a gap hits no cell and changes nothing but the focus.
    for (int i = 0; i < Count(); ++i) {
        if (CellRect(i).contains(at)) {
            SetSelected(i);
            break;
        }
    }
    setFocus(Qt::MouseFocusReason);
    Event->accept();
}

// ---------------------------------------------------------------------------------------
// Painting

void TKXBaseFilePreview::scrollContentsBy(int, int)
{
    // The bars count whole cells; their handlers move the grid.
}

void TKXBaseFilePreview::resizeEvent(QResizeEvent *Event)
{
    // The base class resizes the viewport first, so the bars are computed from the new size.
    QAbstractScrollArea::resizeEvent(Event);
    UpdateScrollBars();
    viewport()->update();
}

void TKXBaseFilePreview::changeEvent(QEvent *Event)
{
    // Cells paint with CellFont, so a font change only needs a repaint.
    if (Event->type() == QEvent::FontChange)
        viewport()->update();
    QAbstractScrollArea::changeEvent(Event);
}

void TKXBaseFilePreview::paintEvent(QPaintEvent *Event)
{
    QPainter painter(viewport());
    const QRect dirty = Event->rect();
    // The dirty area is filled before the early return, so an empty grid shows plain background.
    painter.fillRect(dirty, FColor);
    const int cols = ColCount();
    if (cols <= 0)
        return;
    const QFont font = CellFont();
    painter.setFont(font);
    const int th = TextHeight();
    // The same rule as PictureSize, so the text lines match the picture area.
    const bool twoLines = FImageHeight >= 6 * th;
    const int lastRow = FFirstRow + VisibleRows();
    const int lastCol = std::min(cols, FFirstCol + VisibleCols());
    for (int r = FFirstRow; r < lastRow; ++r) {
        for (int c = FFirstCol; c < lastCol; ++c) {
            const int i = r * cols + c;
            // Past the last file, the rest of this row and all later rows are empty.
            if (i >= Count())
                break;
            const TKXabInfo &item = FItems[size_t(i)];
            const QRect cell = CellRect(i);
            if (!cell.adjusted(-2, -2, 2, 2).intersects(dirty))
                continue;
            // The frame: 2 pixels inside the cell grown by 2.
            const QRect frame = cell.adjusted(-2, -2, 2, 2);
            QPen pen(i == FSelected ? FSelectedColor : FFrameColor, 2);
            pen.setJoinStyle(Qt::MiterJoin);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            // The 2-pixel pen centred 1 pixel in covers exactly the outer 2 pixels of the frame,
            // the ring between the cell and the grown rect.
            painter.drawRect(QRectF(frame).adjusted(1, 1, -1, -1));
            const QRect area = PictureArea(i);
            if (item.Loaded) {
                if (!item.Picture.isNull()) {
                    painter.drawImage(area.topLeft(), item.Picture);
                    // The label's edge, so a white label shows on a white grid.
                    painter.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 1));
                    // Shrunk by 1 so the 1-pixel outline lies on the picture's own last row and
                    // column.
                    painter.drawRect(area.adjusted(0, 0, -1, -1));
                }
            } else {
                // Not read yet: a grey placeholder.
                painter.fillRect(area, QColor(0xE8, 0xE8, 0xE8));
            }
            painter.setPen(palette().color(QPalette::Text));
            const int textLeft = cell.left() + 4;
            // The text starts 1 pixel below the picture area whether or not a picture exists, so
            // names line up across the row.
            const int textTop = cell.top() + 4 + PictureSize(i).height() + 1;
            const QFontMetrics metrics(font);
            painter.drawText(QPoint(textLeft, textTop + metrics.ascent()),
                             metrics.elidedText(item.Name, Qt::ElideRight, cell.width() - 4));
            // Unread files have an empty Measure, so they show only the name.
            if (twoLines && !item.Measure.isEmpty())
                painter.drawText(QPoint(textLeft, textTop + th + metrics.ascent()),
                                 metrics.elidedText(item.Measure.trimmed(), Qt::ElideRight, cell.width() - 4));
        }
    }
}

} // namespace kx::designer
