; The till's installer for Windows, built on Debian with NSIS (makensis) by scripts/windows-till, which
; lays out the till's folder and lists its files for this script:
;
;   makensis -DVERSION=1.0.0+2 -DNUMERIC_VERSION=1.0.0.2 -DICON=<brindovel.ico>
;            -DFILE_LISTS=<folder of install.nsh and uninstall.nsh> -DOUTPUT=<installer.exe>
;            packaging/windows/brindovel.nsi
;
; Installed for the current user, without administrator rights, into
; %LOCALAPPDATA%\Programs\Brindovel POS: a Start menu shortcut, an optional desktop shortcut, an
; uninstaller in the Windows list of programs; all in French. A till that is running is closed before
; its files are replaced or removed. The merchant's data (preferences, databases, pictures) lives in the
; user's application data, never in the installation folder, and an uninstall leaves it in place.
;
; Silent install: brindovel-setup-<version>.exe /S [/D=<folder>]. Silent uninstall: uninstall.exe /S.

; A 64-bit installer for a 64-bit till: it runs where the till can run, and nowhere else.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "WinMessages.nsh"

!define PRODUCT "Brindovel POS"
!define PUBLISHER "Brindovel"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\BrindovelPOS"
; The class of the till's top-level window (src/host/windows/win32_window.cpp).
!define TILL_WINDOW_CLASS "BrindovelPosWindow"

Name "${PRODUCT}"
OutFile "${OUTPUT}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${NUMERIC_VERSION}"
VIAddVersionKey /LANG=1036 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1036 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1036 "FileDescription" "Installation de ${PRODUCT}"
VIAddVersionKey /LANG=1036 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1036 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1036 "LegalCopyright" "${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN "$INSTDIR\brindovel.exe"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "French"

; Closes every till window of this user's session and waits until the tills have ended, so that their
; files can be replaced. The user is told first, unless the install runs silently.
!macro CLOSE_RUNNING_TILL UN
Function ${UN}CloseRunningTill
  FindWindow $0 "${TILL_WINDOW_CLASS}"
  ${If} $0 = 0
    Return
  ${EndIf}
  IfSilent close
  MessageBox MB_OKCANCEL|MB_ICONINFORMATION "${PRODUCT} est ouvert. Il va être fermé pour continuer ; les ventes enregistrées sont conservées." IDOK close
  Abort
  close:
  StrCpy $1 0
  ${Do}
    FindWindow $0 "${TILL_WINDOW_CLASS}"
    ${If} $0 = 0
      ${Break}
    ${EndIf}
    SendMessage $0 ${WM_CLOSE} 0 0 /TIMEOUT=5000
    Sleep 250
    IntOp $1 $1 + 1
    ${If} $1 > 120
      MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} ne se ferme pas. Fermez-le, puis relancez cette opération." /SD IDOK
      Abort
    ${EndIf}
  ${Loop}
  ; The window is gone; the process still lets go of its files.
  Sleep 1000
FunctionEnd
!macroend
!insertmacro CLOSE_RUNNING_TILL ""
!insertmacro CLOSE_RUNNING_TILL "un."

Section "${PRODUCT}" SectionTill
  SectionIn RO
  Call CloseRunningTill
  SetShellVarContext current
  !include "${FILE_LISTS}/install.nsh"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\brindovel.exe" "" "$INSTDIR\brindovel.exe" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\brindovel.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Raccourci sur le bureau" SectionDesktop
  SetShellVarContext current
  CreateShortCut "$DESKTOP\${PRODUCT}.lnk" "$INSTDIR\brindovel.exe" "" "$INSTDIR\brindovel.exe" 0
SectionEnd

; Only what the installer put there goes: a folder chosen by the user may hold other files, and the
; merchant's data is elsewhere (the user's application data) and stays.
Section "Uninstall"
  Call un.CloseRunningTill
  SetShellVarContext current
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$DESKTOP\${PRODUCT}.lnk"
  !include "${FILE_LISTS}/uninstall.nsh"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
