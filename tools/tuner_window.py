"""The tuner's real window under Xvfb for the manual's pictures: started by
a shell script (xdotool, ImageMagick's import) while a sound plays into
SDL's disk "microphone", with settings of its own in a scratch folder."""
import os
import subprocess

# The start of such a script: the tuner ("$QX_BINARY" with $QX_ARGS) in the
# background as `pid`, and `w` its window once it has one (10 s at most).
START = r"""
"$QX_BINARY" $QX_ARGS >/dev/null 2>&1 &
pid=$!
for i in $(seq 50); do
    w=$(xdotool search --name '^Quillorax$' 2>/dev/null | head -n 1)
    [ -n "$w" ] && break
    sleep 0.2
done
"""


def run(binary, args, script, mic, tmp, out_dir, timeout, **env):
    """Runs START with `args` and then `script` on a fresh Xvfb screen; the
    microphone reads `mic` (raw 16-bit samples at 11025 Hz), the script
    finds `out_dir` as $QX_OUT and each of `env` as a variable."""
    env = dict(os.environ, QX_BINARY=os.path.abspath(binary), QX_ARGS=" ".join(args),
               QX_OUT=os.path.abspath(out_dir), XDG_CONFIG_HOME=tmp, XDG_RUNTIME_DIR=tmp,
               SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE="/dev/null", SDL_DISKAUDIOFILEIN=mic, **env)
    subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1024x768x24", "sh", "-c", START + script],
                   env=env, check=True, timeout=timeout)
