// The label document's data binding (datasets, catalogue, caption maps, field texts,
// validation) and its counters.
#include "document/KXBaseLab.h"

#include "core/KXCodec1252.h"
#include "core/KXError.h"
#include "core/KXFormat.h"

#include <algorithm>

namespace kx {

namespace {

// Returns the text after the final '.', or the whole string when there is none: "Main.Orders"
// gives "Orders" and "a.b.c" gives "c". The catalogue lookups use it to compare bare base names.
QString AfterLastPoint(const QString &S)
{
    const qsizetype dot = S.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? S : S.mid(dot + 1);
}

// Converts through the UTF-16 form because the OnAssignedDataSet and OnAskDataCounter handlers
// take AnsiString names.
AnsiString ToAnsi(const QString &S)
{
    return WideToAnsi(S.toStdU16String());
}

// Format patterns travel to the formatter as UTF-8 and come back the same way.
QString FormatNumber(const QString &Pattern, double Value)
{
    return QString::fromStdString(FormatFloat(Pattern.toStdString(), Value));
}

QString FormatInteger(const QString &Pattern, int64_t Value)
{
    return QString::fromStdString(FormatLargeInt(Pattern.toStdString(), Value));
}

QString FormatDate(const QString &Pattern, double DayNumber)
{
    return QString::fromStdString(FormatDateTime(Pattern.toStdString(), DayNumber));
}

// Field kinds that hold binary objects (a picture element binds to these).
bool IsBlobKind(TKXFieldType T)
{
    using F = TKXFieldType;
    return T == F::ftBlob || T == F::ftGraphic || T == F::ftParadoxOle || T == F::ftDBaseOle ||
           T == F::ftTypedBinary || T == F::ftOraBlob;
}

// Field kinds a symbol element can switch on.
bool IsBoolKind(TKXFieldType T)
{
    using F = TKXFieldType;
    return T == F::ftSmallint || T == F::ftInteger || T == F::ftWord || T == F::ftBoolean ||
           T == F::ftLongWord || T == F::ftShortint;
}

// Field kinds the data grid leaves out unless GridNotDrawFields is set.
bool IsGridHiddenKind(TKXFieldType T)
{
    using F = TKXFieldType;
    return T == F::ftBlob || T == F::ftMemo || T == F::ftGraphic || T == F::ftFmtMemo ||
           T == F::ftWideMemo || T == F::ftStream || T == F::ftObject;
}

// The first set flag decides. OnlyBool beats OnlyBlob, which beats RemoveBlob, so with OnlyBool
// and OnlyBlob both set ftBoolean passes and ftBlob fails. With no flag set, every kind passes.
bool PassesFieldFilter(TKXFieldType T, bool OnlyBlob, bool OnlyBool, bool RemoveBlob)
{
    if (OnlyBool)
        return IsBoolKind(T);
    if (OnlyBlob)
        return IsBlobKind(T);
    if (RemoveBlob)
        return !IsBlobKind(T);
    return true;
}

// Placeholder caption returned whenever a field name cannot be mapped, so callers get "-" rather
// than an empty string.
const QString NoCaption = QStringLiteral("-");

} // namespace

// ---------------------------------------------------------------------------------------
// Settings

void TKXCustomLab::SetLinkData(bool Value)
{
    // An unchanged value returns early. Switching the link off also clears FVaDa, while switching
    // it on leaves FVaDa as it was.
    if (Value == FDaBa)
        return;
    FDaBa = Value;
    if (!Value)
        FVaDa = false;
}

void TKXCustomLab::SetDataAccessType(TKXDataAccessType Value)
{
    if (Value == FDataAccessType)
        return;
    // daBDEAlias is refused: a message is shown and the type drops to daNone, so this setter never
    // stores daBDEAlias. Neither branch sets FModified, unlike the external-file setters.
    if (Value == TKXDataAccessType::daBDEAlias) {
        UIServices().ShowMessage(QStringLiteral("64-bit Platform don't let BDE"));
        FDataAccessType = TKXDataAccessType::daNone;
        return;
    }
    FDataAccessType = Value;
}

void TKXCustomLab::SetExtFileType(TKXExtFileType Value)
{
    if (Value == FExtFileType)
        return;
    // Each external-source setter marks the document modified only when the value really changes.
    FExtFileType = Value;
    FModified = true;
}

void TKXCustomLab::SetExtSeparator(TKXExtSeparator Value)
{
    if (Value == FExtSeparator)
        return;
    FExtSeparator = Value;
    FModified = true;
}

void TKXCustomLab::SetExtFileName(const QString &Value)
{
    if (Value == FExtFileName)
        return;
    FExtFileName = Value;
    FModified = true;
}

void TKXCustomLab::SetExtTableName(const QString &Value)
{
    if (Value == FExtTableName)
        return;
    FExtTableName = Value;
    FModified = true;
}

void TKXCustomLab::SetExtTableDisplay(const QString &Value)
{
    if (Value == FExtTableDisplay)
        return;
    FExtTableDisplay = Value;
    FModified = true;
}

void TKXCustomLab::SetApplicationModules(const std::vector<QObject *> &Modules)
{
    // The modules are stored as QPointer entries, so a module destroyed later is seen as null and
    // skipped by FindDataset.
    FAppModules.assign(Modules.begin(), Modules.end());
}

// ---------------------------------------------------------------------------------------
// Binding datasets

void TKXCustomLab::SetDataSet(TKXDataSet *Value)
{
    // A null value clears the cached name and fires no event. Otherwise the name is cached, and
    // ValidateData later uses it to find the dataset again.
    FDataSet = Value;
    if (!Value) {
        FDatasetName.clear();
        return;
    }
    FDatasetName = Value->Name();
    if (OnAssignedDataSet)
        OnAssignedDataSet(this, ToAnsi(FDatasetName));
}

void TKXCustomLab::SetDetail(TKXDataSet *Value)
{
    FDetail = Value;
    // Unlike SetDataSet, binding a detail fires no event.
    FDetailName = Value ? Value->Name() : QString();
}

bool TKXCustomLab::FindDataset(const QString &dsName, bool dot, bool isDetail)
{
    // An empty name binds nothing and returns false, leaving the current bindings as they are.
    if (dsName.isEmpty())
        return false;
    // The result goes to the detail slot or the master slot. The master path also fires
    // OnAssignedDataSet through SetDataSet.
    auto bind = [&](TKXDataSet *ds) {
        if (isDetail)
            SetDetail(ds);
        else
            SetDataSet(ds);
    };
    // When FDatMod is set, only its datasets are searched, by bare name; dot is not consulted, and
    // the first match wins.
    if (QObject *module = FDatMod.data()) {
        for (TKXDataSet *ds : DataSetsOf(*module))
            if (SameName(ds->Name(), dsName)) {
                bind(ds);
                return true;
            }
        return false;
    }
    // Every module is searched; a match in a later module binds again, so the last
    // matching module wins.
    bool found = false;
    for (const QPointer<QObject> &module : FAppModules) {
        if (!module)
            continue;
        for (TKXDataSet *ds : DataSetsOf(*module)) {
            // With dot set, the candidate is "Module.Dataset", so "Main.Orders" matches only the
            // Orders dataset of the module named Main. The break stops at the first match within
            // one module.
            const QString name = dot ? module->objectName() + QLatin1Char('.') + ds->Name() : ds->Name();
            if (SameName(name, dsName)) {
                bind(ds);
                found = true;
                break;
            }
        }
    }
    return found;
}

// ---------------------------------------------------------------------------------------
// Catalogue

TKXDatasetItem *TKXCustomLab::ActiveItem() const
{
    // Finds the catalogue entry whose base name matches the bound master's name. It is null when
    // nothing is bound or no entry matches.
    if (!FDataSet)
        return nullptr;
    for (const auto &item : FDatasets)
        if (SameName(item->BaseName(), FDataSet->Name()))
            return item.get();
    return nullptr;
}

TKXDatasetItem *TKXCustomLab::ActiveDetailItem() const
{
    // Same search for the detail, matched against each entry's DetailBaseName.
    if (!FDetail)
        return nullptr;
    for (const auto &item : FDatasets)
        if (SameName(item->DetailBaseName(), FDetail->Name()))
            return item.get();
    return nullptr;
}

int TKXCustomLab::GetDatasetIndex(const QString &Name) const
{
    // The qualifier is dropped first, so "Main.Orders" and "Orders" give the same index; -1 when
    // no entry matches.
    const QString base = AfterLastPoint(Name);
    for (int i = 0; i < FDatasets.Count(); ++i)
        if (SameName(FDatasets.Items(i)->BaseName(), base))
            return i;
    return -1;
}

QString TKXCustomLab::GetTableName(const QString &Cap, int &TbIdx) const
{
    // With an empty catalogue the caption itself serves as the table name and TbIdx stays -1. With
    // entries present, an unknown caption gives an empty string.
    TbIdx = -1;
    if (FDatasets.Empty())
        return Cap;
    for (int i = 0; i < FDatasets.Count(); ++i)
        if (SameName(FDatasets.Items(i)->Caption, Cap)) {
            TbIdx = i;
            return FDatasets.Items(i)->BaseName();
        }
    return {};
}

void TKXCustomLab::AssignDetail(const QString &Cap)
{
    // Only the first entry with this caption counts. An entry without a detail name leaves the
    // current detail bound.
    for (const auto &item : FDatasets)
        if (SameName(item->Caption, Cap)) {
            if (!item->DetailBaseName().isEmpty())
                FindDataset(item->DetailBaseName(), false, true);
            return;
        }
}

void TKXCustomLab::AssignDetailBaseName(const QString &Name)
{
    // Same as AssignDetail, but the entry is found by base name, with any qualifier dropped.
    const QString base = AfterLastPoint(Name);
    for (const auto &item : FDatasets)
        if (SameName(item->BaseName(), base)) {
            if (!item->DetailBaseName().isEmpty())
                FindDataset(item->DetailBaseName(), false, true);
            return;
        }
}

void TKXCustomLab::PutExtDataAsFirstDataSet()
{
    // Moves the last entry to index 0 and shifts the others up. With zero or one entry nothing
    // changes.
    if (FDatasets.Count() > 1)
        FDatasets.Move(FDatasets.Count() - 1, 0);
}

int TKXCustomLab::GetDatasets(QStringList &List)
{
    // The return value is the active entry's index in List, or -1. Without a catalogue, the list
    // holds only the bound dataset's name, at index 0.
    if (FDatasets.Empty()) {
        if (!FDataSet)
            return -1;
        List << FDataSet->Name();
        return 0;
    }
    for (const auto &item : FDatasets)
        List << item->Caption;
    // When a master is already bound, its catalogue position is returned; that is -1 if its name
    // is not catalogued.
    if (FDataSet)
        return GetDatasetIndex(FDataSet->Name());
    // When nothing is bound yet, the first entry's dataset is bound. Its detail is bound only if
    // no detail is set; an empty detail name simply makes that FindDataset return false.
    const TKXDatasetItem &first = *FDatasets.Items(0);
    if (!FindDataset(first.BaseName(), false, false))
        return -1;
    if (!FDetail)
        FindDataset(first.DetailBaseName(), false, true);
    return 0;
}

QString TKXCustomLab::GetActiveDatasetCaption() const
{
    // Empty when the data link is off. Without a catalogue, the bound dataset's name stands as its
    // caption.
    if (!FDaBa)
        return {};
    if (FDatasets.Empty())
        return FDataSet ? FDataSet->Name() : QString();
    const TKXDatasetItem *item = ActiveItem();
    return item ? item->Caption : QString();
}

// ---------------------------------------------------------------------------------------
// Caption and field-name maps

void TKXCustomLab::CaptionToFieldName(const QString &Caption, bool &FloatAsDateTime,
                                      QString &FieldName, bool &IsCounter) const
{
    // Every output is reset first, so each early return leaves a defined result: an empty
    // FieldName means no mapping.
    FloatAsDateTime = false;
    IsCounter = false;
    FieldName.clear();
    // Counter names take precedence: a caption equal to a counter name maps to itself as a
    // counter, even if a field carries the same caption.
    if (FindCounter(Caption)) {
        FieldName = Caption;
        IsCounter = true;
        return;
    }
    // daBDEAlias passes the caption through and daNone maps nothing; only daDataSet goes on to the
    // catalogue.
    switch (FDataAccessType) {
    case TKXDataAccessType::daBDEAlias:
        FieldName = Caption;
        return;
    case TKXDataAccessType::daNone:
        return;
    case TKXDataAccessType::daDataSet:
        break;
    }
    // With no catalogue, or an active entry with no field list, captions are taken as field names.
    // A bound dataset missing from a non-empty catalogue yields no name.
    if (FDatasets.Empty()) {
        FieldName = Caption;
        return;
    }
    const TKXDatasetItem *item = ActiveItem();
    if (!item)
        return;
    if (item->Fields().Empty()) {
        FieldName = Caption;
        return;
    }
    // Captions are what the user sees: matched exactly.
    for (const auto &f : item->Fields())
        if (f->Caption == Caption) {
            FieldName = f->Name();
            FloatAsDateTime = f->FloatAsDateTime;
            return;
        }
}

QString TKXCustomLab::FieldNameToCaption(const QString &FieldName, bool &FloatAsDateTime,
                                         bool IsCounter) const
{
    FloatAsDateTime = false;
    // Counters keep their own name as caption. Without a bound master, the data link, or an access
    // type, the result is NoCaption.
    if (IsCounter)
        return FieldName;
    if (!FDataSet || !FDaBa || FDataAccessType == TKXDataAccessType::daNone)
        return NoCaption;
    // In daBDEAlias the caption is the dataset field's display label, or NoCaption for an unknown
    // field.
    if (FDataAccessType == TKXDataAccessType::daBDEAlias) {
        const TKXField *f = FDataSet->FindField(FieldName);
        return f ? f->DisplayLabel() : NoCaption;
    }
    if (FDatasets.Empty())
        return FieldName;
    const TKXDatasetItem *item = ActiveItem();
    if (!item)
        return NoCaption;
    if (item->Fields().Empty())
        return FieldName;
    // Field names compare through SameName, whereas captions in CaptionToFieldName must match
    // exactly. An unmatched name gives NoCaption.
    for (const auto &f : item->Fields())
        if (SameName(f->Name(), FieldName)) {
            FloatAsDateTime = f->FloatAsDateTime;
            return f->Caption;
        }
    return NoCaption;
}

void TKXCustomLab::DetailCaptionToFieldName(const QString &Caption, bool &FloatAsDateTime,
                                            QString &FieldName) const
{
    FloatAsDateTime = false;
    FieldName.clear();
    // Mirrors CaptionToFieldName for the detail, but with no counter check. daBDEAlias or an empty
    // catalogue passes the caption straight through.
    if (FDataAccessType == TKXDataAccessType::daNone)
        return;
    if (FDataAccessType == TKXDataAccessType::daBDEAlias || FDatasets.Empty()) {
        FieldName = Caption;
        return;
    }
    const TKXDatasetItem *item = ActiveDetailItem();
    if (!item)
        return;
    if (item->DetailFields().Empty()) {
        FieldName = Caption;
        return;
    }
    for (const auto &f : item->DetailFields())
        if (f->Caption == Caption) {
            FieldName = f->Name();
            FloatAsDateTime = f->FloatAsDateTime;
            return;
        }
}

QString TKXCustomLab::DetailFieldNameToCaption(const QString &FieldName, bool &FloatAsDateTime) const
{
    FloatAsDateTime = false;
    if (!FDetail || !FDaBa || FDataAccessType == TKXDataAccessType::daNone)
        return NoCaption;
    // Here daBDEAlias returns the name itself, while FieldNameToCaption returns the master field's
    // display label.
    if (FDataAccessType == TKXDataAccessType::daBDEAlias)
        return FieldName;
    // Without a catalogue, the detail field's display label is used. An empty name gives an empty
    // caption rather than NoCaption.
    if (FDatasets.Empty()) {
        if (FieldName.isEmpty())
            return {};
        const TKXField *f = FDetail->FindField(FieldName);
        return f ? f->DisplayLabel() : NoCaption;
    }
    const TKXDatasetItem *item = ActiveDetailItem();
    if (!item)
        return NoCaption;
    if (item->DetailFields().Empty())
        return FieldName;
    for (const auto &f : item->DetailFields())
        if (SameName(f->Name(), FieldName)) {
            FloatAsDateTime = f->FloatAsDateTime;
            return f->Caption;
        }
    return NoCaption;
}

bool TKXCustomLab::IsFloatAsDateTime(const QString &FieldName) const
{
    // Only daDataSet with a matching catalogue entry can flag a field; every other case answers
    // false.
    if (!FDaBa || !FDataSet || FDataAccessType != TKXDataAccessType::daDataSet)
        return false;
    const TKXDatasetItem *item = ActiveItem();
    if (!item)
        return false;
    for (const auto &f : item->Fields())
        if (SameName(f->Name(), FieldName))
            return f->FloatAsDateTime;
    return false;
}

// ---------------------------------------------------------------------------------------
// Lists

void TKXCustomLab::GetDataFields(QStringList &List, bool AddCounters, bool OnlyBlob, bool OnlyBool,
                                 bool RemoveBlob) const
{
    // The list is always cleared, and counters may still be appended when no dataset is bound.
    List.clear();
    if (FDaBa && FDataSet) {
        const TKXDatasetItem *item =
            FDataAccessType == TKXDataAccessType::daDataSet && !FDatasets.Empty() ? ActiveItem() : nullptr;
        // The dataset's own fields are listed, by display label, under daBDEAlias, with no
        // catalogue, or when the active entry lists no fields. Otherwise only the entry's fields
        // are listed, under their captions. daNone lists no fields.
        const bool ownFields = FDataAccessType == TKXDataAccessType::daBDEAlias ||
                               (FDataAccessType == TKXDataAccessType::daDataSet &&
                                (FDatasets.Empty() || (item && item->Fields().Empty())));
        if (ownFields) {
            for (int i = 0; i < FDataSet->FieldCount(); ++i) {
                const TKXField &f = FDataSet->Fields(i);
                if (PassesFieldFilter(f.DataType(), OnlyBlob, OnlyBool, RemoveBlob))
                    List << f.DisplayLabel();
            }
        } else if (item) {
            for (const auto &fi : item->Fields()) {
                // The filter checks the type of the live dataset field, looked up by the entry's
                // field name.
                const TKXField &f = FDataSet->FieldByName(fi->Name());
                if (PassesFieldFilter(f.DataType(), OnlyBlob, OnlyBool, RemoveBlob))
                    List << fi->Caption;
            }
        }
    }
    if (AddCounters)
        for (const auto &c : FCounters)
            List << c->Name;
}

void TKXCustomLab::GetDetailFields(QStringList &List) const
{
    List.clear();
    if (!FDaBa || !FDetail || FDataAccessType == TKXDataAccessType::daNone)
        return;
    const TKXDatasetItem *item = ActiveDetailItem();
    // Same source choice as GetDataFields, but with no type filter and no counters.
    if (FDataAccessType == TKXDataAccessType::daBDEAlias || FDatasets.Empty() ||
        (item && item->DetailFields().Empty())) {
        for (int i = 0; i < FDetail->FieldCount(); ++i)
            List << FDetail->Fields(i).DisplayLabel();
    } else if (item) {
        for (const auto &fi : item->DetailFields())
            List << fi->Caption;
    }
}

void TKXCustomLab::FillDBGrid(TKXDataGrid &Grid, int Idx) const
{
    // EndUpdate runs in the guard's destructor, so every return, early ones and exceptions
    // included, closes the update.
    Grid.BeginUpdate();
    struct EndUpdate {
        TKXDataGrid &G;
        ~EndUpdate() { G.EndUpdate(); }
    } end{Grid};
    Grid.ClearColumns();
    // A negative Idx leaves the grid cleared with no columns.
    if (Idx < 0)
        return;
    // Blob, memo, graphic, stream and object fields get no column unless FGridNotDrawFields is
    // set.
    auto shown = [this](const TKXField &f) { return FGridNotDrawFields || !IsGridHiddenKind(f.DataType()); };
    // Without a catalogue, Idx matters only for its sign. Every shown field gets a column under
    // its display label, with no date flag.
    if (FDatasets.Empty()) {
        if (!FDataSet)
            return;
        for (int i = 0; i < FDataSet->FieldCount(); ++i) {
            TKXField &f = FDataSet->Fields(i);
            if (shown(f))
                Grid.AddColumn(f, f.DisplayLabel(), TAlignment::taCenter, false);
        }
        return;
    }
    // Idx picks a catalogue entry, which need not be the active one. Its captions and
    // FloatAsDateTime flags shape the columns.
    const TKXDatasetItem *item = FDatasets.Items(Idx);
    if (!item || item->Fields().Empty() || !FDataSet)
        return;
    for (const auto &fi : item->Fields()) {
        TKXField &f = FDataSet->FieldByName(fi->Name());
        if (shown(f))
            Grid.AddColumn(f, fi->Caption, TAlignment::taCenter, fi->FloatAsDateTime);
    }
}

// ---------------------------------------------------------------------------------------
// Field texts

void TKXCustomLab::GetFieldText(const QString &FieldName, const QString &DisplayFormat,
                                bool FloatAsDateTime, QString &Text) const
{
    // With no bound master, the text is empty.
    if (!FDataSet) {
        Text.clear();
        return;
    }
    const TKXField *found = FDataSet->FindField(FieldName);
    if (!found) {
        Text.clear();
        found = &FDataSet->FieldByName(FieldName); // raises "Field 'X' not found"
    }
    const TKXField &f = *found;
    // An empty pattern uses the field's own text. Once a pattern is given, a null field gives
    // empty text.
    if (DisplayFormat.isEmpty()) {
        f.ReadText(Text);
        return;
    }
    Text.clear();
    if (f.IsNull())
        return;
    // FloatAsDateTime overrides the field's type: the value is read as a float day number and
    // formatted as a date.
    if (FloatAsDateTime) {
        Text = FormatDate(DisplayFormat, f.AsFloat());
        return;
    }
    // Every type is formatted as its family: the sources map their columns onto auto-
    // increments, 64-bit and unsigned integers, singles and time stamps as well.
    const TKXFieldType type = f.DataType();
    if (IsIntegerFieldType(type))
        Text = FormatInteger(DisplayFormat, f.AsLargeInt()); // the whole 64-bit value, every digit exact
    else if (IsFloatFieldType(type))
        Text = FormatNumber(DisplayFormat, f.AsFloat());
    else if (IsDateTimeFieldType(type))
        Text = FormatDate(DisplayFormat, f.AsDateTime());
    else
        Text = f.AsString();
}

// ---------------------------------------------------------------------------------------
// Validation

bool TKXCustomLab::ValidateData(bool UpdateNumber, bool CheckFieldNames, bool FullRange)
{
    // answer becomes true only when a master is bound after the lookup. masterOpen gates the steps
    // that need records or fields.
    bool answer = false;
    bool masterOpen = false;
    QString missingDataset;
    // Problems from an earlier run are dropped, so the list reflects this call only.
    FValidationProblems.clear();
    if (FDaBa) {
        if (FDataAccessType == TKXDataAccessType::daDataSet) {
            // The stored name is the component's own name; a qualified "Module.Name" is
            // looked up with its module.
            FindDataset(FDatasetName, FDatasetName.contains(QLatin1Char('.')), false);
            // A failed lookup with a stored name is recorded here. It is thrown at the end only
            // when CheckFieldNames is set.
            if (!FDataSet && !FDatasetName.isEmpty())
                missingDataset = QStringLiteral("DATASET NOT FOUND :") + NameInMessage(FDatasetName);
        }
        if (TKXDataSet *master = FDataSet.data()) {
            try {
                // A non-empty filter expression is switched on before opening. Any std::exception
                // from these steps is rethrown as EKxError with the prefix.
                if (!master->Filter().isEmpty())
                    master->SetFiltered(true);
                if (FOpenCloseData) {
                    master->SetActive(true);
                    if (FDetail)
                        FDetail->SetActive(true);
                }
            } catch (const std::exception &e) {
                throw EKxError(std::string("CAN'T OPEN DATASET : ") + e.what());
            }
            // A closed dataset (OpenCloseData off) has no records to count and, for some
            // sources, no fields yet: what needs them waits until it is opened.
            masterOpen = master->Active();
            if (UpdateNumber && masterOpen) {
                TKXPrintInfo &pi = *FPrintInfo;
                const int32_t n = master->RecordCount();
                // With 50 records and LastLab 80, LastLab becomes 50; with LastLab 30 it stays 30
                // unless FullRange is set. A LastLab of 0 takes the record count.
                if (n < pi.LastLab() || pi.LastLab() == 0 || FullRange) {
                    if (n < 1)
                        pi.SetLastLabZero();
                    else
                        pi.SetLastLab(n);
                }
                // A LastLab still 0 here is raised to 1.
                if (pi.LastLab() == 0)
                    pi.SetLastLab(1);
                // A FirstLab beyond the record count restarts at 1. NumLabs is LastLab − FirstLab
                // + 1, so FirstLab 5 and LastLab 50 give 46.
                if (n < pi.FirstLab())
                    pi.SetFirstLab(1);
                pi.SetNumLabs(pi.LastLab() < 1 ? n - pi.FirstLab() + 1 : pi.LastLab() - pi.FirstLab() + 1);
            }
            answer = true;
        }
    }
    auto dataElement = [this](int32_t i) { return dynamic_cast<TKXData *>(FElements[size_t(i)].get()); };
    auto inspect = [this] {
        if (FEditor && FEditor->Inspector)
            FEditor->Inspector->Inspect();
    };
    // This pass needs no dataset and runs last to first. An empty field name unbinds the element
    // directly, a counter name flags it as a counter, and any other name clears the flag.
    if (CheckFieldNames && !FCounters.empty()) {
        for (int32_t i = ElementCount() - 1; i >= 0; --i) {
            TKXData *d = dataElement(i);
            if (!d || !d->FDatabase)
                continue;
            if (d->FFieldName.isEmpty()) {
                d->FDatabase = false;
            } else if (FindCounter(d->FFieldName)) {
                d->FIsCounter = true;
                d->FDatabase = true;
            } else {
                d->FIsCounter = false;
            }
        }
        inspect();
    }
    // Field names can be checked only against an open master, whose fields exist.
    if (CheckFieldNames && answer && masterOpen) {
        // Every missing field is reported, and the bindings stay as they are: switching
        // them off here would lose them at the next save.
        QStringList missing;
        for (int32_t i = ElementCount() - 1; i >= 0; --i) {
            TKXData *d = dataElement(i);
            if (!d || !d->FDatabase)
                continue;
            // An empty name unbinds through SetData. This case is left for here only when the
            // counter pass above did not run.
            if (d->FFieldName.isEmpty())
                d->SetData(false);
            else if (!d->FIsCounter && !FDataSet->FindField(d->FFieldName))
                missing << QStringLiteral("INVALID FIELD NAME :") + NameInMessage(d->FieldName());
        }
        inspect();
        if (!missing.isEmpty()) {
            // Missing-field messages go ahead of earlier problems, and the whole list is thrown
            // joined by newlines.
            FValidationProblems = missing + FValidationProblems;
            throw EKxError(FValidationProblems.join(QLatin1Char('\n')).toStdString());
        }
    }
    if (!missingDataset.isEmpty()) {
        FValidationProblems << missingDataset;
        // A bound label without its dataset would print its captions as a fixed run: the
        // checks before printing and previewing say so instead.
        if (CheckFieldNames)
            throw EKxError(missingDataset.toStdString());
    }
    return answer;
}

// ---------------------------------------------------------------------------------------
// Counters

TKXCounter *TKXCustomLab::NewCounter()
{
    // The document owns each counter. The returned pointer stays valid until RemoveCounter or
    // ClearCounters; GetCounter numbers counters from 1 in creation order.
    FCounters.push_back(std::make_unique<TKXCounter>(this));
    return FCounters.back().get();
}

TKXCounter *TKXCustomLab::GetCounter(int32_t CounterNo) const
{
    // Counter 1 is FCounters[0]. A number of 0, a negative one, or one beyond the count gives
    // null.
    if (CounterNo < 1 || CounterNo > CounterCount())
        return nullptr;
    return FCounters[size_t(CounterNo - 1)].get();
}

TKXCounter *TKXCustomLab::FindCounter(const QString &coName) const
{
    for (const auto &c : FCounters)
        if (SameName(c->Name, coName))
            return c.get();
    return nullptr;
}

bool TKXCustomLab::RemoveCounter(TKXCounter *Counter)
{
    // Found by pointer identity. A counter the document does not hold gives false and leaves the
    // elements untouched.
    const auto it = std::find_if(FCounters.begin(), FCounters.end(),
                                 [Counter](const auto &c) { return c.get() == Counter; });
    if (it == FCounters.end())
        return false;
    // Names compare as linking compares them (ASCII case ignored), so no element stays
    // bound to the counter that goes.
    for (const auto &e : FElements) {
        auto *d = dynamic_cast<TKXData *>(e.get());
        if (!d || !d->FIsCounter || !SameName(d->FFieldName, Counter->Name))
            continue;
        d->FIsCounter = false;
        d->FFieldName.clear();
        d->SetData(false);
    }
    // Erasing destroys the counter, so the element loop must run first, while Counter->Name can
    // still be read.
    FCounters.erase(it);
    return true;
}

void TKXCustomLab::ClearCounters()
{
    // Destroys the counters last-created first. Elements bound to them are not unbound, unlike
    // RemoveCounter.
    while (!FCounters.empty())
        FCounters.pop_back();
}

int32_t TKXCustomLab::InitCounters()
{
    // Returns the largest ValueCount among counters that bound elements use, or 0 when none. Every
    // counter is deactivated first, so only used ones are active for StepCounters.
    int32_t answer = 0;
    if (FCounters.empty())
        return 0;
    for (const auto &c : FCounters)
        c->FActive = false;
    for (size_t i = 0; i < FElements.size(); ++i) {
        auto *d = dynamic_cast<TKXData *>(FElements[i].get());
        if (!d || !d->FDatabase)
            continue;
        // A counter shared by several elements is set up again, and its handler asked again, once
        // per element.
        TKXCounter *c = FindCounter(d->FFieldName);
        if (!c)
            continue;
        // The handler may change the range through the copies, which are written back. CheckStep
        // runs afterwards, so it sees the changed range.
        if (OnAskDataCounter) {
            int64_t from = c->NumFrom, to = c->NumTo;
            OnAskDataCounter(c, ToAnsi(c->Name), from, to);
            c->NumFrom = from;
            c->NumTo = to;
        }
        c->CheckStep();
        c->FActive = true;
        c->Counter = c->NumFrom;
        answer = std::max(answer, c->ValueCount());
        FormatCounter(*c);
    }
    return answer;
}

void TKXCustomLab::StepCounters()
{
    for (const auto &c : FCounters)
        if (c->FActive)
            c->StepValue();
}

void TKXCustomLab::SetCountersToLabel(int32_t n)
{
    for (const auto &c : FCounters)
        if (c->FActive)
            c->SetToValue(int64_t(n) - 1);
}

void TKXCustomLab::FormatCounter(TKXCounter &Counter)
{
    // Only delegates to the counter's FormatValue.
    Counter.FormatValue();
}

} // namespace kx
