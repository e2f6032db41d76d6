// The caption table: the texts of the Search and Exit buttons for an interface language code.
#pragma once

#include <QString>
#include <QStringList>
#include <string_view>

namespace netlocus {

struct Captions {
    QString search; // Button1
    QString exit;   // Button2

    friend bool operator==(const Captions&, const Captions&) = default;
};

// The key that `lang` looks up in the language tables: the code itself, or the key of the row
// that the code's locale reaches ("sv" gives "se"). Valid while `lang` is.
std::u16string_view tableKeyFor(const QString& lang);

// The first row whose code equals `lang` exactly, or the English row. The Swedish, Norwegian and
// Chinese rows carry keys that no locale reports ("se", "no", "cn"), so they are also reached by
// the codes those locales do report: "sv", "nb" and "nn", "zh". Nothing else is matched: no case
// folding, trimming, prefix, region or script.
Captions captionsFor(const QString& lang);

// The interface languages the program has texts for: every row's code in table order, then "en"
// for English, the texts of every other code. The notices (notices.h) speak the same languages.
QStringList interfaceLanguages();

} // namespace netlocus
