#pragma once

// Owns every effect definition: runs kernel chunks in a private Lua state, builds each
// effect's resource and prototype on first request and hands out clones for paints.
// Also keeps the effect data types, shell transforms and vertex extensions of plug-ins.

#include "Display/Shader/Vyr_ShaderName.h"
#include "Core/Vyr_SharedPtr.h"
#include "Renderer/Vyr_ShaderResource.h"

#include <set>
#include <string>

struct lua_State;
struct Vyr_Allocator;
struct OrvaneVertexExtension;

namespace Vyr
{

class FormatExtensionList;
class MShaderFactoryHost;
class Program;
class ProgramHeader;
class Shader;
class ShaderComposite;

class ShaderFactory
{
public:
	static const char* BuiltInEffectName(int index);
	static bool IsBuiltInEffect(int category, const char* name);
	// Appends the built-in names to the array at tableIndex (nothing for category 0).
	static void PushBuiltInEffectNames(lua_State* L, int tableIndex, int category);

public:
	ShaderFactory(MShaderFactoryHost& display, const ProgramHeader& header, const char* backend);
	~ShaderFactory();

	ShaderFactory(const ShaderFactory&) = delete;

	// The default precisions the display read from config.lua.
	const ProgramHeader& GetProgramHeader() const { return *fProgramHeader; }
	ShaderFactory& operator=(const ShaderFactory&) = delete;

	bool Initialize();

	Program* NewProgram(const char* shellVertex, const char* shellFragment, const char* kernelVertex, const char* kernelFragment, bool texCoordZ) const;

	// A new instance for a paint, which owns it; null when the effect cannot be built.
	Shader* NewShader(const ShaderName& name);
	Shader* NewShader(int category, const char* name) { return NewShader(ShaderName((ShaderResource::_Category)category, name)); }

	Shader* GetDefaultShader() const { return fDefaultShader; }
	Shader* GetColorShader();

	// Serve graphics.defineEffect, undefineEffect and listEffects of the script state L.
	bool DefineEffect(lua_State* L, int index);
	bool UndefineEffect(lua_State* L, int index);
	void PushEffectNames(lua_State* L, int category);

	bool RegisterDataType(const char* name, const OrvaneEffectDataType* record);
	bool UnregisterDataType(const char* name);
	bool RegisterShellTransform(const char* name, const OrvaneShellTransform* record);
	bool UnregisterShellTransform(const char* name);
	bool RegisterVertexExtension(const char* name, const OrvaneVertexExtension* record);
	bool UnregisterVertexExtension(const char* name);
	// The registered list, shared; empty when none has that name.
	SharedPtr<FormatExtensionList> FindVertexExtension(const char* name);

	// Keeps (or drops) the value on top of L alive under the kind and name; Set pops it.
	static void SetExternalInfo(lua_State* L, const char* name, const char* kind);
	static void ClearExternalInfo(lua_State* L, const char* name, const char* kind);

	lua_State* GetLuaState() const { return fL; }

private:
	void PushKernelTable(int category);
	Shader* FindPrototype(int category, const char* name, int stubIndex);
	Shader* LoadKernel(int category, const char* name, int stubIndex);
	Shader* FindOrLoad(const ShaderName& name, int stubIndex);
	struct GraphState;
	Shader* NewGraph(int graphIndex, int stubIndex, const std::string& effectName);
	void BuildGraphNode(GraphState& graph, const std::string& name, bool isInput);
	ShaderComposite* NewGraphNode(const std::string& effect, int stubIndex);
	void ReadDefinition(ShaderResource& resource, const SharedPtr<ShaderResource>& shared, int index);
	void ReadUniformData(ShaderResource& resource, int index);
	void ReadVertexData(ShaderResource& resource, int index);
	void ReadDetails(ShaderResource& resource, int index);
	void* FindRecord(const void* registryKey, const char* fieldName, int index, const char* noneMessage, const char* missingMessage, const char* typeMessage);
	int DeclareStubs(int graphIndex);
	bool Register(const void* registryKey, const char* name, const void* record, size_t size);
	bool Unregister(const void* registryKey, const char* name);

private:
	Vyr_Allocator* fAllocator;
	Shader* fDefaultShader;
	Shader* fColorShader;
	lua_State* fL;
	MShaderFactoryHost& fDisplay;
	Program* fShellProgram;
	Program* fDefaultKernelProgram;
	ProgramHeader* fProgramHeader;
	const char* fBackend;
	// Graph effects being built, so that effects that contain each other are refused.
	std::set<std::string> fGraphsBuilding;
};

} // namespace Vyr
