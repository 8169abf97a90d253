#pragma once

#include "plugins/profileviewer/ProfileViewer.h"

#include "messagebox/ui/QtMessageService.h"

#include <QDialog>

#include <array>
#include <functional>
#include <string>

class CHexEntryField;
class CProfilePanel;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The modeless window "Halvora Equipment Profile View": the controls of the profile viewer
// and its drawing panel. Every user action and every telegram posted to it (a
// CPluginTelegramEvent) goes to the CProfileViewer it owns; afterwards the controls show
// the viewer's state again. Closing only hides the window; Enter does not close it.
//
// `deviceOpen` tells whether the host's link has an open device; `fallbackFolder` is where
// the shipped profile file is found when the current folder has none.
//
// Thread affinity: the user-interface thread. Owns its controls, the viewer and the
// telegram copies posted to it.
class CProfileViewDlg : public QDialog {
public:
    CProfileViewDlg(std::function<bool()> deviceOpen, std::string fallbackFolder);

    const CProfileViewer& Viewer() const { return m_viewer; }
    CProfilePanel& Panel() const { return *m_panel; }

    // Controls by their window ids, for tests and the screenshot tool.
    QWidget* Control(int id) const;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    // Shows the viewer's state in the controls; `redraw` repaints the panel too.
    void Refresh(bool redraw = true);
    void FillCombo(QComboBox& combo, CProfileViewer::EList list);

    CQtMessageService m_messages;
    CProfileViewer m_viewer;
    CHexEntryField* m_chipId = nullptr;
    QPushButton* m_teachIn = nullptr;
    QPushButton* m_reload = nullptr;
    QPushButton* m_setProfile = nullptr;
    std::array<QComboBox*, 3> m_lists{};
    std::array<QLineEdit*, 3> m_learnt{};
    QLineEdit* m_fileName = nullptr;
    QRadioButton* m_manual = nullptr;
    QRadioButton* m_teachInMode = nullptr;
    CProfilePanel* m_panel = nullptr;
    bool m_refreshing = false;
};
