// A small JSON writer for the one-line outputs of pelkam-code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pelkam::tools {

// Builds one JSON text; commas between members and elements are the writer's business.
//
//   CJsonWriter w;
//   w.BeginObject().Bool("valid", true).Int("target_day", 23).EndObject();
//   std::puts(w.Text().c_str());   // {"valid":true,"target_day":23}
//
// Strings are UTF-8; a byte sequence that is not UTF-8 is written as U+FFFD, so the output is
// always valid JSON. Nothing checks that Begin and End pair up; objects and arrays nest at most
// 64 deep.
class CJsonWriter {
  public:
    CJsonWriter& BeginObject();
    CJsonWriter& EndObject();
    CJsonWriter& BeginArray();
    CJsonWriter& EndArray();
    // The name of the next member of an object.
    CJsonWriter& Key(std::string_view szKey);

    CJsonWriter& Int(long long n);
    CJsonWriter& Bool(bool b);
    CJsonWriter& String(std::string_view sz);
    CJsonWriter& Null();

    // Key and value in one call.
    CJsonWriter& Int(std::string_view szKey, long long n) { return Key(szKey).Int(n); }
    CJsonWriter& Bool(std::string_view szKey, bool b) { return Key(szKey).Bool(b); }
    CJsonWriter& String(std::string_view szKey, std::string_view sz) {
        return Key(szKey).String(sz);
    }
    CJsonWriter& Null(std::string_view szKey) { return Key(szKey).Null(); }
    // null when the value is absent.
    CJsonWriter& OptionalInt(std::string_view szKey, const std::optional<int>& n);
    CJsonWriter& OptionalBool(std::string_view szKey, const std::optional<bool>& b);

    const std::string& Text() const { return m_szText; }

  private:
    void BeforeValue();
    void Open(char c);
    void Close(char c);

    std::string m_szText;
    std::uint64_t m_nFirst = 0;  // bit n: nothing written yet in the open object or array n
    int m_nDepth = 0;
    bool m_bAfterKey = false;
};

// sz as a JSON string literal, quotes included.
std::string JsonQuote(std::string_view sz);
// The same, appended to out.
void AppendJsonQuoted(std::string& out, std::string_view sz);

}  // namespace pelkam::tools
