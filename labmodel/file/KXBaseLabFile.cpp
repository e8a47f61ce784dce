// The label document's file operations and the entry points of its undo history.
#include "document/KXBaseLab.h"

#include "data/KXDataset.h"
#include "file/KXLabelFile.h"
#include "stream/KXStream.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

#include <span>

namespace kx {

namespace {

const char *const ErrorReadingFile = "ERROR READING FILE";

// Sets a flag for a scope and puts the previous value back.
class TFlagScope {
public:
    TFlagScope(bool &Flag, bool Value) : FFlag(Flag), FOld(Flag) { FFlag = Value; }
    ~TFlagScope() { FFlag = FOld; }
    TFlagScope(const TFlagScope &) = delete;
    TFlagScope &operator=(const TFlagScope &) = delete;

private:
    bool &FFlag;
    bool FOld;
};

// After a label is read: print range from the first place of the sheet, and with an editor
// the zoom, the guides and the placement of aligned elements. The label is as the file has
// it, so nothing here is an edit to undo or a change to save.
void FollowUpLoad(TKXCustomLab &Lab)
{
    Lab.PrintInfo()->SetFirstRow(1);
    Lab.PrintInfo()->SetFirstCol(1);
    if (TKXCustomEditor *ed = Lab.Editor()) {
        ed->RecalcZoom(true);
        if (TKXDataRuler *ruler = ed->DataRuler()) {
            ruler->PutAlignX(Lab.BackSurf()->AlignX(), true);
            ruler->PutAlignY(Lab.BackSurf()->AlignY(), true);
        }
        ed->UpdateEditor(false);
        Lab.ReapplyEleAlign();
        if (TKXDataRuler *ruler = ed->DataRuler())
            ruler->SetCoorSelect(0, 0, 0, 0);
        ed->FZoomChanged = false;
    }
    Lab.SetModified(false);
}

// What a failed LoadLabel puts back: the label cleared, with the settings and catalogue it
// had before the load began.
class TLoadRestore {
public:
    explicit TLoadRestore(TKXCustomLab &Lab) : FLab(Lab) {}
    // Takes the document's state as it is now (once it is cleared).
    void Keep()
    {
        FHeader = TKXLabelFile::Capture(FLab);
        FVersion = FLab.FileVersion();
        FCatalogue.Assign(FLab.Datasets());
        FKept = true;
    }
    void Undo()
    {
        FLab.Clear();
        FLab.ClearCounters();
        if (!FKept)
            return;
        FLab.Datasets().Assign(FCatalogue);
        FLab.SetFileVersion(FVersion);
        // Put back as a read puts settings in: a background picture that no longer loads
        // comes back by name, silently.
        const bool loading = FLab.Loading(), quiet = FLab.QuietLoad();
        FLab.SetLoading(true);
        FLab.SetQuietLoad(true);
        try {
            TKXLabelFile::Apply(FHeader, FLab);
        } catch (...) {
            FLab.SetLoading(loading);
            FLab.SetQuietLoad(quiet);
            throw;
        }
        FLab.SetLoading(loading);
        FLab.SetQuietLoad(quiet);
    }

private:
    TKXCustomLab &FLab;
    TKXLabelHeader FHeader;
    TKXDatasets FCatalogue;
    int32_t FVersion = TKXCustomLab::CurrentVersion;
    bool FKept = false;
};

} // namespace

// ---------------------------------------------------------------------------------------
// Writing

void TKXCustomLab::SaveToStream(TKXStreamWriter &Stream)
{
    TKXStreamWriter out;
    {
        TFlagScope inStream(FLoading, true);
        TKXLabelFile::WriteHeader(TKXLabelFile::Capture(*this), out);
        out.WriteInt32(ElementCount());
        for (const auto &e : FElements)
            e->SaveToStream(out);
    }
    // Only a complete label reaches the caller's stream.
    Stream.WriteBytes(out.Bytes());
    FModified = false;
}

void TKXCustomLab::SaveToFile(const QString &FileName)
{
    TKXStreamWriter out;
    const bool modified = FModified;
    SaveToStream(out);
    FModified = modified;
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EKxError(file.errorString().toStdString());
    const TBytesArray &bytes = out.Bytes();
    // A write cut short (disk full, file-size limit) is not an error to QSaveFile: it would
    // even commit the cut file. The reason is the system's, taken right where the write or
    // the flush falls short; the temporary file is then dropped and the old file stays.
    errno = 0;
    bool written = file.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size())) == qint64(bytes.size());
    if (written)
        written = file.flush();
    if (!written) {
        const int error = errno;
        const std::string reason = error != 0 ? std::strerror(error)
                                   : file.error() != QFileDevice::NoError ? file.errorString().toStdString()
                                                                           : std::string("the file was not written whole");
        file.cancelWriting();
        throw EKxError(reason);
    }
    if (!file.commit())
        throw EKxError(file.errorString().toStdString()); // QSaveFile drops the temporary file
    FModified = false;
}

