// A file read whole and saved whole: the atomic save (a temporary file beside it, written, synced
// and renamed over it, and the clean-up of the temporaries a killed save left), and the stamp that
// tells whether another program changed the file since.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/file_result.h"

namespace pelkam {

// What a file was when a program read or wrote it, to tell whether another program has changed
// it since: whether it was there, which file it was, its size and modification time (to the
// nanosecond).
struct FileStamp {
    bool bExists = false;
    std::uint64_t nDevice = 0;
    std::uint64_t nInode = 0;
    std::uint64_t nSize = 0;
    std::int64_t nModifiedSec = 0;
    std::int64_t nModifiedNsec = 0;
    bool operator==(const FileStamp&) const = default;
};

// A file as a program last read or wrote it: its stamp and its bytes, which a change that leaves
// the stamp as it was (within a coarse clock's tick) still shows in.
struct FileSeen {
    FileStamp stamp;
    std::string szBytes;
    bool operator==(const FileSeen&) const = default;
};

// The files read whole are below 2 GiB: a profile counts their lines and offsets in 32 bits.
inline constexpr std::uint64_t kMaxFileBytes = std::uint64_t{1} << 31;

// Reads the file at szPath whole, without blocking on a FIFO in its place, and stamps it. A
// file that is not there gives an empty *pBytes, a stamp that says so and bOk; one that is
// there but cannot be read (no regular file, kMaxFileBytes or more) a kRead failure.
FileResult ReadWholeFile(const std::string& szPath, std::string* pBytes, FileStamp* pStamp);

// Whether the file at szPath is still the one stamped (still missing, for a stamp of no file).
// With pBytes, its bytes are compared too, since a clock's tick may hide a rewrite; without, the
// stamp alone decides (it is of a file this program wrote, whose new inode names it).
bool IsFileAsStamped(const std::string& szPath, const FileStamp& stamp, const std::string* pBytes);

// Makes the file szPath, which must not exist yet, readable by this user only, with szBytes
// in it, synced; a failure is a kWrite (nErrno EEXIST when a file has that name).
FileResult WriteNewFile(const std::string& szPath, std::string_view szBytes);

// Takes the saved text piece by piece and writes it in chunks; remembers the first failure.
class CChunkWriter {
  public:
    explicit CChunkWriter(int fd);
    void operator()(std::string_view text) {
        if (m_buffer.size() + text.size() > kChunk) Flush();
        if (text.size() >= kChunk) {
            Write(text);
        } else {
            m_buffer.append(text);
        }
    }
    // 0 when everything was written, else the errno of the failure.
    int Finish();

  private:
    static constexpr std::size_t kChunk = 256 * 1024;
    void Flush();
    void Write(std::string_view text);
    int m_hFile;
    int m_nErr = 0;
    std::string m_buffer;
};

// One save of a file: its text goes into a temporary file beside it, which is synced and
// renamed over it, so that an interrupted save never leaves a damaged file. A file that is a
// symbolic link is replaced where the chain of links ends, and the links stay. The results name
// the file as given. A temporary that was not renamed is removed with the object.
class CAtomicSave {
  public:
    // The rename of the finished temporary over the file (rename(2) unless given).
    using RenameStep = std::function<int(const std::string& szFrom, const std::string& szTo)>;

    explicit CAtomicSave(std::string szPath);
    ~CAtomicSave();
    CAtomicSave(const CAtomicSave&) = delete;
    CAtomicSave& operator=(const CAtomicSave&) = delete;

    // Finds where the save writes and removes the temporaries that saves of that file killed
    // before their rename left behind: kFollowLink when the chain of links leads nowhere a file
    // can be written.
    FileResult Prepare();
    // Makes the temporary (with the mode of the file it replaces, 0644 for a new one), hands
    // fnFill a writer for the text, then syncs and closes it.
    FileResult WriteTemporary(const std::function<void(CChunkWriter&)>& fnFill);
    // Renames the temporary over the file, then syncs the folder, which makes the rename
    // durable.
    FileResult Replace(const RenameStep& fnRename);
    // Gives the save up at step (the temporary goes).
    FileResult Abandon(FileStep step, int nErrno = 0);

    // Where the save writes: the file, or the end of its chain of links (after Prepare).
    const std::string& GetTarget() const { return m_szTarget; }
    // The temporary as WriteTemporary left it, which the rename makes the file.
    const FileStamp& GetWrittenStamp() const { return m_written; }

  private:
    std::string m_szPath;
    std::string m_szTarget;
    std::string m_szTemp;  // empty while there is no temporary of this save
    FileStamp m_written;
};

}  // namespace pelkam
