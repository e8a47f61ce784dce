// The data windows in every language the program ships: each language file applied as the
// program applies it, each window built over a database with a table of every field kind,
// a linked table and a filter, and every caption of a button measured with the button's own
// font metrics against the room the button gives its text. The cut ones are listed by
// language, window and button. Also the captions that named the wrong thing: the filter
// editor's button adds a condition, and the wizard's first separator is the comma.
#include "EditorFixture.h"
#include "ScriptedPrompts.h"
#include "SqlitePeer.h"

#include "component/KXLab.h"
#include "core/KXFormat.h"
#include "data/KXDataModule.h"
#include "settings/KXLanguage.h"
#include "settings/KXMessages.h"
#include "settings/KXOpcions.h"
#include "windows/datadef/KXAddData.h"
#include "windows/datadef/KXAddField.h"
#include "windows/datadef/KXEdFiltro.h"
#include "windows/datadef/KXSelFiltro.h"
#include "windows/dataentry/KXFillData.h"
#include "windows/extfile/KXWizardExtFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace kx;

namespace {

// The width a button gives its caption: its contents less the icon for push buttons, check
// boxes and radio buttons (the style's own rectangles), its inside less the frame for tool
// buttons.
int TextRoom(QAbstractButton &B)
{
    QStyle *style = B.style();
    QStyleOptionButton opt;
    opt.initFrom(&B);
    opt.text = B.text();
    opt.icon = B.icon();
    opt.iconSize = B.iconSize();
    const int icon = B.icon().isNull() ? 0 : B.iconSize().width() + 4;
    if (qobject_cast<QCheckBox *>(&B))
        return style->subElementRect(QStyle::SE_CheckBoxContents, &opt, &B).width() - icon;
    if (qobject_cast<QRadioButton *>(&B))
        return style->subElementRect(QStyle::SE_RadioButtonContents, &opt, &B).width() - icon;
    if (auto *tool = qobject_cast<QToolButton *>(&B)) {
        const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &B);
        const bool beside = tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon;
        return B.width() - 2 * frame - (beside ? icon : 0);
    }
    return style->subElementRect(QStyle::SE_PushButtonContents, &opt, &B).width() - icon;
}

// "Window/Button: caption (needs n, has m)" for every button of Window whose caption is
// wider than its room.
QStringList CutCaptions(const QString &Window, QWidget &W)
{
    QStringList cut;
    for (QAbstractButton *b : W.findChildren<QAbstractButton *>()) {
        if (!b->isVisibleTo(&W))
            continue;
        QString text = b->text();
        text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&'));
        text.replace(QChar(1), QLatin1Char('&'));
        if (text.isEmpty())
            continue;
        const int need = b->fontMetrics().horizontalAdvance(text);
        const int room = TextRoom(*b);
        if (need > room)
            cut << QStringLiteral("%1/%2: %3 (needs %4, has %5)").arg(Window, b->objectName(), text).arg(need).arg(room);
    }
    return cut;
}

// A database with a table of every field kind, a table linked to it and a filter; the
// language set back to English afterwards.
class DataWindowCaptions : public ::testing::Test {
protected:
    DataWindowCaptions()
    {
        zt::RequireWidgetApp();
        SetDefaultFormatSettings(TKXFormatSettings());
        EXPECT_TRUE(dir.isValid());
        file = dir.filePath("zantor_data.db");
        dm = std::make_unique<TDM>(file);
        EXPECT_TRUE(dm->ConectaDatosSqlite());
        table = dm->CreateTableSqlite("Stock");
        const char *names[] = {"Name", "Qty", "Arrived", "Note", "Price", "Picture", "Cost", "Sold"};
        for (int kind = 0; kind < 8; ++kind)
            fields.push_back(dm->AddFieldSqlite(table, names[kind], kind, kind == 0 ? 20 : kind == 4 ? 2 : 0));
        linked = dm->CreateTableSqlite("Lines", table);
        dm->AddFieldSqlite(linked, "Line", 0, 20);
        filter = dm->AddFilterSqlite(table, "F");
        zt::SqlitePeer(file, QString())
            .Exec(QStringLiteral("INSERT INTO DEF_FILTROS_LIN(ID_FILTRO, ID_FIELD, ORDEN, TIPO, OPERADOR, VALOR)"
                                 " VALUES (%1, %2, 0, 0, 1, '5'), (%1, %3, 0, 1, 0, 'a')")
                      .arg(filter)
                      .arg(fields[1])
                      .arg(fields[0]));
        lab.NewLabel();
    }
    ~DataWindowCaptions() override
    {
        Opcions() = saved;
        ApplyLanguage({});
    }

