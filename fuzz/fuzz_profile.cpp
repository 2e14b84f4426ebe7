// Any bytes as an INI file: no crash, a save reads back as itself, a key written back as it
// reads changes nothing, and written keys read back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/profile.h"

namespace {

void Require(bool b) {
    if (!b) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    pelkam::CProfile profile;
    profile.Parse(bytes);
    (void)profile.GetString("Pelkam", "CommPort");
    (void)profile.GetInt("Timer List", "Week Width", 7);

    std::string saved = profile.Serialize();
    pelkam::CProfile again;
    again.Parse(saved);
    Require(again.Serialize() == saved);

    // Keys named after the first line of the input, so the fuzzer reaches odd names too.
    std::string_view name = bytes.substr(0, bytes.find_first_of("\r\n=[]"));
    std::string szSection = "Pelkam List";
    std::string szKey = name.empty() ? std::string("Timer0") : std::string(name);
    // Writing back what a key reads changes nothing, so a save would write nothing (an empty
    // value written removes the key, which a key with an empty value would lose).
    pelkam::CProfile same;
    same.Parse(bytes);
    std::string szValue = same.GetString(szSection, szKey);
    if (!szValue.empty() || !same.HasKey(szSection, szKey)) {
        same.WriteString(szSection, szKey, szValue);
        Require(!same.IsChanged());
    }

    profile.WriteString(szSection, szKey, "a,b");
    profile.WriteString("Pelkam", "CommPort", "3");
    profile.RemoveKey("Pelkam", "CommSpeed");
    again.Parse(profile.Serialize());
    Require(again.GetString(szSection, szKey) == profile.GetString(szSection, szKey));
    Require(again.GetString("pelkam", "COMMPORT") == "3");
    Require(again.GetString("Pelkam", "CommSpeed").empty());
    return 0;
}
