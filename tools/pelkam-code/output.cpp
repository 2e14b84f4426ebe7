// Standard output with its first write error kept for the exit status.
#include "tools/pelkam-code/output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace pelkam::tools {

namespace {

// errno of the first failed write, 0 while every write went through.
int g_nWriteError = 0;

bool Failed() {
    if (g_nWriteError == 0) g_nWriteError = errno != 0 ? errno : EIO;
    return false;
}

}  // namespace

bool WriteOut(std::string_view sz) {
    if (g_nWriteError != 0) return false;
    errno = 0;
    if (std::fwrite(sz.data(), 1, sz.size(), stdout) != sz.size()) return Failed();
    return true;
}

bool WriteLine(std::string_view sz) { return WriteOut(sz) && WriteOut("\n"); }

bool FlushOut() {
    if (g_nWriteError != 0) return false;
    errno = 0;
    if (std::fflush(stdout) != 0) return Failed();
    return true;
}

int FinishOutput(std::string_view szCommand, int nExit) {
    // ferror catches a write by some other path that failed unnoticed.
    if (FlushOut() && std::ferror(stdout) == 0) return nExit;
    if (g_nWriteError == 0) g_nWriteError = EIO;
    std::fprintf(stderr, "pelkam-code%s%.*s: cannot write output: %s\n",
                 szCommand.empty() ? "" : " ", static_cast<int>(szCommand.size()), szCommand.data(),
                 std::strerror(g_nWriteError));
    return 1;
}

int ReportFailure(std::string_view szCommand, const std::string& szMessage) {
    std::fprintf(stderr, "pelkam-code %.*s: %s\n", static_cast<int>(szCommand.size()),
                 szCommand.data(), szMessage.c_str());
    return 1;
}

}  // namespace pelkam::tools
