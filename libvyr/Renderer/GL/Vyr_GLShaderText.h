#pragma once

// Assembles the pieces of shader text for one program variant: the header, the
// precision and mask defines, the extension attribute declarations, the instance
// defines and the program's own source.

#include <string>
#include <vector>

namespace Vyr
{

class FormatExtensionList;

struct GLShaderTextInputs
{
	const char* header;
	const char* vertexSource;
	const char* fragmentSource;
	// Sorted by attribute index while the text is made.
	FormatExtensionList* extension;
	unsigned variant;
	bool highPrecision;
	const char* instanceIDSuffix;
};

struct GLShaderPieces
{
	std::vector<std::string> texts;
	std::vector<const char*> names;

	void Add(const char* name, std::string text);
	std::vector<const char*> Sources() const;
	std::string Joined() const;
};

GLShaderPieces AssembleVertexShaderText(const GLShaderTextInputs& inputs);
GLShaderPieces AssembleFragmentShaderText(const GLShaderTextInputs& inputs);

// The lines in front of the program's own source (header, highp, mask and empty pieces).
int CountHeaderLines(const GLShaderTextInputs& inputs);

} // namespace Vyr
