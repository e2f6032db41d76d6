/*
 * Builds the window's theme as a list of looks and indexes each under its case-folded name, where
 * the first look of a name wins. Controls are matched first by their look name and then by names
 * derived from their class and parent class, each time searching this book before the fallback.
 * The standalone book is built from the same theme once and shared.
 */
#include "ui/theme/stylebook.h"

#include "ui/theme/backgroundlook.h"
#include "ui/theme/buttonlook.h"
#include "ui/theme/listboxitemlook.h"
#include "ui/theme/listboxlook.h"
#include "ui/theme/scrollbarlook.h"

namespace netlocus {

namespace {

// The looks the main window shows, under the names its controls find them by. The scroll bar
// refers to its parts, so they are made first and live in the same book.
std::vector<std::unique_ptr<Look>> windowTheme() {
    auto topButton =
        std::make_unique<ScrollBarButtonLook>("scrollbartopbutton", ArrowDirection::Up);
    auto bottomButton =
        std::make_unique<ScrollBarButtonLook>("scrollbarbottombutton", ArrowDirection::Down);
    auto thumb = std::make_unique<ThumbLook>("vthumbstyle");
    auto track = std::make_unique<ScrollTrackLook>("scrollbarvtrackstyle", *thumb);
    auto bar = std::make_unique<ScrollBarLook>("scrollbarstyle", *topButton, *bottomButton, *track);

    // Moving the unique_ptrs into the list leaves every look where it is, so the references the
    // bar and track hold to their parts stay valid.
    std::vector<std::unique_ptr<Look>> looks;
    looks.push_back(std::make_unique<BackgroundLook>("backgroundstyle"));
    looks.push_back(std::make_unique<ButtonLook>("Button1Style1"));
    looks.push_back(std::make_unique<ListBoxLook>("listboxstyle"));
    looks.push_back(std::make_unique<ListBoxItemLook>("listboxitemstyle"));
    looks.push_back(std::move(bar));
    looks.push_back(std::move(topButton));
    looks.push_back(std::move(bottomButton));
    looks.push_back(std::move(track));
    looks.push_back(std::move(thumb));
    return looks;
}

QString folded(const QString& name) {
    return name.toCaseFolded();
}

} // namespace

TStyleBook::TStyleBook(QObject* parent)
    : TStyleBook(windowTheme(), parent) {}

TStyleBook::TStyleBook(std::vector<std::unique_ptr<Look>> looks, QObject* parent)
    : QObject(parent) {
    for (auto& look : looks)
        add(std::move(look));
}

TStyleBook::~TStyleBook() = default;

const TStyleBook& TStyleBook::standalone() {
    // A function-local static is built on the first call only and lives until the program exits.
    static const TStyleBook book;
    return book;
}

void TStyleBook::add(std::unique_ptr<Look> look) {
    // The first look of a name wins, as a later one could never be found.
    const QString key = folded(look->name());
    if (!m_byFoldedName.contains(key))
        m_byFoldedName.insert(key, look.get());
    m_looks.push_back(std::move(look));
}

const Look* TStyleBook::find(const QString& name) const {
    if (name.isEmpty())
        return nullptr;
    // The query is folded the same way as the keys, so "ListBoxStyle" finds "listboxstyle".
    return m_byFoldedName.value(folded(name), nullptr);
}

const Look* TStyleBook::findHereOrInFallback(const QStringList& names) const {
    for (const QString& name : names)
        if (const Look* look = find(name))
            return look;
    // Every name is tried here before any is tried in the fallback, so the parent class's name
    // held here wins over the control's own class name held only in the fallback.
    for (const QString& name : names)
        if (const Look* look = m_fallback ? m_fallback->find(name) : nullptr)
            return look;
    return nullptr;
}

const Look* TStyleBook::resolve(const LookRequest& request) const {
    if (const Look* look = findHereOrInFallback({request.lookName}))
        return look;
    QStringList classNames;
    // Empty class names are skipped; an empty look name needs no check because find returns
    // nullptr for it.
    for (const QString& className : {request.className, request.parentClassName})
        if (!className.isEmpty())
            classNames.append(classLookName(className));
    return findHereOrInFallback(classNames);
}

QString TStyleBook::classLookName(const QString& className) {
    QString name = className;
    // For example, "TCustomListBox" gives "ListBoxstyle" and "TListBoxItem" gives
    // "ListBoxItemstyle", which find matches to "listboxitemstyle" after folding.
    if (name.startsWith(QLatin1String("TCustom")))
        name.remove(0, 7);
    else if (name.startsWith(QLatin1Char('T')))
        name.remove(0, 1);
    return name + QLatin1String("style");
}

} // namespace netlocus
