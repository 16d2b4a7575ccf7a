/*
 * Stores the kind beside a fixed message for the base exception.
 */
#include "QDUtilitiesError.h"

QDUtilitiesError::QDUtilitiesError(Kind kind)
    : std::runtime_error("QDUtilitiesError.utf8EncodingError: the bytes are not valid UTF-8")
    , kind_(kind)
{
}
