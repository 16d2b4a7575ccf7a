/*
 * Turns a program's shader text into GL programs, one per variant. Bind builds a variant when it
 * is first needed, while the public Update rebuilds only those already built. Both end in the
 * private Update, which fixes attribute locations, sets the sources, compiles, links, and then
 * looks up uniforms and assigns texture units. A shell transform may rewrite the sources on the
 * way, and its destroy hook is kept until Destroy calls it.
 */
#include "Renderer/GL/Vyr_GLProgram.h"

#include "Renderer/Vyr_FormatExtensionList.h"
#include "Renderer/GL/Vyr_GLCapabilities.h"
#include "Renderer/GL/Vyr_GLExtraUniforms.h"
#include "Renderer/GL/Vyr_GLGeometry.h"
#include "Renderer/GL/Vyr_GLShaderText.h"
#include "Core/Vyr_Log.h"
#include "Renderer/Vyr_ShaderResource.h"

#include <string>
#include <vector>

namespace Vyr
{

// The position in this table is the slot number used for locations and timestamps, so the order
// matters. The null entry has no fixed name and keeps location -1.
static const char* const kSlotNames[GLProgram::kNumSlots] =
	{
		"u_ViewProjectionMatrix",
		"u_MaskMatrix0",
		"u_MaskMatrix1",
		"u_MaskMatrix2",
		"u_TotalTime",
		"u_DeltaTime",
		"u_TexelSize",
		"u_ContentScale",
		nullptr,
		"u_UserData0",
		"u_UserData1",
		"u_UserData2",
		"u_UserData3",
};

// The position here is the texture unit: u_MaskSampler0 reads unit 2.
static const char* const kSamplerNames[] =
	{
		"u_FillSampler0",
		"u_FillSampler1",
		"u_MaskSampler0",
		"u_MaskSampler1",
		"u_MaskSampler2",
};

// The position is the attribute location, and must agree with the array order in GLGeometry.
static const char* const kStockAttributeNames[] = {"a_Position", "a_TexCoord", "a_ColorScale", "a_UserData"};

static FormatExtensionList*
ExtensionList(const Program* program)
{
	const ShaderResource* resource = program->GetShaderResource();
	return resource ? resource->GetExtensionList() : nullptr;
}

static std::string
InfoLog(GLuint object, bool isShader)
{
	GLint length = 0;
	isShader ? glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length) : glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
	// The extra zero byte keeps the text terminated and makes a missing log an empty string.
	std::vector<char> text((size_t)(length > 0 ? length : 0) + 1, '\0');
	if (length > 0)
	{
		isShader ? glGetShaderInfoLog(object, length, nullptr, text.data()) : glGetProgramInfoLog(object, length, nullptr, text.data());
	}
	return text.data();
}

// A failure is only logged, and only when verbose; the build carries on, and the link check then
// reports the failure in either mode.
static void
CheckCompile(GLuint shader, bool verbose, const char* stage, int lineOffset)
{
	GLint status = 0;
	glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
	if (0 != status)
	{
		return;
	}
	const std::string log = InfoLog(shader, true);
	if (verbose)
	{
		Vyr_Log("ERROR: An error occurred in the %s kernel.\n", stage);
		Vyr_Log("%s", log.c_str());
		Vyr_Log("\tNOTE: Kernel starts at line number (%d), so subtract that from the line numbers above.\n", lineOffset);
	}
}

static void
CheckLink(GLuint program, bool verbose)
{
	GLint status = 0;
	glGetProgramiv(program, GL_LINK_STATUS, &status);
	if (0 != status)
	{
		return;
	}
	const std::string log = InfoLog(program, false);
	if (verbose)
	{
		Vyr_Log("%s", log.c_str());
	}
	else
	{
		Vyr_Log("ERROR: A shader failed to compile. To see errors, add the following to the top of your main.lua:\n\tdisplay.setDefault( 'isShaderCompilerVerbose', true )\n");
	}
}

// -1 is GL's location for a uniform that is not there, and setting it is silently ignored.
void GLProgram::Reset(VersionData& data)
{
	data.fProgram = data.fVertexShader = data.fFragmentShader = 0;
	for (unsigned i = 0; i < kNumSlots; i++)
	{
		data.fUniformLocations[i] = -1;
		data.fTimestamps[i] = 0;
	}
	data.fHeaderNumLines = 0;
}

