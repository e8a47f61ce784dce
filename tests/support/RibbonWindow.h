// A window of the test's own with the ribbon and its commands on a real label: the design
// editor in the middle with the right-hand column beside it, the inspector at the left, the
// status bar below, all wired as the program's window wires them. Shown offscreen.
#pragma once

#include "component/KXLab.h"
#include "editor/KXEditor.h"
#include "inspector/KXInspectorComponent.h"
#include "ribbon/KXActionList.h"
#include "ribbon/KXMainCommands.h"
#include "ribbon/KXRibbon.h"
#include "ribbon/KXStatusBar.h"

#include <QMainWindow>

#include <memory>

namespace zt {

struct RibbonWindow {
    // Dm may be null (no database). Start runs the window's start-up steps.
    explicit RibbonWindow(kx::TDM *Dm = nullptr, bool Start = true);
    ~RibbonWindow();

    QAction *A(const char *Name) const { return Actions->Action(QString::fromLatin1(Name)); }
    // Makes the elements the editor's selection, in that order.
    void Select(std::initializer_list<kx::TKXElement *> Elements);

    std::unique_ptr<kx::designer::TKXLab> Lab; // outlives the window's editor
    std::unique_ptr<QMainWindow> Window;
    kx::designer::TKXEditor *Editor = nullptr;
    kx::designer::TKXInspector *Inspector = nullptr;
    kx::TKXActionList *Actions = nullptr;
    kx::TKXRibbon *Ribbon = nullptr;
    kx::TKXStatusBar *StatBar = nullptr;
    std::unique_ptr<kx::TKXMainCommands> Commands;
};

} // namespace zt
