// program.ini on the path a start and a close take: the file read, the settings read from it,
// and the settings written back into it, for a file of 100,000 sections of another program
// (1.3 MB). Reading an ini file is linear in its size: the whole round within 200 ms.
#include "core/KXIniFile.h"
#include "settings/KXOpcions.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

using namespace kx;

namespace {

constexpr int Sections = 100000;

// Sections of one key each, then the program's own section.
std::string BigIni()
{
    std::string text;
    for (int i = 0; i < Sections; ++i)
        text += "[s" + std::to_string(i) + "]\nk=v\n";
    text += "[options]\nlanguage=zantor-en.ini\nfontindex=3\n[MRU]\n0=/labels/a.eti\n";
    return text;
}

struct TIniBench {
    QTemporaryDir Dir;
    QString File;
    std::string Text = BigIni();
    TIniBench()
    {
        File = Dir.filePath(QStringLiteral("program.ini"));
        QFile f(File);
        if (!f.open(QIODevice::WriteOnly) || f.write(Text.data(), qint64(Text.size())) != qint64(Text.size()))
            std::abort();
    }
};

void BM_ReadProgramIni(benchmark::State &State)
{
    TIniBench b;
    for (auto _ : State) {
        TKXIniFile ini;
        ini.Load(QFile::encodeName(b.File).toStdString());
        TOpcions o;
        TKXWindowSettings w;
        ReadProgramIni(ini, {}, o, w);
        if (o.FontIndex != 3)
            State.SkipWithError("the settings were not read");
        benchmark::DoNotOptimize(w);
    }
    State.counters["bytes"] = double(b.Text.size());
}
BENCHMARK(BM_ReadProgramIni)->Unit(benchmark::kMillisecond);

void BM_SaveProgramIni(benchmark::State &State)
{
    TIniBench b;
    TOpcions o;
    TKXWindowSettings w;
    w.MRU = QStringList(MRUCount, QString());
    int n = 0;
    for (auto _ : State) {
        o.FontIndex = ++n; // a change each time: the file is written
        w.MRU[0] = QStringLiteral("/labels/%1.eti").arg(n);
        SaveProgramIni(b.File, o, w);
    }
}
BENCHMARK(BM_SaveProgramIni)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
