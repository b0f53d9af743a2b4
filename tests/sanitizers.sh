# The sanitizers' settings for test runs, sourced by check.sh and soak/run.sh:
# any report ends the program at once, and so fails its test. LeakSanitizer
# passes over only the system libraries' own leaks, listed with their causes
# in leaks.supp beside this file.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/leaks.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
