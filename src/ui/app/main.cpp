// pelkam: programs the recording timer of a video cassette recorder through a serial device.
#include <QtWidgets/QApplication>
#include <clocale>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/arg_parser.h"
#include "ui/app/choose_files_dir.h"
#include "ui/app/main_app.h"
#include "ui/app/qt_options.h"
#include "ui/app/qt_translations.h"

namespace {

constexpr char kProgram[] = "pelkam";

const char kHelp[] =
    "usage: pelkam [--dir DIR | --config-home] [QT-OPTION...]\n"
    "       pelkam --help | --version\n"
    "Programs the recording timer of a video cassette recorder through an interface device on\n"
    "a serial port: compose timer entries in the window, keep them in a list, send them.\n"
    "\n"
    "  --dir DIR      keep the files in the folder DIR (created when missing)\n"
    "  --config-home  keep the files in $XDG_CONFIG_HOME/pelkam, else ~/.config/pelkam (created\n"
    "                 when missing, mode 0700); the desktop menu's entry starts pelkam so\n"
    "  --help, -h     print this text and exit\n"
    "  --version      print the version and exit\n"
    "Qt's own options reach Qt, for example -platform offscreen or -style Fusion; the program\n"
    "takes no other argument, also not beside --help or --version.\n"
    "\n"
    "files (in the working directory, unless --dir or --config-home): Pelkam.ini the settings,\n"
    "  Pelkam.Dat the timer list\n"
    "environment: PELKAM_COMn the device of port COMn (else key COMn of section [Ports] in\n"
    "  Pelkam.ini, else /dev/ttyS<n-1>); PELKAM_NO_SYSTEM_PORTS=1 no /dev/ttyS<n-1>;\n"
    "  PELKAM_TRACE=FILE log every byte of the port; PELKAM_LOCK_DIR the folder of lock files;\n"
    "  PELKAM_QT_TRANSLATIONS the folder of Qt's translations\n"
    "one window per folder: a second one on the folder of a running one says so and ends\n"
    "exit status: 0 both files saved, 1 a save failed, the folder cannot be used or another\n"
    "  window uses it, 2 a usage error\n"
    "See pelkam(1).\n";

std::string CheckFolder(std::string_view szFlag, std::string_view szValue) {
    return szValue.empty() ? std::string(szFlag) + " needs a folder" : std::string();
}

const pelkam::FlagSpec kFlags[] = {
    {"--help", pelkam::FlagValue::kStop},
    {.szName = "-h", .value = pelkam::FlagValue::kStop, .szNameOf = "--help"},
    {"--version", pelkam::FlagValue::kStop},
    {.szName = "--dir", .pCheck = CheckFolder},
    {"--config-home", pelkam::FlagValue::kNone},
};

// The program's own command line into *pLine: -1 to go on, else the exit status after --help,
// --version or a usage error.
int Answer(int argc, char** argv, pelkam::CArgParser* pLine) {
    const int nExit = pelkam::ParseProgramLine(argc, argv, kFlags, kProgram, kHelp, pLine);
    if (nExit < 0 && pLine->Has("--dir") && pLine->Has("--config-home")) {
        return pelkam::ReportUsageError(kProgram, kProgram,
                                        "--dir and --config-home exclude each other");
    }
    return nExit;
}

// --help and --version before Qt has seen the arguments: answering them needs no display, and
// nothing is opened. What Qt would leave of the line must be right as well.
int AnswerBeforeQt(int argc, char** argv) {
    bool bAsked = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view szArg = argv[i];
        const std::string_view szName = szArg.substr(0, szArg.find('='));
        for (const pelkam::FlagSpec& flag : kFlags) {
            bAsked = bAsked || (flag.value == pelkam::FlagValue::kStop && szName == flag.szName);
        }
    }
    if (!bAsked) return -1;
    std::vector<char*> own = pelkam::WithoutQtOptions(argc, argv);
    pelkam::CArgParser line;
    return Answer(static_cast<int>(own.size()), own.data(), &line);
}

}  // namespace

int main(int argc, char** argv) {
    if (const int nExit = AnswerBeforeQt(argc, argv); nExit >= 0) return nExit;
    // The user's locale, so that the system's reasons in the messages come in the user's
    // language (QApplication takes it as well). Numbers stay in C's form, as the files hold them.
    std::setlocale(LC_ALL, "");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    // Qt has taken its own options out of argv; whatever is left is ours.
    pelkam::CArgParser line;
    if (const int nExit = Answer(argc, argv, &line); nExit >= 0) return nExit;
    QApplication::setApplicationName(QStringLiteral("pelkam"));
    // On Wayland the window's app id: the desktop shows the menu entry's name and icon for it.
    QApplication::setDesktopFileName(QStringLiteral(PELKAM_APP_ID));
    // The window is Japanese whatever the locale; without the translations Qt's stock texts
    // stay English and nothing else changes.
    pelkam::InstallJapaneseQtTexts(pelkam::QtTranslationsDir());
    // From here a signal ends the program, also while a box of the start-up waits for a person.
    pelkam::CMainApp theApp;
    std::optional<std::string> szFilesDir =
        pelkam::ChooseFilesDir(line.Text("--dir"), line.Has("--config-home"));
    if (!szFilesDir) return 1;
    // Held until the program ends, before either file is read.
    pelkam::CFolderHold hold;
    if (!pelkam::HoldFilesDir(*szFilesDir, &hold)) return 1;
    theApp.SetFilesDir(std::move(*szFilesDir));
    return theApp.InitInstance();
}
