// pelkam: programs the recording timer of a video cassette recorder through a serial device.
#include <QtWidgets/QApplication>
#include <string_view>
#include <vector>

#include "platform/arg_parser.h"
#include "ui/main_app.h"

namespace {

constexpr char kProgram[] = "pelkam";

const char kHelp[] =
    "usage: pelkam [QT-OPTION...]\n"
    "       pelkam --help | --version\n"
    "Programs the recording timer of a video cassette recorder through an interface device on\n"
    "a serial port: compose timer entries in the window, keep them in a list, send them.\n"
    "\n"
    "  --help, -h  print this text and exit\n"
    "  --version   print the version and exit\n"
    "Qt's own options reach Qt, for example -platform offscreen or -style Fusion; the program\n"
    "takes no other argument.\n"
    "\n"
    "files (in the working directory): Pelkam.ini the settings, Pelkam.Dat the timer list\n"
    "environment: PELKAM_COMn the device of port COMn (else key COMn of section [Ports] in\n"
    "  Pelkam.ini, else /dev/ttyS<n-1>); PELKAM_NO_SYSTEM_PORTS=1 no /dev/ttyS<n-1>;\n"
    "  PELKAM_TRACE=FILE log every byte of the port; PELKAM_LOCK_DIR the folder of lock files\n"
    "exit status: 0 both files saved, 1 a save failed, 2 a usage error\n"
    "See pelkam(1).\n";

const pelkam::FlagSpec kFlags[] = {
    {"--help", pelkam::FlagValue::kStop},
    {.szName = "-h", .value = pelkam::FlagValue::kStop, .szNameOf = "--help"},
    {"--version", pelkam::FlagValue::kStop},
};

// The program's own command line: -1 to go on, else the exit status after --help, --version or a
// usage error.
int Answer(int argc, char** argv) {
    pelkam::CArgParser line;
    return pelkam::ParseProgramLine(argc, argv, kFlags, kProgram, kHelp, &line);
}

// --help and --version among all the arguments, before Qt has seen them: answering them needs no
// display, and nothing is opened.
int AnswerBeforeQt(int argc, char** argv) {
    std::vector<char*> own = {argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string_view szArg = argv[i];
        const std::string_view szName = szArg.substr(0, szArg.find('='));
        for (const pelkam::FlagSpec& flag : kFlags) {
            if (szName == flag.szName) own.push_back(argv[i]);
        }
    }
    return own.size() > 1 ? Answer(static_cast<int>(own.size()), own.data()) : -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (const int nExit = AnswerBeforeQt(argc, argv); nExit >= 0) return nExit;
    QApplication app(argc, argv);
    // Qt has taken its own options out of argv; whatever is left is a usage error.
    if (const int nExit = Answer(argc, argv); nExit >= 0) return nExit;
    QApplication::setApplicationName(QStringLiteral("pelkam"));
    QApplication::setDesktopFileName(QStringLiteral("pelkam"));
    pelkam::CMainApp theApp;
    return theApp.InitInstance();
}
