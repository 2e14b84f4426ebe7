// pelkam-code encode, decode and check.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "timer/timer_code.h"
#include "timer/timer_entry.h"
#include "tools/pelkam-code/commands.h"
#include "tools/pelkam-code/entry_args.h"
#include "tools/pelkam-code/json.h"

namespace pelkam::tools {

namespace {

bool IsHelp(const char* sz) { return std::strcmp(sz, "--help") == 0 || std::strcmp(sz, "-h") == 0; }

// Reads the hex text of a code; on a bad character or half a byte gives the byte offset at which
// the text goes wrong.
bool ParseHexCode(const std::string& szText, std::vector<std::uint8_t>* pBytes,
                  TimerCodeError* pError) {
    int nHigh = -1;
    for (char c : szText) {
        if (std::isspace(static_cast<unsigned char>(c))) continue;
        int nDigit;
        if (c >= '0' && c <= '9') {
            nDigit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            nDigit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            nDigit = c - 'A' + 10;
        } else {
            pError->nOffset = static_cast<int>(pBytes->size());
            char sz[80];
            std::snprintf(sz, sizeof sz, "character 0x%02X is not a hexadecimal digit",
                          static_cast<unsigned char>(c));
            pError->szMessage = sz;
            return false;
        }
        if (nHigh < 0) {
            nHigh = nDigit;
        } else {
            pBytes->push_back(static_cast<std::uint8_t>(nHigh * 16 + nDigit));
            nHigh = -1;
        }
    }
    if (nHigh >= 0) {
        pError->nOffset = static_cast<int>(pBytes->size());
        pError->szMessage = "the text ends in the middle of a byte";
        return false;
    }
    return true;
}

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
    w.EndObject();
    w.Key("weeks_ahead_range").BeginArray().Int(d.nWeeksAheadMin).Int(d.nWeeksAheadMax).EndArray();
    w.OptionalInt("channel_alias", d.nChannelAlias);
    w.Bool("maybe_day_pattern", d.bMaybeDayPattern);
    w.Key("undetermined").BeginArray();
    for (const std::string& sz : d.szUndetermined) w.String(sz);
    w.EndArray();
    w.EndObject();
    return w.Text();
}

// Installs a fixed clock for the life of the object.
class CScopedNow {
  public:
    explicit CScopedNow(std::time_t t) : m_clock(t) { SetClock(&m_clock); }
    ~CScopedNow() { SetClock(nullptr); }

  private:
    FakeClock m_clock;
};

}  // namespace

int RunEncode(int argc, char** argv) {
    EntryArgs args;
    for (int i = 1; i < argc;) {
        if (IsHelp(argv[i])) return PrintHelp();
        std::string szError;
        int n = TakeEntryFlag(argc, argv, &i, &args, &szError);
        if (n < 0) return UsageError("encode", szError);
        if (n == 0) return UsageError("encode", std::string("unknown argument '") + argv[i] + "'");
    }
    TimerEntry e;
    std::string szError;
    if (!ToTimerEntry(args, &e, &szError)) return UsageError("encode", szError);

    std::uint8_t code[kTimerCodeLength];
    int nLength = EncodeTimerCode(code, e.nVariant, e.nDay, e.nStartHour, e.nStartMinute,
                                  e.nEndHour, e.nEndMinute, e.nChannel, e.bTriple, e.bBs, e.bWeekly,
                                  e.nWeeksAhead, e.nAbCode, e.nTargetDay);
    std::string szLine;
    szLine.reserve(3 * nLength);
    for (int i = 0; i < nLength; ++i) {
        char sz[4];
        std::snprintf(sz, sizeof sz, i == 0 ? "%02X" : " %02X", code[i]);
        szLine += sz;
    }
    std::printf("%s\n", szLine.c_str());
    return 0;
}

int RunDecode(int argc, char** argv) {
    std::string szText;
    bool bFromArgs = false;
    for (int i = 1; i < argc; ++i) {
        if (IsHelp(argv[i])) return PrintHelp();
        if (std::strncmp(argv[i], "--", 2) == 0) {
            return UsageError("decode", std::string("unknown flag '") + argv[i] + "'");
        }
        // The code may come as one argument or as the 290 pairs unquoted.
        szText += argv[i];
        szText += ' ';
        bFromArgs = true;
    }
    if (!bFromArgs) {
        szText.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    }

    std::vector<std::uint8_t> bytes;
    TimerCodeError error;
    DecodedTimerCode decoded;
    if (!ParseHexCode(szText, &bytes, &error) ||
        !DecodeTimerCode(bytes.data(), bytes.size(), &decoded, &error)) {
        std::fprintf(stderr, "pelkam-code decode: malformed timer code at offset %d: %s\n",
                     error.nOffset, error.szMessage.c_str());
        return 1;
    }
    std::printf("%s\n", DecodedJson(decoded).c_str());
    return 0;
}

int RunCheck(int argc, char** argv) {
    EntryArgs args;
    bool bRow = false;
    std::optional<std::time_t> now;
    for (int i = 1; i < argc;) {
        if (IsHelp(argv[i])) return PrintHelp();
        if (std::strcmp(argv[i], "--row") == 0) {
            bRow = true;
            ++i;
            continue;
        }
        if (std::strcmp(argv[i], "--now") == 0) {
            std::time_t t;
            if (i + 1 >= argc) return UsageError("check", "--now needs a value");
            if (!ParseLocalTime(argv[i + 1], &t)) {
                return UsageError("check", std::string("--now: '") + argv[i + 1] +
                                               "' is not a local time YYYY-MM-DDTHH:MM");
            }
            now = t;
            i += 2;
            continue;
        }
        std::string szError;
        int n = TakeEntryFlag(argc, argv, &i, &args, &szError);
        if (n < 0) return UsageError("check", szError);
        if (n == 0) return UsageError("check", std::string("unknown argument '") + argv[i] + "'");
    }

    std::optional<CScopedNow> fixedClock;
    if (now) fixedClock.emplace(*now);
    CJsonWriter w;
    if (bRow) {
        TimerEntry e;
        std::string szError;
        if (!ToTimerEntry(args, &e, &szError)) return UsageError("check", szError);
        int nTargetDay = -1;
        int nValid = CheckListRow(e.nVariant, e.nDay, e.nStartHour, e.nStartMinute, e.nEndHour,
                                  e.nEndMinute, e.nChannel, e.bTriple, e.bBs, e.bWeekly,
                                  e.nWeeksAhead, e.nAbCode, &nTargetDay);
        w.BeginObject().Bool("valid", nValid == 1).Int("target_day", nTargetDay).EndObject();
    } else {
        EditorEntry e = ToEditorEntry(args);
        bool bValid = CheckEditorEntry(e);
        w.BeginObject()
            .Bool("valid", bValid)
            .Int("target_month", e.nTargetMonth)
            .Int("target_day", e.nTargetDay)
            .EndObject();
    }
    std::printf("%s\n", w.Text().c_str());
    return 0;
}

}  // namespace pelkam::tools
