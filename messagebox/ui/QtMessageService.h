#pragma once

#include "messagebox/MessageService.h"

#include <QPointer>
#include <QString>
#include <QWidget>

// Shows the messages in modal QMessageBox windows over a parent window.
// Thread affinity: the user-interface thread. Does not own the parent.
class CQtMessageService : public CMessageService {
public:
    // `programName` is the caption of boxes without their own caption. `parent` may be null
    // (application-modal box without parent) and may be destroyed before the service.
    explicit CQtMessageService(QString programName, QWidget* parent = nullptr);

    void SetParent(QWidget* parent);

    EMessageAnswer Show(const SMessage& message) override;

private:
    QString m_programName;
    QPointer<QWidget> m_parent;
};
