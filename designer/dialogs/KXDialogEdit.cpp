/*
 * Helpers shared by the label-editing dialogs. The text helpers convert line breaks between the
 * model's CR LF and the editors' LF, and they find and refuse characters that Windows-1252 lacks.
 * TKXElementEdit snapshots the edited elements' records and switches undo recording off. It is
 * then settled exactly once: Keep records one undo step, Restore loads the snapshots back, and the
 * destructor calls Restore if neither ran. ConnectElementEdit ties that settling to the dialog's
 * result. FocusFieldOnShow installs a filter that puts focus on one field each time the dialog
 * shows.
 */
#include "dialogs/KXDialogEdit.h"

#include "core/KXCodec1252.h"
#include "core/KXError.h"
#include "document/KXBaseLab.h"
#include "document/KXDesignerServices.h"
#include "document/KXElement.h"
#include "prompts/KXPrompts.h"
#include "stream/KXStream.h"

#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

#include <algorithm>

namespace kx {

// ---------------------------------------------------------------------------------------
// Texts

QString ModelToEditor(const QString &Model)
{
    QString text = Model;
    // Only the CR LF pair is changed; a lone CR passes through as it is.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

QString EditorToModel(const QString &Editor)
{
    QString text = Editor;
    // CR LF is first collapsed to LF, so the last step cannot turn it into CR CR LF. For example,
    // "a\r\nb" becomes "a\nb" and then "a\r\nb".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar(0x2029), QLatin1Char('\n')); // paragraph separator of QTextDocument
    text.replace(QChar(0x2028), QLatin1Char('\n')); // line separator
    // This runs last, once the separators have become LF, so every break ends as exactly one CR
    // LF.
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return text;
}

QString EditorToModel(const QString &Editor, const QString &Original)
{
    // A model text with bare LF, such as "a\nb", shows as "a\nb". If the editor is left unchanged,
    // "a\nb" comes back rather than "a\r\nb".
    return Editor == ModelToEditor(Original) ? Original : EditorToModel(Editor);
}

QString FirstNonAnsi(const QString &Text)
{
    for (qsizetype i = 0; i < Text.size(); ++i) {
        // A high surrogate followed by a low one is tested as one character; an unpaired surrogate
        // is tested alone.
        const qsizetype n = (Text.at(i).isHighSurrogate() && i + 1 < Text.size() && Text.at(i + 1).isLowSurrogate()) ? 2 : 1;
        const QString one = Text.mid(i, n);
        if (!IsAnsiText(one.toStdU16String()))
            return one;
        // This skips the low half of a pair that was just tested.
        i += n - 1;
    }
    return QString();
}

bool CheckAnsi(const QString &Text, const QString &Field)
{
    const QString bad = FirstNonAnsi(Text);
    if (bad.isEmpty())
        return true;
    // The code point goes into the message as upper-case hex padded to four digits, so 0x3A9 shows
    // as "U+03A9".
    const uint code = bad.size() == 2 ? QChar::surrogateToUcs4(bad.at(0), bad.at(1)) : bad.at(0).unicode();
    const QString where = Field.isEmpty() ? QStringLiteral("this text") : QStringLiteral("\"%1\"").arg(Field);
    Prompts().ShowError(QStringLiteral("The character \"%1\" (U+%2) cannot be kept in %3: Windows-1252 has no code for it.")
                            .arg(bad, QString::number(code, 16).toUpper().rightJustified(4, QLatin1Char('0')), where));
    return false;
}

std::string ToAnsi(const QString &Text)
{
    const QString bad = FirstNonAnsi(Text);
    if (!bad.isEmpty())
        throw EKxError("The character \"" + bad.toStdString() + "\" has no Windows-1252 code");
    // This point is reached only when every character has a Windows-1252 code.
    return WideToAnsi(Text.toStdU16String());
}

QString FromAnsi(const std::string &Ansi) { return QString::fromStdU16String(AnsiToWide(Ansi)); }

// ---------------------------------------------------------------------------------------
// Elements

namespace {

TBytesArray RecordOf(const TKXElement &Element)
{
    TKXStreamWriter w;
    Element.SaveToStream(w);
    return w.TakeBytes();
}

} // namespace

TKXElementEdit::TKXElementEdit(TKXCustomLab &Lab, const std::vector<TKXElement *> &Elements)
    : FLab(Lab), FModified(Lab.Modified()), FStepSize(Lab.ElementsAfected())
{
    for (TKXElement *e : Elements) {
        if (!e)
            continue;
        // A column or row item is recorded as its layout, as every other change is.
        TKXElement *target = e->ItemLayout() ? e->ItemLayout() : e;
        // Several selected items of one layout share that layout's snapshot, so each element is
        // recorded once.
        if (std::any_of(FSnapshots.begin(), FSnapshots.end(),
                        [&](const TSnapshot &s) { return s.Serial == target->Serial(); }))
            continue;
        TSnapshot s;
        s.Serial = target->Serial();
        s.Cell = Lab.CellOf(*target);
        try {
            s.Record = RecordOf(*target);
            s.Valid = true;
        } catch (const EKxError &) {
            // A state the record cannot hold: Keep records the element as any change is
            // recorded, and Cancel cannot put it back.
        }
        // A snapshot is kept even when Valid is false, so Keep still treats that element as
        // changed.
        FSnapshots.push_back(std::move(s));
    }
    FLab.SetUnReIni(0);
}

TKXElementEdit::~TKXElementEdit()
{
    try {
        if (!FDone)
            Restore();
    } catch (...) {
        // A destructor raises nothing; the snapshot stays what it could be made.
    }
    // This runs even if Restore threw, so recording is always put back.
    PutRecordingBack();
}

void TKXElementEdit::PutRecordingBack()
{
    // Keep, Restore and the destructor all call this; only the first call sets the step size.
    if (FRecordingBack)
        return;
    FRecordingBack = true;
    FLab.SetUnReIni(FStepSize);
}

bool TKXElementEdit::Changed() const
{
    for (const TSnapshot &s : FSnapshots) {
        const TKXElement *e = FLab.ElementBySerial(s.Serial);
        // An element that no longer exists in the label is skipped.
        if (!e)
            continue;
        if (!s.Valid || FLab.CellOf(*e) != s.Cell)
            return true;
        try {
            if (RecordOf(*e) != s.Record)
                return true;
        } catch (const EKxError &) {
            return true;
        }
    }
    return false;
}

bool TKXElementEdit::Keep()
{
    // Keep and Restore share FDone, so only the first of them does anything.
    if (FDone)
        return false;
    FDone = true;
    std::vector<const TSnapshot *> changed;
    for (const TSnapshot &s : FSnapshots) {
        const TKXElement *e = FLab.ElementBySerial(s.Serial);
        if (!e)
            continue;
        // A change is assumed unless a valid snapshot, an equal cell and an equal record prove
        // otherwise; a record that cannot be written counts as changed.
        bool differs = true;
        if (s.Valid && FLab.CellOf(*e) == s.Cell) {
            try {
                differs = RecordOf(*e) != s.Record;
            } catch (const EKxError &) {
            }
        }
        if (differs)
            changed.push_back(&s);
    }
    if (changed.empty()) {
        PutRecordingBack();
        return false;
    }
    // One step with every changed element, unless recording was off when the dialog
    // opened (the dialog runs inside a change that records itself).
    if (FStepSize > 0) {
        // The step size is set to the number of changed elements, so their records together form
        // one undo step.
        FLab.SetUnReIni(int32_t(changed.size()));
        for (const TSnapshot *s : changed) {
            TKXElement *e = FLab.ElementBySerial(s->Serial);
            if (s->Valid)
                FLab.RecordUndoState(*e, s->Record, s->Cell);
            else
                FLab.RecordUndo(TKXURAction::urProp, *e);
        }
    }
    PutRecordingBack();
    // The label is marked modified even when recording was off, because the change stays.
    FLab.SetModified(true);
    return true;
}

void TKXElementEdit::Restore()
{
    if (FDone)
        return;
    FDone = true;
    bool restored = false;
    {
        // Recording is still off; records are read at the current version, as they were
        // written.
        TKXCurrentVersionRecords version(FLab);
        for (const TSnapshot &s : FSnapshots) {
            TKXElement *e = FLab.ElementBySerial(s.Serial);
            if (!e || !s.Valid)
                continue;
            try {
                // An element whose current record already equals the snapshot is not reloaded.
                if (RecordOf(*e) == s.Record)
                    continue;
            } catch (const EKxError &) {
            }
            TKXStreamReader r(s.Record);
            r.ReadUInt8(); // the type byte: the element is there
            e->LoadFromStream(r);
            // A layout repositions its cells after reloading.
            if (TKXLayoutCells *layout = e->AsLayout())
                layout->RealignElements();
            restored = true;
        }
    }
    FLab.SetModified(FModified);
    PutRecordingBack();
    // The editor is redrawn only when some element was actually reloaded.
    if (restored && FLab.Editor())
        FLab.Editor()->UpdateEditor(false);
}

void ConnectElementEdit(QDialog &Dialog, TKXElementEdit &Edit)
{
    // The lambda holds Edit by reference, so Edit must still exist when finished fires.
    QObject::connect(&Dialog, &QDialog::finished, &Dialog, [&Edit](int Result) {
        if (Result == QDialog::Accepted)
            Edit.Keep();
        else
            Edit.Restore();
    });
}

namespace {

// Runs on the dialog's show event, before QDialog picks a widget of its own: once the window
// has a focus widget, the dialog leaves it there (and the default button gets none).
class TFocusOnShow final : public QObject {
public:
    TFocusOnShow(QDialog &Dialog, QWidget *Field) : QObject(&Dialog), FField(Field) {}

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        // Only the watched dialog's own Show event counts; FField is a QPointer, so it is null if
        // the field was deleted.
        if (Event->type() == QEvent::Show && Watched == parent() && FField && FField->isEnabled()) {
            FField->setFocus(Qt::OtherFocusReason);
            if (auto *line = qobject_cast<QLineEdit *>(FField.data()))
                line->selectAll();
            else if (auto *plain = qobject_cast<QPlainTextEdit *>(FField.data()))
                plain->selectAll();
            else if (auto *rich = qobject_cast<QTextEdit *>(FField.data()))
                rich->selectAll();
        }
        // The event is never consumed, so the dialog still handles its show.
        return false;
    }

private:
    QPointer<QWidget> FField;
};

} // namespace

void FocusFieldOnShow(QDialog &Dialog, QWidget *Field)
{
    // The filter is a child of the dialog, so it is destroyed with the dialog.
    Dialog.installEventFilter(new TFocusOnShow(Dialog, Field));
}

} // namespace kx
