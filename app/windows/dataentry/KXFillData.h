// The data entry window: the records of one main table of the label-data database and, on
// a second page, the rows of its linked table that belong to the current record.
//
// Each page has one editor block per field (laid out in columns, as the field kinds need),
// bound to the current row through a QDataWidgetMapper, and a grid of the records (a title
// click sorts by that column). The navigator, the Insert key and the Delete key work on the
// page shown. Values are written when a record is posted: by the navigator, on moving to
// another record, page or table, and before the window closes; a post that fails keeps the
// window open with the reason.
//
// Deleting a record asks first and names how many linked rows go with it; the record and
// its rows are deleted in one transaction. In a field editor the Delete key edits the text.
//
// Showing a record writes nothing: an editor's value is written only when the person changed
// it. A record that could not be read (another program holding the database) is never
// bound to the editors; the window says the database is busy.
#pragma once

#include <QDateTime>
#include <QDialog>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QDataWidgetMapper;
class QDateEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTableView;
class QTimeEdit;
class QToolButton;

namespace kx {

class TDM;
class TKXCustomLab;
class TKXTableModel;
struct TKXTableField;

// ---------------------------------------------------------------------------------------
// Editors of the field kinds that no Qt widget covers

// A date and a time with a clear button: empty is a value of its own (NULL), and the date
// is typed in the unambiguous year-month-day order.
class TKXDateTimeBox : public QWidget {
public:
    explicit TKXDateTimeBox(QWidget *Parent = nullptr);
    // Invalid: empty.
    void SetValue(const QDateTime &Value);
    QDateTime Value() const;
    bool IsEmpty() const;
    void Clear();

    QDateEdit *Date = nullptr;  // 100 wide
    QTimeEdit *Time = nullptr;  // 80 wide
    QToolButton *ButClear = nullptr;

private:
    void Sync();
    QDateTime FShown; // the value last set, so an untouched box hands it back exactly
};

// A picture box: the record's picture stretched into it; a click chooses another.
class TKXPictureBox : public QLabel {
public:
    explicit TKXPictureBox(QWidget *Parent = nullptr);
    // Shows the picture the bytes hold; none (or bytes of no known kind): empty.
    void SetBytes(const QByteArray &Bytes);
    bool HasPicture() const { return FHasPicture; }
    std::function<void()> OnClick;

protected:
    void mousePressEvent(QMouseEvent *Event) override;

private:
    bool FHasPicture = false;
};

// ---------------------------------------------------------------------------------------
// The window

class TFFillData : public QDialog {
public:
    // Picture files above this size are refused.
    static constexpr qint64 MaxPictureBytes = qint64(20) << 20;

    enum class TNavButton { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };

    // Fills the table list and opens the table the label is bound to (else the first).
    // Lab may be null (no label: the first table).
    TFFillData(TDM &Dm, TKXCustomLab *Lab, QWidget *Parent = nullptr);
    // Opens every table of the data module again.
    ~TFFillData() override;

    // Data of either table changed, or the current record moved.
    bool HayCambio() const { return FHayCambio; }
    bool ReadingData = false; // the window is filling itself
    bool HasDateTime = false; // the main page has a date-time field
    // Names of the picture fields of the main table, in layout order.
    const QStringList &Images() const { return FImages; }

    // --- Operations (the navigator's buttons and keys call these) ----------------------------
    // What a navigator button does, on the page shown.
    void NavClick(TNavButton Button);
    // Posts pending edits of both tables; false after showing why (the edit stays).
    bool PostAll();
    // Opens item Index of the table list.
    void OpenTable(int Index);
    // A picture file for field Column of the current record of a page: chosen, checked and
    // posted; a file that is too large or holds no picture the program shows is refused
    // with a message.
    void ChoosePicture(bool Detail, int Column);

    // --- What tests and the main window read -------------------------------------------------
    TKXTableModel *Model(bool Detail = false) const;
    int CurrentRow(bool Detail = false) const;
    // The editor of field Name on a page (the check box of a yes/no field); null when none.
    QWidget *Editor(bool Detail, const QString &Name) const;
    QToolButton *NavButton(TNavButton Button) const { return FNav[size_t(Button)]; }
    bool ShowingDetail() const;

    // --- Controls ---------------------------------------------------------------------------
    QTabWidget *PageControl = nullptr;
    QWidget *TabMaster = nullptr;
    QWidget *TabDetail = nullptr;
    QScrollArea *ScrollBox = nullptr;
    QScrollArea *ScrollBoxD = nullptr;
    QTableView *DBGridData = nullptr;
    QTableView *DBGridDataD = nullptr;
    QWidget *DBNavData = nullptr;
    QLabel *LabActiveTable = nullptr;
    QComboBox *CBoxTables = nullptr;
    QLabel *LabActiveFilter = nullptr;
    QComboBox *CBoxFilters = nullptr;
    QPushButton *ButClose = nullptr;

protected:
    void keyPressEvent(QKeyEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void done(int Result) override;

private:
    struct TPage;
    TPage &Page(bool Detail) const;
    TPage &Shown() const { return Page(ShowingDetail()); }
    void Build();
    void ClearPage(TPage &P);
    void LayFields(TPage &P, const std::vector<TKXTableField> &Fields);
    std::vector<TKXTableField> ReadFields(int32_t TableId) const;
    void FillFilters(int32_t TableId);
    void FilterChanged(int Index);
    void TableChanged(int Index);
    void TabChanged(int Index);
    // Makes Row the page's current record (-1: none), editors and grid following.
    void SetCurrent(TPage &P, int Row);
    // Moves to Row, posting the page's pending edit first; false when that failed or Row's
    // record cannot be read (the window stays on its record then, and says why).
    bool GoTo(TPage &P, int Row);
    // Posts the page's pending edits and reads again what a lock kept from being read;
    // false when a post failed.
    bool Settle(TPage &P);
    // Shows why the last reads failed, once.
    void ReportRead();
    // Hands the editors to the model and writes the pending record; false after showing why.
    bool Post(TPage &P);
    void Insert(TPage &P);
    void Delete(TPage &P);
    void Sort(TPage &P, int Column);
    void FollowMaster();
    void Moved();

    TDM &FDm;
    TKXCustomLab *FLab;
    std::unique_ptr<TPage> FMaster, FDetail;
    std::vector<QToolButton *> FNav;
    QStringList FImages;
    QString FDetailTable; // NAME of the linked table shown; empty when none
    bool FHayCambio = false;
    bool FSyncing = false; // the window moves the grids itself
    int FTableIndex = -1;  // the table list's item that is open
    int FFilterIndex = 0;  // the filter list's item in force
};

// The fill data command: the window modally over Parent; when it changed anything the data
// module's tables are opened again and the label's data checked again (records and range).
// Answers HayCambio.
bool DataFillExecute(QWidget *Parent, TDM &Dm, TKXCustomLab &Lab);

} // namespace kx
