#include "applicationerror.h"

#include "guard.h"

#include <QMessageBox>

namespace netlocus {

QString applicationErrorText(std::exception_ptr error) {
    return errorKind(error) + QLatin1String(": ") + errorText(error);
}

void showApplicationError(std::exception_ptr error) noexcept {
    try {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Application Error"),
                        applicationErrorText(error), QMessageBox::Ok);
        box.setTextFormat(Qt::PlainText);
        box.setWindowModality(Qt::ApplicationModal);
        box.exec();
    } catch (...) {
        // Nothing is left to show it with; the exit status still tells.
    }
}

} // namespace netlocus
