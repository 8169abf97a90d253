#!/usr/bin/env python3
"""scripts/check-layers on small source trees: which includes pass and which fail."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                      "check-layers")

# Component folders of the trees below (each has a CMakeLists.txt, as in the real tree).
COMPONENTS = ["seriallink", "monitor", "monitor/ui", "atspi", "xml", "inifile", "shell"]


def run(files):
    """Writes `files` (path -> text) into a fresh tree and runs the check on it."""
    with tempfile.TemporaryDirectory() as top:
        for folder in COMPONENTS:
            os.makedirs(os.path.join(top, folder), exist_ok=True)
            open(os.path.join(top, folder, "CMakeLists.txt"), "w").close()
        for path, text in files.items():
            os.makedirs(os.path.join(top, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(top, path), "w") as out:
                out.write(text)
        done = subprocess.run([sys.executable, SCRIPT, top], capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr


HEADERS = {
    "seriallink/include/linkwell/Types.h": "#pragma once\n",
    "monitor/Engine.h": '#pragma once\n#include "linkwell/Types.h"\n',
    "monitor/ui/View.h": '#pragma once\n#include "monitor/Engine.h"\n',
    "xml/Node.h": "#pragma once\n",
    "inifile/Ini.h": "#pragma once\n",
    "shell/Frame.h": "#pragma once\n",
}


class CheckLayersTest(unittest.TestCase):
    def test_includes_that_point_down_pass(self):
        code, output = run(dict(HEADERS, **{
            "monitor/ui/View.cpp": '#include "monitor/ui/View.h"\n#include <vector>\n',
            "shell/Frame.cpp": '#include "shell/Frame.h"\n#include "monitor/ui/View.h"\n',
            # Not resolved anywhere (generated or a system header): left alone.
            "monitor/Engine.cpp": '#include "monitor/EngineConfig.h"\n',
        }))
        self.assertEqual(code, 0, output)
        self.assertIn("all pointing down", output)

    def test_includes_that_do_not_point_down_fail_with_the_file_and_line(self):
        cases = [
            ("up", {"monitor/Engine.cpp": '\n#include "monitor/ui/View.h"\n'},
             "monitor (layer 4) includes monitor/ui from a higher layer (8)",
             "monitor/Engine.cpp:2: includes monitor/ui/View.h"),
            ("up through the link library's include folder",
             {"seriallink/src/Link.cpp": '#include "linkwell/Types.h"\n#include "xml/Node.h"\n'},
             "seriallink (layer 1) includes xml from a higher layer (2)",
             "seriallink/src/Link.cpp:2: includes xml/Node.h"),
            ("same layer", {"xml/Node.cpp": '#include "inifile/Ini.h"\n'},
             "xml includes inifile, a component of its own layer (2)",
             "xml/Node.cpp:1: includes inifile/Ini.h"),
            ("no layer", {"extra/Thing.cpp": '#include "monitor/Engine.h"\n'},
             "extra includes monitor, but extra is in no layer",
             "extra/Thing.cpp:1: includes monitor/Engine.h"),
        ]
        for name, files, reason, where in cases:
            with self.subTest(name):
                code, output = run(dict(HEADERS, **files))
                self.assertEqual(code, 1, output)
                self.assertIn(reason, output)
                self.assertIn(where, output)

    def test_a_circle_between_components_is_named_with_its_includes(self):
        code, output = run(dict(HEADERS, **{
            "monitor/Engine.cpp": '#include "monitor/ui/View.h"\n',
        }))
        self.assertEqual(code, 1, output)
        self.assertIn("circle of includes between monitor, monitor/ui", output)
        self.assertIn("monitor/ui/View.h:2: includes monitor/Engine.h", output)

    def test_tests_are_not_checked(self):
        code, output = run(dict(HEADERS, **{
            "tests/monitor/EngineTest.cpp": '#include "shell/Frame.h"\n',
        }))
        self.assertEqual(code, 0, output)


if __name__ == "__main__":
    unittest.main()
