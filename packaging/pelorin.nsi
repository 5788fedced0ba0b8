; The Windows program's installer, for one user and without elevation: pelorin.exe, its README and
; LICENSE in %LOCALAPPDATA%\Programs\pelorin, a Start menu shortcut, and an uninstaller registered in
; the user's list of programs. /S installs and uninstalls silently. The uninstaller removes what the
; installer put there and leaves the user's settings (pelorin.ini in %APPDATA%).
;
; makensis -DVERSION=0.4.5.0 -DEXE=pelorin.exe -DREADME=README.md -DLICENSE=LICENSE -DICON=pelorin.ico
;          -DOUTFILE=pelorin-0.4.5.0-setup.exe pelorin.nsi
Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel user

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\pelorin"

Name "pelorin ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\pelorin"
Icon "${ICON}"
UninstallIcon "${ICON}"
ShowInstDetails show
LicenseData "${LICENSE}"

VIProductVersion "${VERSION}"
VIAddVersionKey "ProductName" "pelorin"
VIAddVersionKey "FileDescription" "pelorin installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Copyright (c) 2026 the pelorin developers; MIT licence"
VIAddVersionKey "CompanyName" "The pelorin developers"

Page license
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "pelorin"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "/oname=pelorin.exe" "${EXE}"
  File "/oname=README.md" "${README}"
  File "/oname=LICENSE.txt" "${LICENSE}"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateShortcut "$SMPROGRAMS\pelorin.lnk" "$INSTDIR\pelorin.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "pelorin"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The pelorin developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\pelorin.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\pelorin.lnk"
  Delete "$INSTDIR\pelorin.exe"
  Delete "$INSTDIR\README.md"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\Uninstall.exe"
  Delete "$INSTDIR\pelorin.log"  ; the debug log of a start from the shortcut, which starts in this folder
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
