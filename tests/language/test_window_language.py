#!/usr/bin/python3
"""The real program's button captions for the locale it starts in, read as a screen reader reads
them: the regional format decides (LC_ALL, else LC_TIME, else LANG), the display language
(LANGUAGE, LC_MESSAGES) does not. Uses the end-to-end harness of ../e2e."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

import support  # noqa: E402
from program import Netlocus  # noqa: E402


class Captions(support.DesktopTestCase):
    def captions(self, environment):
        """The push buttons' names, top to bottom, of a program started with this locale."""
        program = Netlocus(self.desktop, environment)
        self.addCleanup(program.end)
        buttons = sorted(program.window().find("push button"), key=lambda node: node.box[1])
        return [button.name for button in buttons]

    def test_german_format_with_english_display_language(self):
        self.assertEqual(self.captions({"LC_TIME": "de_DE.UTF-8", "LANG": "en_US.UTF-8",
                                        "LANGUAGE": "en_US:en", "LC_MESSAGES": "en_US.UTF-8"}),
                         ["Suche . . .", "Beenden"])

    def test_english_format_with_german_display_language(self):
        self.assertEqual(self.captions({"LC_ALL": "en_GB.UTF-8", "LC_TIME": "de_DE.UTF-8",
                                        "LANGUAGE": "de_DE:de", "LC_MESSAGES": "de_DE.UTF-8"}),
                         ["Search . . .", "Exit"])

    def test_chinese_locale(self):
        self.assertEqual(self.captions({"LANG": "zh_CN.UTF-8"}), ["查找中 . . .", "结束"])


if __name__ == "__main__":
    support.main()
