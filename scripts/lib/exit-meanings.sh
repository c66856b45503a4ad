# Sourced, not run: what the exit codes of the setup's programs mean, in the words the scripts
# report them with. An installation ends with the installer's code (3 to 7), which setup.exe
# hands on, or with one of setup.exe's own (10 to 15); the removal program has codes of its own.
exit_meaning() {  # installation|removal CODE
  case "$1 $2" in
    "installation 3") echo "the user quit" ;;
    "installation 4") echo "aborted after a failure" ;;
    "installation 5") echo "the installation failed" ;;
    "installation 6") echo "the installation ended successfully" ;;
    "installation 7") echo "a silent end" ;;
    "installation 10") echo "setup.exe refused: not Windows NT" ;;
    "installation 11") echo "setup.exe did not understand its command line" ;;
    "installation 12") echo "a file is missing on the setup disk" ;;
    "installation 13") echo "setup.exe could not copy into the Windows directory" ;;
    "installation 14") echo "setup.exe could not create the install log" ;;
    "installation 15") echo "setup.exe could not start the installer" ;;
    "removal 0") echo "everything was removed or put back" ;;
    "removal 1") echo "the removal program did not understand its command line" ;;
    "removal 2") echo "the log cannot be read or cannot be trusted; nothing was removed" ;;
    "removal 3") echo "some things are left; running it again finishes them" ;;
    "removal 4") echo "the user chose not to remove the application" ;;
    *) echo "an unknown end" ;;
  esac
}
