#!/usr/bin/env python3
"""Checks that dependencies point one way: from the program and the command
line down to the subsystems, and from the subsystems down to common/.

Reads the quoted includes of every source file and the target_link_libraries
lines of every CMakeLists.txt. Fails (exit 1) when:
  - a folder includes a header of, or links a library of, a folder it may not
    depend on;
  - a widget-free library or program (the command line, the device library
    and server, the recording, playback and acquisition logic, ...) includes
    a Qt Widgets or Qt Gui header, directly or through a project header, or
    links a library that does.

With --as FOLDER FILE...: checks only the includes of the files given, as if
they lay in FOLDER (the build's probe of a wrong include uses it).
"""

import argparse
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# What each source folder may depend on, besides itself.
ALLOWED = {
    "common": set(),
    "device": {"common", "recording"},
    "recording": {"common"},
    "traces": {"common"},
    "wav": {"common", "recording"},
    "analysis": {"common", "recording"},
    "annotations": {"common"},
    "labdb": {"common", "annotations"},
    "acquisition": {"common", "recording", "device"},
    "playback": {"common", "recording", "traces"},
    "export": {"common", "recording", "annotations"},
    "update": {"common"},
    "wavanalyser": {"common"},
    "overview": {"common", "recording", "annotations", "export"},
    "events": {"common", "recording", "annotations", "export", "device"},
    "app": {"common", "recording", "traces", "wav", "analysis", "annotations", "acquisition",
            "playback", "export", "update", "wavanalyser", "device", "overview", "events",
            "labdb"},
    "cli": {"common", "recording", "wav", "analysis", "annotations", "acquisition", "playback",
            "export", "device", "overview", "events", "labdb"},
}

# The program side reaches the device only through the library's public face.
DEVICE_HEADERS_FOR_OTHERS = {"device/vx310d_api.h", "device/simulated_events.h"}

# Targets that must build without Qt Widgets and Qt Gui.
WIDGET_FREE_TARGETS = {
    "virelo_common_core", "virelo_run_state", "virelo_traces_core", "vx310_block", "vx310d", "vx310e_core", "VX310E",
    "virelo_recording", "virelo_wav", "virelo_analysis", "virelo_annotations",
    "virelo_acquisition", "virelo_playback", "virelo_export", "virelo_wavanalyser_core",
    "virelo_overview", "virelo_events", "vx310_simulated_events", "virelo_labdb",
    "virelo_user_settings",
    "virelo-cli", "virelo_cli_light",
}

QT_WIDGET_MODULES = ("QtWidgets", "QtGui")
QT_INCLUDE_ROOTS = ["/usr/include/x86_64-linux-gnu/qt6", "/usr/include/qt6",
                    "/usr/include/aarch64-linux-gnu/qt6"]

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
ADD_TARGET = re.compile(r'add_(library|executable)\(\s*([\w.-]+)([^)]*)\)', re.S)
LINK = re.compile(r'target_link_libraries\(\s*([\w.-]+)([^)]*)\)', re.S)


def qt_widget_headers():
    names = set()
    for root in QT_INCLUDE_ROOTS:
        for module in QT_WIDGET_MODULES:
            folder = os.path.join(root, module)
            if os.path.isdir(folder):
                names.update(n for n in os.listdir(folder) if n.startswith("Q") and "." not in n)
                names.update(module + "/" + n for n in os.listdir(folder))
        if names:
            break
    return names


def source_folders():
    return [f for f in ALLOWED if os.path.isdir(os.path.join(ROOT, f))]


def project_files():
    for folder in source_folders():
        for base, _, files in os.walk(os.path.join(ROOT, folder)):
            for name in files:
                if name.endswith((".h", ".cpp")):
                    path = os.path.join(base, name)
                    yield os.path.relpath(path, ROOT)


def includes_of(path):
    with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as f:
        text = f.read()
    return [(kind, name) for kind, name in INCLUDE.findall(text)]


def folder_of(path):
    return path.split("/", 1)[0]


