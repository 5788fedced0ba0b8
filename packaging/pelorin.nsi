; The Windows program's installer and its uninstaller, for one user and without elevation: pelorin.exe,
; its README and LICENSE in %LOCALAPPDATA%\Programs\pelorin, a Start menu shortcut, and Uninstall.exe
; registered in the user's list of programs. /S installs and uninstalls silently. The uninstaller
; removes what the installer put there and leaves the user's settings (pelorin.ini in %APPDATA%).
;
; Neither changes anything while a pelorin from that folder runs (its pelorin.exe cannot be written
; then): they ask to close it (Retry, or Cancel with exit code 1), and silently end with exit code 2.
; Each file operation is checked before the Uninstall key is written or removed; a failure ends them
; with exit code 2 too.
;
; The uninstaller is a program of its own, built from this script with UNINSTALLER defined: NSIS's own
; uninstaller runs a copy of itself and ends at once with 0, so a refusal would never reach the caller.
;
; makensis -DUNINSTALLER -DVERSION=0.4.5.0 -DICON=pelorin.ico -DOUTFILE=Uninstall.exe pelorin.nsi
; makensis -DVERSION=0.4.5.0 -DEXE=pelorin.exe -DUNINSTALL_EXE=Uninstall.exe -DREADME=README.md
;          -DLICENSE=LICENSE -DICON=pelorin.ico -DOUTFILE=pelorin-0.4.5.0-setup.exe pelorin.nsi
Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true
XPStyle on  ; the common controls 6

!include LogicLib.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\pelorin"
!define EXIT_REFUSED 2  ; as NSIS ends an installation the script aborts
!define EXIT_CANCELLED 1

OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\pelorin"
Icon "${ICON}"
ShowInstDetails show

VIProductVersion "${VERSION}"
VIAddVersionKey "ProductName" "pelorin"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Copyright (c) 2026 the pelorin developers; MIT licence"
VIAddVersionKey "CompanyName" "The pelorin developers"

; Ends the run, changing nothing more, with the exit code and the reason in the details.
!macro Refuse code reason
  SetErrorLevel ${code}
  Abort "${reason}"
!macroend

; A pelorin that runs from $INSTDIR holds its pelorin.exe, which then cannot be opened for writing. The
; user is asked to close it until it is closed or the user cancels; silently the answer is Cancel.
Function RefuseWhileRunning
  ${IfNot} ${FileExists} "$INSTDIR\pelorin.exe"
    Return
  ${EndIf}
  ${Do}
    ClearErrors
    FileOpen $0 "$INSTDIR\pelorin.exe" a
    ${IfNot} ${Errors}
      FileClose $0
      Return
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
      "pelorin is running from $INSTDIR.$\r$\n$\r$\nClose it, then choose Retry." /SD IDCANCEL IDRETRY again
    ${If} ${Silent}
      !insertmacro Refuse ${EXIT_REFUSED} "pelorin is running from $INSTDIR: nothing was changed"
    ${EndIf}
    !insertmacro Refuse ${EXIT_CANCELLED} "pelorin is running from $INSTDIR: cancelled, nothing was changed"
    again:
  ${Loop}
FunctionEnd

!ifndef UNINSTALLER

Name "pelorin ${VERSION}"
VIAddVersionKey "FileDescription" "pelorin installer"
LicenseData "${LICENSE}"

Page license
Page directory
Page instfiles

; pelorin.exe first: while it is held nothing else is touched. The Uninstall key is written only once
; every file is in place.
Section "pelorin"
  SetShellVarContext current
  Call RefuseWhileRunning
  ClearErrors
  SetOutPath "$INSTDIR"
  SetOverwrite on
  AllowSkipFiles off
  File "/oname=pelorin.exe" "${EXE}"
  File "/oname=README.md" "${README}"
  File "/oname=LICENSE.txt" "${LICENSE}"
  File "/oname=Uninstall.exe" "${UNINSTALL_EXE}"
  CreateShortcut "$SMPROGRAMS\pelorin.lnk" "$INSTDIR\pelorin.exe"
  ${If} ${Errors}
    !insertmacro Refuse ${EXIT_REFUSED} "Not every file could be written to $INSTDIR: pelorin is not registered"
  ${EndIf}
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "pelorin"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The pelorin developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\pelorin.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${If} ${Errors}
    !insertmacro Refuse ${EXIT_REFUSED} "pelorin could not be registered in the list of programs"
  ${EndIf}
SectionEnd

!else

Name "pelorin"
Caption "pelorin - uninstall"
SubCaption 3 ": Removing"
CompletedText "Removed"
AutoCloseWindow true  ; once all is removed; a failure stays on the page with its reason
VIAddVersionKey "FileDescription" "pelorin uninstaller"

!include FileFunc.nsh

!define CLEANUP_ATTEMPTS 150  ; 200 ms apart: the uninstaller is waited for up to half a minute

Page instfiles

; It removes the folder it stands in, so $INSTDIR is its own folder. Run with /CLEANUP=FOLDER it is the
; copy that removes the uninstaller that started it, and the folder, once that one has ended.
Function .onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/CLEANUP=" $1
  ${IfNot} ${Errors}
    SetSilent silent
    ${For} $2 1 ${CLEANUP_ATTEMPTS}
      Delete "$1\Uninstall.exe"
      ${IfNot} ${FileExists} "$1\Uninstall.exe"
        ${Break}
      ${EndIf}
      Sleep 200
    ${Next}
    RMDir "$1"  ; a folder that holds files of the user's own stays
    Quit
  ${EndIf}
  StrCpy $INSTDIR "$EXEDIR"
  MessageBox MB_OKCANCEL|MB_ICONQUESTION \
    "Remove pelorin from $INSTDIR?$\r$\n$\r$\nYour settings stay where they are." /SD IDOK IDOK confirmed
  SetErrorLevel ${EXIT_CANCELLED}
  Quit
  confirmed:
FunctionEnd

; pelorin.exe first: while it cannot be removed nothing else is. The Uninstall key is removed only once
; every other file is gone, and a copy of the uninstaller in the temporary folder is on its way to
; remove the uninstaller itself, which cannot delete its own file while it runs; otherwise the key
; stays, and so does the uninstaller, to be run again.
Section "Uninstall pelorin"
  SetShellVarContext current
  Call RefuseWhileRunning
  ClearErrors
  Delete "$INSTDIR\pelorin.exe"
  ${If} ${Errors}
    !insertmacro Refuse ${EXIT_REFUSED} "$INSTDIR\pelorin.exe cannot be removed: nothing was changed"
  ${EndIf}
  Delete "$SMPROGRAMS\pelorin.lnk"
  Delete "$INSTDIR\README.md"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\pelorin.log"  ; the debug log of a start from the shortcut, which starts in this folder
  ${If} ${Errors}
    !insertmacro Refuse ${EXIT_REFUSED} "Not every file of $INSTDIR could be removed: pelorin stays registered"
  ${EndIf}
  GetTempFileName $0
  CopyFiles /SILENT "$EXEPATH" $0
  ${IfNot} ${Errors}
    Exec '"$0" /S /CLEANUP=$INSTDIR'
  ${EndIf}
  ${If} ${Errors}
    !insertmacro Refuse ${EXIT_REFUSED} "$INSTDIR\Uninstall.exe cannot be removed: pelorin stays registered"
  ${EndIf}
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ${If} ${Errors}
    !insertmacro Refuse ${EXIT_REFUSED} "pelorin could not be taken from the list of programs"
  ${EndIf}
SectionEnd

!endif
