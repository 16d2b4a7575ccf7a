/*
 * Holds the one shared counter of review requests, created on first use.
 */
#include "StoreReview.h"

namespace Kit {

StoreReview& StoreReview::shared()
{
    static StoreReview review;
    return review;
}

} // namespace Kit
