#!/bin/sh
# Measures the tuner listening to a recording: CPU of the process as a
# percentage of one core (from the clock ticks, and exactly from the
# scheduler's run time), its voluntary and involuntary context switches per
# second (all threads) and its resident memory, averaged over a window after
# a warm-up, then the tuner's own --stats line at exit.
#
#   tools/measure_tuner.sh [--microphone|--pulse] [--paused|--minimised] BINARY FILE [SECONDS [SCALE [LOG_EVERY [VIEW]]]]
#
# Run it under a display, e.g. xvfb-run -a -s "-screen 0 1024x768x24".
# The tuner runs live by default; --paused presses Space (the pause button)
# and --minimised unmaps the window (what a minimise does without a window
# manager) before the window starts. SECONDS (default 30) is the measured
# window after 5 s of warm-up; SCALE (default 2) the window scale, or a
# window size WIDTHxHEIGHT (e.g. 600x735, between scales 2 and 3), which
# opens at scale 2 and is then resized to it (as a window manager would). With
# LOG_EVERY (seconds), the resident memory is also logged at that interval,
# for long runs (0: not logged). VIEW (spiral, strobe or trace) is passed as
# --view; without it the remembered view of the scratch settings, the
# spiral, is shown. Audio output goes to SDL's disk driver; settings and the
# single-instance lock to a scratch directory, so a running tuner of the
# user is not disturbed. The tuner's own renderer choice is used (SDL's
# software renderer) unless SDL_RENDER_DRIVER is set, e.g. to opengl.
# The recording is played with --input (the tuner decodes
# and resamples it itself, which a microphone would not need), or with
# --microphone through SDL's capture, the path a microphone's samples take:
# the disk driver reads it as raw samples at the capture rate, converted
# beforehand with sox (at least SECONDS + 10 s of it, or the microphone
# falls silent). With --pulse the tuner captures from and plays to the
# PulseAudio server that PULSE_SERVER names (SDL's pulseaudio driver), and
# the script plays FILE (a WAV) into that server's default sink in a loop
# with paplay; give the server a null sink whose monitor is the default
# source. With QX_PULSE_PID set to the server's pid, the server's own CPU
# (exact, all its threads) is measured over the same window and printed
# beside the tuner's, with the count of its playback streams that run.
set -eu
mode=live
microphone=false
pulse=false
if [ "${1:-}" = --microphone ]; then microphone=true; shift; fi
if [ "${1:-}" = --pulse ]; then pulse=true; shift; fi
case ${1:-} in
--paused) mode=paused; shift ;;
--minimised) mode=minimised; shift ;;
esac
binary=$1
file=$2
seconds=${3:-30}
scale=${4:-2}
size=""
case $scale in
*x*) size=$scale; scale=2 ;;
esac
every=${5:-0}
view=${6:-}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/config" "$scratch/run"

if $pulse; then
    (while paplay "$file"; do :; done) &
    player=$!
    trap 'kill "$player" 2>/dev/null; rm -rf "$scratch"' EXIT
    XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/run" \
    SDL_AUDIODRIVER=pulseaudio \
        "$binary" --scale "$scale" --stats ${view:+--view "$view"} 2>"$scratch/stderr" &
elif $microphone; then
    # 11025 Hz: the capture rate (Sndin::kSampleRate), which the disk driver does not convert to.
    sox "$file" -r 11025 -c 1 -b 16 -e signed-integer -L -t raw "$scratch/mic.raw"
    XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/run" \
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILEIN="$scratch/mic.raw" SDL_DISKAUDIOFILE="$scratch/out.raw" \
        "$binary" --scale "$scale" --stats ${view:+--view "$view"} 2>"$scratch/stderr" &
else
    XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/run" \
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$scratch/out.raw" \
        "$binary" --input "$file" --scale "$scale" --stats ${view:+--view "$view"} 2>"$scratch/stderr" &
fi
pid=$!

ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
rss() { awk '/VmRSS/ {print $2}' "/proc/$pid/status"; }
# Context switches of every thread the process has now.
switches() { cat "/proc/$pid/task/"*/status 2>/dev/null | awk -v k="$1" '$1 == k":" {n += $2} END {print n + 0}'; }
# Nanoseconds on a CPU of every thread the process has now (the scheduler's
# own count: exact, where the clock ticks above only sample, and miss much
# of a thread that wakes briefly many times a second).
runtime() { cat "/proc/$pid/task/"*/schedstat 2>/dev/null | awk '{n += $1} END {printf "%.0f", n}'; }
server_runtime() {
    if [ -n "${QX_PULSE_PID:-}" ]; then
        cat "/proc/$QX_PULSE_PID/task/"*/schedstat 2>/dev/null | awk '{n += $1} END {printf "%.0f", n}'
    else
        echo 0
    fi
}

window=""
tries=0
while [ -z "$window" ] && [ "$tries" -lt 50 ]; do
    sleep 0.1
    window=$(xdotool search --pid "$pid" 2>/dev/null | head -n 1 || true)
    tries=$((tries + 1))
done
if [ -z "$window" ]; then echo "measure_tuner: no window" >&2; kill -TERM "$pid"; exit 1; fi
sleep 1
if [ -n "$size" ]; then xdotool windowsize "$window" "${size%x*}" "${size#*x}"; fi
case $mode in
paused) xdotool key --window "$window" space ;;
minimised) xdotool windowunmap "$window" ;;
esac

sleep 4
start=$(ticks)
nsstart=$(runtime)
srvstart=$(server_runtime)
vstart=$(switches voluntary_ctxt_switches)
istart=$(switches nonvoluntary_ctxt_switches)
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
nsend=$(runtime)
srvend=$(server_runtime)
vend=$(switches voluntary_ctxt_switches)
iend=$(switches nonvoluntary_ctxt_switches)
hz=$(getconf CLK_TCK)
echo "$mode: cpu_percent_of_core=$(echo "scale=2; 100 * ($end - $start) / ($hz * $seconds)" | bc)" \
    "exact=$(echo "scale=3; ($nsend - $nsstart) / ($seconds * 10000000)" | bc)" \
    "switches_per_s=$(( (vend - vstart) / seconds ))+$(( (iend - istart) / seconds )) (voluntary+involuntary)" \
    "rss_kb=$(rss) over ${seconds}s at ${size:-scale $scale}"
if [ -n "${QX_PULSE_PID:-}" ]; then
    # The tuner's own streams (not the player's) that are not corked.
    streams=$(pactl list sink-inputs 2>/dev/null | awk -v p="\"$pid\"" '
        /^Sink Input #/ { if (mine && !corked) n++; mine = 0; corked = 0 }
        /Corked: yes/ { corked = 1 }
        $1 == "application.process.id" && $3 == p { mine = 1 }
        END { if (mine && !corked) n++; print n + 0 }')
    echo "$mode: pulseaudio_exact=$(echo "scale=3; ($srvend - $srvstart) / ($seconds * 10000000)" | bc)" \
        "together=$(echo "scale=3; ($nsend - $nsstart + $srvend - $srvstart) / ($seconds * 10000000)" | bc)" \
        "tuner_playback_streams_running=$streams"
fi
kill -TERM "$pid"
wait "$pid" || true
grep -E '^quillorax: (frames|renderer)' "$scratch/stderr" || true
