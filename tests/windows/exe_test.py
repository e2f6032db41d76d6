#!/usr/bin/python3
"""What a Windows program of Netlocus carries, read back from the built .exe with the binutils and
icoutils tools: its imports (DLLs that every Windows has, nothing of the mingw-w64 or Qt runtime)
and its version information, under its own name; the window netlocus.exe also its manifest and
its icon MAINICON.

    exe_test.py --version 1.3.0.0 --product Netlocus netlocus.exe            the window
    exe_test.py --tools --version 1.3.0.0 --product Netlocus TOOL.exe...     the command-line tools
"""

import argparse
import os
import re
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

OBJDUMP = "x86_64-w64-mingw32-objdump"
# DLLs of Windows itself (an API set's contract names too). A mingw runtime DLL (libstdc++,
# libgcc, libwinpthread) or a Qt DLL among the imports would mean that the static link failed.
SYSTEM_DLLS = re.compile(
    r"(advapi32|authz|bcrypt|comctl32|comdlg32|crypt32|d3d9|d3d11|d3d12|dwmapi|dwrite|dxgi|gdi32"
    r"|imm32|iphlpapi|kernel32|mpr|msvcrt|netapi32|ntdll|ole32|oleaut32|rpcrt4|setupapi|shcore"
    r"|shell32|shlwapi|user32|userenv|uxtheme|version|winmm|winspool\.drv|ws2_32|wtsapi32"
    r"|api-ms-win-[a-z0-9-]+)(\.dll)?",
    re.IGNORECASE)

RT_VERSION, RT_GROUP_ICON, RT_MANIFEST = 16, 14, 24
ASM_V1 = "urn:schemas-microsoft-com:asm.v1"
ASM_V3 = "urn:schemas-microsoft-com:asm.v3"
COMPATIBILITY = "urn:schemas-microsoft-com:compatibility.v1"
SUPPORTED_OS = {
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}": "Windows Vista",
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10",
}
ICON_SIZES = (16, 24, 32, 48, 256)
ICON_COLOUR = (0x00, 0xAC, 0xEC)  # the square behind the magnifying glass, opaque
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"

options = None


def run(*command):
    return subprocess.run(command, check=True, capture_output=True).stdout


def imports(exe):
    dump = run(OBJDUMP, "-p", exe).decode()
    return re.findall(r"^\s*DLL Name: (\S+)", dump, re.MULTILINE)


def resource(exe, kind, name):
    """The raw bytes of one resource; wrestool rebuilds an icon group into a whole .ico file."""
    raw = [] if kind == RT_GROUP_ICON else ["--raw"]
    data = run("wrestool", "-x", f"--type={kind}", f"--name={name}", *raw, exe)
    if not data:
        raise AssertionError(f"{exe} has no resource of type {kind} named {name}")
    return data


def version_blocks(data, offset=0, end=None):
    """Walks a VS_VERSIONINFO tree: yields (key, value bytes, is text, children) per block."""
    end = len(data) if end is None else end
    while offset + 6 <= end:
        length, value_length, text = struct.unpack_from("<HHH", data, offset)
        if length == 0:
            break
        key_end = offset + 6
        while data[key_end : key_end + 2] != b"\0\0":
            key_end += 2
        key = data[offset + 6 : key_end].decode("utf-16-le")
        value_start = (key_end + 2 + 3) & ~3
        value_size = value_length * 2 if text else value_length
        value = data[value_start : value_start + value_size]
        children_start = (value_start + value_size + 3) & ~3
        yield key, value, bool(text), (children_start, offset + length)
        offset = (offset + length + 3) & ~3


class Imports(unittest.TestCase):
    def test_only_system_dlls(self):
        for exe in options.exe:
            with self.subTest(exe=os.path.basename(exe)):
                dlls = imports(exe)
                self.assertIn("KERNEL32.dll", dlls)
                foreign = [dll for dll in dlls if not SYSTEM_DLLS.fullmatch(dll)]
                self.assertEqual(foreign, [], f"{exe} imports DLLs that Windows does not have")


