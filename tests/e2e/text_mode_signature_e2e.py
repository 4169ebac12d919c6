#!/usr/bin/python3
"""End-to-end run of a text-mode signed list under a private Xvfb: a folder with
SHA256SUMS signed by `gpg --textmode --detach-sign`, naming foo.iso and old/foo.iso.
A forger appends carriage returns to the foo.iso line, which the text-mode signature
does not cover, and puts the old build in as foo.iso. gpgv still calls the signature
good; foo.iso dragged alone onto the list page must be reported as not matching its
signed entry, never as intact. The genuine folder beside it is the control.

usage: text_mode_signature_e2e.py JIAOYAN JIAOYAN_CLI DRAG_SOURCE
"""
import hashlib
import os
import random
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run_e2e import STEP_TIMEOUT, Keyring, Tool, session, expect, log  # noqa: E402

PUBLISHER = "Publisher <p@example.invalid>"


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def sha256(data):
    return hashlib.sha256(data).hexdigest().encode()


def published(folder, keys, new, old):
    """The publisher's folder: both builds, their list and its text-mode signature."""
    write(os.path.join(folder, "foo.iso"), new)
    write(os.path.join(folder, "old", "foo.iso"), old)
    sums = os.path.join(folder, "SHA256SUMS")
    write(sums, sha256(new) + b"  foo.iso\n" + sha256(old) + b"  old/foo.iso\n")
    subprocess.run(keys.gpg + ["--textmode", "--output", sums + ".gpg", "--detach-sign", sums], check=True,
                   capture_output=True, timeout=STEP_TIMEOUT)
    return sums


def forge(folder, old):
    """Returns after foo.iso's line, and the old build in as foo.iso."""
    sums = os.path.join(folder, "SHA256SUMS")
    with open(sums, "rb") as f:
        text = f.read()
    forged = text.replace(b"  foo.iso\n", b"  foo.iso\r\r\n", 1)
    expect(forged != text, True, "the forger's returns are in the list")
    write(sums, forged)
    write(os.path.join(folder, "foo.iso"), old)


def gpgv_says_good(sums, public):
    r = subprocess.run(["gpgv", "--keyring", public, sums + ".gpg", sums], capture_output=True, timeout=STEP_TIMEOUT)
    return r.returncode == 0 and b"Good signature" in r.stderr


def text_mode(keys, signature):
    """Whether the signature's class is 0x01, a signature of a canonical text document."""
    r = subprocess.run(keys.gpg + ["--list-packets", signature], capture_output=True, timeout=STEP_TIMEOUT)
    return b"sigclass 0x01" in r.stdout


def main():
    with session("jiaoyan-e2e-textmode-") as (s, work):
        gnupg = os.path.join(work, "gnupg")
        keys = Keyring(s, gnupg, PUBLISHER)
        public = os.path.join(work, "public.gpg")
        subprocess.run(keys.gpg + ["--output", public, "--export"], check=True, capture_output=True,
                       timeout=STEP_TIMEOUT)
        rng = random.Random(5)
        new, old = rng.randbytes(300000), rng.randbytes(300000)

        genuine = os.path.join(work, "genuine")
        genuine_sums = published(genuine, keys, new, old)
        tampered = os.path.join(work, "tampered")
        tampered_sums = published(tampered, keys, new, old)
        forge(tampered, old)
        # The oracle: the forged folder really is the attack.
        expect(text_mode(keys, tampered_sums + ".gpg"), True, "the list's signature is a text-mode one")
        expect(gpgv_says_good(tampered_sums, public), True, "gpgv calls the forged list's signature good")
        expect(gpgv_says_good(genuine_sums, public), True, "gpgv calls the genuine list's signature good")

        s.env["GNUPGHOME"] = gnupg
        tool = Tool(s)
        tool.page("lists")
        good = "签名有效：由 " + PUBLISHER + "，密钥指纹 " + keys.fingerprint + " 签名（GnuPG 认定此密钥的有效性：绝对）"
        cases = [
            # (what, folder, its list, the verdict's box, the result box)
            ("the genuine folder", genuine, genuine_sums,
             "foo.iso：与清单相符，文件完好。\n" + good,
             "清单：" + genuine_sums + "\n" + good + "\n成功  foo.iso\n"
             "共 1 个文件：成功 1 个，失败 0 个，无法读取 0 个\n"),
            ("the forged folder", tampered, tampered_sums,
             "foo.iso：与清单不符! 谨防假冒文件!\n不符：清单 " + tampered_sums + " 第 1 行的 foo.iso",
             "清单：" + tampered_sums + "\n" + good + "\n失败  foo.iso\n"
             "共 1 个文件：成功 0 个，失败 1 个，无法读取 0 个\n"),
        ]
        for what, folder, sums, verdict, report in cases:
            tool.drag("--files", [os.path.join(folder, "foo.iso")], Tool.FRAMES["lists"])
            said = tool.message_box()
            shown = tool.result_text()
            log(what, "verdict:", said.replace("\n", " / "))
            log(what, "result box:", shown.replace("\n", " / "))
            if folder == tampered:
                expect("文件完好" in said or "文件完好" in shown, False, "the forged foo.iso is never called intact")
            expect(said, verdict, what + ": foo.iso dropped alone, the verdict")
            expect(shown, report, what + ": foo.iso dropped alone, the result box")
        expect(tool.end(), 0, "Esc ends the tool")
        print("e2e: all passed", flush=True)
        return 0


if __name__ == "__main__":
    sys.exit(main())