GLProgram::GLProgram() :
	fProgram(nullptr),
	fDestroyHook(nullptr),
	fUniformsCache(nullptr)
{
	Reset();
}

GLProgram::~GLProgram()
{
	delete fUniformsCache;
}

void GLProgram::Reset()
{
	for (VersionData& data : fData)
	{
		Reset(data);
	}
}

// Makes no GL objects; it only remembers the program and its destroy hook. Bind does the building.
void GLProgram::Create(CPUResource* resource)
{
	fProgram = static_cast<Program*>(resource);
	const ShaderResource* shaderResource = fProgram->GetShaderResource();
	const OrvaneShellTransform* transform = shaderResource ? shaderResource->GetShellTransform() : nullptr;
	if (transform && transform->programDestroy)
	{
		fDestroyHook = transform->programDestroy;
	}
}

// Variants never bound are skipped, as Bind will build them from the current source anyway.
void GLProgram::Update(CPUResource* resource)
{
	fProgram = static_cast<Program*>(resource);
	for (int version = 0; version < Program::kNumVersions; version++)
	{
		if (0 != fData[version].fProgram)
		{
			Update((Program::_Version)version, fData[version]);
		}
	}
}

void GLProgram::Destroy()
{
	for (VersionData& data : fData)
	{
		if (0 != data.fProgram)
		{
			// A shader still attached is only marked here; GL frees it once the program it belongs
			// to is deleted.
			glDeleteShader(data.fVertexShader);
			glDeleteShader(data.fFragmentShader);
			glDeleteProgram(data.fProgram);
			// Zeroing the names lets a later Bind build the variant again.
			Reset(data);
		}
	}
	if (fDestroyHook)
	{
		// The hook gets the address of this member, the same one begin and finish receive, so a
		// transform can use it as a key for its state. It is cleared afterwards so that it runs
		// once.
		fDestroyHook(&fDestroyHook);
		fDestroyHook = nullptr;
	}
	delete fUniformsCache;
	fUniformsCache = nullptr;
}

// Before Create has supplied a program there is nothing to build, and program 0 is bound.
void GLProgram::Bind(Program::_Version version)
{
	VersionData& data = fData[version];
	if (0 == data.fProgram && fProgram)
	{
		Create(version, data);
	}
	glUseProgram(data.fProgram);
}

// Hands over the address of the cache pointer, not the cache. Whatever is stored there is owned by
// this object and deleted in Destroy or the destructor.
void GLProgram::GetExtraUniformsInfo(Program::_Version version, GLExtraUniforms& out)
{
	out.Set(&fUniformsCache, fData, (unsigned)version);
}

void GLProgram::Create(Program::_Version version, VersionData& data)
{
	data.fVertexShader = glCreateShader(GL_VERTEX_SHADER);
	data.fFragmentShader = glCreateShader(GL_FRAGMENT_SHADER);
	data.fProgram = glCreateProgram();
	glAttachShader(data.fProgram, data.fVertexShader);
	glAttachShader(data.fProgram, data.fFragmentShader);
	Update(version, data);
}

void GLProgram::Update(Program::_Version version, VersionData& data)
{
	// Attribute locations take effect at the next link, so they are all bound before
	// glLinkProgram.
	for (GLuint i = 0; i < 4; i++)
	{
		glBindAttribLocation(data.fProgram, i, kStockAttributeNames[i]);
	}
	if (const FormatExtensionList* list = ExtensionList(fProgram))
	{
		for (unsigned i = 0; i < list->GetAttributeCount(); i++)
		{
			int index = 0;
			const char* name = list->FindNameByAttribute(i, &index);
			if (name)
			{
				const std::string prefixed = std::string("a_") + name;
				// An extension attribute called "Foo" with index 2 becomes a_Foo at location 6,
				// where GLGeometry points its data.
				glBindAttribLocation(data.fProgram, 4 + (GLuint)index, prefixed.c_str());
			}
		}
	}

	// Has to come before the compile checks, which use the header line count it stores when
	// verbose.
	UpdateShaderSource(fProgram, version, data);

	const bool verbose = fProgram->IsCompilerVerbose();
	glCompileShader(data.fVertexShader);
	CheckCompile(data.fVertexShader, verbose, "vertex", verbose ? data.fHeaderNumLines + fProgram->GetVertexShellNumLines() : 0);
	glCompileShader(data.fFragmentShader);
	CheckCompile(data.fFragmentShader, verbose, "fragment", verbose ? data.fHeaderNumLines + fProgram->GetFragmentShellNumLines() : 0);
	glLinkProgram(data.fProgram);
	CheckLink(data.fProgram, verbose);

	for (unsigned slot = 0; slot < kNumSlots; slot++)
	{
		// Linking may move uniforms, so every location is looked up again after it.
		data.fUniformLocations[slot] = kSlotNames[slot] ? glGetUniformLocation(data.fProgram, kSlotNames[slot]) : -1;
	}

	// glUniform1i acts on the program in use, so this one is made current for the sampler units.
	// No program is current afterwards, which is why Bind calls glUseProgram after building.
	glUseProgram(data.fProgram);
	for (GLint unit = 0; unit < (GLint)(sizeof(kSamplerNames) / sizeof(kSamplerNames[0])); unit++)
	{
		glUniform1i(glGetUniformLocation(data.fProgram, kSamplerNames[unit]), unit);
	}
	glUseProgram(0);
}