def include_problems(path, folder, found):
    problems = []
    for kind, name in found:
        if kind != '"' or "/" not in name:
            continue
        target = folder_of(name)
        if target not in ALLOWED or target == folder:
            continue
        if target not in ALLOWED[folder]:
            problems.append(f"{path} includes {name}: {folder}/ may not depend on {target}/")
        elif target == "device" and name not in DEVICE_HEADERS_FOR_OTHERS:
            problems.append(f"{path} includes {name}: only the device library's public "
                            f"header is for other folders")
    return problems


def report(problems):
    print("check-layers: dependencies that point the wrong way:", file=sys.stderr)
    for p in problems:
        print("  " + p, file=sys.stderr)


def check_as(folder, paths):
    problems = []
    for path in paths:
        problems += include_problems(os.path.relpath(path, ROOT), folder, includes_of(path))
    if problems:
        report(problems)
        return 1
    print(f"check-layers: {len(paths)} files, as in {folder}/, all includes point down")
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--as", dest="as_folder", choices=sorted(ALLOWED))
    parser.add_argument("files", nargs="*")
    arguments = parser.parse_args()
    if arguments.as_folder:
        return check_as(arguments.as_folder, arguments.files)

    problems = []
    files = sorted(project_files())
    widget_headers = qt_widget_headers()
    if not widget_headers:
        print("check-layers: Qt headers not found; the widget rule is not checked",
              file=sys.stderr)

    # 1. Includes across folders.
    includes = {path: includes_of(path) for path in files}
    for path, found in includes.items():
        problems += include_problems(path, folder_of(path), found)

    # 2. Which project headers pull in widgets (directly or through others).
    widgety = set()
    changed = True
    while changed:
        changed = False
        for path, found in includes.items():
            if path in widgety:
                continue
            for kind, name in found:
                if (kind == "<" and name in widget_headers) or (kind == '"' and name in widgety):
                    widgety.add(path)
                    changed = True
                    break

    # 3. Targets, their sources and their links.
    targets = {}
    for folder in source_folders():
        for base, _, names in os.walk(os.path.join(ROOT, folder)):
            if "CMakeLists.txt" not in names:
                continue
            cmake_path = os.path.join(base, "CMakeLists.txt")
            with open(cmake_path, encoding="utf-8") as f:
                text = re.sub(r"#.*", "", f.read())
            rel = os.path.relpath(base, ROOT)
            for _, name, body in ADD_TARGET.findall(text):
                sources = [os.path.join(rel, s) for s in body.split()
                           if s.endswith((".cpp", ".h"))]
                targets[name] = {"folder": folder, "sources": sources, "links": set()}
            for name, body in LINK.findall(text):
                words = [w for w in body.split() if w not in ("PUBLIC", "PRIVATE", "INTERFACE")]
                targets.setdefault(name, {"folder": folder, "sources": [], "links": set()})
                targets[name]["links"].update(words)

    for name, target in targets.items():
        for linked in target["links"]:
            if linked in targets:
                to = targets[linked]["folder"]
                if to != target["folder"] and to not in ALLOWED[target["folder"]]:
                    problems.append(f"{name} links {linked}: {target['folder']}/ may not "
                                    f"depend on {to}/")

    def links_widgets(name, seen):
        if name in seen or name not in targets:
            return False
        seen.add(name)
        for linked in targets[name]["links"]:
            if linked in ("Qt6::Widgets", "Qt6::Gui", "Qt6::Multimedia"):
                return True
            if links_widgets(linked, seen):
                return True
        return False

    for name in sorted(WIDGET_FREE_TARGETS & targets.keys()):
        if links_widgets(name, set()):
            problems.append(f"{name} must build without Qt Widgets but links them")
        for source in targets[name]["sources"]:
            if source in widgety:
                problems.append(f"{source} (in {name}) pulls in Qt Widgets or Qt Gui")

    if problems:
        report(problems)
        return 1
    print(f"check-layers: {len(files)} files, {len(targets)} targets, all dependencies point down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
