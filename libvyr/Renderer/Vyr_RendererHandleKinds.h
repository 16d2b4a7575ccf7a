#pragma once

// The kinds of object handles that the renderer gives to plug-in callbacks.

#include "Renderer/Vyr_HandleScope.h"

namespace Vyr
{

class Renderer;

const HandleKind& RendererHandleKind();
const HandleKind& CommandBufferHandleKind();

// The renderer a "Renderer" handle names, or null.
Renderer* DecodeRendererHandle(void* handle);

} // namespace Vyr
