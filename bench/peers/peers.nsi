; The sample medium's job done by an NSIS installer, for bench/peers: the
; utility's files to the chosen folder, the Windows directory and its fonts
; folder, the program group with its three links among the common programs,
; the install log wemsetup.log with its two entries, and the logon value.
; makensis -DPAYLOAD=DIR -DAPP_FILES=FILE.nsh -DOUTFILE=EXE [-DNO_CHECK] peers.nsi
; APP_FILES lists the "app" section's files as File lines (the run makes it).
; NO_CHECK turns off the installer's check of its own data (CRCCheck, on by
; default: the whole file is read once more before the install starts).
Unicode false
Name "Display Utility"
OutFile "${OUTFILE}"
RequestExecutionLevel admin
InstallDir "$PROGRAMFILES\Display Utility"
; The medium's files are mostly incompressible; what counts is the install.
SetCompress off
!ifdef NO_CHECK
CRCCheck off
!endif
ShowInstDetails nevershow
AutoCloseWindow true

Page instfiles

Section "Utility"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  !include "${APP_FILES}"
  SetOutPath "$WINDIR"
  File "${PAYLOAD}/disptray.ini"
  SetOutPath "$WINDIR\Fonts"
  File "${PAYLOAD}/dispfont.txt"

  CreateDirectory "$SMPROGRAMS\Display Utility"
  SetOutPath "$INSTDIR"
  CreateShortcut "$SMPROGRAMS\Display Utility\Display Control Panel.lnk" "$INSTDIR\dispcpl.exe"
  CreateShortcut "$SMPROGRAMS\Display Utility\Display Modes.lnk" "$INSTDIR\dispmodes.exe"
  CreateShortcut "$SMPROGRAMS\Display Utility\Read Me.lnk" "$INSTDIR\readme.txt"

  WriteINIStr "$WINDIR\wemsetup.log" "program group" "name" "Display Utility"
  WriteINIStr "$WINDIR\wemsetup.log" "install directory" "path" "$INSTDIR\"
  WriteRegStr HKLM "SOFTWARE\Microsoft\Windows\CurrentVersion\Run" "Display Utility" \
    '"$INSTDIR\disptray.exe"'
SectionEnd
