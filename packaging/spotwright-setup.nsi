; Spotwright's setup program (NSIS 3, Unicode). scripts/make_setup.py builds it from a release
; zip's files:
;   makensis -DVERSION=1.2.3.4 -DARCH=win64|win32 -DPAYLOAD=<folder of the zip's files>
;            -DFILES=<files.nsh, the list of those files> -DICON=<spotwright.ico>
;            -DOUTFILE=<setup.exe> spotwright-setup.nsi
;
; What it does, for the current user only (it never asks for administrator rights):
; - installs into %LOCALAPPDATA%\Programs\Spotwright (or the folder of the installed version),
;   adds a Start-menu shortcut and an uninstall entry under HKCU;
; - an upgrade replaces the program files and leaves Spotwright.ini and the spot journal alone;
; - the new files are unpacked into a staging folder first and only swapped in once all are
;   there, so a failed or cancelled setup leaves the earlier install as it was;
; - the same or an older version is installed only when the operator confirms (/REINSTALL in a
;   silent setup), and never while Spotwright runs.
; Exit codes: 0 installed, 1 cancelled by the operator, 2 nothing changed (same or older
; version, Spotwright running, install folder not writable, or a file could not be replaced).

Unicode true
!if "${ARCH}" == "win64"
  Target amd64-unicode
!else if "${ARCH}" == "win32"
  Target x86-unicode
!else
  !error "ARCH must be win64 or win32"
!endif

!include "${FILES}"  ; !macro SPOTWRIGHT_FILES DO: !insertmacro ${DO} "<name>" per file
!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WordFunc.nsh
!include nsDialogs.nsh
!include x64.nsh

!define PUBLISHER "The Spotwright developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Spotwright"
; The setup's own working folders inside the install folder, on the same volume as the files
; they replace, so that swapping is a rename.
!define STAGING "~setup-new"
!define BACKUP "~setup-old"
!define PROBE "~setup-probe.tmp"
!define MAIN_WINDOW_CLASS "TfrmMain"
!define MAIN_WINDOW_CAPTION "Spotwright"
!define SHORTCUT "$SMPROGRAMS\Spotwright.lnk"

; Nothing in the setup may depend on when or where it was built: no dates on the files.
SetDateSave off
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestSupportedOS all
ManifestDPIAware true
AllowSkipFiles off
CRCCheck on

Name "Spotwright"
Caption "Spotwright ${VERSION} Setup"
UninstallCaption "Spotwright ${VERSION} Uninstall"
BrandingText "Spotwright ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Spotwright"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductName" "Spotwright"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "Spotwright ${VERSION} (${ARCH}) setup"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (c) 2026 ${PUBLISHER}"

Var PreviousVersion    ; DisplayVersion of the installed Spotwright, "" when there is none
Var DirectoryText      ; the directory page's explanation
Var CreatedFolder      ; 1 when this setup created $INSTDIR
Var RequestedFolder    ; the folder given with /D=, "" when none
Var RemoveSettingsBox  ; uninstaller: the check box
Var RemoveSettings     ; uninstaller: ${BST_CHECKED} to remove the settings and journal too

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_UNABORTWARNING

!define MUI_PAGE_CUSTOMFUNCTION_SHOW DirectoryShow
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE DirectoryLeave
!define MUI_DIRECTORYPAGE_TEXT_TOP "$DirectoryText"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\Spotwright.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start Spotwright"
!insertmacro MUI_PAGE_FINISH

UninstPage custom un.ConfirmShow un.ConfirmLeave
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; Every file the setup puts into the install folder.
!macro PROGRAM_FILES DO
  !insertmacro SPOTWRIGHT_FILES ${DO}
  !insertmacro ${DO} "Uninstall.exe"
!macroend

; --- Checks shared by setup and uninstaller -------------------------------------------------

; $0 = 1 once no Spotwright window is open; 0 when the operator gave up waiting (always at
; once in silent mode). Spotwright is never closed or ended from here: it saves its settings
; and journal as it closes, which only the operator should start.
!macro SPOTWRIGHT_CLOSED_FUNCTION UN
Function ${UN}SpotwrightClosed
  check:
    FindWindow $0 "${MAIN_WINDOW_CLASS}" "${MAIN_WINDOW_CAPTION}"
    StrCmp $0 0 closed
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
      "Spotwright is running. Please close it (it saves your settings as it closes), then press Retry." \
      /SD IDCANCEL IDRETRY check
    StrCpy $0 0
    Return
  closed:
    StrCpy $0 1
