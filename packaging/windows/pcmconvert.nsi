; The installer of both programs. scripts/package-windows.sh runs makensis with
;   /DARCH=win64 or win32   which programs and which Program Files folder
;   /DVERSION=1.0.0         project()'s version, read from the build
;   /DCOPYRIGHT=...         LICENSE's copyright line
;   /DSTAGE=DIR             the folder that holds the files to install
;   /DOUTFILE=FILE          the setup program to write
; Silent use: setup.exe /S [/D=C:\folder], and uninstall.exe /S.
Unicode true

!ifndef ARCH | VERSION | COPYRIGHT | STAGE | OUTFILE
  !error "makensis needs /DARCH, /DVERSION, /DCOPYRIGHT, /DSTAGE and /DOUTFILE"
!endif
!if "${ARCH}" == "win64"
  Target amd64-unicode
  !define PROGRAMS_DIR "$PROGRAMFILES64"
!else if "${ARCH}" == "win32"
  Target x86-unicode
  !define PROGRAMS_DIR "$PROGRAMFILES"
!else
  !error "ARCH is win64 or win32, not ${ARCH}"
!endif

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include x64.nsh

!define PRODUCT "Pembrix PCM to WAV Converter"
!define PUBLISHER "pcmconvert maintainers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\pcmconvert"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "${PROGRAMS_DIR}\pcmconvert"
; An update goes where the last installation went.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
; Program Files and the all-users Start menu need it.
RequestExecutionLevel admin
SetCompressor /SOLID lzma

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${COPYRIGHT}"

; makensis runs in this script's folder, which relative paths start from.
!define MUI_ICON "../../resources/icons/pcmconvert.ico"
!define MUI_UNICON "../../resources/icons/pcmconvert.ico"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\pcmconvert.exe"
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; The one list of installed files, so that the uninstaller removes exactly what was installed.
!macro PCM_INSTALL_FILE name
  File "${STAGE}/${name}"
!macroend
!macro PCM_REMOVE_FILE name
  Delete "$INSTDIR\${name}"
!macroend
!macro PCM_EACH_FILE action
  !insertmacro ${action} pcmconvert.exe
  !insertmacro ${action} pcm2wav.exe
  !insertmacro ${action} README.txt
  !insertmacro ${action} LICENSE.txt
!macroend

Function .onInit
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetShellVarContext all
FunctionEnd

; Both builds are one program with one entry, which either may have written in its own registry
; view: PCM_IN_EACH_VIEW runs MACRO once in the 32-bit view and, on 64-bit Windows, once in the
; 64-bit one, then goes back to the build's own view.
!macro PCM_IN_EACH_VIEW macro
  SetRegView 32
  !insertmacro ${macro}
  !if "${ARCH}" == "win64"
    SetRegView 64
    !insertmacro ${macro}
  !else
    ${If} ${IsWow64}
      SetRegView 64
      !insertmacro ${macro}
    ${EndIf}
  !endif
  SetRegView default
!macroend

; An earlier copy in another folder is removed by its own uninstaller, silently and in place
; (_?=, so that ExecWait waits for the uninstaller itself rather than for the starter of its copy
; in TEMP). It keeps the user's files there; its uninstall.exe, which cannot remove itself in
; place, goes here. The entry it leaves, if any (its uninstaller was missing), is stale: this
; installation writes its own.
!macro PCM_REMOVE_EARLIER_COPY
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} $0 != $INSTDIR
  ${AndIf} ${FileExists} "$0\uninstall.exe"
    DetailPrint "Removing the earlier installation in $0"
    ClearErrors
    ExecWait '"$0\uninstall.exe" /S _?=$0' $1
    ${If} ${Errors}
    ${OrIf} $1 != 0
      MessageBox MB_ICONSTOP|MB_OK "The earlier installation in $0 could not be removed." /SD IDOK
      Abort
    ${EndIf}
    Delete "$0\uninstall.exe"
    RMDir "$0"
  ${EndIf}
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
!macroend

; The entry and the shortcut belong to the copy that the entry names: an uninstaller of another
; copy (one left behind, or copied elsewhere) must not take them from it.
!macro PCM_FORGET_OWN_ENTRY
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    StrCpy $1 own
  ${EndIf}
!macroend

Section "Install"
  ; The folder chosen now (or with /D) wins: an earlier copy elsewhere would be orphaned.
  !insertmacro PCM_IN_EACH_VIEW PCM_REMOVE_EARLIER_COPY
  SetOutPath "$INSTDIR"
  !insertmacro PCM_EACH_FILE PCM_INSTALL_FILE
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "${SHORTCUT}" "$INSTDIR\pcmconvert.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\pcmconvert.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  !insertmacro PCM_EACH_FILE PCM_REMOVE_FILE
  ; Run as Windows runs it, uninstall.exe starts this copy of itself from TEMP and exits, maybe
  ; not yet: it gets five seconds to. Run in place (_?=), this is uninstall.exe, which stays.
  ${If} $EXEDIR != $INSTDIR
    ${For} $0 1 50
      Delete "$INSTDIR\uninstall.exe"
      ${IfNot} ${FileExists} "$INSTDIR\uninstall.exe"
        ${Break}
      ${EndIf}
      Sleep 100
    ${Next}
    Delete /REBOOTOK "$INSTDIR\uninstall.exe"
  ${EndIf}
  ; Not /r: the folder may be one the user chose that holds files of theirs; it goes only if
  ; nothing else is left in it.
  RMDir "$INSTDIR"
  StrCpy $1 ""
  !insertmacro PCM_IN_EACH_VIEW PCM_FORGET_OWN_ENTRY
  ${If} $1 == own
    Delete "${SHORTCUT}"
  ${EndIf}
SectionEnd
