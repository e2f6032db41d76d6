// Every caption and every notice shapes, in the buttons' font, without a missing glyph: the fonts
// that the set-up installs must cover Latin with diacritics, Cyrillic and Chinese, so no text
// shows boxes.
#include "tests/language/everylanguage.h"
#include "ui/language/captions.h"
#include "ui/language/notices.h"

#include <QFont>
#include <QFontInfo>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <gtest/gtest.h>

// Names each case by its caption rather than by its bytes.
void PrintTo(const QString& text, std::ostream* os) {
    *os << text.toStdString();
}

namespace netlocus {
namespace {

QFont buttonFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(14);
    return font;
}

QList<QGlyphRun> shape(const QString& text) {
    QTextLayout layout(text, buttonFont());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    return layout.glyphRuns();
}

QString describe(const QList<QGlyphRun>& runs) {
    QString text;
    for (const QGlyphRun& run : runs)
        text += QStringLiteral("[%1: %2 glyphs] ")
                    .arg(run.rawFont().familyName())
                    .arg(run.glyphIndexes().size());
    return text;
}

class CaptionGlyphs : public testing::TestWithParam<QString> {};

TEST_P(CaptionGlyphs, HaveNoMissingGlyph) {
    const QString& caption = GetParam();
    const QList<QGlyphRun> runs = shape(caption);
    ASSERT_FALSE(runs.isEmpty());
    qsizetype glyphs = 0;
    for (const QGlyphRun& run : runs) {
        glyphs += run.glyphIndexes().size();
        for (const quint32 index : run.glyphIndexes())
            EXPECT_NE(index, 0u) << "missing glyph in " << run.rawFont().familyName().toStdString()
                                 << " for \"" << caption.toStdString() << '"';
    }
    // Every character but the blanks leaves a glyph; a run lost to a missing font would not.
    EXPECT_GE(glyphs, caption.size() - caption.count(u' ')) << describe(runs).toStdString();
}

std::vector<QString> everyCaption() {
    std::vector<QString> captions;
    for (const Captions& row : test::captionsInEveryLanguage()) {
        captions.push_back(row.search);
        captions.push_back(row.exit);
    }
    return captions;
}

INSTANTIATE_TEST_SUITE_P(EveryCaption, CaptionGlyphs, testing::ValuesIn(everyCaption()));

std::vector<QString> everyNotice() {
    using enum NoticeReason;
    const SearchSurroundings surroundings{{}, {"eth1"}, HostFirewall::ufw};
    std::vector<QString> notices;
    for (const auto& reasons : {std::vector{portHeld}, std::vector{noNetwork, unaddressedLink},
                                std::vector{firewall, unaddressedLink}})
        for (const QString& notice : test::noticesInEveryLanguage(reasons, surroundings))
            notices.push_back(notice);
    SearchSurroundings windows;
    windows.firewall = HostFirewall::windowsDefender;
    windows.windowsFirewall = {
        firewallDomainProfile | firewallPrivateProfile | firewallPublicProfile, {}};
    windows.portMayBeReserved = true;
    for (const auto& reasons : {std::vector{portHeld}, std::vector{firewall}})
        for (const QString& notice : test::noticesInEveryLanguage(reasons, windows))
            notices.push_back(notice);
    return notices;
}

INSTANTIATE_TEST_SUITE_P(EveryNotice, CaptionGlyphs, testing::ValuesIn(everyNotice()));

// Arial is found as the system finds it (NETLOCUS_ARIAL_FACE): where Arial itself is not
// installed, a metric-compatible face stands in, so the captions keep the width the buttons were
// laid out for. Latin and Cyrillic are drawn in that face.
TEST(ButtonFont, ArialResolvesToItsFace) {
    EXPECT_EQ(QFontInfo(buttonFont()).family(), QStringLiteral(NETLOCUS_ARIAL_FACE));
    for (const char* lang : {"de", "ru", "pl"}) {
        for (const QGlyphRun& run : shape(captionsFor(QString::fromLatin1(lang)).exit))
            EXPECT_EQ(run.rawFont().familyName(), QStringLiteral(NETLOCUS_ARIAL_FACE)) << lang;
    }
}

} // namespace
} // namespace netlocus
