@echo off
rem Ploven compile command for Windows.
rem Sends the current source folder to the build server, starts the build
rem there and shows every line of its output as network text in Kavrin.
rem
rem usage: ploven [target] [options]
rem   target   the target server name, default: the PLOVEN_TARGET variable
rem   -clean   remove the old build folder on the target first
rem   -quiet   send only errors and warnings
rem
rem Settings, taken from the environment when set:
rem   PLOVEN_SERVER   the build server, for example buildhost
rem   PLOVEN_USER     the login on the build server
rem   PLOVEN_KAVRIN   host and port of the Kavrin that shows the output,
rem                   for example mypc:21323
rem   PLOVEN_SRC      the source folder, default: the current folder

setlocal enabledelayedexpansion

set TARGET=%PLOVEN_TARGET%
set CLEAN=no
set QUIET=no

:args
if "%~1"=="" goto argsdone
if /i "%~1"=="-clean" (
  set CLEAN=yes
  shift
  goto args
)
if /i "%~1"=="-quiet" (
  set QUIET=yes
  shift
  goto args
)
set TARGET=%~1
shift
goto args
:argsdone

if "%PLOVEN_SERVER%"=="" (
  echo error: set PLOVEN_SERVER to the name of the build server.
  exit /b 9
)
if "%PLOVEN_USER%"=="" set PLOVEN_USER=%USERNAME%
if "%PLOVEN_KAVRIN%"=="" set PLOVEN_KAVRIN=%COMPUTERNAME%:21323
if "%PLOVEN_SRC%"=="" set PLOVEN_SRC=%CD%
if "%TARGET%"=="" (
  echo error: no target server given, and PLOVEN_TARGET is not set.
  exit /b 9
)

rem The job name: user, date and time, without characters a file name
rem cannot hold.
set STAMP=%DATE%-%TIME%
set STAMP=%STAMP: =0%
set STAMP=%STAMP::=%
set STAMP=%STAMP:/=%
set STAMP=%STAMP:.=%
set STAMP=%STAMP:,=%
set JOB=%PLOVEN_USER%-%STAMP%

echo ploven: job %JOB% for target %TARGET%
echo ploven: sources from %PLOVEN_SRC%
echo ploven: output goes to Kavrin at %PLOVEN_KAVRIN%

rem Pack the sources. Build folders and version control folders stay out.
set PACK=%TEMP%\ploven-%JOB%.zip
if exist "%PACK%" del "%PACK%"
powershell -NoProfile -Command ^
  "$items = Get-ChildItem -LiteralPath '%PLOVEN_SRC%' -Exclude build,.git,.svn;" ^
  "Compress-Archive -Path $items.FullName -DestinationPath '%PACK%'"
if errorlevel 1 (
  echo error: the sources could not be packed.
  exit /b 9
)

rem Copy the pack to the build server and start the job there.
scp -q "%PACK%" %PLOVEN_USER%@%PLOVEN_SERVER%:/tmp/ploven-%JOB%.zip
if errorlevel 1 (
  echo error: the copy to %PLOVEN_SERVER% failed.
  del "%PACK%"
  exit /b 9
)
del "%PACK%"

set OPTIONS=
if "%CLEAN%"=="yes" set OPTIONS=!OPTIONS! --clean
if "%QUIET%"=="yes" set OPTIONS=!OPTIONS! --quiet

ssh %PLOVEN_USER%@%PLOVEN_SERVER% ploven-server.sh %JOB% %TARGET% %PLOVEN_KAVRIN% !OPTIONS!
set RESULT=%ERRORLEVEL%

if "%RESULT%"=="0" (
  echo ploven: job %JOB% done.
) else (
  echo ploven: job %JOB% failed with %RESULT%, see the network text in Kavrin.
)
exit /b %RESULT%