FunctionEnd
!macroend
!insertmacro SPOTWRIGHT_CLOSED_FUNCTION ""
!insertmacro SPOTWRIGHT_CLOSED_FUNCTION "un."

; --- Setup ------------------------------------------------------------------------------------

Function .onInit
  !if "${ARCH}" == "win32"
    ${If} ${RunningX64}
      MessageBox MB_YESNO|MB_ICONQUESTION \
        "This setup installs the 32-bit Spotwright. This Windows is 64-bit, for which Spotwright-${VERSION}-setup.exe installs the 64-bit Spotwright.$\r$\n$\r$\nInstall the 32-bit Spotwright anyway?" \
        /SD IDYES IDYES bitness_ok
      SetErrorLevel 1
      Quit
      bitness_ok:
    ${EndIf}
  !endif
  Call CheckRequestedFolder
  Call CheckInstalledVersion
  Call SpotwrightClosed
  ${If} $0 != 1
    SetErrorLevel 2
    Quit
  ${EndIf}
FunctionEnd

; A folder given with /D= that NSIS found unusable (below a file, on no drive) would silently
; be replaced by the default one: say so and install nothing instead. NSIS cuts /D= off $CMDLINE,
; so the process's own command line is read.
Function CheckRequestedFolder
  StrCpy $RequestedFolder ""
  System::Call 'kernel32::GetCommandLineW() t .r0'
  ClearErrors
  ${WordFindS} $0 " /D=" "E+1}" $1
  ${If} ${Errors}
    Return
  ${EndIf}
  ${Do}  ; NSIS drops trailing backslashes from $INSTDIR
    StrCpy $2 $1 1 -1
    ${IfThen} $2 != "\" ${|} ${ExitDo} ${|}
    StrCpy $1 $1 -1
  ${Loop}
  ${If} $1 != $INSTDIR
    StrCpy $INSTDIR $1
    Call ShowFolderNotWritable
    SetErrorLevel 2
    Quit
  ${EndIf}
  StrCpy $RequestedFolder $1
FunctionEnd

; An installed Spotwright decides the folder. The same or an older version than the installed
; one goes on only when the operator says so (or /REINSTALL was given); otherwise the setup
; ends with nothing changed. An install whose program is gone is repaired without asking.
Function CheckInstalledVersion
  ReadRegStr $PreviousVersion HKCU "${UNINSTALL_KEY}" "DisplayVersion"
  ${If} $PreviousVersion == ""
    StrCpy $DirectoryText "Setup will install Spotwright ${VERSION} for you alone, into the folder below; no administrator rights are needed. Spotwright keeps its settings and spot journal beside itself, so the folder must be one you can write to."
    Return
  ${EndIf}
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
    StrCpy $INSTDIR $0
  ${EndIf}
  ${If} $RequestedFolder != ""
  ${AndIf} $RequestedFolder != $INSTDIR
    MessageBox MB_OK|MB_ICONSTOP \
      "Spotwright $PreviousVersion is installed in$\r$\n$INSTDIR$\r$\nSetup puts every version into the folder of the installed one. To install Spotwright in$\r$\n$RequestedFolder$\r$\ninstead, uninstall it first (your settings and spot journal stay in the old folder)." \
      /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
  ${IfNot} ${FileExists} "$INSTDIR\Spotwright.exe"
    ; A damaged install (the program deleted by hand): any version may repair it.
    StrCpy $DirectoryText "Spotwright $PreviousVersion was installed in the folder below, but its program is missing. Setup will install Spotwright ${VERSION} there; your settings (Spotwright.ini) and spot journal (Spotwright-spots.csv) are kept."
    Return
  ${EndIf}
  StrCpy $DirectoryText "Spotwright $PreviousVersion is installed in the folder below. Setup will replace it with Spotwright ${VERSION}; your settings (Spotwright.ini) and spot journal (Spotwright-spots.csv) are kept."
  ${VersionCompare} "${VERSION}" "$PreviousVersion" $0  ; 0 same, 1 this one newer, 2 older
  ${If} $0 == 1
    Return
  ${EndIf}
  ${GetParameters} $1
  ClearErrors
  ${GetOptions} $1 "/REINSTALL" $2
  ${IfNot} ${Errors}
    Return
  ${EndIf}
  ${If} $0 == 0
    StrCpy $1 "This version, Spotwright ${VERSION}, is already installed in$\r$\n$INSTDIR."
  ${Else}
    StrCpy $1 "A newer Spotwright, version $PreviousVersion, is installed in$\r$\n$INSTDIR$\r$\nThis setup holds the older version ${VERSION}."
  ${EndIf}
  MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 \
    "$1$\r$\n$\r$\nInstall Spotwright ${VERSION} over it anyway? Your settings and spot journal are kept.$\r$\n$\r$\nNo leaves everything as it is." \
    /SD IDNO IDYES confirmed
  SetErrorLevel 2
  Quit
  confirmed:
