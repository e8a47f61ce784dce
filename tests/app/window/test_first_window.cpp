// The first window of a new user, on a screen of 1920 x 1080 pixels (the offscreen platform
// configured with that screen before the application starts): the whole Insert page of the
// ribbon shows without a sideways scroll bar, and the width is what the close stores.
#include "EditorFixture.h"
#include "ScriptedPrompts.h"

#include "core/KXIniFile.h"
#include "data/KXDataModule.h"
#include "ribbon/KXRibbon.h"
#include "window/KXMainWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace kx;

namespace {

QTemporaryDir &Scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// Before any test: the process's one application, on a wide screen.
struct WideScreen : ::testing::Environment {
    void SetUp() override
    {
        const QString config = Scratch().filePath(QStringLiteral("screens.json"));
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"screens": [{"name": "wide", "x": 0, "y": 0, "width": 1920, "height": 1080,
                    "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        f.close();
        setenv("QT_QPA_PLATFORM", qPrintable(QStringLiteral("offscreen:configfile=") + config), 1);
        zt::RequireWidgetApp();
    }
};
const auto *const Wide = ::testing::AddGlobalTestEnvironment(new WideScreen);

TEST(FirstWindow, ShowsTheWholeInsertPageWhereTheScreenAllows)
{
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().width(), 1920);
    const QString tmp = Scratch().path();
    setenv("HOME", qPrintable(tmp + QStringLiteral("/home")), 1);
    setenv("XDG_DATA_HOME", qPrintable(tmp + QStringLiteral("/xdg-data")), 1);
    setenv("XDG_CONFIG_HOME", qPrintable(tmp + QStringLiteral("/xdg-config")), 1);
    unsetenv("ZANTOR_DATA");
    QDir().mkpath(tmp + QStringLiteral("/home"));
    QDir().mkpath(tmp + QStringLiteral("/program/Languages"));
    zt::TKXScriptedPrompts prompts;

    int width = 0;
    {
        TDM dm;
        TFMain w(&dm, TKXStartOptions{{}, tmp + QStringLiteral("/program")});
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        auto *insert = qobject_cast<QScrollArea *>(w.Ribbon().Page(QStringLiteral("RInsert")));
        ASSERT_NE(insert, nullptr);
        w.Ribbon().Pages()->setCurrentWidget(insert);
        QApplication::processEvents();
        EXPECT_FALSE(insert->horizontalScrollBar()->isVisible()) << "the window is " << w.width() << " wide";
        EXPECT_GE(insert->viewport()->width(), insert->widget()->minimumSizeHint().width());
        EXPECT_LE(w.frameGeometry().width(), 1920);
        EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(w.frameGeometry()));
        width = w.width();
        EXPECT_TRUE(w.close());
    }
    TKXIniFile ini;
    ini.Load(QFile::encodeName(tmp + QStringLiteral("/xdg-data/zantor/Data/program.ini")).toStdString());
    EXPECT_EQ(ini.ReadInteger("options", "FormWidth", 0), width);
    prompts.ExpectMessages(0);
}

} // namespace
