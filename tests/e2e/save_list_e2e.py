#!/usr/bin/python3
"""End-to-end run of saving a checksum list from the window under a private Xvfb:
a folder (subfolders, awkward names) dragged onto the single-file page, Ctrl+S, a
path typed into the save dialog; the list equals sha256sum's output from that folder
byte for byte and sha256sum -c accepts it there. Then Ctrl+Shift+S with a key that
has no passphrase: gpgv accepts the LIST.asc made.

usage: save_list_e2e.py JIAOYAN JIAOYAN_CLI DRAG_SOURCE
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import run_e2e  # noqa: E402  (the session, the tool and their waits)
from run_e2e import (ACCESSIBLE_READER, STEP_TIMEOUT, Keyring, Tool, session, chooser_field, expect, log,  # noqa: E402
                     wait_for)

SAVE_CAPTION = "保存校验清单"

# The texts of every window with the caption: the dialog's confirmation shares its caption.
EVERY_WINDOW_READER = ACCESSIBLE_READER.replace("            sys.exit(0)\n", "").replace(
    "sys.exit(1)", "sys.exit(0 if found else 1)").replace(
    "            print(", "            found.append(1)\n            print(").replace(
    "desktop = pyatspi", "found = []\ndesktop = pyatspi")


def texts_of(env, caption):
    r = subprocess.run(["/usr/bin/python3", "-c", EVERY_WINDOW_READER, caption], env=env, capture_output=True,
                       timeout=STEP_TIMEOUT)
    return r.stdout.decode() if r.returncode == 0 and r.stdout.strip() else None


def unescaped(name):
    out, i = [], 0
    while i < len(name):
        if name[i] == "\\" and i + 1 < len(name):
            out.append({"\\": "\\", "n": "\n", "r": "\r"}[name[i + 1]])
            i += 2
        else:
            out.append(name[i])
            i += 1
    return "".join(out)


def names_in(list_bytes):
    """The names of a coreutils list's lines, in their order."""
    names = []
    for line in list_bytes.decode("utf-8").split("\n")[:-1]:
        escaped = line.startswith("\\")
        name = line[(1 if escaped else 0):].split("  ", 1)[1]
        names.append(unescaped(name) if escaped else name)
    return names


def answer_yes(tool, before, what):
    """A question box of the tool's that opened since `before`: its text, once Yes was pressed
    (QMessageBox takes a button's mnemonic alone)."""
    box = wait_for(lambda: tool.windows() - before, what)
    text = wait_for(lambda: texts_of(tool.s.env, SAVE_CAPTION), what + " through AT-SPI")
    tool.s.xdo("windowfocus", "--sync", sorted(box)[0])
    tool.key("y")
    wait_for(lambda: not (tool.windows() & box) or None, what + " to close")
    return text


def save_through_dialog(tool, keys, path, replacing=False):
    """The keys that open the save dialog, the path typed over the name it offers, Enter;
    `replacing`: the dialog's own confirmation answered Yes."""
    before = tool.windows()
    tool.focus()
    tool.key(keys)
    dialog = wait_for(lambda: tool.windows() - before, "the save dialog to open")
    tool.s.xdo("windowfocus", "--sync", sorted(dialog)[0])
    offered = wait_for(lambda: chooser_field(tool.s.env, SAVE_CAPTION), "the dialog's name field to hold the keyboard")
    expect(offered, "SHA256SUMS", "the dialog offers the name SHA256SUMS")
    for attempt in (1, 2):
        tool.key("ctrl+a")
        tool.s.xdo("type", "--delay", "5", path)
        try:
            wait_for(lambda: chooser_field(tool.s.env, SAVE_CAPTION) == path, "the name field to read the path")
            break
        except AssertionError:
            log("the name field read %r" % chooser_field(tool.s.env, SAVE_CAPTION))
            if attempt == 2:
                raise
    with_dialog = tool.windows()
    tool.key("Return")
    if replacing:
        confirmed = answer_yes(tool, with_dialog, "the dialog's confirmation to replace the list")
        expect("already exists" in confirmed, True, "the dialog asks before replacing the list")
    # The dialog's own windows only: the tool's message box follows at once.
    wait_for(lambda: not (tool.windows() & dialog) or None, "the save dialog to close")


