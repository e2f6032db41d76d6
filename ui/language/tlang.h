// The window's language component. It holds an interface language code in Lang; once the form that
// holds it has been read, Loaded() replaces the stored code by the one the locale service reports.
#pragma once

#include <QObject>
#include <QString>

namespace netlocus {

class TLang : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Lang READ Lang WRITE SetLang)
    Q_PROPERTY(bool AutoSelect READ AutoSelect WRITE SetAutoSelect)

public:
    explicit TLang(QObject* parent = nullptr);

    QString Lang() const;
    void SetLang(const QString& lang);
    bool AutoSelect() const;
    void SetAutoSelect(bool autoSelect);

    // Called once the whole form has been read: with AutoSelect on, takes the locale's code.
    void Loaded();

private:
    QString m_lang;
    bool m_autoSelect = true;
};

} // namespace netlocus
