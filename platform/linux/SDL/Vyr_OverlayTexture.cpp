/*
 * Puts a block of RGBA pixels over the window with one textured quad in OpenGL ES 2. Upload fills
 * the texture and records its size, UploadRect patches part of it, and Draw blends it over the
 * frame. Prepare builds the shader program and the quad on the first Draw that has pixels; a
 * failed build is remembered and turns later draws into no-ops. The calls need the GL context
 * current, and Draw saves the state it changes and puts it back in an order that matters.
 */
#include "linux/SDL/Vyr_OverlayTexture.h"

#include "Core/Vyr_Log.h"

#include <GLES2/gl2.h>

namespace Vyr
{

namespace
{

// Texture rows run top first, so v grows downwards.
const char kVertexShader[] = "attribute vec2 aPosition;\n"
							 "varying vec2 vTexCoord;\n"
							 "void main() {\n"
							 "  vTexCoord = vec2(aPosition.x + 1.0, 1.0 - aPosition.y) * 0.5;\n"
							 "  gl_Position = vec4(aPosition, 0.0, 1.0);\n"
							 "}\n";

// The texel goes out unchanged: its colours are already multiplied by alpha, as Draw's blend
// function expects.
const char kFragmentShader[] = "precision mediump float;\n"
							   "uniform sampler2D uTexture;\n"
							   "varying vec2 vTexCoord;\n"
							   "void main() { gl_FragColor = texture2D(uTexture, vTexCoord); }\n";

GLuint Compile(GLenum kind, const char* source)
{
	GLuint shader = glCreateShader(kind);
	glShaderSource(shader, 1, &source, nullptr);
	glCompileShader(shader);
	GLint ok = 0;
	glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
	if (!ok)
	{
		glDeleteShader(shader);
		return 0;
	}
	return shader;
}

} // namespace

// Zero names were never created, so an object that neither uploaded nor drew makes no GL calls
// here; otherwise the context must still be current.
OverlayTexture::~OverlayTexture()
{
	if (fTexture)
	{
		glDeleteTextures(1, &fTexture);
	}
	if (fBuffer)
	{
		glDeleteBuffers(1, &fBuffer);
	}
	if (fProgram)
	{
		glDeleteProgram(fProgram);
	}
}

bool OverlayTexture::Prepare()
{
	if (fProgram || fFailed)
	{
		return !fFailed;
	}
	GLuint vertex = Compile(GL_VERTEX_SHADER, kVertexShader);
	GLuint fragment = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
	GLuint program = glCreateProgram();
	if (vertex && fragment)
	{
		glAttachShader(program, vertex);
		glAttachShader(program, fragment);
		glLinkProgram(program);
	}
	// Attached shaders live on until the program is deleted, and deleting 0 is ignored, so this
	// fits success and failure alike. Without a link the status below is false.
	glDeleteShader(vertex);
	glDeleteShader(fragment);
	GLint linked = 0;
	glGetProgramiv(program, GL_LINK_STATUS, &linked);
	if (!linked)
	{
		glDeleteProgram(program);
		Vyr_Log("ERROR: the window overlay's program did not build; the overlay is not drawn");
		fFailed = true;
		return false;
	}
	fProgram = program;
	fPositionLocation = glGetAttribLocation(program, "aPosition");
	// A strip of four corners covering clip space. The top left corner (-1, 1) becomes texture
	// coordinate (0, 0) in the vertex shader, which is the first row uploaded.
	static const GLfloat kQuad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
	GLint previousBuffer = 0;
	glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previousBuffer);
	glGenBuffers(1, &fBuffer);
	glBindBuffer(GL_ARRAY_BUFFER, fBuffer);
	glBufferData(GL_ARRAY_BUFFER, sizeof(kQuad), kQuad, GL_STATIC_DRAW);
	glBindBuffer(GL_ARRAY_BUFFER, GLuint(previousBuffer));
	return true;
}

void OverlayTexture::Upload(const uint8_t* pixels, int width, int height)
{
	GLint previousTexture = 0;
	GLint previousUnit = 0;
	glGetIntegerv(GL_ACTIVE_TEXTURE, &previousUnit);
	glActiveTexture(GL_TEXTURE0);
	// The binding belongs to the active unit, so unit 0 is selected first; read earlier, this
	// could be another unit's texture.
	glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
	if (!fTexture)
	{
		glGenTextures(1, &fTexture);
	}
	glBindTexture(GL_TEXTURE_2D, fTexture);
	// The default minifying filter wants mipmaps, and plain OpenGL ES 2 samples sizes that are not
	// powers of two only with clamping; without these settings the texture may read as black.
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
	glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
	glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
	glBindTexture(GL_TEXTURE_2D, GLuint(previousTexture));
	glActiveTexture(GLenum(previousUnit));
	fHasPixels = true;
	fWidth = width;
	fHeight = height;
}

