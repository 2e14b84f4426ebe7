// The three dialog templates and the string table.
#include "res/dialog_templates.h"

#include "res/resource.h"

namespace pelkam {

namespace {

using namespace DlgStyle;
// No more than a place in the tab order; the button that Enter should press adds kDefault in its
// own row.
constexpr std::uint32_t kButton = kTabStop;
// The Ａ and Ｂ buttons use this too, not just the days, so a change here reaches both sets. Every
// radio button carries kGroup, so that flag does not show where one set ends and the next begins.
constexpr std::uint32_t kDayButton = kTabStop | kGroup | kPushLike;
// Limits typing to digits but not the value: an hour of 99 passes this style, so a range check has
// to happen elsewhere.
constexpr std::uint32_t kNumberEdit = kTabStop | kBorder | kDigitsOnly | kAutoHScroll;
// Read-only yet still a tab stop, so the keyboard can reach the text.
constexpr std::uint32_t kResultEdit = kTabStop | kBorder | kReadOnly | kAutoHScroll;

// The position is the number of weeks ahead: 0 is this week, 3 is three weeks later. The combo box
// must stay without kSorted, or text order would break that.
constexpr const char* kWeeksItems[] = {"今週", "一週間後", "二週間後", "三週間後"};
// Their combo box has kSorted, so the order here does not decide the order shown. Sorted as text,
// a COM10 would land before COM2.
constexpr const char* kPortItems[] = {"COM1", "COM2", "COM3", "COM4"};
constexpr const char* kSpeedItems[] = {"19200", "28800", "38400"};

// Row order is tab order, so moving a row changes keyboard travel even when its coordinates stay.
// The week box's height of 60 runs from 61 to 121, across Ａ and Ｂ at 81: as in Win32 templates, it
// counts the dropped list, not just the closed field.
constexpr DlgItem kMainItems[] = {
    {IDC_TAB_VARIANT, DlgKind::kTabControl, "", 9, 24, 243, 108, kRaggedRight, "コードの種類"},
    {IDC_START_HOUR, DlgKind::kEdit, "", 15, 90, 15, 14, kNumberEdit, "開始 時"},
    {IDC_START_MINUTE, DlgKind::kEdit, "", 39, 90, 15, 14, kNumberEdit, "開始 分"},
    {IDC_END_HOUR, DlgKind::kEdit, "", 72, 90, 15, 14, kNumberEdit, "終了 時"},
    {IDC_END_MINUTE, DlgKind::kEdit, "", 96, 90, 15, 14, kNumberEdit, "終了 分"},
    {IDC_CHANNEL, DlgKind::kEdit, "", 126, 90, 15, 14, kNumberEdit, "ＣＨ"},
    {IDC_COMMENT, DlgKind::kEdit, "", 48, 108, 198, 14, kTabStop | kBorder | kAutoHScroll,
     "コメント"},
    {IDC_TRIPLE, DlgKind::kCheckBox, "３倍", 150, 81, 30, 10, kTabStop},
    {IDC_BS, DlgKind::kCheckBox, "ＢＳ", 150, 93, 30, 10, kTabStop},
    {IDC_DAY_SUN, DlgKind::kRadioButton, "日", 15, 45, 23, 14, kDayButton},
    {IDC_DAY_MON, DlgKind::kRadioButton, "月", 39, 45, 23, 14, kDayButton},
    {IDC_DAY_TUE, DlgKind::kRadioButton, "火", 63, 45, 23, 14, kDayButton},
    {IDC_DAY_WED, DlgKind::kRadioButton, "水", 87, 45, 23, 14, kDayButton},
    {IDC_DAY_THU, DlgKind::kRadioButton, "木", 111, 45, 23, 14, kDayButton},
    {IDC_DAY_FRI, DlgKind::kRadioButton, "金", 135, 45, 23, 14, kDayButton},
    {IDC_DAY_SAT, DlgKind::kRadioButton, "土", 159, 45, 23, 14, kDayButton},
    {IDC_DAY_SUN_SAT, DlgKind::kRadioButton, "日－土", 15, 61, 37, 14, kDayButton},
    {IDC_DAY_MON_SAT, DlgKind::kRadioButton, "月－土", 55, 61, 37, 14, kDayButton},
    {IDC_DAY_MON_FRI, DlgKind::kRadioButton, "月－金", 95, 61, 37, 14, kDayButton},
    {IDC_WEEKLY, DlgKind::kCheckBox, "毎週", 186, 49, 36, 10, kTabStop},
    {IDC_WEEKS_AHEAD, DlgKind::kComboBox, "", 186, 61, 60, 60, kTabStop | kVScroll, "録画する週",
     kWeeksItems},
    {IDC_CODE_A, DlgKind::kRadioButton, "Ａ", 186, 81, 21, 10, kDayButton},
    {IDC_CODE_B, DlgKind::kRadioButton, "Ｂ", 210, 81, 21, 10, kDayButton},
    {IDC_TARGET_DATE, DlgKind::kLabel, "日時(--/--)", 186, 96, 48, 8, 0},
    {IDC_LIST_BAND, DlgKind::kFrame, "", 9, 138, 339, 17, kSunken, "タイマーリストの操作欄"},
    {IDC_STATIC, DlgKind::kLabel, "タイマーリスト", 15, 142, 51, 8, 0},
    {IDC_INSERT, DlgKind::kPushButton, "挿入", 236, 140, 32, 14, kButton},
    {IDC_DELETE, DlgKind::kPushButton, "削除", 270, 140, 32, 14, kButton},
    {IDC_SEPARATOR, DlgKind::kPushButton, "ｾﾊﾟﾚｰﾀ", 304, 140, 32, 14, kButton},
    {IDC_MOVE, DlgKind::kUpDown, "", 337, 140, 9, 14, kArrowKeys, "行の移動"},
    {IDC_TIMER_LIST, DlgKind::kListView, "", 9, 156, 339, 216,
     kTabStop | kBorder | kReport | kOwnerDrawFixed | kNoSortHeader | kShowSelAlways | kMultiSelect,
     "タイマーリスト"},
    {IDOK, DlgKind::kPushButton, "送信", 201, 6, 50, 14, kButton | kDefault, "予約を送信"},
    {IDC_ABOUT, DlgKind::kPushButton, "About...", 9, 6, 50, 14, kButton, "バージョン情報"},
    {IDC_STATIC, DlgKind::kLabel, "開始時間", 12, 78, 42, 8, kCenter},
    {IDC_STATIC, DlgKind::kLabel, "：", 30, 93, 8, 8, kCenter},
    {IDC_STATIC, DlgKind::kLabel, "終了時間", 66, 78, 45, 8, kCenter},
    {IDC_STATIC, DlgKind::kLabel, "：", 87, 93, 8, 8, kCenter},
    {IDC_STATIC, DlgKind::kLabel, "～", 60, 93, 8, 8, kCenter},
    {IDC_STATIC, DlgKind::kLabel, "ＣＨ", 123, 78, 21, 8, kCenter},
    {IDC_STATIC, DlgKind::kLabel, "コメント", 15, 111, 33, 8, 0},
    {IDC_SEND_LIST, DlgKind::kPushButton, "送信", 72, 140, 32, 14, kButton, "選択した行を送信"},
};

// The port problem label covers 85 to 93 and the connection field starts at 87, so the two overlap
// unless the lower rows are moved while the label shows.
constexpr DlgItem kAboutItems[] = {
    {IDC_STATIC, DlgKind::kIcon, "", 11, 17, 20, 20, 0, "ペルカムのアイコン"},
    {IDC_STATIC, DlgKind::kLabel, "ペルカム", 40, 10, 119, 8, 0},
    {IDC_STATIC, DlgKind::kLabel, "Version 1.00", 42, 21, 117, 8, 0},
    {IDOK, DlgKind::kPushButton, "OK", 204, 6, 41, 14, kButton | kDefault | kGroup},
    {IDC_SETTINGS, DlgKind::kPushButton, "設定", 204, 36, 42, 14, kButton},
    {IDC_STATIC, DlgKind::kFrame, "", 15, 57, 228, 1, kSunken | kHorzLine, "区切り線"},
    {IDC_STATIC, DlgKind::kLabel, "ポート", 21, 74, 66, 8, 0},
    {IDC_PORTNAME, DlgKind::kEdit, "", 93, 69, 58, 14, kResultEdit, "ポート"},
    // Shown under the port field only while there is something to say; the rows below make way.
    {IDC_PORT_PROBLEM, DlgKind::kLabel, "", 93, 85, 152, 8, 0},
    {IDC_STATIC, DlgKind::kLabel, "接続確認", 21, 89, 66, 8, 0},
    {IDC_CONNECT, DlgKind::kEdit, "", 93, 87, 58, 14, kResultEdit, "接続確認"},
    {IDC_STATIC, DlgKind::kLabel, "製品名", 21, 108, 66, 8, 0},
    {IDC_PRODUCT, DlgKind::kEdit, "", 93, 103, 120, 14, kResultEdit, "製品名"},
    {IDC_STATIC, DlgKind::kLabel, "ＲＯＭバージョン", 21, 123, 66, 8, 0},
    {IDC_ROMVERSION, DlgKind::kEdit, "", 93, 121, 120, 14, kResultEdit, "ＲＯＭバージョン"},
};

// The device box and the info label under it start empty, since their contents depend on the
// chosen port.
constexpr DlgItem kCommSetItems[] = {
    {IDOK, DlgKind::kPushButton, "OK", 199, 6, 50, 14, kButton | kDefault},
    {IDCANCEL, DlgKind::kPushButton, "ｷｬﾝｾﾙ", 199, 23, 50, 14, kButton},
    {IDC_STATIC, DlgKind::kLabel, "ポート", 6, 15, 39, 8, 0},
    {IDC_COMBO_PORT, DlgKind::kComboBox, "", 48, 12, 60, 51, kTabStop | kSorted | kVScroll,
     "ポート", kPortItems},
    {IDC_STATIC, DlgKind::kLabel, "通信速度", 6, 33, 39, 8, 0},
    {IDC_COMBO_SPEED, DlgKind::kComboBox, "", 48, 30, 60, 51, kTabStop | kVScroll, "通信速度",
     kSpeedItems},
    {IDC_STATIC, DlgKind::kFrame, "", 6, 49, 243, 1, kSunken | kHorzLine, "区切り線"},
    {IDC_STATIC, DlgKind::kLabel, "デバイス", 6, 60, 39, 8, 0},
    {IDC_COMBO_DEVICE, DlgKind::kComboBox, "", 48, 57, 201, 99,
     kTabStop | kEditable | kVScroll | kAutoHScroll, "デバイス"},
    {IDC_DEVICE_INFO, DlgKind::kLabel, "", 48, 74, 201, 17, 0},
};

// Dialog units are fractions of the dialog font's character size, so another font or point size
// rescales all three dialogs.
constexpr const char* kDialogFont = "ＭＳ Ｐゴシック";
using namespace DlgWindowStyle;

// Each span takes its length from its array, so a new row needs no count changed. Sizes must still
// fit by hand: the timer list ends at 156 + 216 = 372 of the main window's 381.
constexpr DlgTemplate kTemplates[] = {
    {IDD_PELKAM_DIALOG, "ペルカム", 354, 381, kDialogFont, 9,
     kPopup | kCaption | kSysMenu | kSizingBorder | kVisible | kAppWindow, kMainItems},
    {IDD_ABOUTBOX, "ペルカム", 258, 147, kDialogFont, 9, kPopup | kCaption | kSysMenu | kModalFrame,
     kAboutItems},
    {IDD_COMMSET, "設定", 255, 96, kDialogFont, 9, kPopup | kCaption | kSysMenu | kModalFrame,
     kCommSetItems},
};

struct ResString {
    int nId;
    const char* szText;
};
// The text is handed out with its ampersand, which in Win32 menus marks A as the access key.
constexpr ResString kStrings[] = {
    {IDS_ABOUTBOX, "ﾊﾞｰｼﾞｮﾝ情報(Pelkam) (&A)..."},
};

}  // namespace

// The result points into a constant table: it stays valid for the whole run and must not be freed.
// An id of another kind, such as IDR_MAINFRAME (128), gives nullptr.
const DlgTemplate* FindDialogTemplate(int nId) {
    // By reference, because the address of the row is returned; a copy would be gone after the
    // loop.
    for (const DlgTemplate& tpl : kTemplates) {
        if (tpl.nId == nId) return &tpl;
    }
    return nullptr;
}

// Ids are unique only within a template: 1003 is IDC_PORTNAME in the about box but IDC_ABOUT in
// the main window, so the wrong template can yield a wrong control instead of nullptr. The result
// points into the array behind tpl.items, not into tpl itself.
const DlgItem* FindDlgItem(const DlgTemplate& tpl, int nId) {
    for (const DlgItem& item : tpl.items) {
        if (item.nId == nId) return &item;
    }
    return nullptr;
}

// Returns its own copy, so the caller may change it. An unknown id looks the same as an entry with
// empty text.
std::string LoadResString(int nId) {
    for (const ResString& s : kStrings) {
        if (s.nId == nId) return s.szText;
    }
    return {};
}

}  // namespace pelkam
