// The parts of a file result and their wording in English.
#include "platform/file_result.h"

#include <cstring>
#include <utility>

namespace pelkam {

namespace {

// Words the parts that r holds at the time of the call, so the caller must set the path, error
// number, rows or target first; a part set later needs a second call. Without a default label, a
// compiler that checks switches can point out a step that has no wording yet.
std::string Words(const FileResult& r) {
    const std::string szWhy = FileReasonText(r);
    switch (r.step) {
        case FileStep::kNone:
            return {};
        case FileStep::kRead:
            return r.szPath + ": cannot read: " + szWhy;
        case FileStep::kKeptUnread:
            return r.szPath + ": not saved, since the existing file could not be read (" + szWhy +
                   ")";
        case FileStep::kNotReadAtStart:
            return r.szPath + ": not saved, since it could not be read at start-up";
        case FileStep::kNoName:
            return "no file name to save to";
        case FileStep::kCreateTemporary:
            return r.szPath + ": cannot create a temporary file: " + szWhy;
        case FileStep::kWrite:
            return r.szPath + ": cannot write: " + szWhy;
        case FileStep::kReplace:
            return r.szPath + ": cannot replace the file: " + szWhy;
        case FileStep::kChanged:
            return r.szPath + ": not saved, since another program changed it after it was read";
        case FileStep::kFollowLink:
            return r.szPath + ": cannot save where the link points (" + r.szTarget + "): " + szWhy;
        case FileStep::kCharactersReplaced:
            return r.szPath + ": characters that cp932 cannot hold were saved as '?' in row " +
                   r.szRows;
    }
    return {};
}

}  // namespace

// Only szPath, nErrno and reason reach the text from here, as szRows and szTarget stay empty. In
// the C locale on Linux, kWrite with "a.ini" and ENOSPC gives "a.ini: cannot write: No space left
// on device".
FileResult FileResult::Failure(FileStep step, std::string szPath, int nErrno, FileReason reason) {
    FileResult r;
    r.bOk = false;
    r.step = step;
    r.szPath = std::move(szPath);
    r.nErrno = nErrno;
    r.reason = reason;
    r.szError = Words(r);
    return r;
}

// bOk keeps its default of true, so a caller that tests bOk alone carries on as after a success;
// the step is what tells a caution from a plain success.
FileResult FileResult::Caution(FileStep step, std::string szPath, std::string szRows) {
    FileResult r;
    r.step = step;
    r.szPath = std::move(szPath);
    r.szRows = std::move(szRows);
    r.szError = Words(r);
    return r;
}

FileResult FileResult::LinkFailure(std::string szPath, int nErrno, std::string szTarget) {
    FileResult r = Failure(FileStep::kFollowLink, std::move(szPath), nErrno);
    r.szTarget = std::move(szTarget);
    r.szError = Words(r);  // again, now that it names where the link led
    return r;
}

// A reason other than kSystem decides the text by itself, and nErrno is then ignored.
std::string FileReasonText(const FileResult& result) {
    switch (result.reason) {
        case FileReason::kNotRegularFile:
            return "not a regular file";
        case FileReason::kTooLarge:
            return "2 GiB or more, too large for a settings or list file";
        case FileReason::kNotCp932:
            return "a value has characters that cp932 cannot hold";
        case FileReason::kSystem:
            break;
    }
    // Without an error number the text is empty, since strerror(0) would describe a success.
    return result.nErrno != 0 ? std::strerror(result.nErrno) : std::string();
}

}  // namespace pelkam
