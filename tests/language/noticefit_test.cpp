// Every notice that the window can show fits its list whole, in every language, at the fonts the
// window gets on this system: laid out as the list paints it, no word is shortened, no line left
// out, and the lines keep clear of the margins. What cannot fit (a name wider than a line, more
// names than the list has lines for) ends in an ellipsis and is never cut at the list's edge.
#include "tests/language/everylanguage.h"
#include "tests/support/pixels.h"
#include "tests/support/qtwaits.h"
#include "ui/language/notices.h"
#include "ui/mainunit.h"
#include "ui/theme/listboxitemlook.h"
#include "ui/theme/listboxlook.h"

#include <QFontInfo>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>
#include <iostream>
#include <set>

namespace netlocus {
namespace {

// The table's codes, English last, as interfaceLanguages() gives the languages.
constexpr const char* languages[] = {"nl", "de", "fr", "it", "es", "ru",
                                     "pl", "se", "no", "fi", "cn", "en"};

// What a search can meet, described for the failure messages.
struct Situation {
    std::string name;
    SearchOutcome outcome;
    SearchSurroundings surroundings;
};

template <typename Value> struct Named {
    std::string name;
    Value value;
};

SearchSurroundings held(std::vector<PortHolder> holders, bool mayBeReserved = false) {
    SearchSurroundings surroundings;
    surroundings.portHolders = std::move(holders);
    surroundings.portMayBeReserved = mayBeReserved;
    return surroundings;
}

SearchSurroundings behind(HostFirewall firewall, unsigned windowsProfiles = 0,
                          std::string windowsBlockingRule = {}) {
    SearchSurroundings surroundings;
    surroundings.firewall = firewall;
    surroundings.windowsFirewall = {windowsProfiles, std::move(windowsBlockingRule)};
    return surroundings;
}

// One system's links and firewalls.
struct System {
    bool linkLocalByItself = false;
    std::vector<Named<std::vector<std::string>>> linkSets;
    std::vector<Named<SearchSurroundings>> firewalls;
};

// Every outcome with every host state that can go with it on each system, each at its longest:
// link names of Linux's full 15 characters, Windows adapters' names, a holder with a full-length
// name and the highest pid, Windows Defender Firewall in all three of its profiles and with a rule
// of its own.
std::vector<Situation> everySituation() {
    const unsigned everyProfile =
        firewallDomainProfile | firewallPrivateProfile | firewallPublicProfile;
    const System linux{
        false,
        {{"no link", {}},
         {"one link", {"eth1"}},
         {"three 15-character links", {"enx00e04c68f1a2", "enx3c18a0b4c5d6", "wlx7cdd90a1b2c3"}}},
        {{"no firewall", behind(HostFirewall::none)},
         {"ufw", behind(HostFirewall::ufw)},
         {"firewalld", behind(HostFirewall::firewalld)}}};
    const System windows{
        true,
        {{"no adapter", {}},
         {"one adapter", {"vEthernet (Default Switch)"}},
         {"three adapters", {"vEthernet (Default Switch)", "Ethernet 2", "Wi-Fi"}}},
        {{"no firewall", behind(HostFirewall::none)},
         {"Windows firewall on a public network",
          behind(HostFirewall::windowsDefender, firewallPublicProfile)},
         {"Windows firewall on all three networks",
          behind(HostFirewall::windowsDefender, everyProfile)},
         {"Windows firewall's blocking rule on all three networks",
          behind(HostFirewall::windowsDefender, everyProfile, "Netlocus")}}};

    std::vector<Situation> situations;
    for (const auto& holder :
         {Named<SearchSurroundings>{"an unnamed holder", held({})},
          {"one holder", held({{4194304, "netlocus-devsim"}})},
          {"two holders", held({{4120, "python3"}, {4194304, "netlocus-devsim"}})},
          {"a port Windows may reserve", held({}, true)}})
        situations.push_back({"port held, " + holder.name, {.portHeld = true}, holder.value});
    for (const System& system : {linux, windows})
        for (const auto& links : system.linkSets) {
            SearchSurroundings surroundings;
            surroundings.unaddressedLinks = links.value;
            surroundings.linkLocalByItself = system.linkLocalByItself;
            situations.push_back({"no network, " + links.name, {.noNetwork = true}, surroundings});
            for (const auto& firewall : system.firewalls) {
                surroundings.firewall = firewall.value.firewall;
                surroundings.windowsFirewall = firewall.value.windowsFirewall;
                situations.push_back({firewall.name + ", " + links.name, {}, surroundings});
            }
        }
    return situations;
}

// The window as built, shown but not started (its creation handler, which searches, never runs):
// its list at the window's size, in its theme and fonts.
class NoticeFit : public testing::Test {
protected:
    void SetUp() override {
        window.show();
        ASSERT_TRUE(test::waitForWindowExposed(&window));
        list = window.ListBox1;
    }