    // Applies the shipped language file Name (an empty name: the built-in English).
    static void Use(const QString &Name)
    {
        Opcions().PathLanguages = QStringLiteral(ZANTOR_LANGUAGES "/");
        Opcions().LanguageFile = Name;
        ApplyLanguage({});
    }

    // Builds each data window as its command does, shows it and answers its cut captions.
    QStringList CutInEveryWindow()
    {
        QStringList cut;
        auto check = [&](const QString &Name, QWidget &W) {
            W.show();
            QApplication::processEvents();
            cut << CutCaptions(Name, W);
            W.close();
        };
        {
            TFAddData w(*dm);
            check(QStringLiteral("FAddData"), w);
        }
        {
            TFAddField w;
            check(QStringLiteral("FAddField"), w);
        }
        {
            TFEdFiltro w(*dm);
            w.Iniciar(table, filter, QStringLiteral("F"));
            check(QStringLiteral("FEdFiltro"), w);
        }
        {
            TFSelFiltro w(*dm);
            w.Iniciar(table, filter);
            check(QStringLiteral("FSelFiltro"), w);
        }
        {
            TFFillData w(*dm, nullptr);
            check(QStringLiteral("FFillData"), w);
        }
        {
            TFWizardExtFile w(lab);
            check(QStringLiteral("FWizardExtFile"), w);
        }
        return cut;
    }

    TOpcions saved = Opcions();
    zt::TKXScriptedPrompts prompts;
    QTemporaryDir dir;
    QString file;
    std::unique_ptr<TDM> dm;
    int32_t table = 0, linked = 0, filter = 0;
    std::vector<int32_t> fields;
    designer::TKXLab lab;
};

TEST_F(DataWindowCaptions, EveryCaptionFitsItsButtonInEveryShippedLanguage)
{
    const QStringList languages =
        QDir(QStringLiteral(ZANTOR_LANGUAGES)).entryList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name);
    ASSERT_GE(languages.size(), 2);
    for (const QString &language : languages) {
        SCOPED_TRACE(language.toStdString());
        Use(language);
        ASSERT_FALSE(Msgs().KXTfoaddtable.isEmpty());
        const QStringList cut = CutInEveryWindow();
        EXPECT_TRUE(cut.isEmpty()) << qPrintable(language) << ": " << cut.size() << " cut captions:\n  "
                                   << qPrintable(cut.join(QStringLiteral("\n  ")));
    }
}

// The filter editor's button adds one more condition to the filter, not another filter; the
// wizard's first field separator is the comma.
TEST_F(DataWindowCaptions, TheFilterEditorAddsConditionsAndTheWizardSaysComma)
{
    const struct {
        const char *Language, *AddCondition, *DefineAddFilter, *Comma;
    } cases[] = {
        {"zantor-en.ini", "ADD CONDITION", "ADD FILTER", "by comma"},
        {"zantor-es.ini", "A\u00D1ADIR CONDICI\u00D3N", "A\u00D1ADIR FILTRO", "por coma"},
        {"", "ADD CONDITION", "ADD FILTER", "by comma"}, // no file: the built-in English
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Language);
        Use(QString::fromLatin1(c.Language));
        TFEdFiltro editor(*dm);
        editor.Iniciar(table, filter, QStringLiteral("F"));
        EXPECT_EQ(editor.ButAddFiltro->text(), QString::fromUtf8(c.AddCondition));
        TFAddData define(*dm);
        EXPECT_EQ(define.ButAddFiltro->text(), QString::fromUtf8(c.DefineAddFilter));
        TFWizardExtFile wizard(lab);
        EXPECT_EQ(wizard.CbSeparaCampos->itemText(0), QString::fromUtf8(c.Comma));
    }
}

} // namespace