// ---------------------------------------------------------------------------------------
// Reading

void TKXCustomLab::LoadFromStream(TKXStreamReader &Stream, bool Preview)
{
    FCurDrawType = Preview ? TKXDrawType::tdOpenDialog : TKXDrawType::tdLab;
    ClearPages();
    const int32_t layoutsBefore = FCountLayouts;
    FCountLayouts = 0;
    ClearUndoRedo();
    SetUnReIni(0);
    FSelected = nullptr;

    // Everything a failed read must put back.
    const TKXLabelHeader before = TKXLabelFile::Capture(*this);
    const int32_t versionBefore = FFileVersion;
    const size_t elementsBefore = FElements.size();
    const size_t countersBefore = FCounters.size();
    TKXDatasets catalogueBefore;
    catalogueBefore.Assign(FDatasets);

    // A file preview reads many labels: no message boxes for any of them.
    TFlagScope quiet(FQuietLoad, FQuietLoad || Preview);
    FLoadReports.clear();
    FLoading = true;
    try {
        const TKXLabelHeader header = TKXLabelFile::ReadHeader(Stream);
        TKXLabelFile::Apply(header, *this);
        TKXLabelFile::PutExtDataset(header, *this);
        FFileVersion = header.Version;
        if (OnReadData)
            OnReadData(this);
        // Binds the master so the elements' captions map to their fields. A dataset that
        // cannot be opened is no fault of the file: the checks before printing report it.
        try {
            ValidateData(false, false, false);
        } catch (const EKxError &) {
        }
        // The print range always starts over with a loaded label.
        FPrintInfo->SetFirstLab(1);
        FPrintInfo->SetLastLabZero();
        TKXLabelFile::AddCounters(header, *this);
        TKXLabelFile::ReadElements(Stream, *this, header.Version);
    } catch (...) {
        FSelected = nullptr;
        FElements.resize(elementsBefore);
        FCounters.resize(countersBefore);
        FCountLayouts = layoutsBefore;
        FDatasets.Assign(catalogueBefore);
        {
            // Still loading: the old background picture, were it gone or damaged, comes
            // back by name without raising; the user heard of it when it was first read.
            TFlagScope putBack(FQuietLoad, true);
            TKXLabelFile::Apply(before, *this);
        }
        FFileVersion = versionBefore;
        FLoading = false;
        SetUnReIni(1);
        throw;
    }
    SetUnReIni(1);
    FLoading = false;
    FModified = false;
}

void TKXCustomLab::LoadFromFile(const QString &FileName, bool Preview)
{
    // Only a regular file: a pipe named like a label would hold the reader for ever.
    if (!QFileInfo(FileName).isFile())
        throw EKxError("\"" + FileName.toStdString() + "\" is not a regular file");
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EKxError(file.errorString().toStdString());
    if (file.size() > MaxLabelFileSize)
        throw EKxError("The file is larger than any label");
    // A file that tells no size (a pipe) is read up to the limit and no further.
    QByteArray data;
    for (;;) {
        const QByteArray chunk = file.read(qint64(1) << 20);
        if (chunk.isEmpty())
            break;
        if (data.size() + chunk.size() > MaxLabelFileSize)
            throw EKxError("The file is larger than any label");
        data += chunk;
    }
    if (file.error() != QFileDevice::NoError)
        throw EKxError(file.errorString().toStdString());
    file.close();
    TKXStreamReader reader(std::span<const uint8_t>(reinterpret_cast<const uint8_t *>(data.constData()),
                                                    size_t(data.size())));
    LoadFromStream(reader, Preview);
}

