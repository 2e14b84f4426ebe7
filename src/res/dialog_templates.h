// The dialog templates and the string table, as data that the window builder lays out.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace pelkam {

enum class DlgKind {
    kPushButton,
    kCheckBox,
    kRadioButton,  // with kPushLike: a button that stays pressed
    kEdit,
    kLabel,
    kIcon,
    kComboBox,  // drop-down list
    kTabControl,
    kFrame,  // sunken rectangle, or a sunken horizontal line with kHorzLine
    kUpDown,
    kListView,
};

// Control styles, the subset of the platform's styles that the templates use.
namespace DlgStyle {
inline constexpr std::uint32_t kTabStop = 1u << 0;
inline constexpr std::uint32_t kGroup = 1u << 1;
inline constexpr std::uint32_t kDefault = 1u << 2;     // default push button
inline constexpr std::uint32_t kPushLike = 1u << 3;    // radio or check drawn as a button
inline constexpr std::uint32_t kDigitsOnly = 1u << 4;  // edit
inline constexpr std::uint32_t kReadOnly = 1u << 5;    // edit
inline constexpr std::uint32_t kBorder = 1u << 6;
inline constexpr std::uint32_t kAutoHScroll = 1u << 7;  // edit scrolls past its width
inline constexpr std::uint32_t kCenter = 1u << 8;       // label text centred
inline constexpr std::uint32_t kSorted = 1u << 9;       // combo box
inline constexpr std::uint32_t kVScroll = 1u << 10;
inline constexpr std::uint32_t kSunken = 1u << 11;       // frame
inline constexpr std::uint32_t kHorzLine = 1u << 12;     // frame
inline constexpr std::uint32_t kRaggedRight = 1u << 13;  // tab control
inline constexpr std::uint32_t kArrowKeys = 1u << 14;    // up-down
inline constexpr std::uint32_t kReport = 1u << 15;       // list view
inline constexpr std::uint32_t kOwnerDrawFixed = 1u << 16;
inline constexpr std::uint32_t kNoSortHeader = 1u << 17;
inline constexpr std::uint32_t kShowSelAlways = 1u << 18;
inline constexpr std::uint32_t kMultiSelect = 1u << 19;  // list view without single selection
inline constexpr std::uint32_t kEditable = 1u << 20;     // combo box whose text can be typed
}  // namespace DlgStyle

// Window styles of a template.
namespace DlgWindowStyle {
inline constexpr std::uint32_t kPopup = 1u << 0;
inline constexpr std::uint32_t kCaption = 1u << 1;
inline constexpr std::uint32_t kSysMenu = 1u << 2;
inline constexpr std::uint32_t kSizingBorder = 1u << 3;
inline constexpr std::uint32_t kModalFrame = 1u << 4;
inline constexpr std::uint32_t kVisible = 1u << 5;
inline constexpr std::uint32_t kAppWindow = 1u << 6;  // has its own task bar button
}  // namespace DlgWindowStyle

struct DlgItem {
    int nId;  // -1 for a plain label
    DlgKind kind;
    const char* szText;  // UTF-8
    int x, y, cx, cy;    // dialog units
    std::uint32_t nStyle;
    // What a screen reader calls the control where its text does not say it: an edit, a list, a
    // box of items, a button whose label another button has too. UTF-8; nullptr: its text.
    const char* szName = nullptr;
    std::span<const char* const> items = {};  // combo box items, added in this order
};

struct DlgTemplate {
    int nId;
    const char* szCaption;
    int cx, cy;  // client size in dialog units
    const char* szFontName;
    int nPointSize;
    std::uint32_t nStyle;
    std::span<const DlgItem> items;  // template order, also the tab order
};

// The template with resource id nId, or nullptr.
const DlgTemplate* FindDialogTemplate(int nId);
// The item of a template with control id nId (the first, for -1), or nullptr.
const DlgItem* FindDlgItem(const DlgTemplate& tpl, int nId);

// String nId of the string table; empty when there is none.
std::string LoadResString(int nId);

}  // namespace pelkam
