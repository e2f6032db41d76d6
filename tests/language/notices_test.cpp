// The notice of an empty list in every language: the sentences each reason brings, in the
// caption table's languages with its aliases, the holders and links filled in.
#include "tests/language/everylanguage.h"
#include "ui/language/notices.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace netlocus {
namespace {

using enum NoticeReason;

// The second holder has an empty name, and the expected texts below show it as its pid alone ("pid
// 77"). The links come with the advice to turn on link-local addressing because linkLocalByItself
// is left false.
const SearchSurroundings somewhere{
    {{4120, "python3"}, {77, ""}}, {"eth1", "usb0"}, HostFirewall::ufw};

TEST(NoticeText, EnglishSaysWhyAndWhatToDo) {
    const QString cable = QStringLiteral(
        "Plugged in without an IPv4 address: eth1, usb0. A factory-new device uses a link-local "
        "address (169.254.x.y): turn on link-local addressing (NetworkManager: ipv4.link-local; "
        "systemd-networkd: LinkLocalAddressing=ipv4).");
    // Each row pairs the reasons with the whole English notice. No reasons give an empty text. Two
    // reasons join their sentences with one blank, so "No network to search" is followed directly
    // by the link sentence.
    const std::pair<std::vector<NoticeReason>, QString> cases[] = {
        {{}, QString()},
        {{portHeld},
         QStringLiteral("Cannot search: UDP port 2198 is in use by python3 (pid 4120), pid 77. "
                        "Close it, then press Search.")},
        {{noNetwork}, QStringLiteral("No network to search: no connection has an IPv4 address.")},
        {{noNetwork, unaddressedLink},
         QStringLiteral("No network to search: no connection has an IPv4 address. ") + cable},
        {{firewall},
         QStringLiteral("No device answered. The firewall ufw may be blocking the answers. To let "
                        "them in: sudo ufw allow Netlocus")},
        {{unaddressedLink}, QStringLiteral("No device answered. ") + cable},
    };
    for (const auto& [reasons, expected] : cases)
        EXPECT_EQ(noticeText(QStringLiteral("en"), reasons, somewhere), expected);

    SearchSurroundings firewalld = somewhere;
    firewalld.firewall = HostFirewall::firewalld;
    // "xx" is a code that no table knows. The firewalld command still closes the notice, so the
    // command comes from the firewall alone and does not depend on the language.
    EXPECT_TRUE(
        noticeText(QStringLiteral("xx"), {firewall}, firewalld)
            .endsWith(QStringLiteral(": sudo firewall-cmd --permanent "
                                     "--add-service=netlocus && sudo firewall-cmd --reload")));
    // Empty surroundings name no holder, so the holder list falls back to "another program".
    EXPECT_EQ(noticeText(QStringLiteral("en"), {portHeld}, {}),
              QStringLiteral("Cannot search: UDP port 2198 is in use by another program. Close "
                             "it, then press Search."));
    SearchSurroundings reserving;
    reserving.portMayBeReserved = true;
    // portMayBeReserved adds a sentence and the netsh command after the usual advice, only in the
    // port-held notice.
    EXPECT_EQ(noticeText(QStringLiteral("en"), {portHeld}, reserving),
              QStringLiteral("Cannot search: UDP port 2198 is in use by another program. Close "
                             "it, then press Search. If no program holds it, Windows may have "
                             "reserved it. Check with: netsh interface ipv4 show excludedportrange "
                             "protocol=udp"));
}

TEST(NoticeText, WindowsDefenderFirewallNamesTheNetworksAndTheCommandForThem) {
    SearchSurroundings windows;
    windows.firewall = HostFirewall::windowsDefender;
    // Only the public profile is set and no blocking rule is named, so the command adds a new rule
    // limited to profile=public.
    windows.windowsFirewall = {firewallPublicProfile, {}};
    EXPECT_EQ(noticeText(QStringLiteral("en"), {firewall}, windows),
              QStringLiteral("No device answered. Windows Defender Firewall may be blocking the "
                             "answers (public network). Run as administrator: netsh advfirewall "
                             "firewall add rule name=Netlocus dir=in action=allow protocol=UDP "
                             "localport=2198 profile=public"));
    // With a blocking rule named, the command changes that rule ("set rule ... new action=allow")
    // instead of adding one. Each profile is named in the notice's language, joined by a comma.
    windows.windowsFirewall = {firewallDomainProfile | firewallPrivateProfile, "netlocus.exe"};
    EXPECT_EQ(noticeText(QStringLiteral("de"), {firewall}, windows),
              QStringLiteral("Kein Gerät hat geantwortet. Die Windows Defender Firewall blockiert "
                             "möglicherweise die Antworten (Domänennetzwerk, privates Netzwerk). "
                             "Als Administrator ausführen: netsh advfirewall firewall set rule "
                             "name=\"netlocus.exe\" dir=in new action=allow"));
}

// Windows takes a link-local address by itself: there the links are named without the advice to
// turn link-local addressing on, in every language.
TEST(NoticeText, WhereTheSystemTakesLinkLocalAddressesTheLinksComeWithoutAdvice) {
    SearchSurroundings windows = somewhere;
    windows.linkLocalByItself = true;
    EXPECT_EQ(
        noticeText(QStringLiteral("en"), {unaddressedLink}, windows),
        QStringLiteral("No device answered. Plugged in without an IPv4 address: eth1, usb0."));
    // noticesInEveryLanguage gives one notice per language. Each must keep the link names and drop
    // the 169.254.x.y advice.
    for (const QString& notice :
         test::noticesInEveryLanguage({noNetwork, unaddressedLink}, windows)) {
        EXPECT_TRUE(notice.contains(QStringLiteral("eth1, usb0"))) << notice.toStdString();
        EXPECT_FALSE(notice.contains(QStringLiteral("169.254.x.y"))) << notice.toStdString();
    }
}

TEST(NoticeText, FollowsTheCaptionsLanguagesAndAliases) {
    // "sv", "nb" and "zh" are taken as aliases of table languages. The upper-case "DE" and the
    // empty code both fall back to English, so a code is matched exactly as written.
    const std::pair<const char*, const char*> cases[] = {
        {"de", "Kein Gerät hat geantwortet."},
        {"nl", "Geen apparaat heeft geantwoord."},
        {"sv", "Ingen enhet svarade."},
        {"nb", "Ingen enhet svarte."},
        {"zh", "没有设备应答。"},
        {"ru", "Ни одно устройство не ответило."},
        {"DE", "No device answered."},
        {"", "No device answered."},
    };
    for (const auto& [lang, start] : cases)
        EXPECT_TRUE(noticeText(QString::fromUtf8(lang), {firewall}, somewhere)
                        .startsWith(QString::fromUtf8(start)))
            << lang;
    // Every language of the captions has sentences of its own, English only for English.
    const QStringList languages = interfaceLanguages();
    // English is taken as the last of interfaceLanguages(), and first(size - 1) is every other
    // language, each of which must differ from it.
    const QString english = noticeText(languages.last(), {firewall}, somewhere);
    for (const QString& lang : languages.first(languages.size() - 1))
        EXPECT_NE(noticeText(lang, {firewall}, somewhere), english) << lang.toStdString();
    // Chinese sentences follow each other without a blank.
    EXPECT_TRUE(noticeText(QStringLiteral("zh"), {firewall}, somewhere)
                    .startsWith(QString::fromUtf8("没有设备应答。防火墙 ufw")));
}

// In every language each sentence is there with what it names, and no placeholder is left.
TEST(NoticeText, EveryLanguageFillsInWhatItNames) {
    // Matches an unfilled QString::arg place such as "%1" left in a translated sentence.
    const QRegularExpression placeholder(QStringLiteral("%[0-9]"));
    for (const auto& reasons : {std::vector{portHeld}, std::vector{noNetwork, unaddressedLink},
                                std::vector{firewall, unaddressedLink}}) {
        const QList<QString> notices = test::noticesInEveryLanguage(reasons, somewhere);
        // One notice for each of the twelve languages.
        ASSERT_EQ(notices.size(), 12);
        for (const QString& notice : notices) {
            EXPECT_FALSE(notice.contains(placeholder)) << notice.toStdString();
            // Only the first reason set starts with portHeld. The others name the links with their
            // advice instead of the holders.
            const bool held = reasons.front() == portHeld;
            EXPECT_EQ(notice.contains(QStringLiteral("python3 (pid 4120), pid 77")), held);
            EXPECT_EQ(notice.contains(QStringLiteral("eth1, usb0")), !held);
            EXPECT_EQ(notice.contains(QStringLiteral("169.254.x.y")), !held);
            // The ufw command is expected only where the firewall reason leads, so {noNetwork,
            // unaddressedLink} must not carry it.
            EXPECT_EQ(notice.contains(QStringLiteral("sudo ufw allow Netlocus")),
                      reasons.front() == firewall)
                << notice.toStdString();
        }
    }

    SearchSurroundings reserving;
    reserving.portMayBeReserved = true;
    for (const QString& notice : test::noticesInEveryLanguage({portHeld}, reserving)) {
        EXPECT_FALSE(notice.contains(placeholder)) << notice.toStdString();
        EXPECT_TRUE(notice.contains(QStringLiteral("excludedportrange protocol=udp")))
            << notice.toStdString();
    }
    SearchSurroundings windows;
    windows.firewall = HostFirewall::windowsDefender;
    // Two profiles give the joined form "profile=private,public". With windowsDefender as the
    // firewall, no notice may carry a sudo command.
    windows.windowsFirewall = {firewallPrivateProfile | firewallPublicProfile, {}};
    for (const QString& notice : test::noticesInEveryLanguage({firewall}, windows)) {
        EXPECT_FALSE(notice.contains(placeholder)) << notice.toStdString();
        EXPECT_TRUE(notice.contains(QStringLiteral("profile=private,public")))
            << notice.toStdString();
        EXPECT_FALSE(notice.contains(QStringLiteral("sudo"))) << notice.toStdString();
    }
}

} // namespace
} // namespace netlocus
