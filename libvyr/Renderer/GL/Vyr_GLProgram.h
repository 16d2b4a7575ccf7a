#pragma once

// GPU side of a program: one GL program per variant (mask count 0 to 3, wireframe),
// built the first time the command stream binds that variant.

#include "Renderer/Vyr_GPUResource.h"
#include "Renderer/Vyr_Program.h"
#include "Renderer/Vyr_ShaderResource.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <vector>

namespace Vyr
{

class GLExtraUniforms;
class GLProgramUniformsCache;

class GLProgram : public GPUResource
{
public:
	enum
	{
		kNumSlots = 13
	};

	struct VersionData
	{
		GLuint fProgram;
		GLuint fVertexShader;
		GLuint fFragmentShader;
		GLint fUniformLocations[kNumSlots];
		uint32_t fTimestamps[kNumSlots];
		int fHeaderNumLines;
	};

	static void Reset(VersionData& data);

public:
	GLProgram();
	~GLProgram() override;

	void Create(CPUResource* resource) override;
	void Update(CPUResource* resource) override;
	void Destroy() override;

	virtual void Bind(Program::_Version version);

	void GetExtraUniformsInfo(Program::_Version version, GLExtraUniforms& out);

	GLint GetUniformLocation(unsigned slot, Program::_Version version) const { return fData[version].fUniformLocations[slot]; }
	uint32_t GetUniformTimestamp(unsigned slot, Program::_Version version) const { return fData[version].fTimestamps[slot]; }
	void SetUniformTimestamp(unsigned slot, Program::_Version version, uint32_t timestamp) { fData[version].fTimestamps[slot] = timestamp; }
	const VersionData& GetVersionData(Program::_Version version) const { return fData[version]; }

private:
	void Create(Program::_Version version, VersionData& data);
	void Update(Program::_Version version, VersionData& data);
	void UpdateShaderSource(Program* program, Program::_Version version, VersionData& data);
	void SetShaderSource(GLuint shader, const char* stage, const std::vector<const char*>& pieces, const std::vector<const char*>& names, const std::vector<OrvaneEffectDetail>& details, void* workspace);
	void Reset();

private:
	VersionData fData[Program::kNumVersions];
	Program* fProgram;
	// Told when the GL objects go, for a shell transform that keeps state per program.
	OrvaneShellTransformProgramDestroy fDestroyHook;
	GLProgramUniformsCache* fUniformsCache;
};

} // namespace Vyr
