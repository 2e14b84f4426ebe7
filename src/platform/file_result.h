// FileResult: what a file operation gives back, in parts for a caller that words it itself and as
// one English text.
#pragma once

#include <string>

namespace pelkam {

// What went wrong with a file, for a caller that words it itself (the window does, in Japanese).
enum class FileStep {
    kNone,
    kRead,                // the file exists but could not be read
    kKeptUnread,          // not saved, since the file that exists could not be read
    kNotReadAtStart,      // not saved, since it could not be read when the program started
    kNoName,              // a profile that was never loaded has no file to save to
    kCreateTemporary,     // the save's temporary file could not be made
    kWrite,               // writing or syncing the temporary file failed
    kReplace,             // it could not be renamed over the file
    kFollowLink,          // the file is a symbolic link, and where it points cannot be written
    kChanged,             // not saved, since another program changed the file after it was read
    kCharactersReplaced,  // saved, but characters that cp932 cannot hold were written as '?'
};

// Why, where the system gave no error number.
// kNotCp932: a value to write holds characters that cp932 cannot hold, so nothing was written.
enum class FileReason { kSystem, kNotRegularFile, kTooLarge, kNotCp932 };

// What a file operation gives back: on failure (or a caution: bOk with a step) a text in English
// naming the file, what failed and the system's reason, and the same in parts.
struct FileResult {
    bool bOk = true;
    std::string szError;
    FileStep step = FileStep::kNone;
    std::string szPath;
    int nErrno = 0;  // the system's error, 0 for the other reasons
    FileReason reason = FileReason::kSystem;
    std::string szRows;    // kCharactersReplaced: the rows, "0, 3"
    std::string szTarget;  // kFollowLink: where the link led

    static FileResult Failure(FileStep step, std::string szPath, int nErrno = 0,
                              FileReason reason = FileReason::kSystem);
    static FileResult Caution(FileStep step, std::string szPath, std::string szRows);
    // kFollowLink: szPath is a link whose chain ends at szTarget, where no save can write.
    static FileResult LinkFailure(std::string szPath, int nErrno, std::string szTarget);
};

// The reason of a result in English: the system's text for nErrno (in the process's locale),
// or what the other reasons mean.
std::string FileReasonText(const FileResult& result);

}  // namespace pelkam
