// The caption table, looked up the way SetLang does: exact codes, aliases, and everything that
// must fall back to English. Expected texts are typed as the table prints them, so a decomposed
// letter or an ellipsis character in the program's table shows up as a mismatch.
#include "tests/language/everylanguage.h"
#include "ui/language/captions.h"

#include <gtest/gtest.h>

namespace netlocus {
namespace {

struct CaptionCase {
    const char* lang; // UTF-8
    const char* search;
    const char* exit;
};

void PrintTo(const CaptionCase& c, std::ostream* os) {
    *os << '"' << c.lang << '"';
}

class CaptionsFor : public testing::TestWithParam<CaptionCase> {};

TEST_P(CaptionsFor, GivesTheRowsTexts) {
    const CaptionCase& c = GetParam();
    const Captions captions = captionsFor(QString::fromUtf8(c.lang));
    EXPECT_EQ(captions.search, QString::fromUtf8(c.search));
    EXPECT_EQ(captions.exit, QString::fromUtf8(c.exit));
}

INSTANTIATE_TEST_SUITE_P(
    EveryRow, CaptionsFor,
    testing::Values(
        CaptionCase{"nl", "Zoeken . . .", "Annuleren"}, CaptionCase{"de", "Suche . . .", "Beenden"},
        CaptionCase{"fr", "Chercher . . .", "Annuler"}, CaptionCase{"it", "Cerca . . .", "Fine"},
        CaptionCase{"es", "Búsqueda . . .", "Finalizar"}, CaptionCase{"ru", "Поиск . . .", "Выход"},
        CaptionCase{"pl", "Szukaj . . .", "Zakończ"}, CaptionCase{"se", "Sök . . .", "Avsluta"},
        CaptionCase{"no", "Søk . . .", "Avslutt"}, CaptionCase{"fi", "Hakee . . .", "Lopeta"},
        CaptionCase{"cn", "查找中 . . .", "结束"}, CaptionCase{"en", "Search . . .", "Exit"}));

// The codes that Swedish, Norwegian and Chinese locales report reach the rows keyed otherwise.
INSTANTIATE_TEST_SUITE_P(ReportedCodes, CaptionsFor,
                         testing::Values(CaptionCase{"sv", "Sök . . .", "Avsluta"},
                                         CaptionCase{"nb", "Søk . . .", "Avslutt"},
                                         CaptionCase{"nn", "Søk . . .", "Avslutt"},
                                         CaptionCase{"zh", "查找中 . . .", "结束"}));

// Nothing is folded, trimmed or cut to a prefix; aliases are no looser than keys.
INSTANTIATE_TEST_SUITE_P(
    NoMatch, CaptionsFor,
    testing::Values(
        CaptionCase{"", "Search . . .", "Exit"}, CaptionCase{"DE", "Search . . .", "Exit"},
        CaptionCase{"De", "Search . . .", "Exit"}, CaptionCase{"SV", "Search . . .", "Exit"},
        CaptionCase{" de", "Search . . .", "Exit"}, CaptionCase{"de ", "Search . . .", "Exit"},
        CaptionCase{"de-DE", "Search . . .", "Exit"}, CaptionCase{"de_DE", "Search . . .", "Exit"},
        CaptionCase{"sv-SE", "Search . . .", "Exit"},
        CaptionCase{"zh-Hans", "Search . . .", "Exit"}, CaptionCase{"d", "Search . . .", "Exit"},
        CaptionCase{"deu", "Search . . .", "Exit"}, CaptionCase{"swe", "Search . . .", "Exit"},
        CaptionCase{"zho", "Search . . .", "Exit"}, CaptionCase{"nld", "Search . . .", "Exit"}));

TEST(CaptionsFor, KeyWithEmbeddedNulMatchesNoRow) {
    const QString lang = QStringLiteral("de") + QChar(u'\0');
    EXPECT_EQ(captionsFor(lang).search, QStringLiteral("Search . . ."));
}

// The table's non-ASCII letters as the code points they must be.
TEST(CaptionTable, LettersAreThePrecomposedCodePoints) {
    EXPECT_EQ(captionsFor("es").search.at(1).unicode(), u'\u00FA');
    EXPECT_EQ(captionsFor("pl").exit.at(4).unicode(), u'\u0144');
    EXPECT_EQ(captionsFor("se").search.at(1).unicode(), u'\u00F6');
    EXPECT_EQ(captionsFor("no").search.at(1).unicode(), u'\u00F8');
    EXPECT_EQ(captionsFor("cn").search, QStringView(u"\u67E5\u627E\u4E2D . . .").toString());
    EXPECT_EQ(captionsFor("cn").exit, QStringView(u"\u7ED3\u675F").toString());
    for (const QChar c : captionsFor("ru").search.chopped(6) + captionsFor("ru").exit)
        EXPECT_EQ(c.script(), QChar::Script_Cyrillic) << int{c.unicode()};
}

TEST(CaptionTable, EverySearchCaptionEndsInThreeSpacedFullStops) {
    const QList<Captions> table = test::captionsInEveryLanguage();
    ASSERT_EQ(table.size(), 12);
    for (const Captions& row : table) {
        SCOPED_TRACE(row.search.toStdString());
        EXPECT_TRUE(row.search.endsWith(QStringLiteral(" . . .")));
        EXPECT_FALSE(row.search.chopped(6).endsWith(u' '));
        EXPECT_FALSE(row.search.contains(QChar(0x2026)));
        EXPECT_FALSE(row.exit.isEmpty());
    }
    EXPECT_EQ(table.last(), captionsFor("en"));
}

} // namespace
} // namespace netlocus
