/*
 * Builds vertex and fragment shader text as an ordered list of named pieces. Both assemblers start
 * with the same pieces from AddCommonPieces and end with the program's source; the vertex side
 * puts attribute declarations and instance defines between them when a format extension asks for
 * it. CountHeaderLines runs the same common step, so its count follows any change to those pieces.
 */
#include "Renderer/GL/Vyr_GLShaderText.h"

#include "Renderer/Vyr_FormatExtensionList.h"
#include "Renderer/Vyr_Program.h"

#include <cctype>

namespace Vyr
{

static const char kWireframeFragmentSource[] = "void main(){gl_FragColor = vec4(1.0);}";

void GLShaderPieces::Add(const char* name, std::string text)
{
	names.push_back(name);
	texts.push_back(std::move(text));
}

// The pointers reach into texts, so they hold only while this object lives and texts is unchanged;
// another Add may move the strings.
std::vector<const char*>
GLShaderPieces::Sources() const
{
	std::vector<const char*> sources;
	for (const std::string& text : texts)
	{
		sources.push_back(text.c_str());
	}
	return sources;
}

std::string
GLShaderPieces::Joined() const
{
	std::string joined;
	for (const std::string& text : texts)
	{
		joined += text;
	}
	return joined;
}

// Variants from kMaskCount1 to kMaskCount3 give their own enum value as MASK_COUNT; any other
// variant gives 0.
static unsigned
MaskDigit(unsigned variant)
{
	return (variant >= Program::kMaskCount1 && variant <= Program::kMaskCount3) ? variant : 0;
}

static void
AddCommonPieces(GLShaderPieces& pieces, const GLShaderTextInputs& inputs, std::string header)
{
	pieces.Add("header", std::move(header));
	pieces.Add("highpSupport", inputs.highPrecision ? "#define FRAGMENT_SHADER_SUPPORTS_HIGHP 1\n" : "#define FRAGMENT_SHADER_SUPPORTS_HIGHP 0\n");
	pieces.Add("mask", "#define MASK_COUNT " + std::to_string(MaskDigit(inputs.variant)) + "\n");
	pieces.Add("texCoordZ", "");
}

int CountHeaderLines(const GLShaderTextInputs& inputs)
{
	GLShaderPieces pieces;
	AddCommonPieces(pieces, inputs, inputs.header ? inputs.header : "");
	int count = 0;
	for (const std::string& text : pieces.texts)
	{
		count += Program::CountLines(text.c_str());
	}
	return count;
}

// GLSL ES 1.00 accepts only float types for attributes: integer data arrives as floats
// and the Orvane name converts it back.
static std::string
AttributeType(const FormatExtensionList::Attribute& attribute)
{
	const unsigned components = attribute.GetComponentCount();
	return components >= 2 ? "vec" + std::to_string(components) : "float";
}

static std::string
AttributeValue(const FormatExtensionList::Attribute& attribute, const std::string& name)
{
	if (attribute.IsFloat())
	{
		return "a_" + name;
	}
	const unsigned components = attribute.GetComponentCount();
	return (components >= 2 ? "ivec" + std::to_string(components) : std::string("int")) + "(a_" + name + ")";
}

static std::string
ExtensionDeclarations(FormatExtensionList& list)
{
	// Sorting changes the caller's list and comes before the lookups by attribute below. An
	// integer attribute tint of 4 components then gives "attribute vec4 a_tint;" and "#define
	// OrvaneTint ivec4(a_tint)".
	list.SortNames();
	std::string declarations;
	std::string defines;
	for (unsigned i = 0; i < list.GetAttributeCount(); i++)
	{
		int index = 0;
		const char* text = list.FindNameByAttribute(i, &index);
		const std::string name = text ? text : "";
		const FormatExtensionList::Attribute& attribute = list.GetAttributes()[index];
		declarations += "attribute " + AttributeType(attribute) + " a_" + name + ";\n";
		std::string macro = name;
		if (!macro.empty())
		{
			// toupper is undefined for most negative values, so the char goes through unsigned
			// char first.
			macro[0] = (char)toupper((unsigned char)macro[0]);
		}
		defines += "#define Orvane" + macro + " " + AttributeValue(attribute, name) + "\n";
	}
	return declarations + "\n" + defines;
}

static bool
IsInstanced(const FormatExtensionList& list)
{
	return list.IsInstancedByID() || list.HasInstanceRateData();
}

// The extension line goes after the header's first line, where a version line must stay first.
static std::string
HeaderWithExtension(const std::string& header, const std::string& suffix)
{
	const size_t newline = header.find('\n');
	const std::string firstLine = header.substr(0, newline);
	// The rest keeps its leading newline, which ends the #extension line; a header without any
	// newline gets one added for the same purpose.
	const std::string rest = std::string::npos == newline ? "\n" : header.substr(newline);
	return firstLine + "\n\n#extension GL_" + suffix + "_draw_instanced : enable" + rest;
}

GLShaderPieces
AssembleVertexShaderText(const GLShaderTextInputs& inputs)
{
	std::string header = inputs.header ? inputs.header : "";
	std::string declarations;
	std::string instancePiece;
	FormatExtensionList* list = inputs.extension;
	const bool instanced = list && IsInstanced(*list);
	if (list)
	{
		declarations = ExtensionDeclarations(*list);
	}
	if (instanced)
	{
		const char* suffix = inputs.instanceIDSuffix;
		if (!suffix)
		{
			// With no instance ID available to the shader, both names become constants, so source
			// that uses them still compiles and sees instance 0.
			instancePiece = "\n#define OrvaneInstanceID 0\n\n#define OrvaneInstanceFloat 0.\n\n";
		}
		else
		{
			// A leading star marks a suffix that needs an extension: *EXT gives gl_InstanceIDEXT
			// plus an #extension line for GL_EXT_draw_instanced, while EXT alone gives just the
			// former.
			const bool needsExtension = '*' == suffix[0];
			const std::string plain = needsExtension ? suffix + 1 : suffix;
			instancePiece = "\n#define OrvaneInstanceID int(gl_InstanceID" + plain + ")\n\n#define OrvaneInstanceFloat float(gl_InstanceID" + plain + ")\n\n";
			if (needsExtension)
			{
				header = HeaderWithExtension(header, plain);
			}
		}
	}

	GLShaderPieces pieces;
	// The header is copied here, so any extension line must already be in it.
	AddCommonPieces(pieces, inputs, header);
	if (list)
	{
		pieces.Add("extensionAttributes", declarations);
	}
	if (instanced)
	{
		pieces.Add("instanceID", instancePiece);
	}
	pieces.Add("vertexSource", inputs.vertexSource ? inputs.vertexSource : "");
	return pieces;
}

GLShaderPieces
AssembleFragmentShaderText(const GLShaderTextInputs& inputs)
{
	GLShaderPieces pieces;
	AddCommonPieces(pieces, inputs, inputs.header ? inputs.header : "");
	// The wireframe variant ignores the program's fragment source and paints opaque white.
	const char* source = Program::kWireframe == inputs.variant ? kWireframeFragmentSource : inputs.fragmentSource;
	pieces.Add("fragmentSource", source ? source : "");
	return pieces;
}

} // namespace Vyr
