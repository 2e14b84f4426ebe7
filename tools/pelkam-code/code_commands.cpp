// pelkam-code encode (of an entry or of the rows of a list), decode and check.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "timer/list_model.h"
#include "timer/list_row.h"
#include "timer/timer_code.h"
#include "timer/timer_entry.h"
#include "tools/pelkam-code/commands.h"
#include "tools/pelkam-code/entry_args.h"
#include "tools/pelkam-code/hex_code_input.h"
#include "tools/pelkam-code/json.h"
#include "tools/pelkam-code/named_list_file.h"
#include "tools/pelkam-code/output.h"
#include "tools/pelkam-code/scoped_now.h"

namespace pelkam::tools {

namespace {

// Standard input into the hex reader, no further than it wants; false after a one-line error
// when the input cannot be read.
bool FeedStandardInput(CHexCodeInput* pInput) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // A signal can interrupt the read before any byte arrives; that is no failure, so the read
        // is repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            std::fprintf(stderr, "pelkam-code decode: cannot read standard input: %s\n",
                         std::strerror(errno));
            return false;
        }
        // The end of the input and a reader that wants no more both count as success here. Whether
        // the bytes make a whole code is judged later, by Finish in RunDecode.
        if (n == 0 || !pInput->Feed(std::string_view(buffer, static_cast<std::size_t>(n)))) {
            return true;
        }
    }
}

// Builds one JSON object by calls in output order; each Begin needs its End before Text is taken.
std::string DecodedJson(const DecodedTimerCode& d) {
    CJsonWriter w;
    w.BeginObject();
    w.Key("frames").BeginArray();
    for (const TimerCodeFrame& f : d.frames) {
        w.BeginObject()
            .Int("field4", f.nField4)
            .Int("field3", f.nField3)
            .Int("trailer", f.nTrailer)
            .EndObject();
    }
    w.EndArray();
    w.Key("entry").BeginObject();
    w.Int("variant", d.nVariant);
    w.OptionalInt("day", d.nDay);
    w.Int("start_hour", d.nStartHour).Int("start_minute", d.nStartMinute);
    w.Int("end_hour", d.nEndHour).Int("end_minute", d.nEndMinute);
    w.Int("channel", d.nChannel);
    w.Bool("bs", d.bBs).Bool("triple", d.bTriple);
    w.OptionalBool("weekly", d.bWeekly);
    w.OptionalInt("weeks_ahead", d.nWeeksAhead);
    w.Int("ab_code", d.nAbCode);
    w.OptionalInt("target_day", d.nTargetDay);
    // Closes "entry" here, so that the keys below stand beside "frames" and "entry" at the top
    // level.
    w.EndObject();
    // Two numbers, the minimum first.
    w.Key("weeks_ahead_range").BeginArray().Int(d.nWeeksAheadMin).Int(d.nWeeksAheadMax).EndArray();
    w.OptionalInt("channel_alias", d.nChannelAlias);
    w.Bool("maybe_day_pattern", d.bMaybeDayPattern);
    w.Key("undetermined").BeginArray();
    for (const std::string& sz : d.szUndetermined) w.String(sz);
    w.EndArray();
    w.EndObject();
    return w.Text();
}

// The timer code of an entry as upper-case hex pairs separated by single spaces.
std::string CodeHex(const TimerEntry& e) {
    std::uint8_t code[kTimerCodeLength];
    // The buffer has room for kTimerCodeLength bytes, but only the nLength bytes reported by the
    // encoder are printed.
    const int nLength = EncodeTimerCode(code, e);
    std::string szLine;
    // Two digits and a space for each byte, one character more than needed as the first has no
    // space: 290 bytes reserve 870 and fill 869.
    szLine.reserve(3 * nLength);
    for (int i = 0; i < nLength; ++i) {
        // Room for the longest piece: a space, two digits and the terminating null. A byte never
        // needs more than two hex digits.
        char sz[4];
        std::snprintf(sz, sizeof sz, i == 0 ? "%02X" : " %02X", code[i]);
        szLine += sz;
    }
    return szLine;
}

// encode --list: what the batch would send of the rows, decided as the batch decides.
int EncodeList(const std::string& szFile, const std::vector<int>& rows,
               std::optional<std::time_t> now) {
    CMemoryListModel list;
    if (!LoadListRows("encode", szFile, rows, &list)) return 1;
    // The row check reads the clock for the day of the month; every row sees the same moment.
    const CScopedNow fixedClock(now.value_or(GetClock().Now()));
    // The search includes the row it starts from, so it goes on at nRow + 1; -1 means that no
    // selected row is left.
    for (int nRow = FindNextSelected(list, 0); nRow != -1;
         nRow = FindNextSelected(list, nRow + 1)) {
        const ListRowValues values = ParseListRow(list, nRow);
        const BatchSkip skip = GetBatchSkip(values);
        CJsonWriter w;
        w.BeginObject().Int("row", nRow);
        if (skip == BatchSkip::kNone) {
            w.String("code", CodeHex(values.entry));
        } else {
            // A row the batch would skip still gets its line, with the reason in place of the
            // code.
            w.Bool("sent", false).String("reason", BatchSkipReason(skip));
        }
        w.EndObject();
        // A reader that is gone ends the rows at once.
        if (!WriteLine(w.Text())) return 1;
    }
    // Skipped rows do not change the exit code; it is 0 even when no row gave a code.
    return 0;
}

}  // namespace

