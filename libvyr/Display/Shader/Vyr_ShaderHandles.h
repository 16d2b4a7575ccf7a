#pragma once

// The handle kinds effect callbacks of plug-ins receive: the shader, the renderer and
// the render data of the draw in progress.

#include "Renderer/Vyr_HandleScope.h"

namespace Vyr
{

const HandleKind& ShaderHandleKind();
// The renderer defines its own kind, which the command hooks hand out too.
const HandleKind& RendererHandleKind();
// The render data of a draw an effect prepares or surrounds.
const HandleKind& ShaderRenderDataHandleKind();

} // namespace Vyr
