; The Sobrela installer: a per-machine install under Program Files, with
; Start-menu shortcuts for the program and its uninstaller; /S installs
; silently. The settings files (sys.txt, porta.txt, sobrela.cnf), whether in
; c:\bkp\ or beside the program, are never written, replaced or removed.
;
; makensis -DVERSION=x.y.z -DSTAGE=<folder with the program> -DOUTFILE=<setup.exe> sobrela.nsi

; A 64-bit installer for a 64-bit program: 32-bit Windows cannot start either.
Target amd64-unicode
SetCompressor /SOLID lzma
!include "LogicLib.nsh"
!include "WinVer.nsh"
!include "MUI2.nsh"

Name "Sobrela ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Sobrela"
InstallDirRegKey HKLM "Software\Sobrela" "InstallDir"
RequestExecutionLevel admin
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1046 "ProductName" "Sobrela"
VIAddVersionKey /LANG=1046 "FileDescription" "Instalador do Sobrela"
VIAddVersionKey /LANG=1046 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1046 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1046 "LegalCopyright" "Sobrela"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Sobrela"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "PortugueseBR"

Function .onInit
  ; Qt 6 runs on 64-bit Windows 10 and 11 only.
  ${IfNot} ${AtLeastWin10}
    MessageBox MB_ICONSTOP|MB_OK "O Sobrela precisa do Windows 10 ou 11 de 64 bits." /SD IDOK
    SetErrorLevel 2
    Abort
  ${EndIf}
  SetRegView 64
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "Sobrela"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File /r "${STAGE}/*.*"
  WriteUninstaller "$INSTDIR\Desinstalar.exe"
  CreateDirectory "$SMPROGRAMS\Sobrela"
  CreateShortcut "$SMPROGRAMS\Sobrela\Sobrela.lnk" "$INSTDIR\sobrela.exe"
  CreateShortcut "$SMPROGRAMS\Sobrela\Desinstalar o Sobrela.lnk" "$INSTDIR\Desinstalar.exe"
  WriteRegStr HKLM "Software\Sobrela" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Sobrela"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Sobrela"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\sobrela.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Desinstalar.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Desinstalar.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Removes what the installer put there, file by file, so that settings files
; the office put beside the program stay, and so does the folder then.
Section "Uninstall"
  SetShellVarContext all
  !include "${STAGE}/../uninstall-files.nsh"
  Delete "$INSTDIR\Desinstalar.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Sobrela\Sobrela.lnk"
  Delete "$SMPROGRAMS\Sobrela\Desinstalar o Sobrela.lnk"
  RMDir "$SMPROGRAMS\Sobrela"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "Software\Sobrela"
SectionEnd
