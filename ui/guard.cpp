#include "guard.h"

#include "exceptionclass.h"

#include <QMessageBox>
#include <stdexcept>

namespace netlocus {

QString errorText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        return QString::fromLocal8Bit(exception.what());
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
