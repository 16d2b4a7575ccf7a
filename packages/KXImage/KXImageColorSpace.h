// The two bitmap formats the image package draws into.
#pragma once

enum class KXImageColorSpace { gray,
    rgba };
