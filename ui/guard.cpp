#include "ui/guard.h"

#include "discovery/text/exceptionclass.h"

#include <QMessageBox>
#include <stdexcept>

namespace netlocus {

QString errorText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        // The program's error texts are UTF-8 on every system: the socket layer makes its Windows
        // texts so from the system's own, and strerror() gives them so in a UTF-8 locale. The
        // local 8-bit encoding would be the ANSI code page on Windows.
        return QString::fromUtf8(exception.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

QString errorKind(std::exception_ptr error) {
    return QString::fromStdString(exceptionClass(error, ClassNameForm::Unqualified));
}

void showErrorDialog(std::exception_ptr error) noexcept {
    try {
        QMessageBox dialog(QMessageBox::Critical, QStringLiteral("Netlocus"), errorText(error),
                           QMessageBox::Ok);
        dialog.setTextFormat(Qt::PlainText);
        dialog.exec();
    } catch (...) {
        // Nothing is left to show it with (out of memory); the program goes on.
    }
}

} // namespace netlocus
