// Test fixture: runs the built pelkam-code in a fresh folder, as a script would.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace pelkam::testing {

// The arguments a and then b.
inline std::vector<std::string> Concat(std::vector<std::string> a,
                                       const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct RunResult {
    int nExit = -1;
    std::string szOut;
    std::string szErr;
};

class CPelkamCodeTest : public CTempDirTest {
  protected:
    // Runs pelkam-code with szStdin as its standard input; standard output goes to a file of the
    // folder, or to szOutPath when given (then szOut stays empty).
    RunResult Run(std::vector<std::string> args, const std::string& szStdin = "",
                  const std::string& szOutPath = "") {
        WriteFile("in", szStdin);
        const int fdIn = ::open((m_szDir + "/in").c_str(), O_RDONLY);
        RunResult r = RunFrom(fdIn, std::move(args), szOutPath);
        if (fdIn >= 0) ::close(fdIn);
        return r;
    }

    // The same with standard input read from fdIn.
    RunResult RunFrom(int fdIn, std::vector<std::string> args, const std::string& szOutPath = "") {
        RunResult r;
        if (fdIn < 0) return r;
        args.insert(args.begin(), PELKAM_CODE_BIN);
        const ChildResult child =
            RunChild(args,
                     {.env = m_env,
                      .szDir = m_szDir,
                      .fdIn = fdIn,
                      .out = ChildStream::kFile,
                      .szOutPath = szOutPath.empty() ? m_szDir + "/out" : szOutPath,
                      .err = ChildStream::kFile,
                      .szErrPath = m_szDir + "/err"},
                     std::chrono::seconds(60));
        r.nExit = child.nExit;
        if (szOutPath.empty()) r.szOut = ReadFile("out");
        r.szErr = ReadFile("err");
        return r;
    }

    // Runs the command (list, plan) on the list files that cannot be read, a folder and a file
    // that is not there: each is exit 1 with nothing on standard output and one line on standard
    // error that names the file and the system's reason.
    void ExpectUnreadableListFilesRefused(const std::string& szCommand) {
        std::filesystem::create_directory(m_dir / "dir.dat");
        const struct {
            std::string szFile;
            const char* szReason;
        } kCases[] = {{(m_dir / "dir.dat").string(), "Is a directory"},
                      {(m_dir / "missing.dat").string(), "No such file or directory"}};
        for (const auto& c : kCases) {
            const RunResult r = Run({szCommand, c.szFile});
            EXPECT_EQ(r.nExit, 1) << szCommand << " " << c.szFile;
            EXPECT_EQ(r.szOut, "");
            EXPECT_NE(r.szErr.find(c.szFile + ": cannot read: " + c.szReason), std::string::npos)
                << r.szErr;
            EXPECT_EQ(std::count(r.szErr.begin(), r.szErr.end(), '\n'), 1) << r.szErr;
        }
    }

    const std::string m_szDir = m_dir.string();
    // Set for every run, over the test's own environment.
    std::map<std::string, std::string> m_env;
};

}  // namespace pelkam::testing
