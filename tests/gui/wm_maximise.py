#!/usr/bin/env python3
"""Asks the window manager to maximise an X window (or restore it), as its
maximise button does: a _NET_WM_STATE client message to the root window.
Usage: wm_maximise.py WINDOW_ID [add|remove]"""
import sys

sys.dont_write_bytecode = True  # the tests leave the source tree as it was
import x_client_message  # noqa: E402  (beside this script)

action = 0 if len(sys.argv) > 2 and sys.argv[2] == "remove" else 1  # _NET_WM_STATE_REMOVE / _ADD
from_application = 1
x_client_message.send("wm_maximise.py", int(sys.argv[1], 0), b"_NET_WM_STATE",
                      [action, b"_NET_WM_STATE_MAXIMIZED_VERT", b"_NET_WM_STATE_MAXIMIZED_HORZ", from_application],
                      to_root=True)
