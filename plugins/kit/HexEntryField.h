#pragma once

#include "plugins/kit/HexEntryRules.h"
#include "plugins/kit/pluginkit_export.h"

#include "linkwell/Types.h"

#include <QLineEdit>

class QMenu;

// The numeric edit field of the sending dialogs (and of the plug-ins): a fixed number base,
// hexadecimal or decimal, and a maximum text length. Typing, deleting, cutting and pasting
// go through the rules of sending::CHexEntryRules: only 0-9 and A-F (a-f become upper
// case), an "x" only right after a leading "0", the "0" of a "0x" prefix cannot be removed,
// and nothing longer than the maximum length. Texts set by the program are shown as they
// are (a converted value may be longer than what the user could type).
//
// The context menu offers "&Undo", "&Copy", "Cu&t", "&Delete", "&Paste", "Select &All" and
// "Con&vert", which shows the value in the other base without changing the field's base.
//
// Thread affinity: the user-interface thread.
class PLUGINKIT_EXPORT CHexEntryField : public QLineEdit {
    Q_OBJECT

public:
    CHexEntryField(sending::ENumberBase base, int maxLength, QWidget* parent = nullptr);

    sending::ENumberBase Base() const { return m_base; }
    int MaxLength() const { return m_maxLength; }

    // The value as the base reads the text; 0 when the text does not start with a number.
    DWORD Value() const;
    // Shows `value` as "%x" or "%u".
    void SetValue(DWORD value);

    // The actions of the context menu, for the menu and for tests.
    void Convert();
    bool CanConvert() const;
    void CutChecked();
    void DeleteChecked();
    void PasteChecked();
    // Builds the context menu as it would be shown now; the caller owns it.
    QMenu* CreateMenu();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Applies an edit of the current text through the rules; false when refused.
    bool ApplyEdit(const sending::SHexEdit& edit);
    sending::SHexEdit SelectionEdit(std::string inserted) const;

    const sending::ENumberBase m_base;
    const int m_maxLength;
};
