// Numbers of the dialog library's resources and controls, shared by the
// resource script and the dialog procedures.
#pragma once

// The frame bitmap (setupNT.ini: APP_BITMAP = 1).
#define IDB_FRAME 1

// Dialog templates. Each template carries its own number as its context help
// ID too, so the help dialog can tell which screen it was opened from.
#define IDD_WELCOME 100
#define IDD_ASK_QUIT 200
#define IDD_FAILURE 400
#define IDD_HELP 900
#define IDD_CUSTOM_INSTALL 6200
#define IDD_CUSTOM_INSTALL_NO_DRIVER 6201
#define IDD_BAD_PATH 6400

// Buttons besides IDOK (Continue), IDCANCEL (Escape, the close box) and
// IDHELP (Help), which come from the system headers.
#define IDC_EXIT_SETUP 1001

// Texts and fields.
#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
#define IDC_SCREEN_ICON 1010
#define IDC_MESSAGE 1011
#define IDC_HEADING 1012
#define IDC_FOLDER_LABEL 1020
#define IDC_FOLDER 1021
#define IDC_FOLDER_HINT 1022
#define IDC_COMPONENTS 1023
#define IDC_CHECK_UTILITY 1024
#define IDC_CHECK_DRIVER 1025
#define IDC_DRIVER_WITHHELD 1026
#define IDC_REFUSED_FOLDER 1030
#define IDC_HELP_TEXT 1040
#define IDC_TRANSCRIPT 1050

// Strings. The help texts are numbered as the dialogs they explain.
#define IDS_HELP_GENERAL 1
#define IDS_NOTHING_OFFERED 2
#define IDS_NO_FOLDER_TYPED 3
#define IDS_FOLDER_TOO_LONG 4
#define IDS_NO_REASON 5
#define IDS_TRANSCRIPT_IN 6
#define IDS_NO_TRANSCRIPT 7