class WindowTestCase(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if options.tools:
            raise unittest.SkipTest("--tools")
        (cls.exe,) = options.exe


class Program(WindowTestCase):
    def test_a_64_bit_gui_program(self):
        """A console program would open a console window beside the window."""
        dump = run(OBJDUMP, "-p", self.exe).decode()
        headers = dict(re.findall(r"^(file format|Magic|Subsystem)\s+(.*?)\s*$",
                                  dump.replace(":     file format", "\nfile format"),
                                  re.MULTILINE))
        self.assertEqual(headers.get("file format"), "pei-x86-64")
        self.assertEqual(headers.get("Magic"), "020b\t(PE32+)")
        self.assertEqual(headers.get("Subsystem"), "00000002\t(Windows GUI)")


class Manifest(WindowTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.text = resource(cls.exe, RT_MANIFEST, 1)
        cls.root = ElementTree.fromstring(cls.text)

    def test_runs_as_the_invoker_without_ui_access(self):
        levels = self.root.findall(
            f"{{{ASM_V3}}}trustInfo/{{{ASM_V3}}}security/{{{ASM_V3}}}requestedPrivileges/"
            f"{{{ASM_V3}}}requestedExecutionLevel")
        self.assertEqual([level.attrib for level in levels],
                         [{"level": "asInvoker", "uiAccess": "false"}])

    def test_depends_on_common_controls_6(self):
        identities = self.root.findall(
            f"{{{ASM_V1}}}dependency/{{{ASM_V1}}}dependentAssembly/{{{ASM_V1}}}assemblyIdentity")
        self.assertEqual([identity.attrib for identity in identities], [{
            "type": "win32", "name": "Microsoft.Windows.Common-Controls", "version": "6.0.0.0",
            "processorArchitecture": "*", "publicKeyToken": "6595b64144ccf1df", "language": "*",
        }])

    def test_supports_vista_to_10(self):
        ids = [os.attrib["Id"].lower() for os in self.root.iter(f"{{{COMPATIBILITY}}}supportedOS")]
        self.assertEqual(sorted(ids), sorted(SUPPORTED_OS))

    def test_declares_no_dpi_awareness(self):
        names = [element.tag.rsplit("}", 1)[-1] for element in self.root.iter()]
        self.assertNotIn("dpiAware", names)
        self.assertNotIn("dpiAwareness", names)
        self.assertNotIn(b"dpiaware", self.text.lower())


class Icon(WindowTestCase):
    """MAINICON: five images, 32-bit with alpha; the four small ones bitmaps, 256 a PNG."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.ico = resource(cls.exe, RT_GROUP_ICON, "MAINICON")
        _, kind, count = struct.unpack_from("<HHH", cls.ico, 0)
        assert kind == 1, "not an icon"
        cls.images = {}
        for index in range(count):
            width, height, _, _, _, bits, size, offset = struct.unpack_from(
                "<BBBBHHII", cls.ico, 6 + 16 * index)
            cls.images[width or 256] = (height or 256, bits, cls.ico[offset : offset + size])

    def test_icotool_lists_the_five_images_at_32_bits(self):
        with tempfile.NamedTemporaryFile(suffix=".ico") as file:
            file.write(self.ico)
            file.flush()
            listed = run("icotool", "-l", file.name).decode().splitlines()
        self.assertEqual(listed, [
            f"--icon --index={index} --width={size} --height={size} --bit-depth=32 --palette-size=0"
            for index, size in enumerate(ICON_SIZES, 1)])

    def test_the_small_images_are_bitmaps_with_alpha(self):
        for size in ICON_SIZES[:-1]:
            with self.subTest(size=size):
                height, bits, image = self.images[size]
                self.assertEqual((height, bits), (size, 32))
                header_size, width, doubled, _, bit_count, compression = struct.unpack_from(
                    "<IiiHHI", image, 0)
                self.assertEqual((header_size, width, doubled, bit_count, compression),
                                 (40, size, 2 * size, 32, 0))  # BITMAPINFOHEADER, BI_RGB
                # Bottom-up rows of BGRA: the corners are the opaque square itself.
                pixels = image[40 : 40 + size * size * 4]
                for corner in (0, size - 1, size * (size - 1), size * size - 1):
                    blue, green, red, alpha = pixels[4 * corner : 4 * corner + 4]
                    self.assertEqual((red, green, blue, alpha), (*ICON_COLOUR, 255))

    def test_the_256_image_is_a_png_with_alpha(self):
        height, bits, image = self.images[256]
        self.assertEqual((height, bits), (256, 32))
        self.assertTrue(image.startswith(PNG_SIGNATURE))
        width, png_height, depth, colour = struct.unpack_from(">IIBB", image, 16)
        self.assertEqual((width, png_height, depth, colour), (256, 256, 8, 6))  # 8-bit RGBA


def version_information(exe):
    """The fixed part of the version resource, its strings by (table, name), and its translations."""
    data = resource(exe, RT_VERSION, 1)
    ((key, fixed, _, children),) = version_blocks(data, 0, len(data))
    assert key == "VS_VERSION_INFO", key
    strings = {}
    translations = []
    for key, value, _, (start, end) in version_blocks(data, *children):
        for table, _, _, (table_start, table_end) in version_blocks(data, start, end):
            if key == "StringFileInfo":
                for name, text, is_text, _ in version_blocks(data, table_start, table_end):
                    assert is_text, name
                    strings[(table, name)] = text.decode("utf-16-le").rstrip("\0")
        if key == "VarFileInfo":
            for name, pairs, _, _ in version_blocks(data, start, end):
                translations += struct.unpack(f"<{len(pairs) // 2}H", pairs)
    return fixed, strings, translations


class Version(unittest.TestCase):
    """Every program's version information, read with wrestool: what Explorer's Properties show.
    The window's description is the product's name; each tool's says what the tool is."""

    @classmethod
    def setUpClass(cls):
        cls.programs = {os.path.basename(exe): version_information(exe) for exe in options.exe}

    def test_fixed_numbers(self):
        numbers = [int(number) for number in options.version.split(".")]
        expected = ((numbers[0] << 16) | numbers[1], (numbers[2] << 16) | numbers[3])
        for program, (fixed, _, _) in self.programs.items():
            with self.subTest(program=program):
                signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from(
                    "<6I", fixed, 0)
                self.assertEqual(signature, 0xFEEF04BD)
                self.assertEqual((file_ms, file_ls), expected)
                self.assertEqual((product_ms, product_ls), expected)
                file_type = struct.unpack_from("<I", fixed, 36)[0]
                self.assertEqual(file_type, 1)  # VFT_APP

    def test_strings_in_english_unicode_under_the_programs_own_name(self):
        table = "040904B0"
        for program, (_, strings, translations) in self.programs.items():
            name = os.path.splitext(program)[0]
            with self.subTest(program=program):
                self.assertEqual(translations, [0x0409, 1200])
                for key, expected in (("FileVersion", options.version),
                                      ("ProductVersion", options.version),
                                      ("ProductName", options.product),
                                      ("InternalName", name),
                                      ("OriginalFilename", program)):
                    self.assertEqual(strings.get((table, key)), expected, key)
                for key in ("CompanyName", "LegalCopyright"):
                    self.assertTrue(strings.get((table, key)), key)
                description = strings.get((table, "FileDescription"), "")
                if options.tools:
                    self.assertRegex(description, rf"^{re.escape(options.product)} \S")
                else:
                    self.assertEqual(description, options.product)
        if options.tools:
            descriptions = [strings.get((table, "FileDescription"))
                            for _, strings, _ in self.programs.values()]
            self.assertEqual(len(set(descriptions)), len(descriptions), descriptions)


def main():
    global options
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tools", action="store_true")
    parser.add_argument("--version", required=True)
    parser.add_argument("--product", required=True)
    parser.add_argument("exe", nargs="+")
    options, rest = parser.parse_known_args()
    if not options.tools and len(options.exe) != 1:
        parser.error("the window's checks take one .exe")
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
