#!/usr/bin/env python3
"""Assembles the release zip from a built program and the repository's texts.

    make-package.py ROOT EXE VERSION EPOCH OUT_DIR

Byte for byte the same for the same inputs: the entries go in a fixed order,
each stamped with the commit's time, with fixed attributes; the texts get
Windows line ends.  Non-ASCII names carry the zip's UTF-8 flag, which
Windows' own unzip reads.
"""
import hashlib
import os
import re
import sys
import time
import zipfile


def windows_text(text: str) -> bytes:
    return text.replace("\r\n", "\n").replace("\n", "\r\n").encode("utf-8")


def windows_section(readme: str) -> str:
    """The README's part for Windows users, up to the next top-level section,
    as plain text: pictures left out, links reduced to their words."""
    start = readme.index("## For Windows users")
    end = readme.find("\n## ", start + 1)
    section = readme[start:end if end >= 0 else len(readme)]
    section = re.sub(r"^\s*!\[[^\]]*\]\([^)]*\)\s*\n", "", section, flags=re.M)
    section = re.sub(r"\s*\(\[[^\]]*\]\([^)]*\)\)", "", section)
    section = re.sub(r"\[([^\]]+)\]\([^)]*\)", r"\1", section)
    return section.strip() + "\n"


def main() -> None:
    root, exe, version, epoch, out_dir = sys.argv[1:6]
    with open(os.path.join(root, "README.md"), encoding="utf-8") as f:
        readme = f.read()
    with open(os.path.join(root, "docs", "说明.txt"), encoding="utf-8") as f:
        guide = f.read()
    with open(os.path.join(root, "LICENSE"), encoding="utf-8") as f:
        licence = f.read()
    with open(exe, "rb") as f:
        program = f.read()

    english = f"Wenlo scanner receiver {version}\n\n" + windows_section(readme)
    entries = [
        ("WenloScanner.exe", program),
        # A byte order mark, so that every Notepad reads it as UTF-8.
        ("说明.txt", b"\xef\xbb\xbf" + windows_text(guide)),
        ("README-en.txt", windows_text(english)),
        ("LICENSE", windows_text(licence)),
    ]
    sums = "".join(f"{hashlib.sha256(data).hexdigest()} *{name}\n" for name, data in entries)
    entries.append(("SHA256SUMS", sums.encode("utf-8")))

    stamp = time.gmtime(max(int(epoch), 315532800))[:6]  # zip times start in 1980
    os.makedirs(out_dir, exist_ok=True)
    path = os.path.join(out_dir, f"WenloScanner-{version}-win32.zip")
    with zipfile.ZipFile(path, "w") as archive:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=stamp)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 0
            info.external_attr = 0
            archive.writestr(info, data, compresslevel=9)
    print(path)


if __name__ == "__main__":
    main()
