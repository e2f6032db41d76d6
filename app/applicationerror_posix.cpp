#include "app/applicationerror.h"

#include <QMessageBox>

namespace netlocus {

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
