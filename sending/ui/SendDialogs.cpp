/*
 * Makes the seven send dialogs once, forwards each one's OpenChanged to this object's own signal,
 * and maps menu commands and ESendDialog values to the dialogs. CSendMenuRule turns a command into
 * a dialog and decides whether it is enabled; Dialog is the single switch from the enum to a
 * pointer.
 */
#include "sending/ui/SendDialogs.h"

#include "sending/ui/DlgSendTCT.h"
#include "sending/ui/DlgSend_Kbx62.h"
#include "sending/ui/DlgSend_SNV71_4BS.h"
#include "sending/ui/DlgSend_SNV85_1BS.h"
#include "sending/ui/DlgSend_TCTFree.h"
#include "sending/ui/DlgSend_TelTypes.h"
#include "sending/ui/DlgSend_WHG40.h"

using sending::CSendMenuRule;
using sending::ESendDialog;

CSendDialogs::CSendDialogs(ModulCom& link, CMessageService& messages, CStringArray& savedTctEntries,
                           QWidget* parent)
    : QObject(parent), m_pushbutton(new DlgSend_Kbx62(link, messages, parent)),
      m_analog(new DlgSend_SNV71_4BS(link, messages, parent)),
      m_contact(new DlgSend_SNV85_1BS(link, messages, parent)),
      m_handle(new DlgSend_WHG40(link, messages, parent)),
      m_tctFree(new DlgSend_TCTFree(link, messages, savedTctEntries, parent)),
      m_tct(new CDlgSendTCT(link, messages, parent)),
      m_trtFree(new CDlgSend_TelTypes(link, messages, parent)) {
    // The casts give the braced list a single element type, so it deduces as an initializer_list
    // of CReceivingDlg pointers.
    for (CReceivingDlg* dialog :
         {static_cast<CReceivingDlg*>(m_pushbutton), static_cast<CReceivingDlg*>(m_analog),
          static_cast<CReceivingDlg*>(m_contact), static_cast<CReceivingDlg*>(m_handle),
          static_cast<CReceivingDlg*>(m_tctFree), static_cast<CReceivingDlg*>(m_tct),
          static_cast<CReceivingDlg*>(m_trtFree)})
        connect(dialog, &CReceivingDlg::OpenChanged, this, &CSendDialogs::OpenChanged);
}

// The dialogs are children of the parent window and go with it; when this object goes
// first, they go with it, unregistered.
CSendDialogs::~CSendDialogs() {
    // Deleting a QObject child also removes it from its parent, so the parent window will not
    // delete it again; the CReceivingDlg destructor unregisters a dialog that is still open.
    for (ESendDialog which : {ESendDialog::Pushbutton, ESendDialog::AnalogSensor,
                              ESendDialog::ContactSensor, ESendDialog::WindowHandle,
                              ESendDialog::TctFree, ESendDialog::TctCommand, ESendDialog::TrtFree})
        delete Dialog(which);
}

CReceivingDlg* CSendDialogs::Dialog(ESendDialog dialog) const {
    switch (dialog) {
    case ESendDialog::Pushbutton:
        return m_pushbutton;
    case ESendDialog::AnalogSensor:
        return m_analog;
    case ESendDialog::ContactSensor:
        return m_contact;
    case ESendDialog::WindowHandle:
        return m_handle;
    case ESendDialog::TctFree:
        return m_tctFree;
    case ESendDialog::TctCommand:
        return m_tct;
    case ESendDialog::TrtFree:
        return m_trtFree;
    }
    // Reached only for a value outside the enum's seven cases.
    return nullptr;
}

bool CSendDialogs::OpenCommand(int command) {
    const auto dialog = CSendMenuRule::DialogFor(command);
    if (!dialog)
        return false;
    Open(*dialog);
    return true;
}

void CSendDialogs::Open(ESendDialog dialog) {
    Dialog(dialog)->Open();
}

bool CSendDialogs::IsOpen(ESendDialog dialog) const {
    return Dialog(dialog)->IsOpen();
}

bool CSendDialogs::IsCommandEnabled(int command, bool connected, bool moduleCanTransmit) const {
    const auto dialog = CSendMenuRule::DialogFor(command);
    // Short-circuits: a number with no dialog is disabled before IsOpen is asked.
    return dialog && CSendMenuRule::IsEnabled(connected, moduleCanTransmit, IsOpen(*dialog));
}

void CSendDialogs::CloseAll() {
    // CloseDialog returns false when a dialog's ConfirmClose refuses; the loop ignores that and
    // goes on to the next dialog, leaving the refusing one open.
    for (ESendDialog which : {ESendDialog::Pushbutton, ESendDialog::AnalogSensor,
                              ESendDialog::ContactSensor, ESendDialog::WindowHandle,
                              ESendDialog::TctFree, ESendDialog::TctCommand, ESendDialog::TrtFree})
        Dialog(which)->CloseDialog();
}
