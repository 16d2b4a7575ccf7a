#pragma once

// CPU side of one shader program: vertex and fragment texts and the header put before
// both; the back end compiles one GL program per variant from them.

#include "Renderer/Vyr_CPUResource.h"

namespace Vyr
{

class ProgramHeader;
class ShaderResource;

class Program : public CPUResource
{
public:
	enum _Version : int
	{
		kMaskCount0 = 0,
		kMaskCount1,
		kMaskCount2,
		kMaskCount3,
		kWireframe,

		kNumVersions
	};

	enum _Language : int
	{
		kDefaultLanguage = 0,
		kVersion110Language,
		kVersion450Language,
	};

	static int CountLines(const char* text);
	// One shared buffer: each call overwrites the previous result.
	static const char* HeaderForLanguage(_Language language, const ProgramHeader& header);

public:
	explicit Program(Vyr_Allocator* allocator);
	~Program() override;

	_ResourceType GetType() const override { return kProgram; }
	void Allocate() override;
	void Deallocate() override;

	void SetVertexShaderSource(const char* source);
	void SetFragmentShaderSource(const char* source);
	void SetHeaderSource(const char* source);
	const char* GetVertexShaderSource() const { return fVertexSource; }
	const char* GetFragmentShaderSource() const { return fFragmentSource; }
	const char* GetHeaderSource() const { return fHeaderSource; }

	int GetVertexShellNumLines() const { return fVertexShellNumLines; }
	void SetVertexShellNumLines(int count) { fVertexShellNumLines = count; }
	int GetFragmentShellNumLines() const { return fFragmentShellNumLines; }
	void SetFragmentShellNumLines(int count) { fFragmentShellNumLines = count; }

	ShaderResource* GetShaderResource() const { return fShaderResource; }
	void SetShaderResource(ShaderResource* resource) { fShaderResource = resource; }

	bool IsCompilerVerbose() const { return fCompilerVerbose; }
	void SetCompilerVerbose(bool value) { fCompilerVerbose = value; }

private:
	void Replace(char*& text, const char* source);

private:
	char* fVertexSource;
	char* fFragmentSource;
	char* fHeaderSource;
	int fVertexShellNumLines;
	int fFragmentShellNumLines;
	ShaderResource* fShaderResource;
	bool fCompilerVerbose;
};

} // namespace Vyr
