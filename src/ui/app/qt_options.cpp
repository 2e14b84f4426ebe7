// Qt's own command-line options, as Qt 6 takes them out of argv, for a look before Qt starts.
#include "ui/app/qt_options.h"

#include <span>
#include <string_view>

namespace pelkam {

namespace {

enum class QtValue {
    kNone,
    kNext,       // the next argument; the option goes even when there is none
    kNextIfAny,  // the next argument; without one, Qt leaves the option alone
    kJoined,     // the name ends in '=' and the value follows it in the same argument
};

struct QtOption {
    const char* szName;
    QtValue value;
};

// One table per part of Qt that reads argv, in the order they read it: each sees only what the
// ones before it left, so "-style -platform offscreen" leaves "-style" without its value.
constexpr QtOption kCore[] = {
    {"-qmljsdebugger=", QtValue::kJoined},
    {"-qmljsdebugger", QtValue::kNextIfAny},
};
constexpr QtOption kPlatform[] = {
    {"-platformpluginpath", QtValue::kNext},
    {"-platform", QtValue::kNext},
    {"-platformtheme", QtValue::kNext},
    {"-qwindowgeometry", QtValue::kNext},
    {"-qwindowtitle", QtValue::kNext},
    {"-qwindowicon", QtValue::kNext},
    // Qt takes these three only on X11, and the ones of kX11 only once its X11 plugin is
    // loaded; an answer to --help cannot know which platform would be chosen, and X11 is the
    // desktop's usual one.
    {"-geometry", QtValue::kNext},
    {"-title", QtValue::kNext},
    {"-icon", QtValue::kNext},
};
constexpr QtOption kX11[] = {
    {"-display", QtValue::kNextIfAny}, {"-name", QtValue::kNextIfAny},
    {"-nograb", QtValue::kNone},       {"-dograb", QtValue::kNone},
    {"-visual", QtValue::kNextIfAny},
};
constexpr QtOption kGui[] = {
    {"-plugin", QtValue::kNext},       {"-reverse", QtValue::kNone},
    {"-session", QtValue::kNextIfAny}, {"-testability", QtValue::kNone},
    {"-style=", QtValue::kJoined},     {"-style", QtValue::kNextIfAny},
};
constexpr QtOption kWidgets[] = {
    {"-qdevel", QtValue::kNone},          {"-qdebug", QtValue::kNone},
    {"-stylesheet", QtValue::kNextIfAny}, {"-stylesheet=", QtValue::kJoined},
    {"-widgetcount", QtValue::kNone},
};

const QtOption* FindOption(std::span<const QtOption> options, std::string_view szArg) {
    for (const QtOption& option : options) {
        const std::string_view szName = option.szName;
        const bool bMatch = option.value == QtValue::kJoined
                                ? szArg.substr(0, szName.size()) == szName
                                : szArg == szName;
        if (bMatch) return &option;
    }
    return nullptr;
}

// What one part of Qt leaves of args.
std::vector<char*> TakeOut(const std::vector<char*>& args, std::span<const QtOption> options) {
    std::vector<char*> kept = {args[0]};
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string_view szArg = args[i];
        // Qt looks only at arguments that start with '-', and reads "--name" as "-name".
        if (szArg.substr(0, 2) == "--") szArg.remove_prefix(1);
        const QtOption* pOption =
            szArg.empty() || szArg[0] != '-' ? nullptr : FindOption(options, szArg);
        if (pOption == nullptr || (pOption->value == QtValue::kNextIfAny && i + 1 == args.size())) {
            kept.push_back(args[i]);
        } else if (pOption->value == QtValue::kNext || pOption->value == QtValue::kNextIfAny) {
            ++i;
        }
    }
    return kept;
}

}  // namespace

std::vector<char*> WithoutQtOptions(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    if (args.empty()) return args;
    for (std::span<const QtOption> options :
         {std::span<const QtOption>(kCore), std::span<const QtOption>(kPlatform),
          std::span<const QtOption>(kX11), std::span<const QtOption>(kGui),
          std::span<const QtOption>(kWidgets)}) {
        args = TakeOut(args, options);
    }
    return args;
}

}  // namespace pelkam