    // The list paints all of the notice's layout, nothing clipped, and the layout's ink, drawn
    // without any clip, lies clear of the margins.
    void expectPaintedWholeInside(const QString& notice, const std::string& what) const {
        list->SetNotice(notice);
        const QRect rows = list->rowArea();
        const QImage painted =
            list->grab().toImage().convertToFormat(QImage::Format_ARGB32).copy(rows);
        QImage unclipped = test::canvas(list->size(), ListBoxLook::kFrameFill);
        {
            QPainter painter(&unclipped);
            painter.setPen(QColor::fromRgba(ListBoxItemLook::kTextAtRest));
            list->noticeLayout(notice).draw(painter);
        }
        const QRect ink = test::inkBox(unclipped, unclipped.rect(), ListBoxLook::kFrameFill);
        EXPECT_FALSE(ink.isEmpty()) << what;
        EXPECT_TRUE(list->noticeArea().contains(ink))
            << what << ": ink " << describe(ink) << " outside the notice area "
            << describe(list->noticeArea());
        EXPECT_EQ(painted, unclipped.convertToFormat(QImage::Format_ARGB32).copy(rows))
            << what << ": the list does not paint the notice's layout as it is";
    }

    static std::string describe(const QRect& r) {
        return QStringLiteral("%1,%2 %3x%4")
            .arg(r.x())
            .arg(r.y())
            .arg(r.width())
            .arg(r.height())
            .toStdString();
    }

    TOrvelLumoraNetlocus window;
    TListBox* list = nullptr;
};

TEST_F(NoticeFit, EveryNoticeFitsWholeInEveryLanguage) {
    const QFont font = ListBoxItemLook::font();
    const QRect area = list->noticeArea();
    std::cout << "notice font: " << QFontInfo(font).family().toStdString() << ' '
              << QFontInfo(font).pixelSize() << " px; notice area " << area.width() << " x "
              << area.height() << '\n';
    std::set<QString> seen;
    for (const Situation& situation : everySituation()) {
        const std::vector<NoticeReason> reasons =
            noticeReasons(situation.outcome, situation.surroundings);
        if (reasons.empty())
            continue; // nothing to explain: no notice
        QList<QString> notices;
        for (const char* lang : languages)
            notices.append(noticeText(QString::fromLatin1(lang), reasons, situation.surroundings));
        ASSERT_EQ(notices, test::noticesInEveryLanguage(reasons, situation.surroundings))
            << "every language";
        for (qsizetype index = 0; index < notices.size(); ++index) {
            const QString& notice = notices[index];
            if (!seen.insert(notice).second)
                continue;
            const std::string what = std::string(languages[index]) + ", " + situation.name;
            const NoticeLayout layout = list->noticeLayout(notice);
            EXPECT_TRUE(layout.isWhole())
                << what << ": needs " << layout.wholeHeight() << " px of " << area.height()
                << (layout.wholeHeight() > area.height() ? "" : ", a word wider than a line")
                << ": " << notice.toStdString();
            EXPECT_TRUE(QRectF(area).contains(layout.boundingRect()))
                << what << ": lines over the notice area's edge";
            expectPaintedWholeInside(notice, what);
        }
    }
}

// A program's name on Windows may be longer than a line holds and has no place to break.
TEST_F(NoticeFit, ANameWiderThanALineEndsInAnEllipsis) {
    const QString notice = noticeText(
        QStringLiteral("en"), {NoticeReason::portHeld},
        held({{1100, "NetworkDiscoveryAndDeviceManagementServiceHostForWindows64.exe"}}));
    const NoticeLayout layout = list->noticeLayout(notice);
    EXPECT_FALSE(layout.isWhole());
    EXPECT_TRUE(layout.shownText().contains(QStringLiteral("NetworkDiscovery")));
    EXPECT_TRUE(layout.shownText().contains(u'…')) << layout.shownText().toStdString();
    EXPECT_TRUE(layout.shownText().endsWith(QStringLiteral("then press Search.")))
        << "the rest of the notice stays";
    EXPECT_TRUE(QRectF(list->noticeArea()).contains(layout.boundingRect()));
    expectPaintedWholeInside(notice, "a long name");
    EXPECT_EQ(list->accessibleDescription(), notice) << "read out whole";
}

// More names than the list has lines for: the last line that fits ends in an ellipsis.
TEST_F(NoticeFit, LinesBeyondTheListEndInAnEllipsis) {
    std::vector<std::string> links;
    for (int index = 0; index < 40; ++index)
        links.push_back("enx00e04c68f1" + std::to_string(10 + index));
    SearchSurroundings surroundings;
    surroundings.unaddressedLinks = links;
    const QString notice =
        noticeText(QStringLiteral("en"), {NoticeReason::unaddressedLink}, surroundings);
    const NoticeLayout layout = list->noticeLayout(notice);
    EXPECT_FALSE(layout.isWhole());
    EXPECT_GT(layout.wholeHeight(), list->noticeArea().height());
    EXPECT_TRUE(layout.shownText().startsWith(QStringLiteral("No device answered.")));
    EXPECT_TRUE(layout.shownText().endsWith(u'…')) << layout.shownText().toStdString();
    EXPECT_TRUE(QRectF(list->noticeArea()).contains(layout.boundingRect()));
    expectPaintedWholeInside(notice, "forty links");
}

} // namespace
} // namespace netlocus