void TKXCustomLab::LoadLabel(const QString &FileName, bool Preview)
{
    TKXBusyScope busy(UIServices());
    TLoadRestore restore(*this);
    try {
        if (FEditor)
            FEditor->ClearSelection();
        Clear();
        ClearCounters();
        restore.Keep();
        if (FOpenCloseData && FDataSet)
            FDataSet->SetActive(false);
        LoadFromFile(FileName, Preview);
    } catch (...) {
        restore.Undo();
        throw EKxError(ErrorReadingFile);
    }
    ValidateLoaded(Preview);
    FollowUpLoad(*this);
}

void TKXCustomLab::LoadLabStream(TKXStreamReader &Stream, bool Preview)
{
    FCurDrawType = Preview ? TKXDrawType::tdOpenDialog : TKXDrawType::tdLab;
    TKXBusyScope busy(UIServices());
    TLoadRestore restore(*this);
    try {
        if (FEditor)
            FEditor->ClearSelection();
        Clear();
        ClearCounters();
        restore.Keep();
        if (!Preview && FOpenCloseData && FDataSet)
            FDataSet->SetActive(false);
        LoadFromStream(Stream, Preview);
    } catch (...) {
        restore.Undo();
        throw EKxError(ErrorReadingFile);
    }
    ValidateLoaded(Preview);
    FollowUpLoad(*this);
}

// The binding of a label just read. Its problems (a dataset that is gone or cannot be
// opened, a field it no longer has) are no fault of the file: the label opens, unvalidated,
// and the user is told why.
void TKXCustomLab::ValidateLoaded(bool Preview)
{
    FVaDa = false;
    if (Preview)
        return;
    try {
        FVaDa = ValidateData(true, true, true);
    } catch (const std::exception &e) {
        UIServices().ShowMessage(QString::fromStdString(e.what()));
    }
}

void TKXCustomLab::ReapplyEleAlign()
{
    const int16_t stepSize = FElementsAfected;
    const bool modified = FModified;
    SetUnReIni(0);
    // By index from the last: placing an element may look up others (its layout).
    for (int32_t i = ElementCount() - 1; i >= 0; --i) {
        TKXElement &e = *FElements[size_t(i)];
        if (e.AsLayout() || e.ElementType() == TKXEle::deLine)
            continue;
        const TKXEleAlign align = e.FKXEleAlign;
        e.FKXEleAlign = TKXEleAlign::eaNone;
        e.SetEleAlign(align);
    }
    SetUnReIni(stepSize);
    FModified = modified;
}

// ---------------------------------------------------------------------------------------
// Undo history

void TKXCustomLab::BeginUndoRecord(TKXURAction Kind, TKXElement &Element)
{
    if (FUndoRecorder && FElementsAfected > 0)
        FUndoRecorder->BeginUndoRecord(Kind, Element);
}

void TKXCustomLab::AddUndoElement(TKXURAction Kind, TKXElement &Element)
{
    if (FUndoRecorder && FElementsAfected > 0)
        FUndoRecorder->AddUndoElement(Kind, Element);
}

void TKXCustomLab::UndoRedo(TKXURAction Action)
{
    if (FUndoRecorder)
        FUndoRecorder->UndoRedo(Action);
}

int32_t TKXCustomLab::UndoCount() const
{
    return FUndoRecorder ? FUndoRecorder->UndoCount() : 0;
}

int32_t TKXCustomLab::RedoCount() const
{
    return FUndoRecorder ? FUndoRecorder->RedoCount() : 0;
}

} // namespace kx
