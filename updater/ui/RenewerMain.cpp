// Renewer: tells whether a newer version of an application exists.
//
//   renewer <app_name> <app_version> [-gui] [-force]
//
// Exit status: 1 a newer version exists, 0 the installed version is the newest, 255 (the
// checker's -1) on any failure. Settings live in the program's own folder ("Renewer.ini"),
// the downloaded description files ("<app_name>.xml") there too when the user may write
// there, else in the user's cache folder.

#include "updater/CurlDownloader.h"
#include "updater/ProgramFolder.h"
#include "updater/Renewer.h"
#include "updater/RenewerFolders.h"
#include "updater/ui/QtUpdateUi.h"

#include <ctime>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    updater::CCurlDownloader downloader;
    updater::CQtUpdateUi ui(argc, argv);
    updater::CRenewer renewer(
        downloader, ui, ui, std::cout, std::cerr,
        updater::CRenewerFolders(updater::CProgramFolder::Get(),
                                 updater::CRenewerFolders::UserCacheFolderOfProcess()),
        [] { return std::time(nullptr); });
    return renewer.Run(args);
}
