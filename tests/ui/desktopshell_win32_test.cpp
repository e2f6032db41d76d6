// The Windows shell's open action for a device's web page: ShellExecuteW with "open" is handed the
// web address exactly as the program made it, IPv6 host and all. The test's prefix names a
// recorder as the open command of "http" addresses, as a browser registers itself.
#include "tests/support/qtprinters.h"
#include "tests/support/waits.h"
#include "tests/support/winepath.h"
#include "ui/desktopshell.h"

#include <QString>
#include <cstdio>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <windows.h>

namespace netlocus::test {
namespace {

// Names the recorder as the open command of "http" addresses, as a browser registers itself (in
// the test's own prefix: Wine's shell reads the classes root alone, not the user's classes); what
// it records goes to a file of its own in the temporary folder.
class RecordingBrowser {
public:
    RecordingBrowser() {
        wchar_t folder[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, folder);
        m_file = std::wstring(folder) + L"netlocus-opened-" +
                 std::to_wstring(::GetCurrentProcessId()) + L".txt";
        const std::wstring command =
            L"\"" + windowsPath(NETLOCUS_OPEN_RECORDER) + L"\" \"" + m_file + L"\" \"%1\"";
        HKEY key = nullptr;
        if (::RegCreateKeyExW(HKEY_CLASSES_ROOT, commandKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              &key, nullptr) != ERROR_SUCCESS)
            throw std::runtime_error("cannot register the recorder");
        ::RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                         static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
        ::RegCloseKey(key);
    }
    ~RecordingBrowser() { ::DeleteFileW(m_file.c_str()); }
    RecordingBrowser(const RecordingBrowser&) = delete;
    RecordingBrowser& operator=(const RecordingBrowser&) = delete;

    // Every address recorded so far, one a line, in UTF-8.
    std::string recorded() const {
        std::string text;
        if (FILE* file = ::_wfopen(m_file.c_str(), L"rb")) {
            char buffer[4096];
            std::size_t read = 0;
            while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0)
                text.append(buffer, read);
            std::fclose(file);
        }
        return text;
    }

private:
    static constexpr const wchar_t* commandKey = L"http\\shell\\open\\command";
    std::wstring m_file;
};

TEST(DesktopShellTest, TheShellIsHandedTheWebAddressExactly) {
    RecordingBrowser browser;
    std::string expected;
    for (const char* address :
         {"http://192.0.2.15/", "http://[2001:DB8:0:0:0:0:0:5]/", "http://[FE80:0:0:0:0:0:0:1]/"}) {
        openInSystemShell(QString::fromLatin1(address));
        expected += std::string(address) + "\n";
        // The shell starts the recorder and returns; one address at a time keeps their order.
        EXPECT_TRUE(waitUntil([&] { return browser.recorded().size() >= expected.size(); }))
            << "the recorder was not started for " << address;
    }
    EXPECT_EQ(browser.recorded(), expected);
}

} // namespace
} // namespace netlocus::test
