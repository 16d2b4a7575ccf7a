#pragma once

// Joins a vertex and a fragment shell with kernel texts into programs: each source is its
// shell followed by its kernel.

#include <cstdint>

namespace Vyr
{

class Program;

class ProgramFactory
{
public:
	ProgramFactory();
	~ProgramFactory();
	ProgramFactory(const ProgramFactory&) = delete;
	ProgramFactory& operator=(const ProgramFactory&) = delete;

	// False when both shells are already set.
	bool Initialize(const char* vertexShell, const char* fragmentShell);
	// Null until both shells are set. The caller owns the program.
	Program* Create(const char* vertexKernel, const char* fragmentKernel) const;
	// Reads the two shell files first when the shells are not both set; null when one of
	// them cannot be read.
	Program* Create(const char* vertexKernel, const char* vertexShellPath, const char* fragmentKernel,
		const char* fragmentShellPath);

	const char* GetVertexShell() const { return fVertexShell; }
	const char* GetFragmentShell() const { return fFragmentShell; }
	uint32_t GetVertexShellLength() const { return fVertexShellLength; }
	uint32_t GetFragmentShellLength() const { return fFragmentShellLength; }

private:
	void SetShells(char* vertexShell, uint32_t vertexLength, char* fragmentShell, uint32_t fragmentLength);

private:
	char* fVertexShell;
	char* fFragmentShell;
	uint32_t fVertexShellLength;
	uint32_t fFragmentShellLength;
};

} // namespace Vyr