void GLProgram::UpdateShaderSource(Program* program, Program::_Version version, VersionData& data)
{
	GLShaderTextInputs inputs;
	inputs.header = program->GetHeaderSource();
	inputs.vertexSource = program->GetVertexShaderSource();
	inputs.fragmentSource = program->GetFragmentShaderSource();
	inputs.extension = ExtensionList(program);
	inputs.variant = (unsigned)version;
	inputs.highPrecision = GLCapabilities::GetGpuSupportsHighPrecisionFragmentShaders();
	inputs.instanceIDSuffix = GLGeometry::InstanceIDSuffix();

	if (program->IsCompilerVerbose())
	{
		data.fHeaderNumLines = CountHeaderLines(inputs);
	}

	const ShaderResource* resource = program->GetShaderResource();
	const OrvaneShellTransform* transform = resource ? resource->GetShellTransform() : nullptr;
	std::vector<unsigned char> workspace;
	std::vector<OrvaneEffectDetail> details;
	if (transform)
	{
		// One zeroed workspace serves both stages, so the fragment stage finds whatever the vertex
		// stage left in it.
		workspace.assign(transform->workspaceSize, 0);
		for (int i = 0; i < resource->GetDetailCount(); i++)
		{
			OrvaneEffectDetail detail = {nullptr, nullptr};
			resource->GetDetail(i, detail.name, detail.value);
			details.push_back(detail);
		}
	}
	void* workspaceData = workspace.empty() ? nullptr : workspace.data();

	const GLShaderPieces vertex = AssembleVertexShaderText(inputs);
	SetShaderSource(data.fVertexShader, "vertex", vertex.Sources(), vertex.names, details, workspaceData);
	const GLShaderPieces fragment = AssembleFragmentShaderText(inputs);
	SetShaderSource(data.fFragmentShader, "fragment", fragment.Sources(), fragment.names, details, workspaceData);
}

void GLProgram::SetShaderSource(GLuint shader, const char* stage, const std::vector<const char*>& pieces, const std::vector<const char*>& names, const std::vector<OrvaneEffectDetail>& details, void* workspace)
{
	const ShaderResource* resource = fProgram->GetShaderResource();
	const OrvaneShellTransform* transform = resource ? resource->GetShellTransform() : nullptr;
	const GLsizei count = (GLsizei)pieces.size();
	// Without a transform the pieces go to GL as they are; null lengths mean each one ends at its
	// zero byte.
	if (!transform || !transform->begin)
	{
		glShaderSource(shader, count, pieces.data(), nullptr);
		return;
	}
	// The transform works on copies of the pointer arrays, so entries it changes there do not
	// reach the caller's vectors.
	std::vector<const char*> sources = pieces;
	std::vector<const char*> pieceNames = names;
	OrvaneShellTransformParams params;
	params.stage = stage;
	params.sources = sources.data();
	params.names = pieceNames.data();
	params.details = details.empty() ? nullptr : details.data();
	params.userData = transform->userData;
	params.count = (uint32_t)count;
	params.detailCount = (uint32_t)details.size();
	const char** replaced = transform->begin(&params, workspace, &fDestroyHook);
	// A null result means the sources array is used, including entries changed in place. A
	// replacement must hold the same number of strings, because count is not read back.
	glShaderSource(shader, count, replaced ? replaced : sources.data(), nullptr);
	if (transform->finish)
	{
		// Runs after glShaderSource, which has copied the text by then, so the transform may
		// release its strings.
		transform->finish(workspace, &fDestroyHook);
	}
}

} // namespace Vyr
