; An NSIS installer with one page, for bench/startup: the folder page, as the
; first thing a person sees, the counterpart of setup.exe's first dialog. It
; is built as makensis builds by default (the installer checks its own data
; before its window opens).
; makensis -DOUTFILE=EXE first_page.nsi
Unicode false
Name "Display Utility"
OutFile "${OUTFILE}"
RequestExecutionLevel admin
InstallDir "$PROGRAMFILES\Display Utility"

Page directory

Section "Utility"
SectionEnd
