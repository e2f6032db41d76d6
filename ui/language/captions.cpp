#include "ui/language/captions.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace netlocus {

namespace {

struct Row {
    std::u16string_view code;
    std::u16string_view search;
    std::u16string_view exit;
};

// In the order in which the codes are compared. Non-ASCII letters are written as code points so
// that no editor can decompose them. Every Search caption ends in the six characters " . . .",
// never in an ellipsis character.
constexpr std::array rows{
    Row{u"nl", u"Zoeken . . .", u"Annuleren"},
    Row{u"de", u"Suche . . .", u"Beenden"},
    Row{u"fr", u"Chercher . . .", u"Annuler"},
    Row{u"it", u"Cerca . . .", u"Fine"},
    Row{u"es", u"B\u00FAsqueda . . .", u"Finalizar"},
    Row{u"ru", u"\u041F\u043E\u0438\u0441\u043A . . .", u"\u0412\u044B\u0445\u043E\u0434"},
    Row{u"pl", u"Szukaj . . .", u"Zako\u0144cz"},
    Row{u"se", u"S\u00F6k . . .", u"Avsluta"},
    Row{u"no", u"S\u00F8k . . .", u"Avslutt"},
    Row{u"fi", u"Hakee . . .", u"Lopeta"},
    Row{u"cn", u"\u67E5\u627E\u4E2D . . .", u"\u7ED3\u675F"},
};

// For every code without a row; the same texts as the buttons hold before a caption is set.
constexpr Row english{u"", u"Search . . .", u"Exit"};

// The codes that Swedish, Norwegian and Chinese locales report, and the key of their row.
struct Alias {
    std::u16string_view reported;
    std::u16string_view key;
};
constexpr std::array aliases{
    Alias{u"sv", u"se"},
    Alias{u"nb", u"no"},
    Alias{u"nn", u"no"},
    Alias{u"zh", u"cn"},
};

// An alias that were also a key would make the order of the two look-ups matter.
constexpr bool aliasesAreNoKeys() {
    return std::none_of(aliases.begin(), aliases.end(), [](const Alias& alias) {
        return std::any_of(rows.begin(), rows.end(),
                           [&](const Row& row) { return row.code == alias.reported; });
    });
}
static_assert(aliasesAreNoKeys());

Captions captionsOf(const Row& row) {
    return {QString::fromUtf16(row.search.data(), static_cast<qsizetype>(row.search.size())),
            QString::fromUtf16(row.exit.data(), static_cast<qsizetype>(row.exit.size()))};
}

} // namespace

std::u16string_view tableKeyFor(const QString& lang) {
    const QStringView view(lang);
    const std::u16string_view code(view.utf16(), static_cast<std::size_t>(view.size()));
    const auto alias = std::find_if(aliases.begin(), aliases.end(),
                                    [&](const Alias& entry) { return entry.reported == code; });
    return alias != aliases.end() ? alias->key : code;
}

Captions captionsFor(const QString& lang) {
    const std::u16string_view key = tableKeyFor(lang);
    const auto row =
        std::find_if(rows.begin(), rows.end(), [&](const Row& entry) { return entry.code == key; });
    return captionsOf(row != rows.end() ? *row : english);
}

QStringList interfaceLanguages() {
    QStringList languages;
    for (const Row& row : rows)
        languages.append(
            QString::fromUtf16(row.code.data(), static_cast<qsizetype>(row.code.size())));
    languages.append(QStringLiteral("en"));
    return languages;
}

} // namespace netlocus
