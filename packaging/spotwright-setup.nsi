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
;   silent setup), and never while Spotwright runs;
; - it never moves or deletes a file it did not install: a folder that holds other files than
;   Spotwright's is refused, and what a failed swap could not put back stays in ~setup-old;
; - a folder outside the user's profile gets permissions of its own (the user, SYSTEM and
;   Administrators), made the user's (the folder and what is already in it), or is refused;
;   the folder is created once, with those permissions, and kept.
; Exit codes: 0 installed, 1 cancelled by the operator, 2 nothing changed (same or older
; version, Spotwright running, install folder refused or not writable, or a file could not be
; replaced), 3 a file could not be replaced and not everything could be put back (the rest is
; in ~setup-old).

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
; Spotwright's one-instance lock: it holds this mutex from its start to its end, also while it
; has no window yet or no longer has one.
!define ONE_INSTANCE_MUTEX "Local\Spotwright.OnePerSession"
!define SHORTCUT "$SMPROGRAMS\Spotwright.lnk"

; Windows' values for the calls made through the System plug-in.
!define SYNCHRONIZE 0x00100000
!define ERROR_ACCESS_DENIED 5
!define FILE_PERSISTENT_ACLS 0x8
!define TOKEN_QUERY 0x8
!define TOKEN_USER_CLASS 1              ; TokenUser
!define SE_FILE_OBJECT 1
; The folder: owner, and a DACL of its own (PROTECTED_DACL_ | OWNER_ | DACL_SECURITY_INFORMATION).
!define PROTECT_FOLDER_INFORMATION 0x80000005
; What is in it: owner, and only what it inherits (UNPROTECTED_DACL_ | OWNER_ | DACL_...).
!define RESET_ITEM_INFORMATION 0x20000005
; Full control for the user, SYSTEM and Administrators; P: not inherited from above; OICI:
; inherited by the files and folders inside. The user's SID goes in front.
!define PROTECTED_DACL_SDDL "D:PAI(A;OICI;FA;;;$UserSid)(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)"
!if "${ARCH}" == "win64"
  !define SECURITY_ATTRIBUTES "i 24, i 0, p r1, i 0, i 0"  ; nLength, (padding), descriptor, inherit
!else
  !define SECURITY_ATTRIBUTES "i 12, p r1, i 0"
!endif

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
Var CreatedFolder      ; 1 when this setup created $INSTDIR (it keeps it until the end)
Var UserSid            ; the user's security identifier as text, "" until read
Var Installed          ; 1 once the program section has installed everything
Var RequestedFolder    ; the folder given with /D= (canonical), "" when none
Var InstalledFolder    ; the installed Spotwright's folder (canonical), "" when there is none
Var Unpacking          ; 1 once the setup works in its own folders inside $INSTDIR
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

; $0 = 1 once no Spotwright runs; 0 when the operator gave up waiting (always at once in silent
; mode). Spotwright is never closed or ended from here: it saves its settings and journal as it
; closes, which only the operator should start. A Spotwright that is starting or closing has
; no window, but holds its lock. (Uses $1.)
!macro SPOTWRIGHT_CLOSED_FUNCTION UN
Function ${UN}SpotwrightClosed
  check:
    FindWindow $0 "${MAIN_WINDOW_CLASS}" "${MAIN_WINDOW_CAPTION}"
    ${If} $0 == 0
      System::Call 'kernel32::OpenMutexW(i ${SYNCHRONIZE}, i 0, w "${ONE_INSTANCE_MUTEX}") p .r0 ?e'
      Pop $1  ; the last error
      ${If} $0 != 0
        System::Call 'kernel32::CloseHandle(p r0)'
      ${ElseIf} $1 = ${ERROR_ACCESS_DENIED}  ; there, made by a Spotwright with other rights
        StrCpy $0 1
      ${EndIf}
    ${EndIf}
    StrCmp $0 0 closed
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
      "Spotwright is running (or still starting or closing). Please close it (it saves your settings as it closes), then press Retry." \
      /SD IDCANCEL IDRETRY check
    StrCpy $0 0
    Return
  closed:
    StrCpy $0 1
