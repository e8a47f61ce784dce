// The label properties dialog's tests share this: a label component with the real design
// editor, scripted prompts, typing into fields as a person does, the label file's bytes, and
// SQLite tables made on disk.
#pragma once

#include "EditorFixture.h"
#include "ScriptedPrompts.h"

#include "component/KXLab.h"
#include "controls/KXSpinEditFloat.h"
#include "data/KXSqliteDataset.h"
#include "dialogs/KXPropLab.h"
#include "editor/KXEditor.h"

#include <QAbstractButton>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

// Test failures show texts as text.
inline void PrintTo(const QString &Text, std::ostream *Out) { *Out << '"' << Text.toStdString() << '"'; }

namespace zt {

// Replaces a field's text by typing, as a person does.
inline void Type(QLineEdit *Edit, const QString &Text)
{
    Edit->setFocus();
    Edit->selectAll();
    QTest::keyClick(Edit, Qt::Key_Backspace);
    QTest::keyClicks(Edit, Text);
}

// Clicks a check box or radio button on its indicator, where a person clicks it.
inline void Click(QAbstractButton *Button, Qt::MouseButton With = Qt::LeftButton)
{
    QTest::mouseClick(Button, With, {}, QPoint(6, Button->height() / 2));
}

class PropLabTest : public ::testing::Test {
protected:
    PropLabTest()
    {
        RequireWidgetApp();
        lab.NewLabel();
        lab.Measure()->SetLabelSizeMM(60, 35);
        // The sheet picture's printable area: a printer with 5 mm offsets and a 200 x 287 mm
        // page, so no test depends on the printers of the machine.
        lab.PrintInfo()->SetMetricsSource([](const kx::TKXPrintInfo &) {
            kx::TKXPrinterMetrics m;
            m.DpiX = m.DpiY = 254; // 1 pixel = 0.1 mm
            m.OffsetXPx = m.OffsetYPx = 50;
            m.PageWidthPx = 2000;
            m.PageHeightPx = 2870;
            return m;
        });
        editor = std::make_unique<kx::designer::TKXEditor>();
        editor->resize(600, 400);
        editor->show();
        editor->SetZantor(&lab);
        lab.SetModified(false);
    }
    ~PropLabTest() override { editor.reset(); }

    // The label file's bytes as saved now.
    QByteArray Saved()
    {
        const QString file = dir.filePath(QStringLiteral("saved%1.eti").arg(++saves));
        lab.SaveToFile(file);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    // Runs Sql on the database file of this test.
    void Exec(const QString &Sql)
    {
        sqlite3 *h = nullptr;
        ASSERT_EQ(sqlite3_open(database.toUtf8().constData(), &h), SQLITE_OK);
        char *err = nullptr;
        EXPECT_EQ(sqlite3_exec(h, Sql.toUtf8().constData(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
        sqlite3_free(err);
        sqlite3_close(h);
    }

    // A table of the database as a dataset of the label's data module, opened, with a
    // catalogue entry captioned Caption (no field list: the grid shows the table's fields).
    kx::TKXSqliteDataSet *AddTable(const QString &Table, const QString &Caption)
    {
        auto *ds = new kx::TKXSqliteDataSet(Table, &module);
        ds->SetDatabaseName(database);
        ds->SetTableName(Table);
        ds->Open();
        kx::TKXDatasetItem &item = lab.Datasets().Add();
        item.SetName(Table);
        item.SetBaseName(Table);
        item.Caption = Caption;
        lab.SetDataMod(&module);
        return ds;
    }

    QTemporaryDir dir;
    QString database = dir.filePath(QStringLiteral("data.db"));
    QObject module; // the data module: datasets are its children
    kx::designer::TKXLab lab;
    std::unique_ptr<kx::designer::TKXEditor> editor;
    TKXScriptedPrompts prompts;
    int saves = 0;
};

} // namespace zt
