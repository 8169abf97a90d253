#include "shell/HelpWindow.h"

#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

CHelpWindow::CHelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("helpWindow"));
    setWindowTitle(QString::fromLatin1(TITLE));
    m_browser = new QTextBrowser(this);
    // Only the shipped pages are shown here; nothing is handed to the desktop.
    m_browser->setOpenExternalLinks(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    resize(760, 640);
}

bool CHelpWindow::ShowPage(const QString& path) {
    const QFileInfo page(path);
    if (!page.isFile() || !page.isReadable())
        return false;
    m_browser->setSource(QUrl::fromLocalFile(page.absoluteFilePath()), QTextDocument::HtmlResource);
    return true;
}

QString CHelpWindow::CurrentPage() const {
    return m_browser->source().toLocalFile();
}
