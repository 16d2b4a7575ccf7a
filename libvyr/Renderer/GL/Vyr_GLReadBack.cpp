/*
 * Takes the GL context back from the worker before copying framebuffer pixels into caller memory.
 */
#include "Renderer/GL/Vyr_GLReadBack.h"

#include "Renderer/GL/Vyr_GLWorker.h"

#include <GLES2/gl2.h>

namespace Vyr
{

void GLReadFrameBuffer(int x, int y, int width, int height, uint8_t* bits)
{
	GLWorker::JoinActive();
	glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bits);
}

} // namespace Vyr
