// The inspector's in-place editors: one of them covers the value cell of the active row
// while it is open, a child of the inspector's viewport (so it is clipped and moved with
// the grid).
//
//   TKXInplaceEdit   a one-line edit (texts, whole numbers typed as text)
//   TKXInplaceWEdit  the Unicode line edit without its border (text rows of a label that
//                    uses the Unicode editor); its changes go through ChangeText
//   TKXInplaceList   a list (enumerations, angles, fonts, field names)
//   TKXInplaceFloat  the number field (lengths, ratios, factors, row and column counts)
//
// The inspector connects their changes; the classes themselves only keep their inspector
// and route the keys it handles (Tab back to the inspector).
#pragma once

#include "controls/KXSpinEditFloat.h"
#include "controls/KXWideEdit.h"

#include <QComboBox>
#include <QLineEdit>

#include <functional>

class QKeyEvent;

namespace kx::designer {

class TKXCustomInspector;

// A key the inspector wants before the editor sees it; answers true when it took the key.
using TKXEditorKeyDown = std::function<bool(QKeyEvent *Key)>;

class TKXInplaceEdit : public QLineEdit {
public:
    explicit TKXInplaceEdit(TKXCustomInspector &Inspector);
    TKXCustomInspector &Inspector() const { return FInspector; }
    TKXEditorKeyDown OnKeyDown;

protected:
    bool event(QEvent *Event) override;

private:
    TKXCustomInspector &FInspector;
};

class TKXInplaceWEdit : public TKXWideEdit {
public:
    explicit TKXInplaceWEdit(TKXCustomInspector &Inspector);
    TKXCustomInspector &Inspector() const { return FInspector; }
    TKXEditorKeyDown OnKeyDown;

protected:
    bool event(QEvent *Event) override;
    // Home, End and Delete edit as in any line edit here (the dialogs' wide edit leaves
    // them out).
    void keyPressEvent(QKeyEvent *Event) override;

private:
    TKXCustomInspector &FInspector;
};

class TKXInplaceList : public QComboBox {
public:
    explicit TKXInplaceList(TKXCustomInspector &Inspector);
    TKXCustomInspector &Inspector() const { return FInspector; }

private:
    TKXCustomInspector &FInspector;
};

class TKXInplaceFloat : public TKxSpinEditFloat {
public:
    explicit TKXInplaceFloat(TKXCustomInspector &Inspector);
    TKXCustomInspector &Inspector() const { return FInspector; }
    TKXEditorKeyDown OnKeyDown;

protected:
    bool event(QEvent *Event) override;

private:
    TKXCustomInspector &FInspector;
};

} // namespace kx::designer