FunctionEnd

; An upgrade stays in the folder of the installed version.
Function DirectoryShow
  ${If} $PreviousVersion != ""
    FindWindow $0 "#32770" "" $HWNDPARENT
    GetDlgItem $1 $0 1019  ; the folder's edit box
    EnableWindow $1 0
    GetDlgItem $1 $0 1001  ; "Browse..."
    EnableWindow $1 0
  ${EndIf}
FunctionEnd

Function DirectoryLeave
  Call FolderWritable
  ${If} $CreatedFolder == 1
    RMDir "$INSTDIR"  ; made only to try it; the installation makes it again
  ${EndIf}
  ${If} $0 != 1
    Call ShowFolderNotWritable
    Abort  ; stay on the page, so that another folder can be chosen
  ${EndIf}
FunctionEnd

; $0 = 1 when $INSTDIR exists or could be created, and a file can be written in it.
; $CreatedFolder = 1 when this call created it.
Function FolderWritable
  StrCpy $CreatedFolder 0
  ${IfNot} ${FileExists} "$INSTDIR\*.*"
    ClearErrors
    CreateDirectory "$INSTDIR"
    ${If} ${Errors}
    ${OrIfNot} ${FileExists} "$INSTDIR\*.*"
      StrCpy $0 0
      Return
    ${EndIf}
    StrCpy $CreatedFolder 1
  ${EndIf}
  ClearErrors
  FileOpen $1 "$INSTDIR\${PROBE}" w
  ${If} ${Errors}
    StrCpy $0 0
    Return
  ${EndIf}
  FileClose $1
  Delete "$INSTDIR\${PROBE}"
  StrCpy $0 1
FunctionEnd

Function ShowFolderNotWritable
  MessageBox MB_OK|MB_ICONSTOP \
    "Spotwright cannot be installed in$\r$\n$INSTDIR$\r$\nbecause that folder cannot be created or written to. Nothing was installed.$\r$\n$\r$\nChoose a folder of your own, such as $LOCALAPPDATA\Programs\Spotwright (Spotwright saves its settings beside itself)." \
    /SD IDOK
FunctionEnd

!macro EXTRACT NAME
  File "/oname=${NAME}" "${PAYLOAD}\${NAME}"
!macroend

; Moves an installed file into the backup folder (error flag set when that fails).
!macro MOVE_ASIDE NAME
  ${If} ${FileExists} "$INSTDIR\${NAME}"
    Rename "$INSTDIR\${NAME}" "$INSTDIR\${BACKUP}\${NAME}"
  ${EndIf}
!macroend

!macro MOVE_IN NAME
  Rename "$INSTDIR\${STAGING}\${NAME}" "$INSTDIR\${NAME}"
!macroend

; Puts a file back as it was before the swap began: the old one if there was one, none if not.
!macro PUT_BACK NAME
  ${If} ${FileExists} "$INSTDIR\${BACKUP}\${NAME}"
    Delete "$INSTDIR\${NAME}"
    Rename "$INSTDIR\${BACKUP}\${NAME}" "$INSTDIR\${NAME}"
  ${ElseIf} ${FileExists} "$INSTDIR\${STAGING}\${NAME}"
    ; not moved in yet: whatever is installed under this name was there before
  ${Else}
    Delete "$INSTDIR\${NAME}"
  ${EndIf}
!macroend

