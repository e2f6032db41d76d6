// Stands in for the desktop's browser: records every web address that the program hands to the
// desktop shell's open action, as the text it hands over, in place of the system's action.
#pragma once

#include "ui/desktopshell.h"

#include <QString>
#include <utility>
#include <vector>

namespace netlocus::test {

class UrlRecorder {
public:
    UrlRecorder()
        : m_system(std::exchange(
              openAction(), [this](const QString& webAddress) { opened.push_back(webAddress); })) {}
    ~UrlRecorder() { openAction() = std::move(m_system); }
    UrlRecorder(const UrlRecorder&) = delete;
    UrlRecorder& operator=(const UrlRecorder&) = delete;

    std::vector<QString> opened;

private:
    OpenAction m_system;
};

} // namespace netlocus::test
