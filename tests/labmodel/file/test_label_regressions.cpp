// Label files that once broke the reader, the drawing or a double save (the regress-*
// inputs of the label reader's fuzz corpus), run as the fuzz target runs them: read under an
// editor and drawn on the design surface; read, drawn as printed and into the open
// dialog's metafile, saved, read back and saved again to the same bytes. The sanitizer build
// checks every operation on the way. And label files far larger than any label are refused
// before they are read.
#include "document/KXBaseLab.h"
#include "file/KXLabelFile.h"
#include "FakeDesignerServices.h"
#include "GuiApp.h"
#include "platform/KXMetafile.h"
#include "platform/KXQtCanvas.h"
#include "stream/KXStream.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include <fstream>
#include <span>
#include <string>

using namespace kx;

namespace {

const QString Corpus = QDir::cleanPath(QStringLiteral(ZANTOR_TEST_DATA "/../../fuzz/corpus_label"));

QByteArray Read(const QString &File)
{
    QFile f(File);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::vector<uint8_t> Save(TKXCustomLab &Lab)
{
    TKXStreamWriter w;
    Lab.SaveToStream(w);
    return w.Bytes();
}

// Every element drawn as DrawType at the label's size into a small label metafile.
void DrawAll(TKXCustomLab &Lab, TKXDrawType DrawType)
{
    const int32_t w = Lab.Measure()->WidthInternal(), h = Lab.Measure()->HeightInternal();
    TKXMetafile picture(w, h, 200, 120);
    std::unique_ptr<TKXQtCanvas> canvas = picture.OpenCanvas();
    canvas->SetMapping(TKXMapping::FromExtents(w, h, 200, 120));
    Lab.DrawElements(*canvas, {0, 0}, DrawType, TKXFillType::ftNone);
}

// The bytes read from files by this process so far (reads served from the page cache too).
int64_t BytesRead()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    int64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return -1;
}

} // namespace

TEST(LabelRegressions, FoundInputsDrawAndSaveTheSameBytesTwice)
{
    zt::RequireGuiApp();
    const QStringList inputs = QDir(Corpus).entryList({QStringLiteral("regress-*")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(inputs.isEmpty()) << "no regression inputs in " << Corpus.toStdString();
    for (const QString &name : inputs) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray bytes = Read(Corpus + QLatin1Char('/') + name);
        ASSERT_FALSE(bytes.isEmpty());
        const std::span<const uint8_t> data(reinterpret_cast<const uint8_t *>(bytes.constData()),
                                            size_t(bytes.size()));
        {
            TKXCustomLab lab;
            zt::FakeDesignerServices editor(lab);
            TKXStreamReader reader(data);
            ASSERT_NO_THROW(lab.LoadLabStream(reader, false));
            DrawAll(lab, TKXDrawType::tdLab);
        }
        TKXCustomLab lab;
        TKXStreamReader reader(data);
        ASSERT_NO_THROW(lab.LoadLabStream(reader, false));
        try {
            DrawAll(lab, TKXDrawType::tdPrint);
        } catch (const EKxError &) {
            // A symbol that cannot be encoded stops a print with its message.
        }
        EXPECT_EQ(lab.GetMetafile()->DeviceSize().width(), 260);
        const std::vector<uint8_t> first = Save(lab);
        TKXCustomLab again;
        TKXStreamReader back(first);
        ASSERT_NO_THROW(again.LoadLabStream(back, false));
        EXPECT_EQ(again.ElementCount(), lab.ElementCount());
        EXPECT_TRUE(Save(again) == first) << "the second save differs";
    }
}

// A label file larger than any label (as the open dialog's preview refuses one) is refused
// before it is read: no 200 MB of zeros pass through memory to be found no label.
TEST(LabelRegressions, FilesLargerThanAnyLabelAreRefusedUnread)
{
    zt::RequireGuiApp();
    QTemporaryDir dir;
    const struct {
        const char *name;
        int64_t size;
    } cases[] = {{"huge.eti", int64_t(200) * 1024 * 1024}, {"just-over.eti", MaxLabelFileSize + 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(QString::fromLatin1(c.name));
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_TRUE(f.resize(c.size)); // sparse: zeros that take no disk
        }
        TKXCustomLab lab;
        zt::FakeUIServices ui;
        lab.SetUIServices(&ui);
        const int64_t before = BytesRead();
        ASSERT_GE(before, 0);
        try {
            lab.LoadLabel(file, false);
            ADD_FAILURE() << "no error";
        } catch (const EKxError &e) {
            EXPECT_STREQ(e.what(), "ERROR READING FILE");
        }
        EXPECT_LT(BytesRead() - before, 1024 * 1024) << "the file was read";
        EXPECT_EQ(lab.ElementCount(), 0);
    }
}
