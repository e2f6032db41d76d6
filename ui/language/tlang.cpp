#include "ui/language/tlang.h"

#include "ui/language/localeservice.h"

namespace netlocus {

TLang::TLang(QObject* parent)
    : QObject(parent) {}

QString TLang::Lang() const {
    return m_lang;
}

void TLang::SetLang(const QString& lang) {
    m_lang = lang;
}

bool TLang::AutoSelect() const {
    return m_autoSelect;
}

void TLang::SetAutoSelect(bool autoSelect) {
    m_autoSelect = autoSelect;
}

void TLang::Loaded() {
    // The component carries no translations, so taking the code is all that loading does.
    if (m_autoSelect)
        m_lang = currentLangId();
}

} // namespace netlocus
