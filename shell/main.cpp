// corvane: the telegram monitor's main program. See --help.

#include "shell/CommandLine.h"
#include "shell/CorvaneApp.h"
#include "shell/VersionInfo.h"

#include "site/port/SitePortScheme.h"

#include <QApplication>

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> raw(argv + 1, argv + argc);
    // Help and version need no display: answer them before Qt looks for one.
    const CCommandLine::SResult early = CCommandLine::Parse(raw, true);
    if (early.action == CCommandLine::EAction::Help) {
        std::cout << CCommandLine::Usage("corvane");
        return 0;
    }
    if (early.action == CCommandLine::EAction::Version) {
        std::cout << CCommandLine::VersionReport();
        return 0;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    QApplication::setApplicationVersion(QString::fromStdString(CVersionInfo::ProductVersion()));
    QApplication::setOrganizationName(QStringLiteral("Halvora GmBH"));

    // QApplication has taken its own options out of the argument list by now.
    std::vector<std::string> args;
    const QStringList remaining = QApplication::arguments();
    for (qsizetype i = 1; i < remaining.size(); ++i)
        args.push_back(remaining[i].toStdString());
    const CCommandLine::SResult parsed = CCommandLine::Parse(args);
    if (parsed.action == CCommandLine::EAction::Error) {
        std::cerr << "corvane: " << parsed.error << "\nTry 'corvane --help'.\n";
        return 2;
    }

    // A site on a message broker opens by its address as a port name (mqtt://host:port/site).
    site::RegisterSitePortScheme();

    CCorvaneApp corvane(parsed.options);
    return corvane.Run();
}
