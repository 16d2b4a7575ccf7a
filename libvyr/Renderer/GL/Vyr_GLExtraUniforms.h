#pragma once

// Lookup of uniforms by name in the program variant being replayed, for plug-in
// commands; each program keeps a cache of the names it was asked for.

#include "Renderer/GL/Vyr_GLProgram.h"

#include <string>
#include <vector>

namespace Vyr
{

class GLProgramUniformsCache
{
public:
	struct Entry
	{
		GLint fLocations[Program::kNumVersions];
		GLint fCount;
		GLenum fType;
		std::string fName;
	};

	Entry* Find(const char* name);
	Entry& Add(const char* name, GLint count, GLenum type);

private:
	std::vector<Entry> fEntries;
};

class GLExtraUniforms
{
public:
	GLExtraUniforms();

	void Set(GLProgramUniformsCache** cache, GLProgram::VersionData* data, unsigned version);

	// The location of a float uniform, vector or matrix with its element count and
	// type; -1 when it cannot be written.
	GLint Find(const char* name, GLint& count, GLenum& type);

private:
	GLProgramUniformsCache** fCache;
	GLProgram::VersionData* fData;
	unsigned fVersion;
};

} // namespace Vyr
