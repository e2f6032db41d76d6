#include "guard.h"

#include <QMessageBox>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <stdexcept>
#include <typeinfo>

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
    try {
        std::rethrow_exception(error);
    } catch (...) {
        const std::type_info* type = abi::__cxa_current_exception_type();
        if (!type)
            return QStringLiteral("Exception");
        int status = 0;
        const std::unique_ptr<char, decltype(&std::free)> demangled(
            abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), &std::free);
        QString name = QString::fromLatin1(status == 0 ? demangled.get() : type->name());
        const auto scope = name.lastIndexOf(QLatin1String("::"));
        return scope < 0 ? name : name.mid(scope + 2);
    }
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
