#pragma once

#include <QString>
#include <QWidget>

class QTextBrowser;

// The program's help pages in a window of the program itself, so that help works on a
// desktop without a browser or an "open" handler: a QTextBrowser on the HTML pages shipped
// beside the program. Links between the pages and to their anchors are followed inside the
// window.
//
// A top-level window (it may have a parent that owns it); closing it only hides it, so the
// owner can show it again. Threads: the user-interface thread.
class CHelpWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* TITLE = "Corvane Help";

    explicit CHelpWindow(QWidget* parent = nullptr);

    // Loads the HTML page `path` (a local file). false, with the window unchanged, when the
    // file cannot be read.
    bool ShowPage(const QString& path);
    // The local file shown; empty before the first page.
    QString CurrentPage() const;
    QTextBrowser& Browser() const { return *m_browser; }

private:
    QTextBrowser* m_browser = nullptr;
};
