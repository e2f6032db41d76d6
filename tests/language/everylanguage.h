// The window's texts in every interface language the program has, made as the window makes them
// (captionsFor, noticeText), in the order of interfaceLanguages(): English last.
#pragma once

#include "ui/language/captions.h"
#include "ui/language/notices.h"

#include <QList>
#include <QString>
#include <vector>

namespace netlocus::test {

inline QList<Captions> captionsInEveryLanguage() {
    QList<Captions> captions;
    for (const QString& lang : interfaceLanguages())
        captions.append(captionsFor(lang));
    return captions;
}

inline QList<QString> noticesInEveryLanguage(const std::vector<NoticeReason>& reasons,
                                             const SearchSurroundings& surroundings) {
    QList<QString> notices;
    for (const QString& lang : interfaceLanguages())
        notices.append(noticeText(lang, reasons, surroundings));
    return notices;
}

} // namespace netlocus::test
