@echo off
rem Runs installer steps one after another inside one Wine prefix and keeps what they leave where
rem msi_test.py can read it after the prefix has gone (OUT is a folder of the Linux side, Z:\...):
rem   msi-steps.bat OUT STEP...
rem   install MSI NAME   msiexec /i MSI quietly, its log kept in OUT\NAME.log and its exit
rem                      status in OUT\NAME.status
rem   remove MSI NAME    msiexec /x MSI, the same way
rem   look NAME          copies into OUT\NAME\ the program folder, the shortcut "Netlocus" of the
rem                      common and of the user's Start menu, the uninstall registry key, and the
rem                      list of Windows Installer's own copies (of the icon, among others)
setlocal
set "out=%~1"
shift
:step
if "%~1"=="" exit /b 0
if "%~1"=="install" goto install
if "%~1"=="remove" goto remove
if "%~1"=="look" goto look
echo msi-steps.bat: unknown step %1 1>&2
exit /b 2

:install
start "" /wait msiexec /i "%~2" /qn /l*v "%out%\%~3.log"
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
