/*
 * Uploads a Texture's pixels to a GL texture and keeps it up to date. Create generates the name,
 * sets filter and wrap once, and uploads through Specify, which remembers format and size; Update
 * compares against those to choose between overwriting the existing storage and specifying it
 * anew. The GL name lives in the inherited fReserved as a handle, and an upload leaves the texture
 * bound on the active unit.
 */
#include "Renderer/GL/Vyr_GLTexture.h"

#include "Renderer/GL/Vyr_GLHandles.h"
#include "Renderer/Vyr_Texture.h"

namespace Vyr
{

static GLint
FilterForTexture(const Texture& texture)
{
	return kTextureFilterLinear == texture.GetFilter() ? GL_LINEAR : GL_NEAREST;
}

static GLint
WrapForTexture(TextureWrap wrap)
{
	switch (wrap)
	{
	case kTextureWrapRepeat:
		return GL_REPEAT;
	case kTextureWrapMirroredRepeat:
		return GL_MIRRORED_REPEAT;
	default:
		return GL_CLAMP_TO_EDGE;
	}
}

static unsigned
BytesPerPixel(GLenum format)
{
	switch (format)
	{
	case GL_RGB:
		return 3;
	case GL_RGBA:
		return 4;
	default:
		return 1;
	}
}

// Rows of RGB, luminance or alpha pixels are packed tightly, so their length need not
// be a multiple of the default unpack alignment of 4.
static void
SetUnpackAlignment(unsigned width, GLenum format)
{
	// RGB at width 5 makes 15-byte rows and needs alignment 1; at width 4 the 12-byte rows allow
	// 4. The setting belongs to the context and persists, so it is made before each upload.
	glPixelStorei(GL_UNPACK_ALIGNMENT, 0 == (width * BytesPerPixel(format)) % 4 ? 4 : 1);
}

GLenum
GLTexture::FormatForTexture(int format)
{
	switch (format)
	{
	case 1:
		return GL_LUMINANCE;
	case 2:
		return GL_RGB;
	case 3:
		return GL_RGBA;
	default:
		return GL_ALPHA;
	}
}

GLTexture::GLTexture() :
	fCachedFormat(0),
	fCachedWidth(0),
	fCachedHeight(0)
{
}

void GLTexture::Specify(const Texture& texture, GLenum format)
{
	const unsigned width = texture.GetWidth();
	const unsigned height = texture.GetHeight();
	SetUnpackAlignment(width, format);
	// OpenGL ES 2 wants the internal format to equal the format. Null data still allocates
	// storage, with undefined contents.
	glTexImage2D(GL_TEXTURE_2D, 0, (GLint)format, (GLsizei)width, (GLsizei)height, 0, format, GL_UNSIGNED_BYTE, texture.GetData());
	fCachedFormat = format;
	fCachedWidth = width;
	fCachedHeight = height;
}

void GLTexture::Create(CPUResource* resource)
{
	Texture* texture = static_cast<Texture*>(resource);
	GLuint name = 0;
	glGenTextures(1, &name);
	fReserved = NameToHandle(name);
	glBindTexture(GL_TEXTURE_2D, name);
	const GLint filter = FilterForTexture(*texture);
	// The default minifying filter expects mipmaps; with level 0 alone the texture would be
	// incomplete and sample as black.
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, WrapForTexture(texture->GetWrapX()));
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, WrapForTexture(texture->GetWrapY()));
	Specify(*texture, FormatForTexture(texture->GetFormat()));
	texture->ReleaseData();
}

void GLTexture::Update(CPUResource* resource)
{
	Texture* texture = static_cast<Texture*>(resource);
	const unsigned char* data = texture->GetData();
	// Without data the GL texture stays as it was; ReleaseData still runs.
	if (data)
	{
		glBindTexture(GL_TEXTURE_2D, GetName());
		const GLenum format = FormatForTexture(texture->GetFormat());
		const unsigned width = texture->GetWidth();
		const unsigned height = texture->GetHeight();
		if (format == fCachedFormat && width == fCachedWidth && height == fCachedHeight)
		{
			SetUnpackAlignment(width, format);
			glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, (GLsizei)width, (GLsizei)height, format, GL_UNSIGNED_BYTE, data);
		}
		else
		{
			Specify(*texture, format);
		}
	}
	texture->ReleaseData();
}

void GLTexture::Destroy()
{
	GLuint name = GetName();
	if (0 != name)
	{
		glDeleteTextures(1, &name);
		// Cleared so that a later Bind or Destroy does not use the deleted name, which GL may hand
		// out again.
		fReserved = nullptr;
	}
}

void GLTexture::Bind(unsigned unit)
{
	glActiveTexture(GL_TEXTURE0 + unit);
	glBindTexture(GL_TEXTURE_2D, GetName());
}

GLuint
GLTexture::GetName() const
{
	return HandleToName(fReserved);
}

} // namespace Vyr
