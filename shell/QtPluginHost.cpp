#include "shell/QtPluginHost.h"

#include "shell/pluginhost/SharedLibrary.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include <typeinfo>
#include <vector>

CQtPluginHost::CQtPluginHost(QMainWindow& window, ActionMaker makeAction)
    : m_window(window), m_makeAction(std::move(makeAction)) {}

bool CQtPluginHost::AppendPluginCommand(int command, const std::string& name) {
    // menuWidget, not menuBar: the latter would make a menu bar where there is none.
    auto* bar = qobject_cast<QMenuBar*>(m_window.menuWidget());
    if (!bar)
        return false;
    QMenu* plugins = nullptr;
    for (QAction* top : bar->actions()) {
        if (top->menu() &&
            QString(top->text()).remove(QLatin1Char('&')) == QLatin1String("Plugins")) {
            plugins = top->menu();
            break;
        }
    }
    if (!plugins)
        return false;
    if (plugins->actions().size() == 1)
        plugins->addSeparator();
    plugins->addAction(m_makeAction(command, QString::fromStdString(name)));
    return true;
}

void CQtPluginHost::ReleasePluginObjects(const CSharedLibrary& library) {
    // Each widget is deleted here, also one the plug-in scheduled with deleteLater: flushing
    // the scheduled deletions instead would delete the host's objects too, possibly while
    // they are still on the call stack.
    std::vector<QPointer<QWidget>> left;
    for (QWidget* widget : QApplication::allWidgets())
        if (library.Contains(&typeid(*widget)))
            left.emplace_back(widget);
    // A parent takes its children along: the pointers of those are null by then.
    for (const QPointer<QWidget>& widget : left)
        delete widget.data();
}
