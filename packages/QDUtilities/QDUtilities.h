// The utilities package: identifiers here, and every part of the package through its headers.
#pragma once

#include <string>

#include "QDColor.h"
#include "QDDate.h"
#include "QDFoundation.h"
#include "QDJSONCoding.h"
#include "QDLenientJSON.h"
#include "QDStopwatch.h"
#include "QDUTF8.h"
#include "QDUtilitiesError.h"

struct QDUtilities {
    // A new random RFC 4122 version 4 identifier: 36 characters, upper-case hexadecimal.
    static std::string uuid();
};
