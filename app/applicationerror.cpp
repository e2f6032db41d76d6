#include "applicationerror.h"

#include "guard.h"

namespace netlocus {

QString applicationErrorText(std::exception_ptr error) {
    return errorKind(error) + QLatin1String(": ") + errorText(error);
}

} // namespace netlocus
