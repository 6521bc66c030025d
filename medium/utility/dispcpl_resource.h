// Resource numbers of dispcpl.exe.
#pragma once

#define IDD_DISPLAY_PANEL 100
#define IDC_ADAPTER_NAME 101
#define IDC_CURRENT_MODE 102
#define IDC_MODE_LIST 103
#define IDC_APPLY 104
