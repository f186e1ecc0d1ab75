#!/usr/bin/env python3
"""Asks an X window to close as a window manager's close button does: a
WM_DELETE_WINDOW client message. Usage: wm_close.py WINDOW_ID"""
import sys

sys.dont_write_bytecode = True  # the tests leave the source tree as it was
import x_client_message  # noqa: E402  (beside this script)

x_client_message.send("wm_close.py", int(sys.argv[1], 0), b"WM_PROTOCOLS", [b"WM_DELETE_WINDOW"])
