#!/usr/bin/env python3
"""Runs qmllint over every QML module of the interface and fails on what would be a wiring fault:
an unqualified name, a type that does not resolve, a property or signal that does not exist, a
value of the wrong type, a missing import or required property.

usage: qmllint_check.py <qmllint> <the build's QML dir> <source dir of the modules>
                         <build dir of the modules> [--compiler-report]

qmllint 6.4 reports a document's own ids, read from inside a Component of that document (a
delegate, a Loader's sourceComponent), as unqualified although QML resolves them there; those
are let through, every other unqualified name is not. With --compiler-report the bindings and
functions qmllint could not compile to C++ are counted per module (nothing fails on them).
"""
import json
import os
import re
import subprocess
import sys
import tempfile

# What qmllint 6.4 cannot see although QML has it: the StandardKey enumeration of QtQuick (a value
# type's enumeration), Qt.callLater (described as a property) and 64-bit integer properties (a
# number in QML; its built-in types lack "qlonglong").
QT64_BLIND_NAMES = {"StandardKey"}
QT64_BLIND_MESSAGES = ['Property "callLater" is a QJSValue property', 'Type "qlonglong" of property']

FAILING = ["unqualified", "type", "property", "import", "required", "signal", "alias"]


def lint_module(qmllint, qt_dir, import_dir, source, build, compiler_report):
    documents = sorted(os.path.join(source, f) for f in os.listdir(source) if f.endswith(".qml"))
    if not documents:
        return [], 0
    rcc = os.path.join(build, ".rcc")
    resources = sorted(os.path.join(rcc, f) for f in os.listdir(rcc) if f.endswith(".qrc")) if os.path.isdir(rcc) else []
    with tempfile.TemporaryDirectory() as tmp:
        report = os.path.join(tmp, "lint.json")
        command = [qmllint, "--bare", "-I", import_dir, "-I", qt_dir]
        for qrc in resources:
            command += ["--resource", qrc]
        for category in FAILING:
            command += ["--" + category, "warning"]
        command += ["--compiler", "info" if compiler_report else "disable"]
        command += ["--deferred-property-id", "disable", "--json", report] + documents
        subprocess.run(command, cwd=source, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(report) as f:
            answer = json.load(f)
    faults, uncompiled = [], 0
    for document in answer["files"]:
        with open(document["filename"]) as f:
            text = f.read()
        ids = set(re.findall(r"\bid:\s*(\w+)", text))
        for warning in document["warnings"]:
            message = warning["message"]
            if "Could not compile" in message:
                uncompiled += 1
            if warning["type"] not in ("warning", "critical"):
                continue
            if any(message.startswith(blind) for blind in QT64_BLIND_MESSAGES):
                continue
            if message == "Unqualified access":
                name = text[warning["charOffset"]:warning["charOffset"] + warning["length"]]
                if name in ids or name in QT64_BLIND_NAMES:
                    continue
                message += " to " + name
            faults.append("%s:%s:%s: %s" % (document["filename"], warning.get("line", 0),
                                             warning.get("column", 0), message))
    return faults, uncompiled


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    compiler_report = "--compiler-report" in sys.argv
    qmllint, import_dir, sources, builds = [os.path.abspath(a) for a in args]
    # Qt's own modules, where the Qt beside this qmllint has them.
    qtpaths = os.path.join(os.path.dirname(qmllint), "qtpaths")
    qt_dir = subprocess.check_output([qtpaths, "--query", "QT_INSTALL_QML"], text=True).strip()
    faults, total_uncompiled = [], 0
    for module in sorted(os.listdir(sources)):
        source = os.path.join(sources, module)
        if not os.path.isfile(os.path.join(source, "CMakeLists.txt")):
            continue
        found, uncompiled = lint_module(qmllint, qt_dir, import_dir, source, os.path.join(builds, module), compiler_report)
        faults += found
        total_uncompiled += uncompiled
        if compiler_report:
            print("%-12s not compiled to C++: %d" % (module, uncompiled))
    if compiler_report:
        print("all          not compiled to C++: %d" % total_uncompiled)
    for fault in faults:
        print(fault)
    print("%d qmllint warnings" % len(faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
