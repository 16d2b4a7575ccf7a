/*
 * Keeps the data that an effect's shaders share and answers lookups by slot, name or index.
 * Programs are owned and deleted with the resource, and plug-in records are copied in. The
 * fUsesUniforms flag decides which of the two parameter maps a name is looked up in, so changing
 * it changes the answers for names already added.
 */
#include "Renderer/Vyr_ShaderResource.h"

#include "Renderer/Vyr_FormatExtensionList.h"
#include "Renderer/Vyr_Program.h"
#include "Renderer/Vyr_TimeTransform.h"

#include <cstring>

namespace Vyr
{

// Indexed by _Category, so the order must follow the enum.
static const char* const kCategoryNames[ShaderResource::kNumCategories] = {"default", "filter", "composite", "generator"};

ShaderResource::_Category
ShaderResource::CategoryForString(const char* text)
{
	// The search skips "default", since that name, an unknown one and null all end in kDefault
	// below.
	for (int i = kFilter; text && i < kNumCategories; i++)
	{
		if (0 == strcmp(text, kCategoryNames[i]))
		{
			return (_Category)i;
		}
	}
	return kDefault;
}

const char*
ShaderResource::StringForCategory(int category)
{
	return category >= 0 && category < kNumCategories ? kCategoryNames[category] : nullptr;
}

ShaderResource::ShaderResource(_Category category, const char* name) :
	fPrograms{nullptr, nullptr},
	fCategory(category),
	fName(name ? name : ""),
	fTimeTransform(nullptr),
	fUsesUniforms(true),
	fTimeDependent(false)
{
}

ShaderResource::~ShaderResource()
{
	for (Program* program : fPrograms)
	{
		delete program;
	}
}

Program*
ShaderResource::GetProgram(int slot) const
{
	return slot >= 0 && slot < kNumProgramSlots ? fPrograms[slot] : nullptr;
}

void ShaderResource::SetProgram(int slot, Program* program)
{
	// A slot is filled once. A refused program is not stored, so it stays with the caller.
	if (slot < 0 || slot >= kNumProgramSlots || fPrograms[slot] || !program)
	{
		return;
	}
	fPrograms[slot] = program;
	program->SetShaderResource(this);
}

TimeTransform*
ShaderResource::CreateTimeTransform()
{
	// A second call deletes the earlier own transform, so pointers to it must not be kept across
	// calls.
	fOwnTimeTransform.reset(new TimeTransform());
	fTimeTransform = fOwnTimeTransform.get();
	return fTimeTransform;
}

void ShaderResource::SetDataType(const OrvaneEffectDataType& record)
{
	fDataType.reset(new OrvaneEffectDataType(record));
}

void ShaderResource::SetShellTransform(const OrvaneShellTransform* record)
{
	fShellTransform.reset(record ? new OrvaneShellTransform(*record) : nullptr);
}

void ShaderResource::AddVertexParameter(const char* name, int index)
{
	fVertexParameters[name] = index;
}

void ShaderResource::AddUniformParameter(const char* name, int index, Uniform::_DataType type)
{
	fUniformParameters[name] = std::make_pair(index, type);
}

int ShaderResource::GetDataIndex(const char* name) const
{
	if (!name)
	{
		return -1;
	}
	if (fUsesUniforms)
	{
		const auto found = fUniformParameters.find(name);
		if (found != fUniformParameters.end())
		{
			return found->second.first;
		}
	}
	else
	{
		const auto found = fVertexParameters.find(name);
		if (found != fVertexParameters.end())
		{
			return found->second;
		}
	}
	if (fDataType && fDataType->getIndex)
	{
		const int index = fDataType->getIndex(name);
		// The effect's own parameters take 0 to 3, so a plug-in index of 2 becomes 6; negative
		// results pass through unshifted.
		return index < 0 ? index : index + 4;
	}
	return -1;
}

int ShaderResource::GetUniformType(const char* name) const
{
	// Plug-in parameters are not consulted, so a name that GetDataIndex resolves through the data
	// type still gives -1 here.
	if (!fUsesUniforms || !name)
	{
		return -1;
	}
	const auto found = fUniformParameters.find(name);
	return found != fUniformParameters.end() ? (int)found->second.second : -1;
}

void ShaderResource::AddDetail(const char* name, const char* value)
{
	// Names and values are parallel lists; both must grow together for GetDetail to pair them.
	fDetailNames.emplace_back(name);
	fDetailValues.emplace_back(value);
}

bool ShaderResource::GetDetail(int index, const char*& name, const char*& value) const
{
	if (index < 0 || index >= GetDetailCount())
	{
		return false;
	}
	// The pointers refer to the stored strings, and a later AddDetail may invalidate them.
	name = fDetailNames[(size_t)index].c_str();
	value = fDetailValues[(size_t)index].c_str();
	return true;
}

} // namespace Vyr
