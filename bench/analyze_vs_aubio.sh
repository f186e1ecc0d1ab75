#!/bin/sh
# Times `quillorax --analyze` against aubio's pitch tracker with matching
# settings (11025 Hz, buffer 1024, hop 512) on an hour of 44.1 kHz mono
# FLAC, and a minute of the same, to show the memory does not grow.
# Usage: bench/analyze_vs_aubio.sh [path/to/quillorax] [runs]
# Needs sox and aubio-tools. The recordings are made once under $TMPDIR
# (90 MB); each tool's best wall-clock run of `runs` (default 3) counts.
# --analyze decodes on two cores: on a machine busy with other work, run
# the script as root under `chrt -f 50` so that the timings are of the
# tools, not of the other work.
set -eu

QX=${1:-build/quillorax}
RUNS=${2:-3}
DIR=${TMPDIR:-/tmp}/quillorax-bench
mkdir -p "$DIR"

for tool in sox aubiopitch /usr/bin/time; do
    command -v "$tool" >/dev/null 2>&1 || { echo "analyze_vs_aubio: needs $tool" >&2; exit 1; }
done

# A minute of plucked strings, tones and buzzier waves from E2 to A5,
# repeated to an hour.
if [ ! -s "$DIR/hour.flac" ]; then
    sox -n -r 44100 -c 1 -b 16 "$DIR/minute.flac" \
        synth 5 pluck E2 : synth 5 pluck A2 : synth 5 pluck D3 : synth 5 pluck G3 : \
        synth 5 pluck B3 : synth 5 pluck E4 : synth 5 sine 440 : synth 5 pluck C5 : \
        synth 5 square 196 vol 0.3 : synth 5 pluck F#4 : synth 5 sawtooth 110 vol 0.3 : \
        synth 5 pluck A5
    sox "$DIR/minute.flac" "$DIR/hour.flac" repeat 59
fi

# Best of RUNS: prints "wall user sys maxKB".
best() {
    out=""
    i=0
    while [ "$i" -lt "$RUNS" ]; do
        /usr/bin/time -f "%e %U %S %M" -o "$DIR/time" "$@" >/dev/null 2>"$DIR/stderr" ||
            { cat "$DIR/stderr" >&2; exit 1; }
        line=$(tail -n 1 "$DIR/time")
        if [ -z "$out" ] || [ "$(echo "$line $out" | awk '{print ($1 < $5)}')" = 1 ]; then out=$line; fi
        i=$((i + 1))
    done
    echo "$out"
}

printf '%-44s %8s %8s %8s %8s\n' "command (best of $RUNS)" "wall s" "user s" "sys s" "max KB"
show() { printf '%-44s %8s %8s %8s %8s\n' "$1" $2; }
qx_hour=$(best "$QX" --analyze "$DIR/hour.flac")
show "quillorax --analyze hour.flac" "$qx_hour"
show "quillorax --analyze minute.flac" "$(best "$QX" --analyze "$DIR/minute.flac")"
aubio_hour=$(best aubiopitch -i "$DIR/hour.flac" -r 11025 -B 1024 -H 512)
show "aubiopitch -r 11025 -B 1024 -H 512 hour.flac" "$aubio_hour"
echo "$qx_hour $aubio_hour" | awk '{printf "quillorax is %.2f times as fast as aubiopitch (wall clock)\n", $5 / $1;
    printf "and uses %.2f s of CPU (user + sys, all threads) to its %.2f s\n", $2 + $3, $6 + $7}'
