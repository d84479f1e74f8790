#include "ErrorTextU.h"

#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

QString ExceptionClassName(const std::exception &e)
{
    int status = 0;
    if (char *n = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status)) {
        const QString cls = QString::fromLatin1(n);
        std::free(n);
        return cls;
    }
    return QString::fromLatin1(typeid(e).name());
}
