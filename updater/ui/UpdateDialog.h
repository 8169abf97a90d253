#pragma once

#include "updater/UpdateRecord.h"

#include <QDialog>
#include <QString>

#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace updater {

// The update window "Renewer Tool": the news about the newer version in a read-only text
// field, the update site's address below it, "Visit update site" and "Cancel".
// "Visit update site" hands the address to `openUrl` and keeps the window open; it is
// disabled unless the address is a web address (CUpdateSite). "Cancel" rejects the dialog.
// Thread affinity: the user-interface thread.
class CUpdateDialog : public QDialog {
    Q_OBJECT
public:
    using UrlOpener = std::function<void(const QString& url)>;
    // The news field uses the desktop's fixed-pitch font at this size (points).
    static constexpr int TEXT_POINT_SIZE = 10;

    CUpdateDialog(const CUpdateRecord& record, UrlOpener openUrl, QWidget* parent = nullptr);

    QPlainTextEdit* TextField() const { return m_text; }
    QLineEdit* UrlField() const { return m_url; }
    QPushButton* VisitButton() const { return m_visit; }
    QPushButton* CancelButton() const { return m_cancel; }

private:
    void Visit();

    UrlOpener m_openUrl;
    QString m_address;
    QPlainTextEdit* m_text = nullptr;
    QLineEdit* m_url = nullptr;
    QPushButton* m_visit = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace updater
