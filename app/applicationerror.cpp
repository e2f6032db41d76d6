/*
 * Joins the error's kind and its text with a colon, for the error box.
 */
#include "app/applicationerror.h"

#include "ui/guard.h"

namespace netlocus {

QString applicationErrorText(std::exception_ptr error) {
    return errorKind(error) + QLatin1String(": ") + errorText(error);
}

} // namespace netlocus
