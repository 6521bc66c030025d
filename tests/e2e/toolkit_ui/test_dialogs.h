// Resource numbers and names shared by the test dialog library and its driver.
#pragma once

#define IDB_TEST_FRAME 1
#define IDD_TEST_FIRST 100
#define IDD_TEST_SECOND 200
#define IDD_TEST_FAILURE 400
#define IDD_TEST_HELP 900
#define IDC_TEST_HELP 1001

#ifndef RC_INVOKED
constexpr char kTestLibrary[] = "tkuitest.dll";
constexpr char kTestDlgProc[] = "FTestDlgProc";
constexpr char kTestHelpDlgProc[] = "FTestHelpDlgProc";
// Set to "1" by the first dialog once its help dialog was shown and closed.
constexpr char kHelpShownSymbol[] = "TestHelpShown";
#endif
