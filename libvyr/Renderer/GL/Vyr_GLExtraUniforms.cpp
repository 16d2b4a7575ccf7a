/*
 * Finds the location, element count and type of a uniform by name in one variant of a program. Set
 * chooses the variant and the program's cache; Find then answers from the cache or asks GL and
 * remembers what it learned. An entry holds one location per variant but a single count and type,
 * which the variants share.
 */
#include "Renderer/GL/Vyr_GLExtraUniforms.h"

#include "Core/Vyr_Log.h"

#include <cstring>

namespace Vyr
{

GLProgramUniformsCache::Entry*
GLProgramUniformsCache::Find(const char* name)
{
	for (Entry& entry : fEntries)
	{
		if (entry.fName == name)
		{
			return &entry;
		}
	}
	return nullptr;
}

// The returned reference lasts until the next Add, which may move the vector's storage.
GLProgramUniformsCache::Entry&
GLProgramUniformsCache::Add(const char* name, GLint count, GLenum type)
{
	Entry entry;
	for (GLint& location : entry.fLocations)
	{
		// Marks a variant whose location is not known yet; Find asks GL for it on demand.
		location = -1;
	}
	entry.fCount = count;
	entry.fType = type;
	entry.fName = name;
	fEntries.push_back(std::move(entry));
	return fEntries.back();
}

// kNumVersions is one past the last variant, so Find refuses to work until Set has run.
GLExtraUniforms::GLExtraUniforms() :
	fCache(nullptr),
	fData(nullptr),
	fVersion(Program::kNumVersions)
{
}

void GLExtraUniforms::Set(GLProgramUniformsCache** cache, GLProgram::VersionData* data, unsigned version)
{
	fCache = cache;
	fData = data;
	fVersion = version;
}

static bool
IsAcceptedType(GLenum type)
{
	switch (type)
	{
	case GL_FLOAT:
	case GL_FLOAT_VEC2:
	case GL_FLOAT_VEC3:
	case GL_FLOAT_VEC4:
	case GL_FLOAT_MAT2:
	case GL_FLOAT_MAT3:
	case GL_FLOAT_MAT4:
		return true;
	default:
		return false;
	}
}

GLint GLExtraUniforms::Find(const char* name, GLint& count, GLenum& type)
{
	if (!fData || fVersion >= Program::kNumVersions)
	{
		Vyr_Log("Extra uniforms cache not yet initialized");
		return -1;
	}
	GLProgramUniformsCache::Entry* entry = *fCache ? (*fCache)->Find(name) : nullptr;
	// Failed lookups are not stored, so a missing name costs a GL query and a log line each time.
	if (entry && entry->fLocations[fVersion] >= 0)
	{
		count = entry->fCount;
		type = entry->fType;
		return entry->fLocations[fVersion];
	}

	const GLProgram::VersionData& data = fData[fVersion];
	const GLint location = glGetUniformLocation(data.fProgram, name);
	if (-1 == location)
	{
		Vyr_Log("WARNING: uniform `%s` not found in effect", name);
		return -1;
	}
	// Another variant has already supplied the count and type, so only this variant's location is
	// filled in.
	if (entry)
	{
		count = entry->fCount;
		type = entry->fType;
		entry->fLocations[fVersion] = location;
		return location;
	}

	if ('u' == name[0] && '_' == name[1])
	{
		// Uniforms the renderer feeds through its slots are refused here.
		for (GLint slotLocation : data.fUniformLocations)
		{
			if (slotLocation == location)
			{
				Vyr_Log("WARNING: `%s` is a built-in uniform", name);
				return -1;
			}
		}
	}

	GLint active = 0;
	glGetProgramiv(data.fProgram, GL_ACTIVE_UNIFORMS, &active);
	bool found = false;
	for (GLint i = 0; i < active && !found; i++)
	{
		char activeName[64];
		GLsizei length = 0;
		GLint size = 0;
		GLenum activeType = 0;
		glGetActiveUniform(data.fProgram, (GLuint)i, sizeof(activeName), &length, &size, &activeType, activeName);
		// GL reports an array as `weights[0]`. Only the 7 characters before the bracket are
		// compared, so `weights` and `weights[2]` match while `weightsB` does not.
		const char* bracket = strchr(activeName, '[');
		const size_t compared = bracket ? (size_t)(bracket - activeName) : strlen(activeName);
		if (compared > 0 && 0 == strncmp(activeName, name, compared) && ('\0' == name[compared] || '[' == name[compared]))
		{
			count = size;
			type = activeType;
			found = true;
		}
	}
	if (!found)
	{
		Vyr_Log("Location of uniform `%s` found, but no active info: name too long?", name);
		return -1;
	}
	if (!IsAcceptedType(type))
	{
		Vyr_Log("Location of uniform `%s` found, but type unsupported", name);
		return -1;
	}
	// Stored through the caller's pointer, so the cache outlives this object and serves later
	// replays.
	if (!*fCache)
	{
		*fCache = new GLProgramUniformsCache();
	}
	GLProgramUniformsCache::Entry& added = (*fCache)->Add(name, count, type);
	added.fLocations[fVersion] = location;
	return location;
}

} // namespace Vyr
