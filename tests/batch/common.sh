# shellcheck shell=bash
# Shared by the krovnal-batch tests: checks that count, a generated mission archive, single krovnal
# runs to compare each mission's outputs with, and snapshots that prove the archive unchanged.
# The test sets BATCH, KROVNAL and GENMISSION (the programs) before sourcing this file.

passed=0
failed=0
scratch=$(mktemp -d "${TMPDIR:-/tmp}/krovnal-batch-test.XXXXXX")

pass() { passed=$((passed + 1)); }
fail() { failed=$((failed + 1)); printf 'FAIL: %s\n' "$*" >&2; }

# check DESCRIPTION COMMAND...: passes when the command succeeds.
check() {
  local what=$1
  shift
  if "$@"; then pass; else fail "$what"; fi
}

# expect_eq DESCRIPTION ACTUAL EXPECTED
expect_eq() {
  if [[ $2 == "$3" ]]; then
    pass
  else
    fail "$1: got $(printf '%q' "$2"), expected $(printf '%q' "$3")"
  fi
}

# expect_line DESCRIPTION TEXT LINE: TEXT holds LINE as one of its lines.
expect_line() {
  if grep -qxF -- "$3" <<<"$2"; then
    pass
  else
    fail "$1: no line $(printf '%q' "$3") in:"$'\n'"$2"
  fi
}

# The summary's line of counts: missions, converted, skipped, failed.
counts() { printf 'krovnal-batch: %d missions: %s converted, %s skipped, %s failed' "$@"; }

finish() {
  rm -rf -- "$scratch"
  printf '%d passed, %d failed\n' "$passed" "$failed"
  ((failed == 0))
}

# The missions of the generated archive: folder, the name krovnal is given, the generator's
# options ("-" for none). Folder names hold spaces, quotes, a leading dash, a command
# substitution, a line feed and non-ASCII letters; one mission folder lies inside another.
mission_table() {
  cat <<'EOF'
2024/05-14/dive 1|slate|--duration 60 --start 2024-05-14T15:00:00
2024/05-14/dive 2|slate|--duration 40 --start 2024-05-14T18:00:00
2024/05-15/series|slate0000|--duration 60 --split 3 --dir --start 2024-05-15T09:00:00
2024/05-15/companion|slate|--duration 50 --dir --start 2024-05-15T13:00:00
2024/05-16/damaged|slate|--duration 60 --start 2024-05-16T10:00:00
2024/05-16/no log|slate|--duration 30 --dir --start 2024-05-16T12:00:00
2024/05-17/backup series|slate0000|--duration 30 --split 2 --start 2024-05-17T08:00:00
2024/05-17/only a backup|slate|--duration 30 --start 2024-05-17T11:00:00
2024/05-18/outer|slate|--duration 30 --start 2024-05-18T08:00:00
2024/05-18/outer/inner|slate|--duration 30 --start 2024-05-18T09:00:00
odd/-n $(touch pwned) 'q'|slate|--duration 20 --start 2024-05-19T08:00:00
odd/new\nline|slate|--duration 20 --start 2024-05-19T09:00:00
odd/ünïcode ★|slate|--duration 20 --start 2024-05-19T10:00:00
EOF
}

# Fills the arrays mission_dirs and mission_inputs from the table.
load_missions() {
  local dir input options
  mission_dirs=()
  mission_inputs=()
  while IFS='|' read -r dir input options; do
    mission_dirs+=("${dir//\\n/$'\n'}")
    mission_inputs+=("$input")
  done < <(mission_table)
}

