// Changing the language: ApplyLanguage on a window holding an object for every name a
// language sets, with a label and an inspector, alternating between two files that give
// every key the program reads (and the inspector's captions); and listing a Languages folder
// of 20 files for the menu. A change of language should feel immediate: well under 50 ms.
#include "BenchApp.h"
#include "component/KXLab.h"
#include "inspector/KXInspectorCaptions.h"
#include "inspector/KXInspectorComponent.h"
#include "settings/KXLanguage.h"
#include "settings/KXOpcions.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QMainWindow>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>

using namespace kx;

namespace {

// Aborts the whole run when the file cannot be opened or not every byte is written, so no
// benchmark ever runs against a partial language file.
void WriteFile(const QString &Name, const QByteArray &Bytes)
{
    QFile f(Name);
    if (!f.open(QIODevice::WriteOnly) || f.write(Bytes) != Bytes.size())
        std::abort();
}

// A language giving every key, each text marked with Tag.
QByteArray FullLanguage(const QByteArray &Tag)
{
    // Lines are gathered per section name; std::map keeps the sections in name order and merges
    // every key of one section into one block. For Tag "One" and key "Foo", the line is "Foo=One
    // Foo".
    std::map<QString, QByteArray> sections;
    for (const auto &[section, key] : LanguageKeys())
        sections[section] += key.toUtf8() + "=" + Tag + " " + key.toUtf8() + "\n";
    // Inspector captions go into the "inspector" section under their key prefixed with "KXI", with
    // the English caption after the tag.
    for (const designer::TKXInspectorCaption &c : designer::InspectorCaptions())
        sections[QStringLiteral("inspector")] += "KXI" + c.Key.toUtf8() + "=" + Tag + " " + c.English.toUtf8() + "\n";
    // The [language] header with name=Tag comes first, then each section in map order.
    QByteArray text = "[language]\nname=" + Tag + "\n";
    for (const auto &[section, lines] : sections)
        text += "[" + section.toUtf8() + "]\n" + lines;
    return text;
}

struct TLanguageBench {
    QTemporaryDir Dir;
    QString Folder;
    QMainWindow Root;
    designer::TKXLab Lab;
    designer::TKXInspector Inspector;

    TLanguageBench()
    {
        Folder = Dir.filePath(QStringLiteral("Languages")) + QLatin1Char('/');
        QDir().mkpath(Folder);
        WriteFile(Folder + QStringLiteral("one.ini"), FullLanguage("One"));
        WriteFile(Folder + QStringLiteral("two.ini"), FullLanguage("Two"));
        // These 18 files, with one.ini and two.ini, make the 20 that BM_ListLanguageFiles expects.
        for (int i = 0; i < 18; ++i)
            WriteFile(Folder + QStringLiteral("lang%1.ini").arg(i), FullLanguage("L" + QByteArray::number(i)));
        // The options point at the folder before any benchmark chooses a LanguageFile inside it.
        Opcions().PathLanguages = Folder;

        auto *tabs = new QTabWidget(&Root);
        Root.setCentralWidget(tabs);
        QToolBar *bar = Root.addToolBar(QStringLiteral("Commands"));
        // Each target name gets one object: names starting with "RG" become group boxes, the other
        // "R" names (except the five listed) become tab pages, and the rest become toolbar
        // actions. All of them end up owned by Root through tabs or directly.
        for (const QString &name : LanguageTargetNames()) {
            if (name.startsWith(QLatin1String("RG"))) {
                auto *group = new QGroupBox(tabs);
                group->setObjectName(name);
            } else if (name.startsWith(QLatin1String("R")) && name != QLatin1String("RotateLeft") &&
                       name != QLatin1String("RotateRight") && name != QLatin1String("RecoverData") &&
                       name != QLatin1String("RefLines") && name != QLatin1String("RSECopies")) {
                auto *page = new QWidget;
                page->setObjectName(name);
                tabs->addTab(page, name);
            } else {
                auto *action = new QAction(name, &Root);
                action->setObjectName(name);
                bar->addAction(action);
            }
        }
        // Gives Lab a label, so ApplyLanguage works on a lab that holds one.
        Lab.NewLabel();
    }
};

TLanguageBench &Bench()
{
    // The fixture is built once, after RequireBenchApp, and is never deleted, so both benchmarks
    // share the same window and files until the process exits.
    static TLanguageBench *bench = [] {
        RequireBenchApp();
        return new TLanguageBench;
    }();
    return *bench;
}

void BM_ApplyLanguage(benchmark::State &State)
{
    TLanguageBench &b = Bench();
    // Alternating one.ini and two.ini changes every text on each apply.
    bool one = true;
    for (auto _ : State) {
        Opcions().LanguageFile = one ? QStringLiteral("one.ini") : QStringLiteral("two.ini");
        ApplyLanguage({&b.Root, &b.Lab, &b.Inspector});
        one = !one;
    }
    // Checked once after the loop: the last apply must have given the InsertText action a caption.
    if (b.Root.findChild<QAction *>(QStringLiteral("InsertText"))->text().isEmpty())
        State.SkipWithError("no caption was set");
}
BENCHMARK(BM_ApplyLanguage)->Unit(benchmark::kMillisecond);

void BM_ListLanguageFiles(benchmark::State &State)
{
    TLanguageBench &b = Bench();
    for (auto _ : State) {
        // The "*.ini" pattern must match all 20 files written by the fixture.
        const auto files = ListLanguageFiles(b.Folder, QStringLiteral("*.ini"));
        if (files.size() != 20)
            State.SkipWithError("a file was not listed");
        benchmark::DoNotOptimize(files.data());
    }
}
BENCHMARK(BM_ListLanguageFiles)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
