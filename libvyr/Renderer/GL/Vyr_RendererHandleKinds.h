#pragma once

// The kinds of object handles that the renderer gives to plug-in callbacks.

#include "Vyr_HandleScope.h"

namespace Vyr {

const HandleKind& RendererHandleKind();
const HandleKind& CommandBufferHandleKind();
const HandleKind& RenderDataHandleKind();

} // namespace Vyr
