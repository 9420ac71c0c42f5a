// comregister [-u] <library>: calls the library's DllRegisterServer (or DllUnregisterServer),
// which writes (or removes) its classes in the class registry beside the library.
#include "ComHost.h"
#include "ComTypes.h"
#include "RuntimeError.h"

#include <QFileInfo>
#include <QString>

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    // The option counts only with a library after it: "comregister -u" has argc 2, so "-u" is then
    // taken as the library's name.
    const bool unregister = argc == 3 && std::strcmp(argv[1], "-u") == 0;
    if (argc != 2 && !unregister) {
        std::fprintf(stderr, "usage: comregister [-u] <library>\n");
        return 2;
    }
    // The last argument is the library in both forms: argv[1] without the option, argv[2] with it.
    const QString library = QFileInfo(QString::fromLocal8Bit(argv[argc - 1])).absoluteFilePath();
    try {
        // One function type serves both names, as either is called without arguments and returns
        // an HResult.
        const auto entry = reinterpret_cast<Com::RegisterServerFunction>(ComHost::entryPoint(
            library, unregister ? Com::UnregisterServerName : Com::RegisterServerName));
        const Com::HResult hr = entry();
        // Exit code 1 means the registration failed, 2 a wrong command line.
        if (Com::failed(hr)) {
            std::fprintf(stderr, "comregister: %s failed for %s (0x%08x)\n",
                         unregister ? Com::UnregisterServerName : Com::RegisterServerName,
                         qPrintable(library), static_cast<unsigned>(hr));
            return 1;
        }
    } catch (const RuntimeError &e) {
        std::fprintf(stderr, "comregister: %s\n", qPrintable(e.description()));
        return 1;
    }
    return 0;
}
