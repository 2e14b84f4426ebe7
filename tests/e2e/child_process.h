// Child processes for the end-to-end tests: run one to its end, or keep one and read its lines;
// every wait has a time limit, so a stuck program fails the test instead of hanging it.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace pelkam::testing {

// Directory of the running test program (the programs under test sit beside it).
std::string ProgramDir();

struct ChildResult {
    int nExit = -1;  // exit code; -1 when killed or timed out
    bool bTimedOut = false;
    std::string szOut;
    std::string szErr;
};

// Runs argv in szDir with the environment variables of env added and those named in unset
// removed; kills it after limit.
ChildResult RunChild(const std::vector<std::string>& argv,
                     const std::map<std::string, std::string>& env, const std::string& szDir,
                     std::chrono::milliseconds limit, const std::vector<std::string>& unset = {});

// A program that runs beside the test; its standard output is read line by line.
class CChild {
  public:
    CChild() = default;
    ~CChild();
    CChild(const CChild&) = delete;
    CChild& operator=(const CChild&) = delete;

    bool Start(const std::vector<std::string>& argv);
    // The next line of its standard output, false when none came within limit.
    bool ReadLine(std::string* pszLine, std::chrono::milliseconds limit);
    // SIGTERM and the exit code (-1 when it had to be killed). The lines it wrote before it
    // ended can still be read.
    int Stop(std::chrono::milliseconds limit);

  private:
    int m_nPid = -1;
    int m_nOut = -1;
    std::string m_szBuffer;
};

}  // namespace pelkam::testing