FunctionEnd
!macroend
!insertmacro SPOTWRIGHT_CLOSED_FUNCTION ""
!insertmacro SPOTWRIGHT_CLOSED_FUNCTION "un."

; Why a folder is refused (texts that begin alike, so that one look tells them apart).
!define NOT_WRITABLE_TEXT \
  "Spotwright cannot be installed in$\r$\n$INSTDIR$\r$\nbecause that folder cannot be created or written to. Nothing was installed.$\r$\n$\r$\nChoose a folder of your own, such as $LOCALAPPDATA\Programs\Spotwright (Spotwright saves its settings beside itself)."
!define NOT_OURS_TEXT \
  "Spotwright cannot be installed in$\r$\n$INSTDIR$\r$\nbecause that folder already holds files that are not Spotwright's, and Setup never replaces or deletes a file it did not install. Nothing was installed.$\r$\n$\r$\nChoose a new or empty folder, such as $INSTDIR\Spotwright."
!define NOT_OWNED_TEXT \
  "Spotwright cannot be installed in$\r$\n$INSTDIR$\r$\nbecause that folder, or a file in it, belongs to another account of this computer and Setup could not make it yours. That account could change the permissions back, or the settings Spotwright starts with. Nothing was installed.$\r$\n$\r$\nChoose a new folder, such as $LOCALAPPDATA\Programs\Spotwright."
!define NOT_PROTECTED_TEXT \
  "Spotwright cannot be installed in$\r$\n$INSTDIR$\r$\nbecause that folder lies outside your user folder ($PROFILE) and Setup could not limit who may change it to you, SYSTEM and Administrators (a drive formatted FAT, such as many USB sticks, keeps no such permissions). Other accounts of this computer could then replace the program. Nothing was installed.$\r$\n$\r$\nChoose a folder inside your user folder, such as $LOCALAPPDATA\Programs\Spotwright."

; Replaces the folder on top of the stack by its full, canonical form (GetFullPathNameW: no "."
; or ".." steps, no doubled backslashes, no trailing dots or spaces), without a trailing
; backslash; by "" when Windows makes none. A folder is stored and compared only in this form:
; "C:\Ham\.\Spotwright." is the same folder as "C:\Ham\Spotwright", but not the same text.
!macro FULL_PATH_FUNCTION UN
Function ${UN}FullPath
  Exch $0
  Push $1
  Push $2
  System::Call 'kernel32::GetFullPathNameW(w r0, i ${NSIS_MAX_STRLEN}, w .r1, p 0) i .r2'
  ${If} $2 > 0
  ${AndIf} $2 < ${NSIS_MAX_STRLEN}
    StrCpy $0 $1
    StrLen $2 $0
    StrCpy $1 $0 "" -1
    ${If} $1 == "\"
    ${AndIf} $2 > 3  ; a drive's root keeps its backslash
      StrCpy $0 $0 -1
    ${EndIf}
  ${Else}
    StrCpy $0 ""
  ${EndIf}
  Pop $2
  Pop $1
  Exch $0
FunctionEnd
!macroend
!insertmacro FULL_PATH_FUNCTION ""
!insertmacro FULL_PATH_FUNCTION "un."

!macro FULL_PATH UN VAR
  Push ${VAR}
  Call ${UN}FullPath
  Pop ${VAR}
!macroend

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
  StrCpy $2 $1
  !insertmacro FULL_PATH "" $1
  ${If} $2 != $INSTDIR
  ${OrIf} $1 == ""
    StrCpy $INSTDIR $2
    MessageBox MB_OK|MB_ICONSTOP "${NOT_WRITABLE_TEXT}" /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
  StrCpy $INSTDIR $1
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
  !insertmacro FULL_PATH "" $0  ; an older setup stored /D= as it was typed
  StrCpy $InstalledFolder $0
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

