; vlet's installer for one Windows user, without administrator rights: the programs go to
; %LOCALAPPDATA%\Programs\vlet, the service works in %LOCALAPPDATA%\vlet (its lock, key and
; log), a shortcut in the user's Startup folder starts it at log-on, and an uninstall entry
; under HKCU lists it in the settings. The uninstaller ends this user's running service, found
; by the process identifier in its lock file, and keeps the key unless told otherwise.
;
; makensis -DVERSION=<x.y.z> -DSTAGE=<program files> -DICON=<vlet.ico> -DOUTFILE=<setup.exe>
;   [-DSIGN_COMMAND=<command that signs the file named by %1>] vlet.nsi
; The installer and the uninstaller take /S (silent); the uninstaller also /REMOVEKEY.
Unicode true
; Debian's Wine runs 64-bit programs only, and vlet is a 64-bit program.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestSupportedOS Win7 Win8 Win8.1 Win10
ManifestDPIAware true

!include LogicLib.nsh
!include FileFunc.nsh
!include Sections.nsh

!define PRODUCT vlet
!define PUBLISHER "vlet maintainers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\vlet"
; The service's working folder: where its lock, key and log are.
!define WORK "$LOCALAPPDATA\vlet"
!define SHORTCUT "$SMSTARTUP\vlet.lnk"

Name "vlet ${VERSION}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir "$LOCALAPPDATA\Programs\vlet"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "vlet"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "vlet ${VERSION} setup"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright ${PUBLISHER}"

!ifdef SIGN_COMMAND
  ; The uninstaller is written by the installer; it is signed as makensis makes it.
  !uninstfinalize '${SIGN_COMMAND} "%1"' = 0
!endif

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage components
UninstPage instfiles

; Ends this user's running service, if any: the lock file in the working folder holds the
; identifier of the process that owns it. The identifier may have passed to another program
; since that service ended, so only a process running vlet.exe from the install folder is
; ended. Other users' services have their own working folders and are never touched.
!macro DEFINE_STOP_SERVICE prefix
Function ${prefix}StopService
  ; The running service holds its lock open for writing, sharing reading and writing; NSIS's
  ; own FileOpen shares reading only and is refused, so the file is read through the API.
  ; GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING
  System::Call 'kernel32::CreateFileW(w "${WORK}\vlet.lock", i 0x80000000, i 7, p 0, i 3, i 0, p 0) p .r0'
  ${If} $0 P= -1
    Return
  ${EndIf}
  System::Alloc 32
  Pop $1
  System::Call 'kernel32::ReadFile(p r0, p r1, i 31, *i .r2, p 0)'
  System::Call 'kernel32::CloseHandle(p r0)'
  System::Call '*$1(&m32 .r3)'
  System::Free $1
  IntOp $1 $3 + 0
  ${If} $1 <= 0
    Return
  ${EndIf}
  ; PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE
  System::Call 'kernel32::OpenProcess(i 0x101001, i 0, i r1) p .r2'
  ${If} $2 P<> 0
    System::Call 'kernel32::QueryFullProcessImageNameW(p r2, i 0, w .r3, *i ${NSIS_MAX_STRLEN}) i .r4'
    ${If} $4 <> 0
    ${AndIf} $3 == "$INSTDIR\vlet.exe"
      DetailPrint "Ending the running vlet (process $1)"
      System::Call 'kernel32::TerminateProcess(p r2, i 0)'
      ; Until it has ended, its files cannot be replaced or removed.
      System::Call 'kernel32::WaitForSingleObject(p r2, i 10000)'
    ${EndIf}
    System::Call 'kernel32::CloseHandle(p r2)'
  ${EndIf}
FunctionEnd
!macroend
!insertmacro DEFINE_STOP_SERVICE ""
!insertmacro DEFINE_STOP_SERVICE "un."

Function .onInit
  SetShellVarContext current
FunctionEnd

Section "vlet" install
  SectionIn RO
  ; An earlier vlet of this user would hold its program files open.
  Call StopService
  SetOutPath "$INSTDIR"
  File /r "${STAGE}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "${WORK}"
  ; The output folder is the shortcut's "Start in" and the started service's working folder.
  SetOutPath "${WORK}"
  CreateShortcut "${SHORTCUT}" "$INSTDIR\vlet.exe" "" "$INSTDIR\vlet.exe" 0 SW_SHOWNORMAL "" \
    "vlet font service for web pages"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "vlet"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\vlet.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0

  DetailPrint "Starting vlet in ${WORK}"
  Exec '"$INSTDIR\vlet.exe"'
SectionEnd

Section "un.vlet" uninstall
  SectionIn RO
  Call un.StopService
  Delete "${SHORTCUT}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ; The files the installer put there, by name: the folder may have been chosen by the user.
  Delete "$INSTDIR\vlet.exe"
  Delete "$INSTDIR\vletfont.dll"
  Delete "$INSTDIR\vlet-client.exe"
  Delete "$INSTDIR\README.md"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\js\demo\index.html"
  Delete "$INSTDIR\js\demo\demo.js"
  Delete "$INSTDIR\js\demo\face_details.js"
  Delete "$INSTDIR\js\demo\style.css"
  RMDir "$INSTDIR\js\demo"
  Delete "$INSTDIR\js\vlet.js"
  Delete "$INSTDIR\js\font_axes.js"
  Delete "$INSTDIR\js\vlet.d.ts"
  Delete "$INSTDIR\js\package.json"
  Delete "$INSTDIR\js\README.md"
  RMDir "$INSTDIR\js"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "${WORK}\vlet.lock"
  Delete "${WORK}\vlet.log"
SectionEnd

; Off unless ticked (or asked for with /REMOVEKEY); a silent uninstall keeps the key, so web
; tools set up with it keep working after a reinstall.
Section /o "un.Remove my key" remove_key
  Delete "${WORK}\vlet.key"
SectionEnd

Section "-un.working folder"
  ; Only when empty: a kept key keeps it.
  RMDir "${WORK}"
SectionEnd

; After the sections, whose indexes it names.
Function un.onInit
  SetShellVarContext current
  ; "/REMOVEKEY" ticks "Remove my key" beforehand, also for a silent uninstall.
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/REMOVEKEY" $1
  ${IfNot} ${Errors}
    SectionSetFlags ${remove_key} ${SF_SELECTED}
  ${EndIf}
FunctionEnd
