// Resource numbers of the uninstaller.
#pragma once

#define IDD_CONFIRM_REMOVAL 100
#define IDC_CONFIRM_ICON 101
#define IDC_CONFIRM_HEADING 102
#define IDC_CONFIRM_MESSAGE 103
#define IDC_CONFIRM_NOTE 104
