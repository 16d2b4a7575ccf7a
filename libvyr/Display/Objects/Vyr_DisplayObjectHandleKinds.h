// The handle kinds of display objects that plug-in callbacks receive: a group encoded
// as a display object is stored as a group, and is accepted wherever a display object is.
#pragma once

#include "Renderer/Vyr_HandleScope.h"

namespace Vyr
{

const HandleKind* GetDisplayObjectHandleKind();
const HandleKind* GetGroupObjectHandleKind();

} // namespace Vyr
