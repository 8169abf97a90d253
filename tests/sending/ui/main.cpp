// Runs the QtTest classes of the sending dialogs. With a class name as the first argument
// only that class runs (ctest starts one process per class); further arguments go to QtTest.

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

int RunTctDialogTest(int argc, char** argv);
int RunSimulationDialogsTest(int argc, char** argv);
int RunFreeEditorsTest(int argc, char** argv);
int RunSendDialogsTest(int argc, char** argv);
int RunSentTelegramLogTest(int argc, char** argv);

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    struct SClass {
        const char* name;
        int (*run)(int, char**);
    };
    const SClass classes[] = {{"TctDialogTest", RunTctDialogTest},
                              {"SimulationDialogsTest", RunSimulationDialogsTest},
                              {"FreeEditorsTest", RunFreeEditorsTest},
                              {"SendDialogsTest", RunSendDialogsTest},
                              {"SentTelegramLogTest", RunSentTelegramLogTest}};
    const char* only = argc > 1 && argv[1][0] != '-' ? argv[1] : nullptr;
    if (only && std::none_of(std::begin(classes), std::end(classes),
                             [&](const SClass& c) { return std::strcmp(only, c.name) == 0; })) {
        // A misspelt name in the test registration would otherwise run nothing and pass.
        std::fprintf(stderr, "%s: no test class \"%s\"; the classes are:", argv[0], only);
        for (const SClass& c : classes)
            std::fprintf(stderr, " %s", c.name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    int failures = 0;
    for (const SClass& c : classes) {
        if (only && std::strcmp(only, c.name) != 0)
            continue;
        if (only) {
            // QtTest sees the program name and the options after the class name.
            argv[1] = argv[0];
            failures += c.run(argc - 1, argv + 1);
        } else {
            failures += c.run(argc, argv);
        }
    }
    return failures == 0 ? 0 : 1;
}
