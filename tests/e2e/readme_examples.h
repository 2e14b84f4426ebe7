// The shell examples of README.md as a test reads them: indented "$ " command lines, the output
// shown under each, and the match of a shown output, with its "..." elisions, against a real one.
#pragma once

#include <string>
#include <vector>

namespace pelkam::testing {

struct ReadmeCommand {
    int nLine = 0;                   // line of the README where the command starts, from 1
    std::string szCommand;           // without the "$ ", continuation lines joined
    std::vector<std::string> shown;  // the output lines shown under it
};

// One indented block: its commands run one after the other in one shell.
struct ReadmeExample {
    int nLine = 0;
    std::vector<ReadmeCommand> commands;
};

// Every indented block of szMarkdown that holds at least one "$ " command line. A block ends
// at a line that is not indented by four spaces (a blank line included); in it, the lines
// after a command up to the next command are that command's output. A command line that ends
// with a backslash goes on in the next line.
std::vector<ReadmeExample> ParseReadmeExamples(const std::string& szMarkdown);

// Whether one of the commands runs pelkam-code or pelkam-devsim, by a short name or a path.
bool RunsOurPrograms(const ReadmeExample& example);

// Whether the output lines actual are what shown shows. A shown line is compared exactly,
// except that "..." in it stands for any text (so "85 EB ..." is a prefix), and a shown line
// that is only "..." stands for any number of lines.
bool MatchesShownOutput(const std::vector<std::string>& shown,
                        const std::vector<std::string>& actual);

// szText split at its line ends; a last line without one counts, a final line end adds none.
std::vector<std::string> SplitLines(const std::string& szText);

}  // namespace pelkam::testing
