#pragma once

#include <QDialog>
#include <QString>

#include <map>

class QWidget;

// The About box: the program's version, build date and legal notice, the platform line,
// the licence and contact line, the versions of the serial link library and the contents
// of "WhatsNew.txt". Controls are reached by their identifiers.
//
// Threads: the user-interface thread.
class CAboutBox : public QDialog {
    Q_OBJECT

public:
    enum EControl : int {
        IDC_LEGAL = 343,
        IDC_PLATFORM = 344,
        IDC_VERSION = 345,
        IDC_LICENCE = 346,
        IDC_CREATED = 347,
        IDC_WHATS_NEW = 404,
        IDC_DEPENDENCIES = 405,
    };
    static constexpr const char* CAPTION = "About Corvane";
    static constexpr const char* PLATFORM_TEXT =
        "Optimized for Linux desktops (Qt 6). Tested on Debian with X11.";
    static constexpr const char* LICENCE_TEXT =
        "See the licence document shipped with Corvane for the terms of use. "
        "Contact: Halvora GmBH.";

    // `whatsNewPath` names the text file shown under "What's new:".
    explicit CAboutBox(const QString& whatsNewPath, QWidget* parent = nullptr);

    // The text of a control; empty for an unknown identifier.
    QString ControlText(int id) const;

    // The lines of the file, each followed by a line break; empty when it cannot be read.
    // A line longer than 65,535 characters is shown in pieces of that length.
    static QString ReadWhatsNew(const QString& path);
    // The two texts of the serial link library's GetVersion, joined by one blank.
    static QString DependenciesText();

private:
    std::map<int, QWidget*> m_controls;
};
