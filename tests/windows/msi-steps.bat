@echo off
rem Runs installer steps one after another inside one Wine prefix and keeps what they leave where
rem msi_test.py can read it after the prefix has gone (OUT is a folder of the Linux side, Z:\...):
rem   msi-steps.bat OUT READER STEP...
rem   windows VERSION    makes the prefix report this version of Windows (winecfg /v: win7, win10)
rem   install MSI NAME   msiexec /i MSI quietly, its log kept in OUT\NAME.log and its exit
rem                      status in OUT\NAME.status
rem   refuse MSI NAME    msiexec /i MSI with its basic interface, which shows why an install is
rem                      refused in a message box (a quiet install only fails), run through READER
rem                      (messageboxreader.exe): the boxes' text goes into OUT\NAME.message; log
rem                      and status as for install
rem   remove MSI NAME    msiexec /x MSI quietly, log and status as for install
rem   look NAME          copies into OUT\NAME\ the program folder, the shortcut "Netlocus" of the
rem                      common and of the user's Start menu, the uninstall registry key, and the
rem                      list of Windows Installer's own copies (of the icon, among others)
setlocal
set "out=%~1"
set "reader=%~2"
shift
shift
:step
if "%~1"=="" exit /b 0
if "%~1"=="windows" goto windows
if "%~1"=="install" goto install
if "%~1"=="refuse" goto refuse
if "%~1"=="remove" goto remove
if "%~1"=="look" goto look
echo msi-steps.bat: unknown step %1 1>&2
exit /b 2

:windows
winecfg /v %~2
shift
shift
goto step

:install
start "" /wait msiexec /i "%~2" /qn /l*v "%out%\%~3.log"
>"%out%\%~3.status" echo %errorlevel%
shift
shift
shift
goto step

:refuse
start "" /wait "%reader%" "%out%\%~3.message" msiexec /i "%~2" /qb /l*v "%out%\%~3.log"
>"%out%\%~3.status" echo %errorlevel%
shift
shift
shift
goto step

:remove
start "" /wait msiexec /x "%~2" /qn /l*v "%out%\%~3.log"
>"%out%\%~3.status" echo %errorlevel%
shift
shift
shift
goto step

:look
set "here=%out%\%~2"
mkdir "%here%"
set "program=%ProgramFiles%\Netlocus"
if exist "%program%\" xcopy /e /i /q /y "%program%" "%here%\program" >nul
set "menu=Microsoft\Windows\Start Menu\Programs\Netlocus.lnk"
if exist "%ProgramData%\%menu%" copy /y "%ProgramData%\%menu%" "%here%\common-menu.lnk" >nul
if exist "%APPDATA%\%menu%" copy /y "%APPDATA%\%menu%" "%here%\user-menu.lnk" >nul
dir /b /s "%SystemRoot%\Installer" >"%here%\installer-cache.txt" 2>nul
reg export "HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall" "%here%\uninstall.reg" /y >nul
shift
shift
goto step
