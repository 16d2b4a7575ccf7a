/*
 * Assembles programs from shell and kernel source and hands out shader instances. A named request
 * clones the effect's prototype if one is found and loads the kernel otherwise, while the default
 * category ignores the name and clones the default shader.
 */
#include "Display/Shader/Vyr_ShaderFactory.h"

#include "Display/Shader/Vyr_Shader.h"
#include "Display/Shader/Vyr_ShaderFactoryHost.h"
#include "Renderer/Vyr_Program.h"
#include "Renderer/Vyr_ProgramHeader.h"

#include <cstring>
#include <string>

namespace Vyr
{

Program*
ShaderFactory::NewProgram(const char* shellVertex, const char* shellFragment, const char* kernelVertex, const char* kernelFragment, bool texCoordZ) const
{
	Program* program = new Program(fAllocator);
	const bool verbose = fDisplay.IsShaderCompilerVerbose();
	program->SetCompilerVerbose(verbose);
	if (verbose)
	{
		program->SetVertexShellNumLines(Program::CountLines(shellVertex));
		program->SetFragmentShellNumLines(Program::CountLines(shellFragment));
	}
	// The texts are joined with nothing between them, so a shell that lacks a final newline runs
	// into the kernel's first line.
	program->SetVertexShaderSource((std::string(shellVertex) + kernelVertex).c_str());
	program->SetFragmentShaderSource((std::string(shellFragment) + kernelFragment).c_str());

	const bool vulkan = fBackend && 0 == strcmp(fBackend, "vulkanBackend");
	const char* base = Program::HeaderForLanguage(vulkan ? Program::kVersion450Language : Program::kDefaultLanguage, *fProgramHeader);
	std::string header = base ? base : "";
	if (texCoordZ)
	{
		header += "#define TEX_COORD_Z 1\n";
	}
	if (!header.empty())
	{
		program->SetHeaderSource(header.c_str());
	}
	return program;
}

Shader*
ShaderFactory::FindOrLoad(const ShaderName& name, int stubIndex)
{
	Shader* prototype = FindPrototype(name.fCategory, name.fName.c_str(), stubIndex);
	if (prototype)
	{
		return prototype->Clone(fAllocator);
	}
	// An empty name never reaches the loader and gives null when no prototype was found.
	return name.fName.empty() ? nullptr : LoadKernel(name.fCategory, name.fName.c_str(), stubIndex);
}

Shader*
ShaderFactory::NewShader(const ShaderName& name)
{
	if (ShaderResource::kDefault == name.fCategory)
	{
		return fDefaultShader ? fDefaultShader->Clone(fAllocator) : nullptr;
	}
	if (name.fCategory < 0 || name.fCategory >= ShaderResource::kNumCategories)
	{
		return nullptr;
	}
	return FindOrLoad(name, 0);
}

Shader*
ShaderFactory::GetColorShader()
{
	if (!fColorShader)
	{
		// The same instance is returned on later calls, so callers must not delete it. A failed
		// load leaves null here and is tried again next time.
		fColorShader = NewShader(ShaderResource::kFilter, "color");
	}
	return fColorShader;
}

} // namespace Vyr