# Writes the archive under $1: the missions of the table, where "damaged" has bytes overwritten
# mid-file and "no log" keeps only its directory companion; beside
# them a notes folder without a log and, in "dive 1", the stale text output of an old conversion
# of the log (which the batch must neither read nor touch).
# "backup series" keeps its first file only as a ".bak" copy, which krovnal reads; "only a backup"
# keeps its single log only as a ".bak" copy, which krovnal does not read.
make_archive() {
  local root=$1 dir input options path
  while IFS='|' read -r dir input options; do
    dir=${dir//\\n/$'\n'}
    path=$root/$dir/slate
    mkdir -p -- "$root/$dir"
    # shellcheck disable=SC2086  # the table's options are words
    "$GENMISSION" $options "$path" >/dev/null || return 1
  done < <(mission_table)
  printf '\xff\xfe\xfd\xfc\xfb\xfa\xf9\xf8\xff\xff\xff\xff\xff\xff\xff\xff' |
    dd of="$root/2024/05-16/damaged/slate" bs=1 seek=12000 conv=notrunc status=none
  rm -- "$root/2024/05-16/no log/slate"
  mv -- "$root/2024/05-17/backup series/slate0000" "$root/2024/05-17/backup series/slate0000.bak"
  mv -- "$root/2024/05-17/only a backup/slate" "$root/2024/05-17/only a backup/slate.bak"
  mkdir -p -- "$root/2024/notes" "$root/2024/empty"
  printf 'calibration notes\n' >"$root/2024/notes/README"
  printf 'not a conversion of this log\n' >"$root/2024/05-14/dive 1/slate.asc"
}

# Everything about the tree under $1 that a write would change: paths, kinds, sizes, times,
# modes and the bytes of every file.
snapshot() {
  local root=$1 path
  (cd -- "$root" && find . -printf '%p\t%y\t%s\t%T@\t%m\n' | sort)
  (cd -- "$root" && find . -type f -print0 | sort -z | while IFS= read -r -d '' path; do
    sha256sum -- "$path"
  done)
}

# Converts a copy of the log files of mission folder $1 (of the archive $2) with krovnal and the
# options $4...; the outputs are the files the run added or changed. Writes them to folder $3
# and krovnal's exit status to $3.status.
reference_run() {
  local mission=$1 archive=$2 into=$3 input=$4
  shift 4
  local copy=$into.copy name status
  rm -rf -- "$copy" "$into"
  mkdir -p -- "$copy" "$into"
  find "$archive/$mission" -mindepth 1 -maxdepth 1 -type f -exec cp -p -t "$copy" -- {} +
  # As in the batch, a companion is not shown to a run that writes a directory dump, which would
  # refuse to overwrite it: the dump is then made from the log itself.
  if [[ " $* " =~ \ -[a-zA-Z]*d[a-zA-Z]*\  ]]; then rm -f -- "$copy/$input.dir"; fi
  local -A original=()
  for name in "$copy"/*; do
    [[ -e $name ]] && original[${name##*/}]=$(sha256sum <"$name")
  done
  (cd -- "$copy" && "$KROVNAL" "./$input" "$@" >/dev/null 2>&1)
  status=$?
  printf '%s\n' "$status" >"$into.status"
  for name in "$copy"/*; do
    [[ -e $name ]] || continue
    local old=${original[${name##*/}]:-}
    [[ -n $old && $old == "$(sha256sum <"$name")" ]] && continue
    mv -- "$name" "$into/"
  done
  rm -rf -- "$copy"
}

# The names of the files in folder $1 (not its folders), one a line, sorted.
files_in() {
  find "$1" -mindepth 1 -maxdepth 1 ! -type d -printf '%f\n' | sort
}

# Checks the outputs of every mission of the table under output root $1 against the reference
# runs under $2 (one folder per mission index): same file names, same bytes, and the done-record's
# status equal to the single run's.
compare_with_references() {
  local i
  for i in "${!mission_dirs[@]}"; do
    compare_mission "$1/${mission_dirs[i]}" "$2/$i" "${mission_dirs[i]}"
  done
}

# Checks the mission output folder $1 against the reference run $2, for the mission named $3.
compare_mission() {
  local out=$1 ref=$2 what name recorded
  what=$(printf '%q' "$3")
  expect_eq "outputs of $what" "$(files_in "$out")" "$(files_in "$ref")"
  for name in "$ref"/*; do
    [[ -e $name ]] || continue  # a run that created nothing
    check "bytes of $what/${name##*/}" cmp -s -- "$name" "$out/${name##*/}"
  done
  recorded=$(sed -n 's/^status //p' -- "$out/.krovnal-mission/record" 2>/dev/null)
  expect_eq "recorded status of $what" "$recorded" "$(<"$ref.status")"
}

# Runs the reference conversions of the whole table into $2 with the options $3..., from the
# archive $1.
make_references() {
  local archive=$1 refs=$2 i
  shift 2
  for i in "${!mission_dirs[@]}"; do
    reference_run "${mission_dirs[i]}" "$archive" "$refs/$i" "${mission_inputs[i]}" "$@"
  done
}

# The work folders left in output root $1.
work_folders() {
  find "$1" -type d -name work -path '*/.krovnal-mission/work' | sort
}

# waits_for SECONDS COMMAND...: polls the command every tenth of a second until it succeeds.
waits_for() {
  local tenths=$(($1 * 10))
  shift
  while ! "$@"; do
    ((tenths-- > 0)) || return 1
    sleep 0.1
  done
}

# Kills every process of session $1 (a run started with setsid), as a lost node would stop them.
kill_session() {
  local sid=$1 pid left
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    left=$(ps -eo pid=,sid= | awk -v sid="$sid" '$2 == sid { print $1 }')
    [[ -n $left ]] || return 0
    for pid in $left; do kill -KILL "$pid" 2>/dev/null; done
    sleep 0.1
  done
}