Section "-Spotwright" ProgramSection
  Call FolderWritable
  ${If} $0 != 1
    Call ShowFolderNotWritable
    Abort
  ${EndIf}
  ; Unpack everything beside the install first: a failure here touches nothing installed.
  RMDir /r "$INSTDIR\${STAGING}"
  RMDir /r "$INSTDIR\${BACKUP}"
  SetOutPath "$INSTDIR\${STAGING}"
  !insertmacro SPOTWRIGHT_FILES EXTRACT
  ClearErrors
  WriteUninstaller "$INSTDIR\${STAGING}\Uninstall.exe"
  ${If} ${Errors}
    DetailPrint "The uninstaller could not be written."
    Abort
  ${EndIf}

  ; The operator may have started Spotwright while the files were unpacked.
  Call SpotwrightClosed
  ${If} $0 != 1
    Abort
  ${EndIf}

  ; Swap: the installed files into the backup folder, the new ones into place. (Testing the
  ; error flag clears it, so $R0 keeps the outcome.)
  ClearErrors
  CreateDirectory "$INSTDIR\${BACKUP}"
  StrCpy $R0 0
  ${If} ${Errors}
    StrCpy $R0 1
  ${Else}
    !insertmacro PROGRAM_FILES MOVE_ASIDE
    ${If} ${Errors}
      StrCpy $R0 1
    ${Else}
      !insertmacro PROGRAM_FILES MOVE_IN
      ${If} ${Errors}
        StrCpy $R0 1
      ${EndIf}
    ${EndIf}
  ${EndIf}
  ${If} $R0 == 1
    !insertmacro PROGRAM_FILES PUT_BACK
    MessageBox MB_OK|MB_ICONSTOP \
      "A file in $INSTDIR could not be replaced (is it open in another program?). The installed Spotwright was left as it was." \
      /SD IDOK
    Abort
  ${EndIf}
  SetOutPath "$INSTDIR"
  RMDir /r "$INSTDIR\${BACKUP}"
  RMDir /r "$INSTDIR\${STAGING}"

  Delete "${SHORTCUT}"
  CreateShortcut "${SHORTCUT}" "$INSTDIR\Spotwright.exe" "" "$INSTDIR\Spotwright.exe" 0 \
    SW_SHOWNORMAL "" "Spots the SSTV station MMSSTV works to PSK Reporter and DX Summit"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Spotwright"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Spotwright.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  SectionGetSize ${ProgramSection} $0  ; KiB of the files above
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Function .onInstFailed
  SetOutPath "$TEMP"  ; a folder that is the current one cannot be removed
  RMDir /r "$INSTDIR\${STAGING}"
  RMDir /r "$INSTDIR\${BACKUP}"
  ${If} $CreatedFolder == 1
    RMDir "$INSTDIR"  ; only when empty
  ${EndIf}
FunctionEnd

; --- Uninstaller -----------------------------------------------------------------------------

Function un.onInit
  Call un.SpotwrightClosed
  ${If} $0 != 1
    SetErrorLevel 2
    Quit
  ${EndIf}
  StrCpy $RemoveSettings ${BST_UNCHECKED}  ; a silent uninstall keeps them
FunctionEnd

Function un.ConfirmShow
  !insertmacro MUI_HEADER_TEXT "Uninstall Spotwright" "Remove Spotwright ${VERSION} from this computer."
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 60u "Spotwright will be removed from$\r$\n$INSTDIR$\r$\nwith its Start-menu shortcut and its entry in the list of installed apps.$\r$\n$\r$\nYour settings (Spotwright.ini) and spot journal (Spotwright-spots.csv) stay in that folder, for a later install, unless you tick the box below."
  Pop $0
  ${NSD_CreateCheckbox} 0 70u 100% 12u "Also remove my settings and spot journal"
  Pop $RemoveSettingsBox
  ${NSD_SetState} $RemoveSettingsBox $RemoveSettings
  nsDialogs::Show
FunctionEnd

Function un.ConfirmLeave
  ${NSD_GetState} $RemoveSettingsBox $RemoveSettings
FunctionEnd

!macro REMOVE NAME
  Delete "$INSTDIR\${NAME}"
!macroend

; Files already gone (deleted by hand) are no error: the shortcut and the entry go in any case.
Section "Uninstall"
  !insertmacro PROGRAM_FILES REMOVE
  RMDir /r "$INSTDIR\${STAGING}"
  RMDir /r "$INSTDIR\${BACKUP}"
  ${If} $RemoveSettings == ${BST_CHECKED}
    Delete "$INSTDIR\Spotwright.ini"
    Delete "$INSTDIR\Spotwright.ini.saving"
    Delete "$INSTDIR\Spotwright-spots.csv"
    Delete "$INSTDIR\Spotwright-spots-unwritten-*.csv"
  ${EndIf}
  RMDir "$INSTDIR"  ; only when empty: the settings may stay, and the operator's own files

  ; The shortcut and the entry belong to this folder's install unless the entry names another.
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == ""
  ${OrIf} $0 == $INSTDIR
    Delete "${SHORTCUT}"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ${EndIf}
SectionEnd
