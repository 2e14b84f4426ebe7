// Reading the README's shell examples and matching the output they show.
#include "tests/e2e/readme_examples.h"

#include <cstddef>
#include <string_view>

namespace pelkam::testing {

namespace {

// Turns README text into blocks of shell commands with their shown output, and tells whether a
// real run printed what was shown. ParseReadmeExamples cuts the text with SplitLines and sorts the
// lines by indent and prompt, while RunsOurPrograms picks blocks by a whole-word search.
// MatchesShownOutput walks both line lists through LinesMatch, which leaves the text within a line
// to LineMatches.
constexpr std::string_view kIndent = "    ";
constexpr std::string_view kPrompt = "$ ";
constexpr std::string_view kElision = "...";

bool IsIndented(const std::string& szLine) { return szLine.starts_with(kIndent); }

// One shown line against one real line: the pieces between the elisions appear in order, the
// first at the start and the last at the end.
bool LineMatches(std::string_view shown, std::string_view actual) {
    std::size_t nCut = shown.find(kElision);
    if (nCut == std::string_view::npos) return shown == actual;
    if (!actual.starts_with(shown.substr(0, nCut))) return false;
    std::size_t nAt = nCut;
    shown.remove_prefix(nCut + kElision.size());
    while ((nCut = shown.find(kElision)) != std::string_view::npos) {
        // The earliest place is enough: it leaves the most text for the pieces still to come.
        const std::size_t nFound = actual.find(shown.substr(0, nCut), nAt);
        if (nFound == std::string_view::npos) return false;
        nAt = nFound + nCut;
        shown.remove_prefix(nCut + kElision.size());
    }
    // The length check keeps the last piece from overlapping what is already matched: "ab...bc"
    // does not match "abc", since 2 + 2 is more than 3.
    return actual.size() >= nAt + shown.size() && actual.ends_with(shown);
}

bool LinesMatch(const std::vector<std::string>& shown, std::size_t nShown,
                const std::vector<std::string>& actual, std::size_t nActual) {
    if (nShown == shown.size()) return nActual == actual.size();
    if (shown[nShown] == kElision) {
        // Tries the elision as zero lines first, then one more each time; n may reach
        // actual.size(), so a closing "..." also matches when nothing is left.
        for (std::size_t n = nActual; n <= actual.size(); ++n) {
            if (LinesMatch(shown, nShown + 1, actual, n)) return true;
        }
        return false;
    }
    return nActual < actual.size() && LineMatches(shown[nShown], actual[nActual]) &&
           LinesMatch(shown, nShown + 1, actual, nActual + 1);
}

// A hit counts only as a whole word: "./pelkam-code -x" passes by its slash and space,
// "pelkam-codec" does not.
bool NamesProgram(const std::string& szCommand, std::string_view program) {
    for (std::size_t n = szCommand.find(program); n != std::string::npos;
         n = szCommand.find(program, n + 1)) {
        const bool bWordStart =
            n == 0 || std::string_view(" /(|;").find(szCommand[n - 1]) != std::string_view::npos;
        const std::size_t nEnd = n + program.size();
        const bool bWordEnd =
            nEnd == szCommand.size() ||
            std::string_view(" \n;)|").find(szCommand[nEnd]) != std::string_view::npos;
        if (bWordStart && bWordEnd) return true;
    }
    return false;
}

}  // namespace

std::vector<std::string> SplitLines(const std::string& szText) {
    std::vector<std::string> lines;
    std::size_t nStart = 0;
    while (nStart < szText.size()) {
        std::size_t nEol = szText.find('\n', nStart);
        if (nEol == std::string::npos) nEol = szText.size();
        std::string szLine = szText.substr(nStart, nEol - nStart);
        // Without this, text with CRLF line ends would never equal the same text with LF.
        if (szLine.ends_with('\r')) szLine.pop_back();
        lines.push_back(std::move(szLine));
        // After a last line without a line end this is one past the size, which ends the loop.
        nStart = nEol + 1;
    }
    return lines;
}

std::vector<ReadmeExample> ParseReadmeExamples(const std::string& szMarkdown) {
    const std::vector<std::string> lines = SplitLines(szMarkdown);
    std::vector<ReadmeExample> examples;
    ReadmeExample block;
    // Drops a block without commands, so it may be called at each unindented line; the reset gives
    // the moved-from block a known state.
    auto closeBlock = [&] {
        if (!block.commands.empty()) examples.push_back(std::move(block));
        block = ReadmeExample{};
    };
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (!IsIndented(lines[n])) {
            closeBlock();
            continue;
        }
        const std::string szText = lines[n].substr(kIndent.size());
        if (szText.starts_with(kPrompt)) {
            ReadmeCommand command;
            command.nLine = static_cast<int>(n) + 1;
            command.szCommand = szText.substr(kPrompt.size());
            // The backslash and the line break stay in the command for the shell to join; ++n uses
            // the line up, so it is not taken for output too.
            while (command.szCommand.ends_with('\\') && n + 1 < lines.size() &&
                   IsIndented(lines[n + 1])) {
                command.szCommand += "\n" + lines[++n].substr(kIndent.size());
            }
            if (block.commands.empty()) block.nLine = command.nLine;
            block.commands.push_back(std::move(command));
        } else if (!block.commands.empty()) {
            // Indented lines ahead of a block's first prompt belong to no command and are left
            // out.
            block.commands.back().shown.push_back(szText);
        }
    }
    // A block that runs to the end of the text has no unindented line to close it.
    closeBlock();
    return examples;
}

bool RunsOurPrograms(const ReadmeExample& example) {
    for (const ReadmeCommand& command : example.commands) {
        if (NamesProgram(command.szCommand, "pelkam-code") ||
            NamesProgram(command.szCommand, "pelkam-devsim")) {
            return true;
        }
    }
    return false;
}

bool MatchesShownOutput(const std::vector<std::string>& shown,
                        const std::vector<std::string>& actual) {
    return LinesMatch(shown, 0, actual, 0);
}

}  // namespace pelkam::testing