def main():
    with session("jiaoyan-e2e-save-") as (s, work):
        gnupg = os.path.join(work, "gnupg")
        folder = os.path.join(work, "my release's [v1]")  # typed into the dialog: xdotool types ASCII reliably
        for sub in ("sub/deeper", "空 folder"):
            os.makedirs(os.path.join(folder, sub))
        files = {"a.txt": b"abc", "sub/b c.bin": os.urandom(200000), "sub/deeper/empty": b"",
                 "it's [x] 中文.iso": b"x" * 5000, "back\\slash": b"y"}
        for name, data in files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)

        gpg = Keyring(s, gnupg, "Publisher <publisher@example.invalid>").gpg
        public = os.path.join(work, "public.gpg")
        subprocess.run(gpg + ["--output", public, "--export"], check=True, capture_output=True, timeout=STEP_TIMEOUT)
        s.env["GNUPGHOME"] = gnupg

        tool = Tool(s)
        tool.drag("--files", [folder], Tool.FRAMES["single"])
        wait_for(lambda: not tool.progress_shown() and tool.result_text(timeout=10).count("文件名：") == len(files),
                 "the folder's reports", interval=0.2)

        # Ctrl+S: the list, byte for byte what sha256sum writes from the folder.
        sums = os.path.join(folder, "SHA256SUMS")
        save_through_dialog(tool, "ctrl+s", sums)
        said = tool.message_box()
        expect(said.splitlines()[0], "校验清单已保存：" + sums, "the message names the list saved")
        with open(sums, "rb") as f:
            saved = f.read()
        listed = names_in(saved)
        expect(sorted(listed), sorted(files), "every file of the folder is listed, named from it")
        peer = subprocess.run(["sha256sum", "--"] + listed, cwd=folder, capture_output=True, timeout=STEP_TIMEOUT).stdout
        expect(saved, peer, "the list equals sha256sum's output from its folder")
        check = subprocess.run(["sha256sum", "-c", "SHA256SUMS"], cwd=folder, capture_output=True, timeout=STEP_TIMEOUT)
        expect(check.returncode, 0, "sha256sum -c accepts the list from its folder")

        # Ctrl+Shift+S: signed with the key that has no passphrase.
        signed = os.path.join(folder, "SHA512SUMS")
        save_through_dialog(tool, "ctrl+shift+s", signed)
        said = tool.message_box()
        expect("签名已保存：" + signed + ".asc" in said, True, "the message names the signature")
        gpgv = subprocess.run(["gpgv", "--keyring", public, signed + ".asc", signed], capture_output=True,
                              timeout=STEP_TIMEOUT)
        expect(gpgv.returncode, 0, "gpgv accepts LIST.asc")
        peer = subprocess.run(["sha512sum", "--"] + names_in(open(signed, "rb").read()), cwd=folder,
                              capture_output=True, timeout=STEP_TIMEOUT).stdout
        expect(open(signed, "rb").read(), peer, "the signed list equals sha512sum's output")
        # Saved again over the list, a stale signature beside it: the dialog confirms the
        # replacement, and the signature goes only once the user says so.
        with open(sums + ".sig", "wb") as f:
            f.write(b"a signature of another list")
        before = tool.windows()
        save_through_dialog(tool, "ctrl+s", sums, replacing=True)
        asked = answer_yes(tool, before, "the question about the stale signature")
        expect("SHA256SUMS.sig" in asked, True, "the question names the stale signature")
        said = tool.message_box()
        expect(said.splitlines()[0], "校验清单已保存：" + sums, "the list is saved again")
        expect(os.path.exists(sums + ".sig"), False, "the stale signature was removed as the user asked")
        expect(open(sums, "rb").read(), saved, "the list saved again is the same")
        expect(tool.end(), 0, "Esc ends the tool")
        print("e2e: all passed", flush=True)
        return 0


if __name__ == "__main__":
    sys.exit(main())
