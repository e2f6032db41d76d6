// Readable GoogleTest failure messages for the Qt values the widget tests compare.
#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <QUrl>
#include <ostream>

// GoogleTest finds PrintTo through argument-dependent lookup, so these overloads sit in the
// namespace Qt declares its own types in.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QUrl& url, std::ostream* out) {
    *out << url.toString().toStdString();
}
// HexArgb prints #AARRGGBB, so two colours differing only in alpha still print differently.
inline void PrintTo(const QColor& color, std::ostream* out) {
    *out << color.name(QColor::HexArgb).toStdString();
}
inline void PrintTo(const QRect& rect, std::ostream* out) {
    *out << "QRect(" << rect.x() << ", " << rect.y() << ", " << rect.width() << ", "
         << rect.height() << ")";
}
inline void PrintTo(const QSize& size, std::ostream* out) {
    *out << "QSize(" << size.width() << ", " << size.height() << ")";
}
QT_END_NAMESPACE