; A folder the check created is kept for the installation, which follows: removed and made
; again, it could be made by another account in between. One that is refused goes again.
Function DirectoryLeave
  Call CheckFolder
  ${If} $0 != ""
    ${If} $CreatedFolder == 1
      RMDir "$INSTDIR"  ; only when empty
      StrCpy $CreatedFolder 0
    ${EndIf}
    MessageBox MB_OK|MB_ICONSTOP "$0"
    Abort  ; stay on the page, so that another folder can be chosen
  ${EndIf}
FunctionEnd

; A setup cancelled after the folder page leaves no folder of its own behind.
Function .onGUIEnd
  ${If} $CreatedFolder == 1
  ${AndIf} $Installed != 1
    SetOutPath "$TEMP"
    RMDir "$INSTDIR"  ; only when empty
  ${EndIf}
FunctionEnd

; Makes $INSTDIR canonical and checks that Spotwright may be installed there, in this order:
; it may take a setup (nothing but Spotwright's own files in it), it exists or can be created
; and written to, it is protected from other accounts and it is the user's, and so is all that
; is in it, which may still take a setup. $0 = "" when it may be used, else the message that
; says why not. $CreatedFolder = 1 once this setup created the folder.
Function CheckFolder
  StrCpy $1 $INSTDIR
  !insertmacro FULL_PATH "" $INSTDIR
  ${If} $INSTDIR == ""
    StrCpy $INSTDIR $1
    StrCpy $0 "${NOT_WRITABLE_TEXT}"
    Return
  ${EndIf}
  Call FolderTakesSetup
  ${If} $0 != 1
    StrCpy $0 "${NOT_OURS_TEXT}"
    Return
  ${EndIf}
  Call FolderWritable
  ${If} $0 != 1
    StrCpy $0 "${NOT_WRITABLE_TEXT}"
    Return
  ${EndIf}
  Call ProtectFolder
  ${If} $0 != 1
    StrCpy $0 "${NOT_PROTECTED_TEXT}"
    Return
  ${EndIf}
  ; What came in before the folder was protected.
  Call FolderTakesSetup
  ${If} $0 != 1
    StrCpy $0 "${NOT_OURS_TEXT}"
    Return
  ${EndIf}
  Call ResetItems
  ${If} $0 != 1
    StrCpy $0 "${NOT_OWNED_TEXT}"
    Return
  ${EndIf}
  StrCpy $0 ""
FunctionEnd

; $0 = 1 when the setup may install into $INSTDIR: the folder does not exist yet, or it holds
; Spotwright (its Spotwright.exe, or the uninstall entry names it), or it holds nothing but
; what Spotwright writes beside itself (an uninstall keeps the settings and the journal for a
; later install). Any other file there is the operator's: the setup would replace one that
; bears a program file's name, and its uninstaller delete it.
Function FolderTakesSetup
  StrCpy $0 1
  ${IfNot} ${FileExists} "$INSTDIR\*.*"
  ${OrIf} ${FileExists} "$INSTDIR\Spotwright.exe"
    Return
  ${EndIf}
  ${If} $InstalledFolder != ""
  ${AndIf} $InstalledFolder == $INSTDIR
    Return
  ${EndIf}
  FindFirst $1 $2 "$INSTDIR\*"
  ${DoWhile} $2 != ""
    ${If} $2 != "."
    ${AndIf} $2 != ".."
      Push $2
      Call IsSpotwrightData
      Pop $3
      ${If} $3 != 1
        StrCpy $0 0
        ${ExitDo}
      ${EndIf}
    ${EndIf}
    FindNext $1 $2
  ${Loop}
  FindClose $1
FunctionEnd

; Replaces the file name on top of the stack by 1 when Spotwright itself writes files of that
; name beside itself, else by 0: Spotwright.ini, its copies while saving
; (Spotwright.ini.<process id>.saving, an older Spotwright's Spotwright.ini.saving), the
; journal Spotwright-spots.csv and Spotwright-spots-unwritten-<time>.csv, and the outbox
; Spotwright-outbox.csv (with Spotwright-outbox.csv.saving and .saved, its copy while it is
; rewritten).
Function IsSpotwrightData
  Exch $0
  Push $1
  Push $2
  StrCpy $1 $0 15            ; "Spotwright.ini."
  StrCpy $2 $0 "" -7         ; ".saving"
  ${If} $0 == "Spotwright.ini"
  ${OrIf} $0 == "Spotwright-spots.csv"
  ${OrIf} $0 == "Spotwright.ini.saving"
  ${OrIf} $0 == "Spotwright-outbox.csv"
  ${OrIf} $0 == "Spotwright-outbox.csv.saving"
  ${OrIf} $0 == "Spotwright-outbox.csv.saved"
    StrCpy $0 1
  ${ElseIf} $1 == "Spotwright.ini."
  ${AndIf} $2 == ".saving"
    StrCpy $0 1
  ${Else}
    StrCpy $1 $0 27          ; "Spotwright-spots-unwritten-"
    StrCpy $2 $0 "" -4       ; ".csv"
    ${If} $1 == "Spotwright-spots-unwritten-"
    ${AndIf} $2 == ".csv"
      StrCpy $0 1
    ${Else}
      StrCpy $0 0
    ${EndIf}
  ${EndIf}
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

; $0 = 1 when $INSTDIR exists or could be created, and a file can be written in it.
; $CreatedFolder = 1 when this call created it. A folder outside the profile is created with
; its permissions and owner (see ProtectFolder), so that no other account has it for a moment.
Function FolderWritable
  ${IfNot} ${FileExists} "$INSTDIR\*.*"
    Call OutsideProfile
    ${If} $0 == 1
      Call CreateProtectedFolder
    ${Else}
      ClearErrors
      CreateDirectory "$INSTDIR"
      ${IfNot} ${Errors}
        StrCpy $0 1
      ${EndIf}
    ${EndIf}
    ${IfNot} ${FileExists} "$INSTDIR\*.*"
      StrCpy $0 0
      Return
    ${EndIf}
    ${If} $0 == 1
      StrCpy $CreatedFolder 1
    ${EndIf}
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

; $0 = 1 when $INSTDIR lies outside the user's profile.
Function OutsideProfile
  StrCpy $0 0
  StrLen $1 "$PROFILE\"
  StrCpy $2 $INSTDIR $1
  ${If} $2 != "$PROFILE\"
    StrCpy $0 1
  ${EndIf}
FunctionEnd

; $UserSid = the user's security identifier, as text ("" when it cannot be read). (Uses $1-$4.)
Function ReadUserSid
  ${If} $UserSid != ""
    Return
  ${EndIf}
  System::Call 'kernel32::GetCurrentProcess() p .r1'
  System::Call 'advapi32::OpenProcessToken(p r1, i ${TOKEN_QUERY}, *p .r1) i .r2'
  ${If} $2 == 0
    Return
  ${EndIf}
  System::Call 'advapi32::GetTokenInformation(p r1, i ${TOKEN_USER_CLASS}, p 0, i 0, *i .r3)'
  System::Alloc $3
  Pop $4
  System::Call 'advapi32::GetTokenInformation(p r1, i ${TOKEN_USER_CLASS}, p r4, i r3, *i .r3) i .r2'
  System::Call 'kernel32::CloseHandle(p r1)'
  ${If} $2 != 0
    System::Call '*$4(p .r1)'  ; TOKEN_USER.User.Sid
    System::Call 'advapi32::ConvertSidToStringSidW(p r1, *p .r3) i .r2'
    ${If} $2 != 0
      System::Call 'kernel32::lstrcpynW(w .r2, p r3, i ${NSIS_MAX_STRLEN})'
      StrCpy $UserSid $2
      System::Call 'kernel32::LocalFree(p r3)'
    ${EndIf}
  ${EndIf}
  System::Free $4
FunctionEnd

; Creates $INSTDIR (its parents as usual) with the permissions ProtectFolder gives, the user
; its owner from the first moment. $0 = 1 when this call created it.
Function CreateProtectedFolder
  StrCpy $0 0
  Call ReadUserSid
  ${If} $UserSid == ""
    Return
  ${EndIf}
  ${GetParent} "$INSTDIR" $1
  ${IfNot} ${FileExists} "$1\*.*"
    CreateDirectory "$1"
  ${EndIf}
  System::Call 'advapi32::ConvertStringSecurityDescriptorToSecurityDescriptorW(w "O:$UserSid${PROTECTED_DACL_SDDL}", i 1, *p .r1, p 0) i .r2'
  ${If} $2 == 0
    Return
  ${EndIf}
  System::Call '*(${SECURITY_ATTRIBUTES}) p .r3'
  System::Call 'kernel32::CreateDirectoryW(w "$INSTDIR", p r3) i .r2'
  System::Free $3
  System::Call 'kernel32::LocalFree(p r1)'
  ${If} $2 != 0
    StrCpy $0 1
  ${EndIf}
FunctionEnd

; A folder outside the user's profile inherits the permissions of the folder above it: below
; a drive's root, "Authenticated Users: Modify", with which any other account of this computer
; could replace the program or put a DLL beside it. Such a folder gets permissions of its own,
; no longer inherited: full control for the user, SYSTEM and Administrators, which the files
; in it inherit; and the user as its owner, for an owner may always change the permissions
; back (a folder that another account made first is refused unless it can be taken over).
; $0 = 1 when $INSTDIR (which exists) lies inside the profile or got them.
Function ProtectFolder
  Call OutsideProfile
  ${If} $0 == 0
    StrCpy $0 1
    Return
  ${EndIf}
  StrCpy $0 0
  ; A volume that keeps no permissions (FAT) would accept them and protect nothing.
  System::Call 'kernel32::GetVolumePathNameW(w "$INSTDIR", w .r1, i ${NSIS_MAX_STRLEN}) i .r2'
  ${If} $2 == 0
    Return
  ${EndIf}
  System::Call 'kernel32::GetVolumeInformationW(w r1, p 0, i 0, p 0, p 0, *i .r2, p 0, i 0) i .r3'
  IntOp $2 $2 & ${FILE_PERSISTENT_ACLS}
  ${If} $3 == 0
  ${OrIf} $2 == 0
    Return
  ${EndIf}
  Call ReadUserSid
  ${If} $UserSid == ""
    Return
  ${EndIf}
  System::Call 'advapi32::ConvertStringSecurityDescriptorToSecurityDescriptorW(w "O:$UserSid${PROTECTED_DACL_SDDL}", i 1, *p .r1, p 0) i .r2'
  ${If} $2 == 0
    Return
  ${EndIf}
  System::Call 'advapi32::GetSecurityDescriptorOwner(p r1, *p .r6, *i .r3) i .r2'
  System::Call 'advapi32::GetSecurityDescriptorDacl(p r1, *i .r3, *p .r4, *i .r5) i .r7'
  ${If} $2 != 0
  ${AndIf} $7 != 0
  ${AndIf} $3 != 0
    System::Call 'advapi32::SetNamedSecurityInfoW(w "$INSTDIR", i ${SE_FILE_OBJECT}, i ${PROTECT_FOLDER_INFORMATION}, p r6, p 0, p r4, p 0) i .r2'
    ${If} $2 = 0  ; ERROR_SUCCESS
      StrCpy $0 1
    ${EndIf}
  ${EndIf}
  System::Call 'kernel32::LocalFree(p r1)'
FunctionEnd

; What is already in a folder outside the profile (Spotwright's settings and journal, say, or
; an earlier install) may have been put there by another account, which as its owner could
; change it at will: each item becomes the user's and keeps only the permissions it inherits
; from the folder. $0 = 1 when every item did (or the folder lies inside the profile).
Function ResetItems
  Call OutsideProfile
  ${If} $0 == 0
    StrCpy $0 1
    Return
  ${EndIf}
  StrCpy $0 0
  Call ReadUserSid
  ${If} $UserSid == ""
    Return
  ${EndIf}
  ; "D:" is a DACL with no entries of its own.
  StrCpy $9 "O:$UserSid"
  System::Call 'advapi32::ConvertStringSecurityDescriptorToSecurityDescriptorW(w "$9D:", i 1, *p .r1, p 0) i .r2'
  ${If} $2 == 0
    Return
  ${EndIf}
  System::Call 'advapi32::GetSecurityDescriptorOwner(p r1, *p .r6, *i .r3) i .r2'
  System::Call 'advapi32::GetSecurityDescriptorDacl(p r1, *i .r3, *p .r4, *i .r5) i .r7'
  ${If} $2 != 0
  ${AndIf} $7 != 0
    StrCpy $0 1
    FindFirst $7 $8 "$INSTDIR\*"
    ${DoWhile} $8 != ""
      ${If} $8 != "."
      ${AndIf} $8 != ".."
        System::Call 'advapi32::SetNamedSecurityInfoW(w "$INSTDIR\$8", i ${SE_FILE_OBJECT}, i ${RESET_ITEM_INFORMATION}, p r6, p 0, p r4, p 0) i .r2'
        ${If} $2 != 0
          StrCpy $0 0
          ${ExitDo}
        ${EndIf}
      ${EndIf}
      FindNext $7 $8
    ${Loop}
    FindClose $7
  ${EndIf}
  System::Call 'kernel32::LocalFree(p r1)'
FunctionEnd

!macro EXTRACT NAME
  File "/oname=${NAME}" "${PAYLOAD}\${NAME}"
!macroend

; Each of the following touches only a file of the setup's own, by its name: one it unpacked,
; or an installed one it moves aside and back.

; Moves an installed file into the backup folder (error flag set when that fails).
!macro MOVE_ASIDE NAME
  ${If} ${FileExists} "$INSTDIR\${NAME}"
    Rename "$INSTDIR\${NAME}" "$INSTDIR\${BACKUP}\${NAME}"
  ${EndIf}
!macroend

!macro MOVE_IN NAME
  Rename "$INSTDIR\${STAGING}\${NAME}" "$INSTDIR\${NAME}"
!macroend

; Puts a file back as it was before the swap began: the old one if there was one, none if not
; (error flag set when that fails). The file in its place can only be the new one, moved in.
!macro PUT_BACK NAME
  ${If} ${FileExists} "$INSTDIR\${BACKUP}\${NAME}"
    Delete "$INSTDIR\${NAME}"
    Rename "$INSTDIR\${BACKUP}\${NAME}" "$INSTDIR\${NAME}"
  ${ElseIfNot} ${FileExists} "$INSTDIR\${STAGING}\${NAME}"
    Delete "$INSTDIR\${NAME}"  ; moved in where there was none
  ${EndIf}
  ; else not moved in yet: whatever is installed under this name was there before
!macroend

!macro REMOVE_STAGED NAME
  Delete "$INSTDIR\${STAGING}\${NAME}"
!macroend

!macro REMOVE_OLD NAME
  Delete "$INSTDIR\${BACKUP}\${NAME}"
!macroend

; $0 = the name of a program file in the backup folder, or unchanged when there is none.
!macro FIND_OLD NAME
  ${If} ${FileExists} "$INSTDIR\${BACKUP}\${NAME}"
    StrCpy $0 "${NAME}"
  ${EndIf}
!macroend

Section "-Spotwright" ProgramSection
  Call CheckFolder
  ${If} $0 != ""
    MessageBox MB_OK|MB_ICONSTOP "$0" /SD IDOK
    Abort
  ${EndIf}
  ; A backup folder that still holds program files is what an earlier setup could not put
  ; back: perhaps the only copy of the Spotwright it replaced. It is never deleted from here.
  StrCpy $0 ""
  !insertmacro PROGRAM_FILES FIND_OLD
  ${If} $0 != ""
    MessageBox MB_OK|MB_ICONSTOP \
      "An earlier setup could not put back all the files of the Spotwright it replaced, and left them in$\r$\n$INSTDIR\${BACKUP}$\r$\nSetup does not delete them. Move them back into$\r$\n$INSTDIR$\r$\n(or, when the Spotwright there starts and works, delete that folder), then run this setup again. Nothing was installed." \
      /SD IDOK
    Abort
  ${EndIf}

  ; Unpack everything beside the install first: a failure here touches nothing installed.
  ; What a setup that was ended part of the way left is cleared first (its own files only).
  StrCpy $Unpacking 1
  !insertmacro PROGRAM_FILES REMOVE_STAGED
  RMDir "$INSTDIR\${STAGING}"
  RMDir "$INSTDIR\${BACKUP}"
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
    ClearErrors
    !insertmacro PROGRAM_FILES PUT_BACK
    ${If} ${Errors}
      ; What could not be put back stays in the backup folder (.onInstFailed removes it only
      ; when empty): it may be the only copy of the installed program.
      MessageBox MB_OK|MB_ICONSTOP \
        "A file in $INSTDIR could not be replaced (is it open in another program?), and Setup could not put all of the installed Spotwright's files back either. Those it could not put back are in$\r$\n$INSTDIR\${BACKUP}$\r$\nSetup leaves them there. Close the program that holds files in $INSTDIR, move them back into that folder, then run this setup again." \
        /SD IDOK
      SetErrorLevel 3
    ${Else}
      MessageBox MB_OK|MB_ICONSTOP \
        "A file in $INSTDIR could not be replaced (is it open in another program?). The installed Spotwright was left as it was." \
        /SD IDOK
    ${EndIf}
    Abort
  ${EndIf}
  SetOutPath "$INSTDIR"
  !insertmacro PROGRAM_FILES REMOVE_OLD
  RMDir "$INSTDIR\${BACKUP}"
  RMDir "$INSTDIR\${STAGING}"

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
  StrCpy $Installed 1
SectionEnd

Function .onInstFailed
  SetOutPath "$TEMP"  ; a folder that is the current one cannot be removed
  ${If} $Unpacking == 1
    !insertmacro PROGRAM_FILES REMOVE_STAGED
    RMDir "$INSTDIR\${STAGING}"
    RMDir "$INSTDIR\${BACKUP}"  ; only when empty: what could not be put back stays
  ${EndIf}
  ${If} $CreatedFolder == 1
    RMDir "$INSTDIR"  ; only when empty
  ${EndIf}
FunctionEnd

; --- Uninstaller -----------------------------------------------------------------------------

Function un.onInit
  StrCpy $0 $INSTDIR
  !insertmacro FULL_PATH "un." $0
  ${If} $0 != ""
    StrCpy $INSTDIR $0
  ${EndIf}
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
; Only the setup's own files and folders go (by their names), and with the operator's "also
; remove" the files Spotwright writes beside itself: the folder itself only when nothing else
; is left in it.
Section "Uninstall"
  !insertmacro PROGRAM_FILES REMOVE
  !insertmacro PROGRAM_FILES REMOVE_STAGED
  !insertmacro PROGRAM_FILES REMOVE_OLD
  RMDir "$INSTDIR\${STAGING}"
  RMDir "$INSTDIR\${BACKUP}"
  ${If} $RemoveSettings == ${BST_CHECKED}
    Delete "$INSTDIR\Spotwright.ini"
    Delete "$INSTDIR\Spotwright.ini.*.saving"  ; the copies a save writes first
    Delete "$INSTDIR\Spotwright.ini.saving"    ; an older Spotwright's copy
    Delete "$INSTDIR\Spotwright-spots.csv"
    Delete "$INSTDIR\Spotwright-spots-unwritten-*.csv"
    Delete "$INSTDIR\Spotwright-outbox.csv"
    Delete "$INSTDIR\Spotwright-outbox.csv.saving"
    Delete "$INSTDIR\Spotwright-outbox.csv.saved"
  ${EndIf}
  RMDir "$INSTDIR"  ; only when empty: the settings may stay, and the operator's own files

  ; The shortcut and the entry belong to this folder's install unless the entry names another
  ; (both folders compared in their canonical form).
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  !insertmacro FULL_PATH "un." $0
  ${If} $0 == ""
  ${OrIf} $0 == $INSTDIR
    Delete "${SHORTCUT}"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ${EndIf}
SectionEnd