bool OverlayTexture::UploadRect(const uint8_t* pixels, int x, int y, int width, int height)
{
	// Touching the edge is allowed: with a width of 100, x = 90 takes 10 columns but not 11.
	if (!fHasPixels || x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > fWidth || y + height > fHeight)
	{
		return false;
	}
	GLint previousTexture = 0;
	GLint previousUnit = 0;
	glGetIntegerv(GL_ACTIVE_TEXTURE, &previousUnit);
	glActiveTexture(GL_TEXTURE0);
	glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
	glBindTexture(GL_TEXTURE_2D, fTexture);
	glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
	glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
	glBindTexture(GL_TEXTURE_2D, GLuint(previousTexture));
	glActiveTexture(GLenum(previousUnit));
	return true;
}

void OverlayTexture::Draw(int pixelWidth, int pixelHeight)
{
	if (!fHasPixels || !Prepare())
	{
		return;
	}
	GLint program = 0, buffer = 0, texture = 0, unit = 0, viewport[4] = {0, 0, 0, 0};
	GLint blendSource = 0, blendDestination = 0, blendSourceAlpha = 0, blendDestinationAlpha = 0;
	GLint enabled = 0, size = 0, type = 0, normalized = 0, stride = 0;
	GLvoid* pointer = nullptr;
	glGetIntegerv(GL_CURRENT_PROGRAM, &program);
	glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &buffer);
	glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
	glActiveTexture(GL_TEXTURE0);
	glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
	glGetIntegerv(GL_VIEWPORT, viewport);
	glGetIntegerv(GL_BLEND_SRC_RGB, &blendSource);
	glGetIntegerv(GL_BLEND_DST_RGB, &blendDestination);
	glGetIntegerv(GL_BLEND_SRC_ALPHA, &blendSourceAlpha);
	glGetIntegerv(GL_BLEND_DST_ALPHA, &blendDestinationAlpha);
	GLboolean blend = glIsEnabled(GL_BLEND);
	GLboolean depth = glIsEnabled(GL_DEPTH_TEST);
	GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
	GLuint location = GLuint(fPositionLocation);
	glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
	glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
	glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_TYPE, &type);
	glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &normalized);
	glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
	glGetVertexAttribPointerv(location, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
	GLint attributeBuffer = 0;
	// An attribute remembers the buffer it was set from, apart from the current GL_ARRAY_BUFFER,
	// so both are saved.
	glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &attributeBuffer);

	glViewport(0, 0, pixelWidth, pixelHeight);
	glDisable(GL_DEPTH_TEST);
	glDisable(GL_SCISSOR_TEST);
	glEnable(GL_BLEND);
	// The source colour is added as it is, since it is premultiplied: half-transparent white, 0.5
	// in all channels, over black gives 0.5 + 0 × 0.5 = 0.5; a source factor of alpha would give
	// 0.25.
	glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
	glUseProgram(fProgram);
	glBindTexture(GL_TEXTURE_2D, fTexture);
	glBindBuffer(GL_ARRAY_BUFFER, fBuffer);
	glEnableVertexAttribArray(location);
	glVertexAttribPointer(location, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
	glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

	// glVertexAttribPointer takes the buffer bound at the time, so the attribute's own buffer is
	// bound for it first and the general binding is put back after.
	glBindBuffer(GL_ARRAY_BUFFER, GLuint(attributeBuffer));
	glVertexAttribPointer(location, size, GLenum(type), GLboolean(normalized), stride, pointer);
	if (!enabled)
	{
		glDisableVertexAttribArray(location);
	}
	glBindBuffer(GL_ARRAY_BUFFER, GLuint(buffer));
	glUseProgram(GLuint(program));
	// Unit 0 is still active here; switching units first could bind the texture to the wrong one.
	glBindTexture(GL_TEXTURE_2D, GLuint(texture));
	glActiveTexture(GLenum(unit));
	glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
	glBlendFuncSeparate(GLenum(blendSource), GLenum(blendDestination), GLenum(blendSourceAlpha),
		GLenum(blendDestinationAlpha));
	(blend ? glEnable : glDisable)(GL_BLEND);
	(depth ? glEnable : glDisable)(GL_DEPTH_TEST);
	(scissor ? glEnable : glDisable)(GL_SCISSOR_TEST);
}

} // namespace Vyr