int RunEncode(int argc, char** argv) {
    CCommandLine line;
    const int nExit = ParseCommandLine(argc, argv, WithEntryFlags({"--list", "--rows", "--now"}),
                                       Positionals::kNone, &line);
    if (nExit >= 0) return nExit;
    // Checked before either form runs, so a mistake in the flags ends with exit code 2 before a
    // list is opened.
    const std::string szMistake = ListOrEntryMistake(line, {"--rows", "--now"});
    if (!szMistake.empty()) return UsageError("encode", szMistake);
    if (const std::optional<std::string> szList = line.Text("--list")) {
        // Without --rows the vector is empty, and without --now the time is nullopt, for which
        // EncodeList takes the clock's present moment.
        return EncodeList(*szList, line.Rows("--rows"), line.Time("--now"));
    }

    TimerEntry e;
    std::string szError;
    if (!ToTimerEntry(GetEntryArgs(line), &e, &szError)) return UsageError("encode", szError);
    // The result is not needed here, unlike in EncodeList, where it ends a loop: this is the last
    // line, and main turns a failed write into exit code 1.
    WriteLine(CodeHex(e));
    return 0;
}

int RunDecode(int argc, char** argv) {
    CCommandLine line;
    const int nExit = ParseCommandLine(argc, argv, {}, Positionals::kWords, &line);
    if (nExit >= 0) return nExit;
    CHexCodeInput input;
    if (line.GetPositionals().empty()) {
        if (!FeedStandardInput(&input)) return 1;
    } else {
        // The code may come as one argument or as the 290 pairs unquoted.
        for (const std::string& sz : line.GetPositionals()) {
            // The space keeps the last digit of one argument from joining the first of the next:
            // "A" and "B" arrive as "A B", not "AB". A false from Feed only ends the feeding;
            // Finish gives the verdict.
            if (!input.Feed(sz) || !input.Feed(" ")) break;
        }
    }

    TimerCodeError error;
    DecodedTimerCode decoded;
    // Arguments and standard input meet here, so both get the same check and message. A malformed
    // code is a failure with exit code 1, not a usage error.
    if (!input.Finish(&decoded, &error)) {
        std::fprintf(stderr, "pelkam-code decode: malformed timer code at offset %d: %s\n",
                     error.nOffset, error.szMessage.c_str());
        return 1;
    }
    WriteLine(DecodedJson(decoded));
    return 0;
}

int RunCheck(int argc, char** argv) {
    CCommandLine line;
    const int nExit =
        ParseCommandLine(argc, argv, WithEntryFlags({"--row", "--now"}), Positionals::kNone, &line);
    if (nExit >= 0) return nExit;
    const EntryArgs args = GetEntryArgs(line);

    // Declared outside the if so that the fixed time lasts through the check below; a CScopedNow
    // local to the if would be gone before it. Without --now it stays empty and the clock is left
    // alone.
    std::optional<CScopedNow> fixedClock;
    if (const std::optional<std::time_t> now = line.Time("--now")) fixedClock.emplace(*now);
    CJsonWriter w;
    if (line.Has("--row")) {
        TimerEntry e;
        std::string szError;
        if (!ToTimerEntry(args, &e, &szError)) return UsageError("check", szError);
        // The value printed as target_day if the row check sets none.
        int nTargetDay = -1;
        int nValid = CheckListRow(e, &nTargetDay);
        // Only a result of exactly 1 counts as valid. An invalid entry is still an answer, so the
        // exit code stays 0 and the caller must read "valid".
        w.BeginObject().Bool("valid", nValid == 1).Int("target_day", nTargetDay).EndObject();
    } else {
        EditorEntry e = ToEditorEntry(args);
        // Has to run before the object is written: the check takes the entry itself and finds the
        // target day, which is read back from e below.
        bool bValid = CheckEditorEntry(e);
        w.BeginObject()
            .Bool("valid", bValid)
            .Int("target_month", e.nTargetMonth)
            .Int("target_day", e.nTargetDay)
            .EndObject();
    }
    WriteLine(w.Text());
    return 0;
}

}  // namespace pelkam::tools
