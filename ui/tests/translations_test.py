# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Corvanel developers
"""The English catalogue against the sources: lupdate is run into a copy of
the .ts, and every entry must then be translated, none may have vanished from
the sources and none may be new. A translation keeps its source's %1 to %9
and, where the source has one, a keyboard accelerator.
Usage: translations_test.py <lupdate> <include directory> <corvanel_en.ts> <source>..."""
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from pathlib import Path


def problems(ts):
    found = []
    for context in ET.parse(ts).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            source = message.findtext("source")
            translation = message.find("translation")
            where = f"{name}: {source!r}"
            kind = translation.get("type")
            if kind in ("unfinished", "vanished", "obsolete"):
                found.append(f"{where} is {kind}" + (" (new or not yet translated)" if kind == "unfinished" else
                                                     " (no longer in the sources)"))
                continue
            forms = [form.text or "" for form in translation.iter("numerusform")] or [translation.text or ""]
            for text in forms:
                if not text.strip():
                    found.append(f"{where} has an empty translation")
                elif sorted(re.findall(r"%\d", text)) != sorted(re.findall(r"%\d", source)):
                    found.append(f"{where}: {text!r} does not keep the source's placeholders")
                elif "(&" in source and not re.search(r"&[^&\s]", text):
                    found.append(f"{where}: {text!r} has no accelerator")
    return found


def main():
    # Without the include directory lupdate would not see which namespace a class is in.
    lupdate, include, ts, sources = sys.argv[1], sys.argv[2], Path(sys.argv[3]), sys.argv[4:]
    with tempfile.TemporaryDirectory() as scratch:
        copy = Path(scratch) / ts.name
        shutil.copyfile(ts, copy)
        result = subprocess.run([lupdate, "-locations", "none", "-source-language", "ja", "-I", include, *sources,
                                 "-ts", str(copy)],
                                capture_output=True, text=True)
        if result.returncode != 0:
            print(result.stdout, result.stderr)
            return 1
        found = problems(copy)
    messages = sum(1 for _ in ET.parse(ts).getroot().iter("message"))
    for problem in found:
        print(problem)
    print(f"{messages} entries, {len(found)} problems; refresh with the lupdate target and translate in {ts.name}")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
