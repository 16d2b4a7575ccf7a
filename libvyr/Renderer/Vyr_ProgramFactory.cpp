/*
 * Keeps one vertex and one fragment shell and appends kernel texts to them to make programs. The
 * shells come from strings through Initialize(), or from files at the first Create() that is given
 * paths, and both ways end in SetShells(). Once both are set, Initialize() refuses new ones and
 * the paths are ignored.
 */
#include "Renderer/Vyr_ProgramFactory.h"

#include "Core/Vyr_Log.h"
#include "Renderer/Vyr_Program.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Vyr
{

namespace
{

// The text needs no terminator of its own, because the length decides how much is copied and the
// NUL is added here.
char* CopyText(const char* text, size_t length)
{
	char* copy = static_cast<char*>(malloc(length + 1));
	memcpy(copy, text, length);
	copy[length] = '\0';
	return copy;
}

// The whole file, byte for byte, with a terminating NUL; null when it cannot be read.
char* ReadWhole(const char* path, uint32_t& length)
{
	FILE* file = path ? fopen(path, "rb") : nullptr;
	if (!file)
	{
		return nullptr;
	}
	std::string bytes;
	char buffer[4096];
	size_t count;
	while ((count = fread(buffer, 1, sizeof(buffer), file)) > 0)
	{
		bytes.append(buffer, count);
	}
	// fread returns 0 both at the end and on an error, so ferror tells them apart, and it must be
	// asked before fclose. Lengths are kept in 32 bits, so a larger file counts as unreadable.
	const bool failed = ferror(file) != 0 || bytes.size() > UINT32_MAX;
	fclose(file);
	if (failed)
	{
		return nullptr;
	}
	length = (uint32_t)bytes.size();
	return CopyText(bytes.data(), bytes.size());
}

std::string Joined(const char* shell, uint32_t shellLength, const char* kernel)
{
	std::string text(shell, shellLength);
	// A null kernel leaves the shell alone as the source.
	if (kernel)
	{
		text += kernel;
	}
	return text;
}

} // namespace

ProgramFactory::ProgramFactory() :
	fVertexShell(nullptr),
	fFragmentShell(nullptr),
	fVertexShellLength(0),
	fFragmentShellLength(0)
{
}

ProgramFactory::~ProgramFactory()
{
	free(fVertexShell);
	free(fFragmentShell);
}

// Takes ownership of both buffers, which must come from malloc because they are released with
// free.
void ProgramFactory::SetShells(char* vertexShell, uint32_t vertexLength, char* fragmentShell, uint32_t fragmentLength)
{
	free(fVertexShell);
	free(fFragmentShell);
	fVertexShell = vertexShell;
	fVertexShellLength = vertexLength;
	fFragmentShell = fragmentShell;
	fFragmentShellLength = fragmentLength;
}

bool ProgramFactory::Initialize(const char* vertexShell, const char* fragmentShell)
{
	if ((fVertexShell && fFragmentShell) || !vertexShell || !fragmentShell)
	{
		return false;
	}
	const size_t vertexLength = strlen(vertexShell);
	const size_t fragmentLength = strlen(fragmentShell);
	SetShells(CopyText(vertexShell, vertexLength), (uint32_t)vertexLength, CopyText(fragmentShell, fragmentLength),
		(uint32_t)fragmentLength);
	return true;
}

Program* ProgramFactory::Create(const char* vertexKernel, const char* fragmentKernel) const
{
	if (!fVertexShell || !fFragmentShell)
	{
		return nullptr;
	}
	Program* program = new Program(nullptr);
	// The program copies the text, so the temporary string may die at the end of the statement.
	program->SetVertexShaderSource(Joined(fVertexShell, fVertexShellLength, vertexKernel).c_str());
	program->SetFragmentShaderSource(Joined(fFragmentShell, fFragmentShellLength, fragmentKernel).c_str());
	return program;
}

Program* ProgramFactory::Create(const char* vertexKernel, const char* vertexShellPath, const char* fragmentKernel,
	const char* fragmentShellPath)
{
	if (!fVertexShell || !fFragmentShell)
	{
		uint32_t vertexLength = 0;
		uint32_t fragmentLength = 0;
		char* vertexShell = ReadWhole(vertexShellPath, vertexLength);
		char* fragmentShell = ReadWhole(fragmentShellPath, fragmentLength);
		// Both files are read before either is installed, so a failure leaves the factory as it
		// was. When both fail, the log names the vertex path.
		if (!vertexShell || !fragmentShell)
		{
			Vyr_Log("ERROR: Could not read the shader shell '%s'\n", vertexShell ? fragmentShellPath : vertexShellPath);
			free(vertexShell);
			free(fragmentShell);
			return nullptr;
		}
		SetShells(vertexShell, vertexLength, fragmentShell, fragmentLength);
	}
	return Create(vertexKernel, fragmentKernel);
}

} // namespace Vyr
