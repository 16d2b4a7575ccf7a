#pragma once

// A loaded effect: its two program variants, parameter layout, default parameter values,
// plug-in records, details and time transform. Shared by the effect's prototype shader
// and every clone; drawing asks it for the vertex-format extension and the time mapping.

#include "Core/Vyr_SharedPtr.h"
#include "Renderer/Vyr_Uniform.h"
#include "orvane/OrvaneRendererRecords.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct lua_State;

namespace Vyr
{

class FormatExtensionList;
class Program;
class ShaderData;
class TimeTransform;

class ShaderResource
{
public:
	enum _Category : int
	{
		kDefault = 0,
		kFilter,
		kComposite,
		kGenerator,

		kNumCategories
	};

	enum _ProgramSlot : int
	{
		kTexCoordXY = 0,
		kTexCoordXYZ,

		kNumProgramSlots
	};

	static _Category CategoryForString(const char* text);
	static const char* StringForCategory(int category);

public:
	explicit ShaderResource(_Category category = kDefault, const char* name = "");
	~ShaderResource();

	ShaderResource(const ShaderResource&) = delete;
	ShaderResource& operator=(const ShaderResource&) = delete;

	_Category GetCategory() const { return fCategory; }
	const std::string& GetName() const { return fName; }

	Program* GetProgram(int slot) const;
	// Takes the program and tells it about this resource; a filled slot stays.
	void SetProgram(int slot, Program* program);

	FormatExtensionList* GetExtensionList() const { return fVertexExtension.Get(); }
	void SetExtensionList(const SharedPtr<FormatExtensionList>& list) { fVertexExtension = list; }

	bool IsTimeDependent() const { return fTimeDependent; }
	void SetTimeDependent(bool value) { fTimeDependent = value; }

	// The transform drawing applies: the resource's own or a borrowed one.
	TimeTransform* GetTimeTransform() const { return fTimeTransform; }
	void SetTimeTransform(TimeTransform* borrowed) { fTimeTransform = borrowed; }
	// Makes the resource's own transform, which lives as long as the resource.
	TimeTransform* CreateTimeTransform();

	bool UsesUniforms() const { return fUsesUniforms; }
	void SetUsesUniforms(bool value) { fUsesUniforms = value; }

	ShaderData* GetDefaultData() const { return fDefaultData.Get(); }
	void SetDefaultData(const SharedPtr<ShaderData>& data) { fDefaultData = data; }

	const OrvaneEffectDataType* GetDataType() const { return fDataType.get(); }
	void SetDataType(const OrvaneEffectDataType& record);
	const OrvaneShellTransform* GetShellTransform() const { return fShellTransform.get(); }
	void SetShellTransform(const OrvaneShellTransform* record);

	void AddVertexParameter(const char* name, int index);
	void AddUniformParameter(const char* name, int index, Uniform::_DataType type);

	// Index 0 to 3 of a named parameter; a data type's own parameters answer from 4
	// on. -1 for a name the effect does not know.
	int GetDataIndex(const char* name) const;
	// -1 without uniforms or for an unknown name.
	int GetUniformType(const char* name) const;

	void AddDetail(const char* name, const char* value);
	int GetDetailCount() const { return (int)fDetailNames.size(); }
	bool GetDetail(int index, const char*& name, const char*& value) const;

private:
	Program* fPrograms[kNumProgramSlots];
	_Category fCategory;
	std::string fName;
	std::map<std::string, int> fVertexParameters;
	std::map<std::string, std::pair<int, Uniform::_DataType>> fUniformParameters;
	SharedPtr<ShaderData> fDefaultData;
	std::unique_ptr<OrvaneEffectDataType> fDataType;
	std::unique_ptr<OrvaneShellTransform> fShellTransform;
	SharedPtr<FormatExtensionList> fVertexExtension;
	std::vector<std::string> fDetailNames;
	std::vector<std::string> fDetailValues;
	std::unique_ptr<TimeTransform> fOwnTimeTransform;
	TimeTransform* fTimeTransform;
	bool fUsesUniforms;
	bool fTimeDependent;
};

} // namespace Vyr
