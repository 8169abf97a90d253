#pragma once

#include "sending/SendMenuRule.h"

#include "linkwell/Types.h"

#include <QObject>

#include <array>

class CDlgSendTCT;
class CDlgSend_TelTypes;
class CMessageService;
class CReceivingDlg;
class DlgSend_Kbx62;
class DlgSend_SNV71_4BS;
class DlgSend_SNV85_1BS;
class DlgSend_TCTFree;
class DlgSend_WHG40;
class ModulCom;
class QWidget;

// The seven sending dialogs of the "&Send telegram" menu, made once when the main window is
// set up and reused, and the menu's rules:
//
//   600 "KBX 6x (RPS telegram)"  DlgSend_Kbx62        601 "SNV 7x (4BS telegram)" DlgSend_SNV71_4BS
//   602 "SNV 85 (1BS telegram)"  DlgSend_SNV85_1BS    603 "WHG40 (RPS telegram)"   DlgSend_WHG40
//   605 "TCT free"               DlgSend_TCTFree      606 "TCT for XTR32"          CDlgSendTCT
//   607 "TRT free"               CDlgSend_TelTypes
//
// The main window calls OpenCommand from the menu handler and IsCommandEnabled when it
// updates the menu (OpenChanged tells it when a dialog opened or closed).
//
// Ownership: the dialogs are children of `parent`. The link, the message service and the
// saved TCT list (CSettingsStore::m_TCTFree) must outlive this object.
// Thread affinity: the user-interface thread.
class CSendDialogs : public QObject {
    Q_OBJECT

public:
    CSendDialogs(ModulCom& link, CMessageService& messages, CStringArray& savedTctEntries,
                 QWidget* parent);
    ~CSendDialogs() override;

    // Opens (or raises) the dialog of menu command 600 to 607; false for another number.
    bool OpenCommand(int command);
    void Open(sending::ESendDialog dialog);
    bool IsOpen(sending::ESendDialog dialog) const;
    // The menu command is offered: connected, a module type that can transmit, and its
    // dialog not open. False for a number that is no send command.
    bool IsCommandEnabled(int command, bool connected, bool moduleCanTransmit) const;
    // Closes every open dialog (unsaved changes in the TCT editor are asked about).
    void CloseAll();

    CReceivingDlg* Dialog(sending::ESendDialog dialog) const;
    DlgSend_Kbx62* Pushbutton() const { return m_pushbutton; }
    DlgSend_SNV71_4BS* AnalogSensor() const { return m_analog; }
    DlgSend_SNV85_1BS* ContactSensor() const { return m_contact; }
    DlgSend_WHG40* WindowHandle() const { return m_handle; }
    DlgSend_TCTFree* TctFree() const { return m_tctFree; }
    CDlgSendTCT* TctCommand() const { return m_tct; }
    CDlgSend_TelTypes* TrtFree() const { return m_trtFree; }

signals:
    // A dialog opened or closed: the menu's enabled states may have changed.
    void OpenChanged();

private:
    DlgSend_Kbx62* m_pushbutton;
    DlgSend_SNV71_4BS* m_analog;
    DlgSend_SNV85_1BS* m_contact;
    DlgSend_WHG40* m_handle;
    DlgSend_TCTFree* m_tctFree;
    CDlgSendTCT* m_tct;
    CDlgSend_TelTypes* m_trtFree;
};
