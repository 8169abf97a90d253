#pragma once

#include "monitor/ui/MessageService.h"

#include <QPointer>
#include <QWidget>

// The plug-in's message boxes: modal QMessageBox windows over the plug-in's window (the
// program's own message service stays the program's). Boxes without a caption are titled
// "Corvane". Thread affinity: the user-interface thread. Does not own the parent, which may
// go first.
class CPluginMessageService : public CMessageService {
public:
    explicit CPluginMessageService(QWidget* parent = nullptr);

    EMessageAnswer Show(const SMessage& message) override;

private:
    QPointer<QWidget> m_parent;
};
