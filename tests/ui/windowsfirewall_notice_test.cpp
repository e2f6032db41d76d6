// The window under Wine with Windows Defender Firewall's reading answered by the test: on a
// public network with only the installer's rule for private ones, once the devices have had their
// time, the empty list names the public network and gives the command for it, in the window's
// language. Wine's own reading gives nothing, and then the list names no firewall.
#include "discovery/diagnosis/hostfirewall.h"
#include "discovery/diagnosis/searchnotice.h"
#include "tests/support/qtwaits.h"
#include "tests/support/windowfixture.h"

#include <QTimer>
#include <chrono>

namespace netlocus::test {
namespace {

class WindowsFirewallNoticeTest : public WindowFixture {
protected:
    void TearDown() override {
        WindowFixture::TearDown();
        setWindowsFirewallReaderForTesting(readWindowsFirewall);
    }
};

std::optional<WindowsFirewallReading> publicNetworkWithTheInstallersRule() {
    const std::string program = R"(C:\Program Files\Netlocus\netlocus.exe)";
    WindowsFirewallReading reading;
    reading.program = program;
    reading.activeProfiles = firewallPublicProfile;
    reading.enabledProfiles =
        firewallDomainProfile | firewallPrivateProfile | firewallPublicProfile;
    reading.rules = {
        {"Netlocus", program, true, true, true, firewallUdp, "2198", firewallPrivateProfile}};
    return reading;
}

TEST_F(WindowsFirewallNoticeTest, NamesThePublicNetworkAndTheCommandForIt) {
    setWindowsFirewallReaderForTesting(publicNetworkWithTheInstallersRule);
    window->SetLang(QStringLiteral("en"));
    ASSERT_TRUE(serveEventsUntil([&] { return !list->Notice().isEmpty(); }));
    EXPECT_EQ(list->Notice(),
              QStringLiteral("No device answered. Windows Defender Firewall may be blocking the "
                             "answers (public network). Run as administrator: netsh advfirewall "
                             "firewall add rule name=Netlocus dir=in action=allow protocol=UDP "
                             "localport=2198 profile=public"));
    EXPECT_EQ(list->accessibleDescription(), list->Notice());
    window->SetLang(QStringLiteral("de"));
    EXPECT_TRUE(list->Notice().contains(QStringLiteral("(öffentliches Netzwerk). Als "
                                                       "Administrator ausführen: netsh")))
        << list->Notice().toStdString();
}

// Wine 8's NetFwPolicy2 answers E_NOTIMPL to the profiles and their state. A timer started after
// the window's search ends after its answer wait.
TEST_F(WindowsFirewallNoticeTest, WinesOwnReadingGivesNothingAndNamesNoFirewall) {
    using namespace std::chrono_literals;
    EXPECT_FALSE(readWindowsFirewall().has_value());
    QTimer pastTheWait;
    pastTheWait.setTimerType(Qt::PreciseTimer);
    pastTheWait.setSingleShot(true);
    pastTheWait.start(answerWait + 500ms);
    ASSERT_TRUE(serveEventsUntil([&] { return !pastTheWait.isActive(); }));
    EXPECT_EQ(list->Notice(), QString());
}

} // namespace
} // namespace netlocus::test
