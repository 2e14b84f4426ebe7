// Resource and control ids of the three dialogs, the string table and the icon.
#pragma once

namespace pelkam {

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDS_ABOUTBOX = 101;
inline constexpr int IDD_PELKAM_DIALOG = 102;
inline constexpr int IDR_MAINFRAME = 128;
inline constexpr int IDD_COMMSET = 129;

// Device information dialog.
inline constexpr int IDC_CONNECT = 1000;
inline constexpr int IDC_PRODUCT = 1001;
inline constexpr int IDC_ROMVERSION = 1002;
inline constexpr int IDC_PORTNAME = 1003;
inline constexpr int IDC_SETTINGS = 1004;
inline constexpr int IDC_PORT_PROBLEM = 1009;  // why the port is not usable, when it is not

// Port settings dialog.
inline constexpr int IDC_COMBO_PORT = 1005;
inline constexpr int IDC_COMBO_SPEED = 1006;
inline constexpr int IDC_COMBO_DEVICE = 1007;  // the device of the chosen port, listed or typed
inline constexpr int IDC_DEVICE_INFO = 1008;   // what that device is

// Main window.
inline constexpr int IDC_ABOUT = 1003;
inline constexpr int IDC_DAY_SUN = 1009;
inline constexpr int IDC_DAY_MON = 1010;
inline constexpr int IDC_DAY_TUE = 1011;
inline constexpr int IDC_DAY_WED = 1012;
inline constexpr int IDC_DAY_THU = 1013;
inline constexpr int IDC_DAY_FRI = 1014;
inline constexpr int IDC_DAY_SAT = 1015;
inline constexpr int IDC_DAY_SUN_SAT = 1016;
inline constexpr int IDC_DAY_MON_FRI = 1017;
inline constexpr int IDC_WEEKLY = 1018;
inline constexpr int IDC_DAY_MON_SAT = 1019;
inline constexpr int IDC_TAB_VARIANT = 1020;
inline constexpr int IDC_WEEKS_AHEAD = 1021;
inline constexpr int IDC_START_HOUR = 1022;
inline constexpr int IDC_START_MINUTE = 1023;
inline constexpr int IDC_END_HOUR = 1024;
inline constexpr int IDC_END_MINUTE = 1025;
inline constexpr int IDC_TRIPLE = 1026;
inline constexpr int IDC_BS = 1027;
inline constexpr int IDC_CHANNEL = 1028;
inline constexpr int IDC_CODE_A = 1029;
inline constexpr int IDC_CODE_B = 1030;
inline constexpr int IDC_TARGET_DATE = 1031;
inline constexpr int IDC_TIMER_LIST = 1037;
inline constexpr int IDC_DELETE = 1038;
inline constexpr int IDC_INSERT = 1039;
inline constexpr int IDC_COMMENT = 1040;
inline constexpr int IDC_SEND_LIST = 1041;
inline constexpr int IDC_MOVE = 1054;
inline constexpr int IDC_SEPARATOR = 1055;
inline constexpr int IDC_LIST_BAND = 1056;

inline constexpr int IDC_STATIC = -1;

// The system-menu command of the About item; commands 0x10 to 0x1F all mean it.
inline constexpr int IDM_ABOUTBOX = 0x10;

}  // namespace pelkam
