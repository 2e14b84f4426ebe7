// CCommandLine: the flags and arguments of one pelkam-code command, checked against the one
// table that gives every flag of every command its kind of value and its range.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/arg_parser.h"

namespace pelkam::tools {

// The ENTRY flags and then szOwnFlags, for a command that takes an entry.
std::vector<std::string_view> WithEntryFlags(std::vector<std::string_view> ownFlags);

class CCommandLine : public CArgParser {
  public:
    // Takes argv[1] .. argv[argc - 1] of a command that accepts the named flags (and --help or
    // -h, which stop it: IsHelp). False with *pszError at the first argument that is not right.
    bool Parse(int argc, char** argv, const std::vector<std::string_view>& flags,
               Positionals positionals, std::string* pszError);

    bool IsHelp() const { return GetStop() == "--help"; }
    // The moment of a local-time flag; nullopt when not given.
    std::optional<std::time_t> Time(std::string_view szFlag) const;
    // The numbers of a row-list flag; empty when not given.
    std::vector<int> Rows(std::string_view szFlag) const;
};

}  // namespace pelkam::tools
