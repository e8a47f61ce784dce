// The element dialogs with a text field open with the keyboard in that field and its text
// selected: what a person types replaces the text, and a Space is a character, not a press
// of OK. Each dialog is opened as the label opens it (ShowElementProp) and shown for real.
#include "EditorFixture.h"
#include "FakeDesignerServices.h"

#include "component/KXLab.h"
#include "dialogs/KXEdName.h"
#include "dialogs/KXEdText.h"
#include "dialogs/KXPropPara.h"
#include "dialogs/KXPropPoly.h"
#include "dialogs/KXSelPrinter.h"
#include "dialogs/KXSelUnits.h"
#include "document/KXProperties.h"
#include "elements/KXMatrixCodes.h"
#include "elements/KXParagraph.h"
#include "elements/KXPolyText.h"
#include "elements/KXText.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace kx;
using namespace kx::designer;

namespace {

// Shows Dialog as a person meets it, types Keys wherever the keyboard focus is, and ends
// it with OK. Answers what the focus held and whether the dialog was still open to end.
struct TTyped {
    QString FocusClass;
    int Result = -1;
};

TTyped TypeIntoShown(QDialog &Dialog, const char *Keys)
{
    TTyped typed;
    Dialog.show();
    QApplication::setActiveWindow(&Dialog);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&Dialog));
    QWidget *focus = QApplication::focusWidget();
    typed.FocusClass = focus ? QString::fromLatin1(focus->metaObject()->className()) : QStringLiteral("none");
    if (focus)
        QTest::keyClicks(focus, QString::fromLatin1(Keys));
    if (!Dialog.isVisible())
        return typed; // a key ended the dialog
    for (QPushButton *b : Dialog.findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("OK"))
            QTest::mouseClick(b, Qt::LeftButton);
    typed.Result = Dialog.isVisible() ? -1 : Dialog.result();
    return typed;
}

struct DialogFocus : ::testing::Test {
    DialogFocus()
    {
        zt::RequireWidgetApp();
        RegisterTextDialog();
        RegisterParagraphDialog();
        RegisterPolyTextDialog();
        lab.NewLabel();
        TKxEdText::OnShowModal = [this](TKxEdText &D) { return Run(D); };
        TPropPara::OnShowModal = [this](TPropPara &D) { return Run(D); };
        TPropPoly::OnShowModal = [this](TPropPoly &D) { return Run(D); };
    }
    ~DialogFocus() override
    {
        TKxEdText::OnShowModal = [](TKxEdText &D) { return D.exec(); };
        TPropPara::OnShowModal = [](TPropPara &D) { return D.exec(); };
        TPropPoly::OnShowModal = [](TPropPoly &D) { return D.exec(); };
    }
    int Run(QDialog &D)
    {
        typed = TypeIntoShown(D, "New text");
        return typed.Result == -1 ? QDialog::Rejected : typed.Result;
    }

    TKXLab lab;
    zt::FakeDesignerServices ed{lab};
    TTyped typed;
};

TEST_F(DialogFocus, TypingReplacesTheFieldsTextInEveryElementDialogWithATextField)
{
    struct Case {
        const char *Name;
        std::function<TKXElement *(TKXLab &)> Make;
        std::function<QString(TKXElement &)> Text;
    };
    auto published = [](const char *Prop) {
        return [Prop](TKXElement &E) { return GetPublishedProp(E, QString::fromLatin1(Prop)).toString(); };
    };
    const Case cases[] = {
        {"text",
         [](TKXLab &L) -> TKXElement * {
             auto *t = L.NewElement<TKXText>();
             t->SetText(QStringLiteral("Old"));
             return t;
         },
         published("Text")},
        {"paragraph",
         [](TKXLab &L) -> TKXElement * {
             auto *p = L.NewElement<TKXParagraph>();
             p->SetP2(4000, 2000);
             SetPublishedProp(*p, QStringLiteral("Text"), QStringLiteral("Old"));
             return p;
         },
         published("Text")},
        {"QR code",
         [](TKXLab &L) -> TKXElement * {
             auto *q = L.NewElement<TKXQRCode>();
             q->SetCode(QStringLiteral("Old"));
             return q;
         },
         published("Code")},
        {"compound text",
         [](TKXLab &L) -> TKXElement * {
             auto *p = L.NewElement<TKXPolyText>();
             p->AddDataElement(false, QString(), QString(), QStringLiteral("Old"));
             return p;
         },
         [](TKXElement &E) { return static_cast<TKXPolyText &>(E).GetElement(0)->Text(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        lab.NewLabel();
        TKXElement *e = c.Make(lab);
        lab.SetSelected(e);
        typed = {};
        lab.ShowElementProp();
        EXPECT_NE(typed.FocusClass.toStdString(), "QPushButton") << "the focus is on a button";
        EXPECT_EQ(typed.Result, QDialog::Accepted) << "a key ended the dialog; the focus was in " << typed.FocusClass.toStdString();
        EXPECT_EQ(c.Text(*e).toStdString(), "New text");
    }
}

// The name prompt opens with the keyboard in its field, the proposed name selected: the
// typed name replaces it and Return accepts it. Shown twice, as a window that asks again.
TEST(OptionDialogFocus, TheNamePromptTakesWhatIsTypedAndReturn)
{
    zt::RequireWidgetApp();
    TFEdName dlg;
    for (const char *typed : {"Products", "Stock 2"}) {
        SCOPED_TRACE(typed);
        dlg.Iniciar(1, QStringLiteral("NEWTABLE"));
        dlg.show();
        QApplication::setActiveWindow(&dlg);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
        QWidget *focus = QApplication::focusWidget();
        ASSERT_EQ(focus, dlg.EdName);
        QTest::keyClicks(focus, QString::fromLatin1(typed));
        QTest::keyClick(focus, Qt::Key_Return);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(dlg.NName(), QString::fromLatin1(typed));
    }
}

// The other small dialogs that ask for one value open with the keyboard in their field,
// never on a button.
TEST(OptionDialogFocus, TheOtherOneValueDialogsOpenInTheirField)
{
    zt::RequireWidgetApp();
    TFSelUnits units;
    units.Iniciar(TKXUnits::unMM);
    TFSelPrinter printer(QStringList{QStringLiteral("Office"), QStringLiteral("Labels")}, QStringLiteral("Labels"), -1);
    const struct {
        const char *Name;
        QDialog *Dialog;
        QWidget *Field;
    } cases[] = {{"units", &units, units.CBoxFilters}, {"printer", &printer, printer.CBSPrinters}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        c.Dialog->show();
        QApplication::setActiveWindow(c.Dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(c.Dialog));
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_TRUE(focus == c.Field || c.Field->isAncestorOf(focus))
            << "the focus is on " << focus->metaObject()->className();
        c.Dialog->reject();
    }
}

} // namespace
