// Test helper: runs a built program in a folder with its three standard streams redirected.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace pelkam::testing {

// Runs szProgram with args in szDir: standard input from fdIn, standard output into szOutPath
// (created or truncated; it may be /dev/full), standard error into szErrPath. Returns the exit
// code, or -1 when the program did not exit by itself.
inline int RunTool(const std::string& szProgram, std::vector<std::string> args,
                   const std::string& szDir, int fdIn, const std::string& szOutPath,
                   const std::string& szErrPath) {
    std::string szBin = szProgram;
    std::vector<char*> argv;
    argv.push_back(szBin.data());
    for (std::string& sz : args) argv.push_back(sz.data());
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fdOut = ::open(szOutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int fdErr = ::open(szErrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fdIn < 0 || fdOut < 0 || fdErr < 0 || ::chdir(szDir.c_str()) != 0) ::_exit(126);
        ::dup2(fdIn, 0);
        ::dup2(fdOut, 1);
        ::dup2(fdErr, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int nStatus = 0;
    if (pid > 0 && ::waitpid(pid, &nStatus, 0) == pid && WIFEXITED(nStatus)) {
        return WEXITSTATUS(nStatus);
    }
    return -1;
}

}  // namespace pelkam::testing
