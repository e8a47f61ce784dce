/*
 * Holds the field-kind tests, name helpers and value conversions for fields, and the forward-only
 * cursor of TKXDataSet built on them. A TKXField keeps no value of its own: each reader asks its
 * dataset for the current record's value and converts it. The cursor pulls rows through
 * DoFetchFirst and DoFetchNext into FScratch, skips rows the compiled filter rejects, and swaps
 * the accepted one into FCurrent. Each change of record bumps FRecordSerial and fires OnDataChange
 * unless controls are disabled. A detail compares its master's serial with the one it last linked
 * to, to know when to rebuild its link. Every navigation call runs CheckActive and Sync first.
 */
#include "data/KXDataset.h"

#include "core/KXError.h"
#include "core/KXFormat.h"
#include "data/KXDatasetFilter.h"

#include <QSet>

#include <cmath>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <limits>

namespace kx {

// ---------------------------------------------------------------------------------------
// Kinds and names

bool IsIntegerFieldType(TKXFieldType T)
{
    using enum TKXFieldType;
    // Each of the six Is...FieldType tests answers true only for the types it lists, and no type
    // appears in two lists. So ftGuid is a string type, ftOraClob a memo type, and ftStream a
    // binary type.
    return T == ftSmallint || T == ftInteger || T == ftWord || T == ftAutoInc || T == ftLargeint ||
           T == ftLongWord || T == ftShortint || T == ftByte;
}

bool IsFloatFieldType(TKXFieldType T)
{
    using enum TKXFieldType;
    return T == ftFloat || T == ftCurrency || T == ftBCD || T == ftFMTBcd || T == ftExtended ||
           T == ftSingle;
}

bool IsDateTimeFieldType(TKXFieldType T)
{
    using enum TKXFieldType;
    return T == ftDate || T == ftTime || T == ftDateTime || T == ftTimeStamp || T == ftOraTimeStamp;
}

bool IsStringFieldType(TKXFieldType T)
{
    using enum TKXFieldType;
    return T == ftString || T == ftFixedChar || T == ftWideString || T == ftFixedWideChar ||
           T == ftGuid;
}

bool IsMemoFieldType(TKXFieldType T)
{
    using enum TKXFieldType;
    return T == ftMemo || T == ftFmtMemo || T == ftWideMemo || T == ftOraClob;
}

bool IsBinaryFieldType(TKXFieldType T)
{
    using enum TKXFieldType;
    return T == ftBytes || T == ftVarBytes || T == ftBlob || T == ftGraphic || T == ftParadoxOle ||
           T == ftDBaseOle || T == ftTypedBinary || T == ftOraBlob || T == ftStream;
}

// Keeps MessageNameMax - 1 units and appends U+2026, so the result is MessageNameMax units long.
// It is one unit shorter when the cut would leave a high surrogate without its partner.
QString NameInMessage(const QString &Name)
{
    if (Name.size() <= MessageNameMax)
        return Name;
    qsizetype cut = MessageNameMax - 1;
    if (Name.at(cut - 1).isHighSurrogate())
        --cut; // never half a character
    return Name.left(cut) + QChar(0x2026);
}

std::string NameInMessageUtf8(const QString &Name) { return NameInMessage(Name).toStdString(); }

// Folds only ASCII letters, so "name" and "NAME" match, while two non-ASCII letters that differ
// only in case do not.
bool SameName(const QString &A, const QString &B)
{
    if (A.size() != B.size())
        return false;
    for (qsizetype i = 0; i < A.size(); ++i) {
        char16_t a = A[i].unicode(), b = B[i].unicode();
        if (a >= u'a' && a <= u'z')
            a = char16_t(a - u'a' + u'A');
        if (b >= u'a' && b <= u'z')
            b = char16_t(b - u'a' + u'A');
        if (a != b)
            return false;
    }
    return true;
}

// Only the direct children of Owner are returned, in the order children() gives them; datasets
// further down the tree are not included.
std::vector<TKXDataSet *> DataSetsOf(const QObject &Owner)
{
    std::vector<TKXDataSet *> out;
    for (QObject *child : Owner.children())
        if (auto *ds = dynamic_cast<TKXDataSet *>(child))
            out.push_back(ds);
    return out;
}

// ---------------------------------------------------------------------------------------
// Field values

namespace {

[[noreturn]] void ConversionError(const QVariant &v, const char *what)
{
    throw EKxError("'" + v.toString().toStdString() + "' is not a valid " + what);
}

bool IsNumberType(int id)
{
    return id == QMetaType::Int || id == QMetaType::UInt || id == QMetaType::LongLong ||
           id == QMetaType::ULongLong || id == QMetaType::Double || id == QMetaType::Float ||
           id == QMetaType::Short || id == QMetaType::UShort || id == QMetaType::Long ||
           id == QMetaType::ULong || id == QMetaType::Char || id == QMetaType::SChar ||
           id == QMetaType::UChar;
}

bool IsIntegralType(int id)
{
    return IsNumberType(id) && id != QMetaType::Double && id != QMetaType::Float;
}

// Reads a number from text with '.' or the default decimal separator.
bool TextToDouble(QString s, double &out)
{
    s = s.trimmed();
    const QString sep = QString::fromStdString(DefaultFormatSettings().DecimalSeparator);
    if (sep != QLatin1String(".") && !sep.isEmpty())
        s.replace(sep, QLatin1String("."));
    bool ok = false;
    out = s.toDouble(&ok);
    return ok && std::isfinite(out);
}

QString ToQ(const std::string &s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

} // namespace

// Accepts "YYYY-MM-DD", optionally followed by ' ' or 'T' and a time, or a time
// "HH:MM[:SS[.f...]]" on its own. A time without a date keeps the defaults 1899-12-30. Parts not
// given stay zero.
bool IsoTextToDayNumber(const QString &text, double &out)
{
    const QString s = text.trimmed();
    int y = 1899, mo = 12, d = 30, h = 0, mi = 0, sec = 0, ms = 0;
    auto num = [&](qsizetype at, int len, int &v) {
        // Every character must also be a digit, because toInt alone would accept a sign or blanks
        // inside the slice.
        if (at + len > s.size())
            return false;
        bool ok = false;
        v = s.mid(at, len).toInt(&ok);
        for (qsizetype k = at; k < at + len; ++k)
            ok = ok && s[k].isDigit();
        return ok;
    };
    qsizetype p = 0;
    // The date part is taken only when positions 4 and 7 hold '-'; any other text is read from its
    // start as a time.
    if (s.size() >= 10 && s[4] == QLatin1Char('-') && s[7] == QLatin1Char('-')) {
        if (!num(0, 4, y) || !num(5, 2, mo) || !num(8, 2, d))
            return false;
        p = 10;
        // A separator with nothing after it is accepted, and the text then reads as a date only.
        if (p < s.size()) {
            if (s[p] != QLatin1Char(' ') && s[p] != QLatin1Char('T'))
                return false;
            ++p;
        }
    }
    if (p < s.size()) {
        // The p + 2 >= size test makes sure the ':' position exists before it is indexed.
        if (!num(p, 2, h) || p + 2 >= s.size() || s[p + 2] != QLatin1Char(':') || !num(p + 3, 2, mi))
            return false;
        p += 5;
        if (p < s.size()) {
            if (s[p] != QLatin1Char(':') || !num(p + 1, 2, sec))
                return false;
            p += 3;
            if (p < s.size()) {
                if (s[p] != QLatin1Char('.'))
                    return false;
                // At most three fraction digits are read. Any further digits are checked to be
                // digits (the loop below) and dropped.
                const QString frac = s.mid(p + 1, 3);
                if (frac.isEmpty() || !num(p + 1, int(frac.size()), ms))
                    return false;
                // Scales a short fraction to milliseconds. For "08:30:05.5", frac is "5", so ms is
                // 5 and becomes 500 after two multiplications.
                for (qsizetype k = frac.size(); k < 3; ++k)
                    ms *= 10;
                for (qsizetype k = p + 1 + frac.size(); k < s.size(); ++k)
                    if (!s[k].isDigit())
                        return false;
            }
        }
    }
    // Without this test an empty text would encode the default date and succeed.
    if (s.isEmpty())
        return false;
    // EncodeDateTime reports parts it refuses with EKxError, and that becomes a plain false here.
    try {
        out = EncodeDateTime(y, mo, d, h, mi, sec, ms);
    } catch (const EKxError &) {
        return false;
    }
    return true;
}

TKXField::TKXField(TKXDataSet &DataSet, int Index, const TKXFieldDef &Def)
    : FDataSet(DataSet), FIndex(Index), FDef(Def)
{
}

// Reads the dataset's current record on every call, so the value follows the cursor; no copy is
// kept in the field.
QVariant TKXField::Value() const
{
    return FDataSet.CurrentValue(FIndex);
}

bool TKXField::IsNull() const
{
    return !FDataSet.CurrentValue(FIndex).isValid();
}

QString TKXField::AsString() const
{
    return TextOf(FDataSet.CurrentValue(FIndex));
}

// Order matters: a date or time field holding text is returned unchanged by the first test. Only a
// numeric value of such a field is formatted: "ddddd" for ftDate, "tt" for ftTime, "c" for the
// other date and time kinds. Bytes map one to one through Latin-1.
QString TKXField::TextOf(const QVariant &v) const
{
    // Texts first: most fields a label prints are texts, given back as they are.
    if (v.metaType() == QMetaType::fromType<QString>())
        return *static_cast<const QString *>(v.constData());
    if (!v.isValid())
        return {};
    const int id = v.typeId();
    if (id == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (id == QMetaType::QByteArray)
        return QString::fromLatin1(v.toByteArray());
    using enum TKXFieldType;
    if (IsDateTimeFieldType(FDef.DataType) && IsNumberType(id)) {
        const char *pattern = FDef.DataType == ftDate ? "ddddd" : FDef.DataType == ftTime ? "tt" : "c";
        return ToQ(FormatDateTime(pattern, v.toDouble()));
    }
    if (id == QMetaType::Double || id == QMetaType::Float)
        return ToQ(FloatToStr(v.toDouble()));
    return v.toString();
}

// A null value clears Text and answers false. Any other value, including an empty text, answers
// true.
bool TKXField::ReadOtherText(const QVariant &Value, QString &Text) const
{
    if (!Value.isValid()) {
        Text.clear();
        return false;
    }
    Text = TextOf(Value);
    return true;
}

// Fills Text in place so that a caller reusing the same QString across records avoids allocating
// for each record.
void TKXField::CopyText(const QString &S, QString &Text)
{
    const qsizetype n = S.size();
    if (n == 0 || Text.isNull()) {
        // A string made for this one read: sharing the text costs least.
        Text = S;
        return;
    }
    // A string read into again and again gets a buffer of its own once, then takes each
    // text by copying its characters (with room for the null that ends a string's text).
    if (!Text.isDetached() || Text.capacity() - Text.data_ptr().freeSpaceAtBegin() <= n) {
        // The new buffer holds at least 32 units, so later short texts fit without allocating
        // again; for n = 5 it still gets 32.
        QString own(std::max<qsizetype>(n + 1, 32), Qt::Uninitialized);
        Text.swap(own);
    }
    char16_t *d = Text.data_ptr().data();
#ifdef __SSE2__
    // Most field texts are short: sixteen units moved at once when both buffers hold them.
    if (n <= 16 && Text.capacity() - Text.data_ptr().freeSpaceAtBegin() > 16 &&
        S.capacity() - S.data_ptr().freeSpaceAtBegin() >= 16) {
        // Two 128-bit moves copy 16 UTF-16 units even when n is smaller. The extra units land
        // inside Text's capacity, past its size, and d[n] then ends the text.
        const auto *from = reinterpret_cast<const __m128i *>(S.constData());
        auto *to = reinterpret_cast<__m128i *>(d);
        const __m128i lo = _mm_loadu_si128(from), hi = _mm_loadu_si128(from + 1);
        _mm_storeu_si128(to, lo);
        _mm_storeu_si128(to + 1, hi);
    } else
#endif
        std::memcpy(d, S.constData(), size_t(n) * sizeof(QChar));
    d[n] = u'\0';
    // Sets the length directly on the already-detached buffer, so no reallocation or copy takes
    // place.
    Text.data_ptr().size = n;
}

// A null gives 0 and true, and a bool gives 0 or 1. Doubles round halves away from zero through
// llround, so 2.5 gives 3 and -2.5 gives -3. Texts are never rounded: "12" and "12.0" give 12,
// while "12.5" fails. Other types answer false.
bool TKXField::TryAsLargeInt(int64_t &Out) const
{
    const QVariant v = Value();
    const int id = v.typeId();
    if (!v.isValid()) {
        Out = 0;
        return true;
    }
    if (id == QMetaType::Bool) {
        Out = v.toBool() ? 1 : 0;
        return true;
    }
    if (id == QMetaType::ULongLong) {
        const qulonglong u = v.toULongLong();
        if (u > qulonglong(std::numeric_limits<int64_t>::max()))
            return false;
        Out = int64_t(u);
        return true;
    }
    if (IsIntegralType(id)) {
        Out = v.toLongLong();
        return true;
    }
    double d = 0;
    if (id == QMetaType::Double || id == QMetaType::Float) {
        d = v.toDouble();
    } else if (id == QMetaType::QString) {
        bool ok = false;
        const qlonglong n = v.toString().trimmed().toLongLong(&ok);
        if (ok) {
            Out = n;
            return true;
        }
        if (!TextToDouble(v.toString(), d) || d != std::trunc(d))
            return false;
    } else {
        return false;
    }
    // Halves away from zero; 2^63 itself is out of range.
    if (!std::isfinite(d) || std::fabs(d) >= 9223372036854775808.0)
        return false;
    Out = std::llround(d);
    return true;
}

int64_t TKXField::AsLargeInt() const
{
    int64_t n = 0;
    if (!TryAsLargeInt(n))
        ConversionError(Value(), "integer value");
    return n;
}

// Range-checks the 64-bit result; for example 3000000000 throws an EKxError that names the field.
int32_t TKXField::AsInteger() const
{
    const int64_t n = AsLargeInt();
    if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
        throw EKxError("Integer value " + std::to_string(n) + " of field '" +
                       FDef.Name.toStdString() + "' is out of range");
    return int32_t(n);
}

double TKXField::AsFloat() const
{
    const QVariant v = Value();
    if (!v.isValid())
        return 0;
    const int id = v.typeId();
    if (id == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    if (IsNumberType(id))
        return v.toDouble();
    double d = 0;
    if (id == QMetaType::QString && TextToDouble(v.toString(), d))
        return d;
    ConversionError(v, "floating point value");
}

// Text is trimmed and upper-cased, so " yes " is true. A text outside the ten accepted words
// throws even when it is a number, so "2" throws while the number 2 is true.
bool TKXField::AsBoolean() const
{
    const QVariant v = Value();
    if (!v.isValid())
        return false;
    const int id = v.typeId();
    if (id == QMetaType::Bool)
        return v.toBool();
    if (IsNumberType(id))
        return v.toDouble() != 0;
    if (id == QMetaType::QString) {
        const QString s = v.toString().trimmed().toUpper();
        if (s == QLatin1String("TRUE") || s == QLatin1String("T") || s == QLatin1String("YES") ||
            s == QLatin1String("Y") || s == QLatin1String("1"))
            return true;
        if (s == QLatin1String("FALSE") || s == QLatin1String("F") || s == QLatin1String("NO") ||
            s == QLatin1String("N") || s == QLatin1String("0"))
            return false;
    }
    ConversionError(v, "boolean value");
}

// Any number is taken as a day number unchanged; text must pass IsoTextToDayNumber.
double TKXField::AsDateTime() const
{
    const QVariant v = Value();
    if (!v.isValid())
        return 0;
    const int id = v.typeId();
    if (IsNumberType(id))
        return v.toDouble();
    double d = 0;
    if (id == QMetaType::QString && IsoTextToDayNumber(v.toString(), d))
        return d;
    ConversionError(v, "date and time");
}

// Byte arrays come back unchanged. Anything else is its AsString text in UTF-8, so a bool gives
// "True" or "False".
QByteArray TKXField::AsBytes() const
{
    const QVariant v = Value();
    if (!v.isValid())
        return {};
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return AsString().toUtf8();
}

// ---------------------------------------------------------------------------------------
// Dataset

TKXDataSet::TKXDataSet(const QString &Name, QObject *Parent) : QObject(Parent)
{
    setObjectName(Name);
}

TKXDataSet::~TKXDataSet() = default;

TKXField &TKXDataSet::Fields(int Index) const
{
    if (Index < 0 || Index >= FieldCount())
        throw EKxError("List index out of bounds (" + std::to_string(Index) + ")");
    return *FFields[size_t(Index)];
}

// Without case twins, the first pass checks with SameSpelling and records the position in
// FLastFound. If that pass finds nothing, or there are twins, the first field in order that
// matches under SameName is returned, and FLastFound is left unchanged.
TKXField *TKXDataSet::FindFieldAnywhere(const QString &FieldName) const
{
    if (!FCaseTwins)
        for (size_t i = 0; i < FFields.size(); ++i)
            if (SameSpelling(FFields[i]->FieldName(), FieldName)) {
                FLastFound = i;
                return FFields[i].get();
            }
    for (const auto &f : FFields)
        if (f->FieldName().size() == FieldName.size() && SameName(f->FieldName(), FieldName))
            return f.get();
    return nullptr;
}

TKXField &TKXDataSet::FieldByName(const QString &FieldName) const
{
    if (TKXField *f = FindField(FieldName))
        return *f;
    throw EKxError("Field '" + NameInMessageUtf8(FieldName) + "' not found");
}

// A field whose position, name, type and size are unchanged keeps its TKXField object, with the
// definition it had. References to it held elsewhere therefore stay valid. Any other position gets
// a new field.
void TKXDataSet::SetFieldDefs(const std::vector<TKXFieldDef> &Defs)
{
    std::vector<std::unique_ptr<TKXField>> fields;
    fields.reserve(Defs.size());
    for (size_t i = 0; i < Defs.size(); ++i) {
        const TKXFieldDef &d = Defs[i];
        if (i < FFields.size() && FFields[i]->FDef.Name == d.Name &&
            FFields[i]->FDef.DataType == d.DataType && FFields[i]->FDef.Size == d.Size)
            fields.push_back(std::move(FFields[i]));
        else
            fields.push_back(std::make_unique<TKXField>(*this, int(i), d));
    }
    FFields = std::move(fields);
    FFilterExpr.reset(); // indexes may have moved; compiled again on the next open
    FLastFound = 0;
    // Marks the set as having case twins when two names are equal after ASCII upper-casing, for
    // example "Qty" and "QTY". FindFieldAnywhere reads this flag.
    QSet<QString> folded;
    FCaseTwins = false;
    for (const auto &f : FFields) {
        QString name = f->FieldName();
        for (QChar &c : name)
            if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                c = QChar(c.unicode() - 'a' + 'A');
        if (folded.contains(name)) {
            FCaseTwins = true;
            break;
        }
        folded.insert(name);
    }
}

void TKXDataSet::ThrowClosed()
{
    throw EKxError("Cannot perform this operation on a closed dataset");
}

// A function-local static, so callers can return a reference to a null value without a temporary.
const QVariant &TKXDataSet::NullValue()
{
    static const QVariant null;
    return null;
}

void TKXDataSet::SetActive(bool Value)
{
    if (Value)
        Open();
    else
        Close();
}

// FActive is set before the try block because Close does nothing on an inactive set. That lets a
// failing filter or first fetch undo DoOpen. If DoOpen itself throws, the set stays closed.
void TKXDataSet::Open()
{
    if (FActive)
        return;
    DoOpen();
    FActive = true;
    FLinkValid = false;
    FLink.clear();
    try {
        CompileFilter(FFilter, FFiltered);
        if (FMaster)
            SyncWithMaster();
        else
            FetchFirst();
    } catch (...) {
        Close();
        throw;
    }
}

// Also drops the compiled filter. Open compiles it again from FFilter and FFiltered.
void TKXDataSet::Close()
{
    if (!FActive)
        return;
    FActive = false;
    DoClose();
    FHasRecord = false;
    FEof = true;
    FRecNo = 0;
    FCurrent.clear();
    FFilterExpr.reset();
    RecordChanged();
}

// An unknown field name resolves to -1 for the parser. The date test goes through Fields, which
// throws on an index out of range.
void TKXDataSet::CompileFilter(const QString &Text, bool On)
{
    if (!On || Text.trimmed().isEmpty()) {
        FFilterExpr.reset();
        return;
    }
    FFilterExpr = TKXFilterExpression::Parse(
        Text,
        [this](const QString &name) {
            const TKXField *f = FindField(name);
            return f ? f->Index() : -1;
        },
        [this](int index) { return IsDateTimeFieldType(Fields(index).DataType()); });
}

// Compiling before storing means a text that fails to parse leaves FFilter, the compiled filter
// and the current record as they were.
void TKXDataSet::SetFilter(const QString &Text)
{
    if (Text == FFilter)
        return;
    if (FActive) {
        CompileFilter(Text, FFiltered); // a bad text raises before anything changes
        FFilter = Text;
        FetchFirst();
    } else {
        FFilter = Text;
    }
    DoFilterChanged();
}

// Turning the filter on while active compiles FFilter first, so a text that fails to parse leaves
// FFiltered unchanged.
void TKXDataSet::SetFiltered(bool Value)
{
    if (Value == FFiltered)
        return;
    if (FActive) {
        CompileFilter(FFilter, Value);
        FFiltered = Value;
        FetchFirst();
    } else {
        FFiltered = Value;
    }
    DoFilterChanged();
}

bool TKXDataSet::Accepts(const TKXRecord &Row) const
{
    return !FFilterExpr || FFilterExpr->Matches(Row);
}

// A null never matches, not even another null. Two integral values compare as 64-bit integers, and
// a mixed pair as doubles, so Int 3 matches Double 3.0. Anything else uses QVariant equality.
bool TKXDataSet::LinkValueMatches(const QVariant &Value, const QVariant &Wanted)
{
    if (!Value.isValid() || !Wanted.isValid())
        return false;
    if (IsNumberType(Value.typeId()) && IsNumberType(Wanted.typeId())) {
        if (IsIntegralType(Value.typeId()) && IsIntegralType(Wanted.typeId()))
            return Value.toLongLong() == Wanted.toLongLong();
        return Value.toDouble() == Wanted.toDouble();
    }
    return Value == Wanted;
}

// The master and detail lists must be equally long and not empty. Each pair gives the detail
// field's index and the master's current value for it.
std::vector<TKXDataSet::TKXLinkCondition> TKXDataSet::ResolveLink()
{
    std::vector<TKXLinkCondition> link;
    TKXDataSet *master = FMaster.data();
    if (!master)
        return link;
    if (FMasterFields.size() != FDetailFields.size() || FMasterFields.isEmpty())
        throw EKxError("Master and detail field lists of '" + Name().toStdString() + "' do not match");
    for (qsizetype i = 0; i < FMasterFields.size(); ++i) {
        const TKXField &mf = master->FieldByName(FMasterFields[i]);
        const TKXField &df = FieldByName(FDetailFields[i]);
        // A closed master or one without records links to nothing.
        const QVariant v = master->Active() ? mf.Value() : QVariant();
        link.push_back({df.Index(), v});
    }
    return link;
}

// Re-reads the link when the master's current record has changed since it was taken, and
// then starts again from the first record, as a detail does when its master scrolls.
void TKXDataSet::SyncWithMaster()
{
    if (!FActive)
        return;
    TKXDataSet *master = FMaster.data();
    // FMaster no longer points to a dataset, so the old link is cleared and the records are
    // fetched again without one.
    if (!master) {
        FHasMaster = false;
        if (!FLink.empty()) { // the master went away: the link goes with it
            FLink.clear();
            FLinkValid = true;
            FetchFirst();
        }
        return;
    }
    if (master->Active())
        master->Sync(); // a chain of details: the master may itself follow one
    // The link is rebuilt only when the master's serial has changed. Each RecordChanged on the
    // master bumps that serial, so unchanged masters cost nothing here.
    if (FLinkValid && FLinkSerial == master->FRecordSerial)
        return;
    FLinkSerial = master->FRecordSerial;
    FLinkValid = true;
    FLink = ResolveLink();
    // FetchFirst bumps this set's own serial, which in turn makes its own details rebuild their
    // links.
    FetchFirst();
}

// Rejected rows are read into FScratch over and over. The accepted row is swapped into FCurrent,
// and the old current row becomes scratch space for the next read.
void TKXDataSet::FetchFirst()
{
    FHasRecord = false;
    FEof = true;
    FRecNo = 0;
    bool more = DoFetchFirst(FScratch);
    while (more && !Accepts(FScratch))
        more = DoFetchNext(FScratch);
    if (more) {
        FCurrent.swap(FScratch);
        FHasRecord = true;
        FEof = false;
        FRecNo = 1;
    } else {
        FCurrent.clear();
    }
    RecordChanged();
}

// At the end the current record, FRecNo and the serial stay as they were, and no change is
// announced.
bool TKXDataSet::FetchNext()
{
    if (FEof)
        return false;
    bool more = DoFetchNext(FScratch);
    while (more && !Accepts(FScratch))
        more = DoFetchNext(FScratch);
    if (!more) {
        FEof = true; // stays on the last record
        return false;
    }
    FCurrent.swap(FScratch);
    ++FRecNo;
    RecordChanged();
    return true;
}

// The serial grows even while controls are disabled, so details still notice a moved master when
// no notification goes out.
void TKXDataSet::RecordChanged()
{
    ++FRecordSerial;
    if (OnDataChange && FDisableCount == 0)
        OnDataChange(*this);
}

// Paged reading is offered only for an active set with no filter and no master, and only when the
// source agrees.
bool TKXDataSet::CanReadPages()
{
    return FActive && !FFilterExpr && !FMaster && DoCanReadPages();
}

// A count of zero or less gives an empty page without asking the source.
std::vector<TKXDataSet::TKXKeyedRecord> TKXDataSet::ReadPage(const QVariant *From, bool Backward, int Count)
{
    if (!CanReadPages())
        throw EKxError("The records of '" + Name().toStdString() + "' cannot be read by pages");
    return Count > 0 ? DoReadPage(From, Backward, Count) : std::vector<TKXKeyedRecord>();
}

std::vector<TKXDataSet::TKXKeyedRecord> TKXDataSet::ReadPageAt(int64_t Offset, int Count)
{
    if (!CanReadPages())
        throw EKxError("The records of '" + Name().toStdString() + "' cannot be read by pages");
    return Count > 0 && Offset >= 0 ? DoReadPageAt(Offset, Count) : std::vector<TKXKeyedRecord>();
}

std::vector<TKXDataSet::TKXKeyedRecord> TKXDataSet::DoReadPage(const QVariant *, bool, int)
{
    throw EKxError("The records of '" + Name().toStdString() + "' cannot be read by pages");
}

std::vector<TKXDataSet::TKXKeyedRecord> TKXDataSet::DoReadPageAt(int64_t, int)
{
    throw EKxError("The records of '" + Name().toStdString() + "' cannot be read by pages");
}

// Without a filter, the source's count is capped at INT_MAX. With a filter, every row is walked in
// a separate record, and the cursor is then taken back to FRecNo by fetching again from the start,
// since it only moves forward.
int TKXDataSet::RecordCount()
{
    CheckActive();
    Sync();
    if (!FFilterExpr) {
        const int64_t n = DoRecordCount();
        return n > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : int(n);
    }
    // Filtered: count what the filter lets through, then come back to the same record.
    const int recNo = FRecNo;
    const bool eof = FEof;
    int count = 0;
    TKXRecord row;
    for (bool more = DoFetchFirst(row); more; more = DoFetchNext(row))
        if (Accepts(row))
            ++count;
    const int keep = FDisableCount;
    // The serial still grows during the walk back, so details rebuild their links, but no
    // OnDataChange fires.
    FDisableCount = std::max(FDisableCount, 1); // the walk back is not a change to show
    FetchFirst();
    while (FRecNo < recNo && FetchNext()) {
    }
    // A set that stood at its end before the count still reports Eof afterwards.
    FEof = eof || FEof;
    FDisableCount = keep;
    return count;
}

void TKXDataSet::First()
{
    CheckActive();
    Sync();
    FetchFirst();
}

void TKXDataSet::Next()
{
    CheckActive();
    Sync();
    FetchNext();
}

// Answers how many records were passed, negative when moving back. From record 5, MoveBy(-3) walks
// to record 2 and answers -3, while MoveBy(-10) stops at record 1 and answers -4. A count of 0, or
// moving back from the first record, answers 0.
int TKXDataSet::MoveBy(int Count)
{
    CheckActive();
    Sync();
    if (Count > 0 && (FFilterExpr || FEof)) {
        int moved = 0;
        while (moved < Count && FetchNext())
            ++moved;
        return moved;
    }
    if (Count > 0) {
        // Unfiltered: every record counts, so the source may pass over all but the last.
        const int64_t moved = DoFetchAhead(Count, FScratch);
        if (moved < Count)
            FEof = true; // stays on the last record
        if (moved > 0) {
            FCurrent.swap(FScratch);
            FRecNo += int(moved);
            RecordChanged();
        }
        return int(moved);
    }
    if (Count < 0 && FRecNo > 1) {
        // A forward cursor: start again and walk to the record wanted.
        const int from = FRecNo;
        const int target = std::max(1, from + Count);
        FetchFirst();
        while (FRecNo < target && FetchNext()) {
        }
        return FRecNo - from;
    }
    return 0;
}

// Each failed fetch writes into next, not Row, so Row ends holding the last record read
// successfully.
int64_t TKXDataSet::DoFetchAhead(int64_t Count, TKXRecord &Row)
{
    int64_t fetched = 0;
    TKXRecord next;
    while (fetched < Count && DoFetchNext(next)) {
        Row.swap(next);
        ++fetched;
    }
    return fetched;
}

bool TKXDataSet::Eof()
{
    CheckActive();
    Sync();
    return FEof;
}

int TKXDataSet::RecNo()
{
    CheckActive();
    Sync();
    return FRecNo;
}

void TKXDataSet::DisableControls()
{
    ++FDisableCount;
}

// Reaching zero fires one OnDataChange even when nothing changed in between. An Enable without a
// matching Disable is ignored.
void TKXDataSet::EnableControls()
{
    if (FDisableCount == 0)
        return;
    if (--FDisableCount == 0 && OnDataChange)
        OnDataChange(*this);
}

// Walks the chain of masters to refuse cycles: with A as B's master, making B the master of A
// throws. SyncWithMaster rebuilds the cleared link because FLinkValid is false.
void TKXDataSet::SetMasterLink(TKXDataSet *Master, const QStringList &MasterFields,
                               const QStringList &DetailFields)
{
    if (Master == this)
        throw EKxError("A dataset cannot be its own master");
    for (TKXDataSet *m = Master; m; m = m->FMaster.data())
        if (m == this)
            throw EKxError("Circular master-detail link");
    FMaster = Master;
    FHasMaster = Master != nullptr;
    FMasterFields = MasterFields;
    FDetailFields = DetailFields;
    FLink.clear();
    FLinkValid = false;
    if (FActive && !Master)
        FetchFirst();
}

} // namespace kx
