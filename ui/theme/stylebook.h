// TStyleBook, the window's theme: named looks that controls find by their look name or by their
// class. StyleBook1 holds the looks the main window shows; a book can fall back to another (the
// platform's default theme) for names it lacks.
#pragma once

#include "ui/theme/look.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace netlocus {

// What a control asks the book for.
struct LookRequest {
    // The control's own look name (StyleLookup) or, when it has none, the default that its kind or
    // its owner gives it; empty when there is neither.
    QString lookName;
    // The control's class and its parent class, e.g. "TnlcListBoxItem" and "TListBoxItem".
    QString className;
    QString parentClassName;
};

class TStyleBook : public QObject {
    Q_OBJECT

public:
    // The window's theme.
    explicit TStyleBook(QObject* parent = nullptr);
    // A book holding just `looks`, for tests of the lookup.
    TStyleBook(std::vector<std::unique_ptr<Look>> looks, QObject* parent = nullptr);
    ~TStyleBook() override;

    // The looks a control wears until its form gives it a style book: the same theme, made once.
    static const TStyleBook& standalone();

    // The book searched after this one; not owned. The window's theme has none.
    void setFallback(const TStyleBook* fallback) { m_fallback = fallback; }

    // The look of exactly this name, compared without regard to case, in this book only.
    const Look* find(const QString& name) const;

    // The look for a control: its look name, first here and then in the fallback; then the names
    // derived from its class and its parent class, here and then in the fallback. Nullptr when no
    // candidate is held anywhere; a missing name is no error.
    const Look* resolve(const LookRequest& request) const;

    template <typename L> const L* resolveAs(const LookRequest& request) const {
        return dynamic_cast<const L*>(resolve(request));
    }

    // The class-derived candidate: the name without a leading "TCustom" or "T", then "style".
    static QString classLookName(const QString& className);

private:
    const Look* findHereOrInFallback(const QStringList& names) const;
    void add(std::unique_ptr<Look> look);

    std::vector<std::unique_ptr<Look>> m_looks;
    QHash<QString, const Look*> m_byFoldedName;
    const TStyleBook* m_fallback = nullptr;
};

} // namespace netlocus
