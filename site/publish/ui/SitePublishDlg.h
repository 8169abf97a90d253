#pragma once
// The "Site publishing" dialog: whether and where the received telegrams are published for
// the whole site, shown from a CSitePublishOptions, which decides what is usable and stores
// it. A refused value is explained through the message service and the dialog stays open.

#include "messagebox/MessageService.h"
#include "monitor/SettingsStore.h"

#include "site/publish/SitePublishOptions.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;

// User-interface thread only. The settings and the message service must outlive the dialog.
// The setting takes effect at the next connect.
class CSitePublishDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr const char* TITLE = "Site publishing";

    CSitePublishDlg(CSettingsStore& settings, CMessageService& messages, QWidget* parent = nullptr);

    QCheckBox* EnabledBox() const { return m_enabled; }
    QLineEdit* AddressEdit() const { return m_address; }
    QLineEdit* ReceiverEdit() const { return m_receiver; }
    QLineEdit* CaFileEdit() const { return m_caFile; }
    QLineEdit* QueueLimitEdit() const { return m_queueLimit; }
    QLineEdit* CredentialsEdit() const { return m_credentials; }

    // OK: stores the fields and closes, or shows why they are refused and stays open.
    void accept() override;

private:
    void TakeFields();
    void UpdateEnables();

    CMessageService& m_messages;
    site::CSitePublishOptions m_options;
    QCheckBox* m_enabled = nullptr;
    QLineEdit* m_address = nullptr;
    QLineEdit* m_receiver = nullptr;
    QLineEdit* m_caFile = nullptr;
    QLineEdit* m_queueLimit = nullptr;
    QLineEdit* m_credentials = nullptr;
};
