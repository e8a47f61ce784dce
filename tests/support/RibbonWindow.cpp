/*
 * Builds a main window around a new label the way the program wires its own: the ribbon as menu
 * widget, the editor and the ribbon's right column side by side, the status bar below, the
 * inspector docked at the left, and all of them handed to the main commands as targets. The
 * destructor takes the commands down first and detaches the inspector before the window and its
 * child widgets go; the label, declared first, is destroyed last.
 */
#include "RibbonWindow.h"

#include "EditorFixture.h"

#include <QDockWidget>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zt {

RibbonWindow::RibbonWindow(kx::TDM *Dm, bool Start)
{
    RequireWidgetApp();
    Lab = std::make_unique<kx::designer::TKXLab>();
    Lab->NewLabel();
    Window = std::make_unique<QMainWindow>();
    Actions = new kx::TKXActionList(Window.get());
    Ribbon = new kx::TKXRibbon(*Actions, Window.get());
    Window->setMenuWidget(Ribbon);

    auto *centre = new QWidget(Window.get());
    auto *column = new QVBoxLayout(centre);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *row = new QHBoxLayout;
    Editor = new kx::designer::TKXEditor(centre);
    // A fixed 96 dpi keeps pixel sizes the same whatever screen the test runs on.
    Editor->SetScreenDpi(96, 96);
    row->addWidget(Editor, 1);
    row->addWidget(Ribbon->RightColumn());
    Ribbon->RightColumn()->show();
    column->addLayout(row, 1);
    StatBar = new kx::TKXStatusBar(centre);
    column->addWidget(StatBar);
    Window->setCentralWidget(centre);

    auto *dock = new QDockWidget(QStringLiteral("Properties"), Window.get());
    Inspector = new kx::designer::TKXInspector(dock);
    dock->setWidget(Inspector);
    Window->addDockWidget(Qt::LeftDockWidgetArea, dock);
    Editor->SetZantor(Lab.get());
    Editor->SetInspector(Inspector);

    kx::TKXCommandTargets targets;
    targets.Editor = Editor;
    targets.Inspector = Inspector;
    targets.Label = Lab.get();
    targets.DataModule = Dm;
    targets.Window = Window.get();
    Commands = std::make_unique<kx::TKXMainCommands>(*Ribbon, *StatBar, targets);
    Window->resize(1280, 800);
    Window->show();
    if (Start)
        Commands->Start();
}

RibbonWindow::~RibbonWindow()
{
    // The commands hold pointers to the editor, inspector and window, so they go first, and the
    // editor's inspector link is cut before the window deletes the inspector.
    Commands.reset();
    Editor->SetInspector(nullptr);
    Window.reset();
}

void RibbonWindow::Select(std::initializer_list<kx::TKXElement *> Elements)
{
    Editor->ClearSelection();
    bool first = true;
    for (kx::TKXElement *e : Elements) {
        // The first element replaces the selection and later ones are added, so the selection
        // order matches the list's.
        if (first)
            Editor->SetSelect(e);
        else
            Editor->AddToSelection(e);
        first = false;
    }
    // Drawn, so the elements have their frames for the mouse's hit tests.
    Editor->FPaintEle = true;
    Editor->FPaintSel = true;
    Editor->UpdateEditor(false);
}

} // namespace zt
