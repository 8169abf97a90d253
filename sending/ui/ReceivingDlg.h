#pragma once

#include "sending/ReceivingState.h"
#include "sending/ui/DialogTimers.h"

#include "modulcom/ReceivingWindow.h"

#include "linkwell/BasicTelegram.h"

#include <QDialog>

#include <memory>

class CMessageService;
class ModulCom;

// The common base of the seven sending dialogs: a modeless dialog that is registered with
// ModulCom while it is open, keeps the last telegram posted to it and the module's base ID,
// reads the base ID on request ("ID range") and closes itself cleanly.
//
// Lifetime: the object is made once (by the main window) and reused; Open() shows its
// window and registers it, closing ("&Close", Escape, the window's close button) unregisters
// it and hides the window. Enter does nothing. A running loop stops when the window closes.
//
// Messages: ModulCom posts UM_COMMAND_ANSWER and UM_TELEGRAM_RECEIVED with a heap copy of
// the telegram; PostMessage queues them as Qt events for this dialog, which owns and
// deletes the copies. Messages arriving while the window is closed are dropped.
//
// Thread affinity: the user-interface thread (PostMessage from any thread).
class CReceivingDlg : public QDialog, public CReceivingWindow {
    Q_OBJECT

public:
    // `resourceId` names the dialog (473, 26, ...). The message service must outlive the
    // dialog; the link must outlive its open window (a dialog destroyed after the module
    // object was deleted does not touch it).
    CReceivingDlg(int resourceId, ModulCom& link, CMessageService& messages,
                  QWidget* parent = nullptr);
    ~CReceivingDlg() override;

    int ResourceId() const { return m_resourceId; }

    // Shows the window and registers it with ModulCom; an open window is only raised.
    void Open();
    // Closes the window as "&Close" does. False when the dialog stays open (the user said
    // No to a question).
    bool CloseDialog();
    bool IsOpen() const { return m_open; }

    bool HasWindow() const override { return m_open; }
    void PostMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    const TelegramStructure::BasicTelegram& LastTelegram() const;
    // The module's base ID as last reported; 0 until an answer with ORG 0x98 arrived.
    DWORD BaseId() const;

    // Replaces the window timers (tests fire them by hand). Running timers are dropped.
    void SetTimers(std::unique_ptr<CDialogTimers> timers);
    CDialogTimers& Timers() { return *m_timers; }

    // Enter does nothing (the dialog stays open).
    void accept() override;
    // Escape and "&Close".
    void reject() override;

signals:
    void OpenChanged(bool open);

protected:
    ModulCom& Link() { return m_link; }
    CMessageService& Messages() { return m_messages; }

    // The "ID range" buttons: sends the base-ID read (RD_IDBASE) and logs it. A failure is
    // reported in a message box.
    void RequestBaseId();

    // The dialog's own start, before its window is shown.
    virtual void OnOpening() {}
    // Asked before closing; false keeps the dialog open.
    virtual bool ConfirmClose() { return true; }
    // The window is closing: stop loops and timers.
    virtual void OnClosing() {}
    // After the common handling of a message (LastTelegram() holds the telegram).
    virtual void OnCommandAnswer() {}
    virtual void OnTelegramReceived() {}
    // After either message, when the last telegram is a base-ID answer.
    virtual void OnBaseIdReported(DWORD baseId) { (void)baseId; }
    virtual void OnTimer(UINT id) { (void)id; }

    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    const int m_resourceId;
    ModulCom& m_link;
    CMessageService& m_messages;
    std::unique_ptr<CDialogTimers> m_timers;
    sending::CReceivingState m_state;
    bool m_open = false;
};
