/*
 * Owns the heap copies of a program's vertex, fragment and header texts. The three setters share
 * Replace(), which copies with the resource's allocator, and Deallocate() returns the texts to
 * that same allocator.
 */
#include "Renderer/Vyr_Program.h"

#include "Renderer/Vyr_ProgramHeader.h"

#include <cstring>

namespace Vyr
{

// Counts newline characters, so "a\nb" gives 1 and a null text gives 0.
int Program::CountLines(const char* text)
{
	int count = 0;
	for (const char* p = text; p && *p; p++)
	{
		count += ('\n' == *p);
	}
	return count;
}

const char*
Program::HeaderForLanguage(_Language language, const ProgramHeader& header)
{
	static char sBuffer[256];
	header.CopyHeaderSource(language, sBuffer, sizeof(sBuffer));
	return sBuffer;
}

Program::Program(Vyr_Allocator* allocator) :
	CPUResource(allocator),
	fVertexSource(nullptr),
	fFragmentSource(nullptr),
	fHeaderSource(nullptr),
	fVertexShellNumLines(0),
	fFragmentShellNumLines(0),
	fShaderResource(nullptr),
	fCompilerVerbose(false)
{
}

Program::~Program()
{
	Deallocate();
}

void Program::Allocate()
{
}

void Program::Deallocate()
{
	Vyr_Allocator* allocator = GetAllocator();
	Vyr_Free(allocator, fVertexSource);
	Vyr_Free(allocator, fFragmentSource);
	Vyr_Free(allocator, fHeaderSource);
	// Cleared so that the destructor does not free the texts again after an explicit Deallocate().
	fVertexSource = fFragmentSource = fHeaderSource = nullptr;
}

void Program::Replace(char*& text, const char* source)
{
	// A null source keeps the current text.
	if (!source)
	{
		return;
	}
	const size_t length = strlen(source);
	// The copy is made before the old text is freed, so source may point into that text.
	char* copy = (char*)Vyr_Malloc(GetAllocator(), length + 1);
	memcpy(copy, source, length + 1);
	Vyr_Free(GetAllocator(), text);
	text = copy;
}

void Program::SetVertexShaderSource(const char* source)
{
	Replace(fVertexSource, source);
}
void Program::SetFragmentShaderSource(const char* source)
{
	Replace(fFragmentSource, source);
}
void Program::SetHeaderSource(const char* source)
{
	Replace(fHeaderSource, source);
}

} // namespace Vyr
