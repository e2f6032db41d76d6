// A named look of the style book: how one kind of control, or one part of it, is painted. Each
// kind of look paints itself through its own paint() with the state that kind reacts to; the book
// only finds looks by name.
#pragma once

#include <QString>

namespace netlocus {

class Look {
public:
    virtual ~Look() = default;
    Look(const Look&) = delete;
    Look& operator=(const Look&) = delete;

    const QString& name() const { return m_name; }

protected:
    explicit Look(QString name)
        : m_name(std::move(name)) {}

private:
    QString m_name;
};

} // namespace netlocus
