"""Lays a page out in a headless browser at a given width and prints, as JSON,
what a script measures there once the page has loaded.

The browser is driven over its debugging pipe and waits in real time, not in
the browser's virtual time: on a loaded machine virtual time runs ahead of the
frames the browser draws, and styles that follow a box's scroll state are only
applied at a frame. The script is an expression whose value is a promise of
what to print.

Usage: page_geometry.py BROWSER WIDTH URL SCRIPT_FILE [BROWSER_FLAG...]
"""
import json
import os
import subprocess
import sys


class Browser:
    """One browser process and the numbered commands sent to it."""

    def __init__(self, path, flags):
        commands_in, self.commands = os.pipe()
        self.replies, replies_out = os.pipe()
        # The browser reads commands on descriptor 3 and answers on 4.
        self.process = subprocess.Popen(
            ["sh", "-c", 'exec "$@" 3<&%d 4>&%d' % (commands_in, replies_out), "sh",
             path, *flags, "--remote-debugging-pipe", "about:blank"],
            pass_fds=(commands_in, replies_out), stdout=subprocess.DEVNULL)
        os.close(commands_in)
        os.close(replies_out)
        self.pending, self.events, self.last_id = b"", [], 0

    def message(self):
        while b"\0" not in self.pending:
            more = os.read(self.replies, 1 << 16)
            if not more:
                raise SystemExit("the browser closed its debugging pipe")
            self.pending += more
        text, self.pending = self.pending.split(b"\0", 1)
        return json.loads(text)

    def send(self, method, params=None, session=None):
        self.last_id += 1
        command = {"id": self.last_id, "method": method, "params": params or {}}
        if session:
            command["sessionId"] = session
        os.write(self.commands, json.dumps(command).encode() + b"\0")
        while True:
            reply = self.message()
            if reply.get("id") != self.last_id:
                self.events.append(reply)
                continue
            if "error" in reply:
                raise SystemExit("%s: %s" % (method, reply["error"]))
            return reply["result"]

    def wait_for(self, event, session):
        while True:
            message = self.events.pop(0) if self.events else self.message()
            if message.get("method") == event and message.get("sessionId") == session:
                return

    def close(self):
        self.send("Browser.close")
        self.process.wait(timeout=30)


def main():
    path, width, url, script_file, *flags = sys.argv[1:]
    browser = Browser(path, flags)
    target = browser.send("Target.createTarget",
                          {"url": "about:blank", "width": int(width), "height": 2000})["targetId"]
    session = browser.send("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
    browser.send("Page.enable", session=session)
    browser.send("Page.navigate", {"url": url}, session=session)
    browser.wait_for("Page.loadEventFired", session)
    result = browser.send("Runtime.evaluate", {
        "expression": open(script_file, encoding="utf-8").read(),
        "awaitPromise": True, "returnByValue": True}, session=session)
    if "exceptionDetails" in result:
        raise SystemExit("the script failed: %s" % result["exceptionDetails"])
    print(json.dumps(result["result"]["value"]))
    browser.close()


main()
