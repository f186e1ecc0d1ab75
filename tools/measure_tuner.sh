#!/bin/sh
# Measures the live tuner listening to a recording: CPU of the process as a
# percentage of one core and its resident memory, averaged over a window
# after a warm-up, then the tuner's own --stats line at exit.
#
#   tools/measure_tuner.sh BINARY FILE [SECONDS [SCALE [LOG_EVERY [VIEW]]]]
#
# Run it under a display, e.g. xvfb-run -a -s "-screen 0 1024x768x24".
# SECONDS (default 30) is the measured window after 5 s of warm-up; SCALE
# (default 2) the window scale. With LOG_EVERY (seconds), the resident
# memory is also logged at that interval, for long runs (0: not logged).
# VIEW (spiral or strobe) is passed as --view; without it the remembered
# view of the scratch settings, the spiral, is shown. Audio output goes
# to SDL's disk driver; settings and the single-instance lock to a scratch
# directory, so a running tuner of the user is not disturbed. The software
# renderer is used, as on a machine without a GPU.
set -eu
binary=$1
file=$2
seconds=${3:-30}
scale=${4:-2}
every=${5:-0}
view=${6:-}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/config" "$scratch/run"

XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/run" \
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$scratch/out.raw" SDL_RENDER_DRIVER=software \
    "$binary" --input "$file" --scale "$scale" --stats ${view:+--view "$view"} 2>"$scratch/stderr" &
pid=$!

ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
rss() { awk '/VmRSS/ {print $2}' "/proc/$pid/status"; }

sleep 5
start=$(ticks)
elapsed=0
while [ "$elapsed" -lt "$seconds" ]; do
    step=$seconds
    if [ "$every" -gt 0 ]; then step=$every; fi
    if [ $((elapsed + step)) -gt "$seconds" ]; then step=$((seconds - elapsed)); fi
    sleep "$step"
    elapsed=$((elapsed + step))
    if [ "$every" -gt 0 ]; then echo "$(date +%H:%M:%S) t=${elapsed}s rss_kb=$(rss)"; fi
done
end=$(ticks)
hz=$(getconf CLK_TCK)
echo "cpu_percent_of_core=$(echo "scale=2; 100 * ($end - $start) / ($hz * $seconds)" | bc) rss_kb=$(rss) over ${seconds}s at scale $scale"
kill -TERM "$pid"
wait "$pid" || true
grep '^quillorax: frames' "$scratch/stderr" || true
