# Every replay the tests run (their archive, see VURO_TRACE_ARCHIVE in
# docs/developing.md) and docs/screenshots.txt go through the desktop's replay
# runner and another edition's, which must end with the same status, write
# the same trace byte for byte, and take shots of the same pixels (the
# files' bytes may differ: the browser edition stores its PNG data
# uncompressed). Sourced by web_replay_test.sh and windows_replay_test.sh,
# which set:
#   desktop   the desktop's build folder (its vurorudeva-replay, its data)
#   archive   an archive of the tests' replays, or "" to fill one here
#   work      a scratch folder of the caller's
#   where     where the other runner runs, for messages ("on the web")
#   other     the other runner's command line, as an array
# then call compare_runners.
#
# Without an archive, the desktop's tests (all but the soak) run first to
# fill one. Folders of the tests' own (TMP in the archive) become a fresh
# folder for each run: shots go there, and a --data there finds no sprite
# sheet.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

fill_archive() {
  [ -z "$archive" ] || return 0
  archive=$work/archive
  mkdir "$archive"
  # Some desktop tests may fail for reasons of their own; their replays are archived all the same.
  SDL_AUDIODRIVER=dummy VURO_TRACE_ARCHIVE=$archive "$desktop/vuro_tests" --gtest_filter='-*Soak*' \
    >"$work/desktop-tests.log" 2>&1 || echo "note: some desktop tests failed (see their own run)"
}

# split ENTRY FOLDER: the entry's script into FOLDER/script.txt and its
# arguments, one a line, into FOLDER/arguments, with TMP as FOLDER/tmp.
split() {
  python3 - "$1" "$2" <<'PYTHON'
import re, sys
entry, folder = sys.argv[1], sys.argv[2]
text = open(entry, encoding="utf-8").read()
run_text = text[: [m.start() for m in re.finditer(r"\n# status -?\d+\n", text)][-1]]
arguments = []
while (m := re.search(r"\n# argument ([^\n]*)$", run_text)):
    arguments.insert(0, m.group(1))
    run_text = run_text[: m.start()]
tmp = folder + "/tmp"
open(folder + "/script.txt", "w", encoding="utf-8").write(run_text.replace("TMP", tmp))
open(folder + "/arguments", "w", encoding="utf-8").write("".join(a.replace("TMP", tmp) + "\n" for a in arguments))
PYTHON
}

# run ENTRY FOLDER RUNNER...: one replay, as the tests start it; its status in FOLDER/status.
run() {
  local entry=$1 folder=$2
  shift 2
  rm -rf "$folder" && mkdir -p "$folder/tmp"
  split "$entry" "$folder"
  mapfile -t arguments <"$folder/arguments"
  local status=0
  "$@" --data "$desktop" --trace "$folder/trace.jsonl" "${arguments[@]}" "$folder/script.txt" \
    2>"$folder/errors.txt" || status=$?
  echo "$status" >"$folder/status"
}

# same_file A B: both the same bytes, or neither there.
same_file() {
  if [ -e "$1" ] || [ -e "$2" ]; then cmp -s "$1" "$2"; fi
}

# same_shots A B: the same shots in both folders, each of the same size and pixels.
same_shots() {
  [ "$(cd "$1" && ls)" = "$(cd "$2" && ls)" ] || return 1
  for shot in "$1"/*.png; do
    [ -e "$shot" ] || continue
    local name=${shot##*/}
    [ "$(identify -format %wx%h "$shot")" = "$(identify -format %wx%h "$2/$name")" ] || return 1
    cmp -s <(convert "$shot" -depth 8 rgb:-) <(convert "$2/$name" -depth 8 rgb:-) || return 1
  done
}

compare_runners() {
  fill_archive
  mkdir "$work/extra"
  { cat "$root/docs/screenshots.txt" && printf '\n# argument --shots\n# argument TMP\n# status 0\n'; } \
    >"$work/extra/screenshots.txt"
  local passed=0 failed=0 entry why
  for entry in "$archive"/*.txt "$work/extra/screenshots.txt"; do
    run "$entry" "$work/desktop" "$desktop/vurorudeva-replay"
    run "$entry" "$work/other" "${other[@]}"
    why=""
    if ! cmp -s "$work/desktop/status" "$work/other/status"; then
      why="status $(cat "$work/desktop/status") on Linux, $(cat "$work/other/status") $where"
    elif ! same_file "$work/desktop/trace.jsonl" "$work/other/trace.jsonl"; then
      why="traces differ"
    elif ! same_shots "$work/desktop/tmp" "$work/other/tmp"; then
      why="shots differ"
    fi
    if [ -n "$why" ]; then
      echo "FAILED ${entry##*/}: $why; the other runner said: $(head -c 300 "$work/other/errors.txt")"
      failed=$((failed + 1))
    else
      passed=$((passed + 1))
    fi
  done
  ((passed > 1)) || echo "FAILED: no archived replays ($archive)"
  echo "$passed passed, $failed failed"
  ((failed == 0 && passed > 1))
}
