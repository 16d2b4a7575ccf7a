// The factory's own Lua state: the built-in kernels' openers and prototypes, loading a
// kernel's definition, and the stub tables of undefined effects.

#include "Display/Shader/Vyr_ShaderFactory.h"

#include "Core/Vyr_Log.h"
#include "orvane/OrvaneLua.h"
#include "Renderer/Vyr_Program.h"
#include "Renderer/Vyr_ProgramHeader.h"
#include "Display/Shader/Vyr_ShaderBuiltIns.h"
#include "Display/Shader/Vyr_ShaderComposite.h"
#include "Display/Shader/Vyr_ShaderData.h"
#include "Display/Shader/Vyr_ShaderFactoryHost.h"
#include "Display/Shader/Vyr_ShaderFactoryLua.h"
#include "Vyr_ShaderKernels.h"

#include <cstring>
#include <string>

namespace Vyr
{

using namespace ShaderFactoryLua;

// The "__gc" of prototype userdata. The box is nulled after the delete, so a second call would
// delete null, which does nothing.
static int
DeletePrototype(lua_State* L)
{
	Shader** box = static_cast<Shader**>(lua_touserdata(L, 1));
	if (box)
	{
		delete *box;
		*box = nullptr;
	}
	return 0;
}

// Runs the embedded chunk whose loader is the closure's upvalue: a built-in kernel's
// opener. Codes: category * 1000 + position, or -1 for the shell and -2 for the default kernel.
static int
OpenBuiltIn(lua_State* L)
{
	// Code 2003 means category 2, position 3, so the scheme has room for 1000 kernels in a
	// category.
	const int code = (int)lua_tointeger(L, lua_upvalueindex(1));
	lua_CFunction loader = nullptr;
	if (-1 == code)
	{
		loader = DefaultShellLoader();
	}
	else if (-2 == code)
	{
		loader = DefaultKernelLoader();
	}
	else
	{
		int count = 0;
		const BuiltInKernel* kernels = BuiltInKernels(code / 1000, count);
		loader = kernels && code % 1000 < count ? kernels[code % 1000].loader : nullptr;
	}
	if (!loader)
	{
		// With no results the caller's protected call fills in nil, which it then rejects as not
		// being a table.
		return 0;
	}
	return OrvaneLuaOpenModule(L, loader);
}

// Blend helpers in GLSL that several built-in kernels require; only this private state can find them.
static int
OpenSharedBlend(lua_State* L)
{
	return OrvaneLuaOpenModule(L, &OrvanePluginLuaLoad_kernel_shared_blend);
}

static void
PushOpener(lua_State* L, int code)
{
	// The opener is a C closure, which is what LoadKernel's lua_iscfunction test looks for. The
	// embedded chunk does not run until the opener is called.
	lua_pushinteger(L, code);
	lua_pushcclosure(L, &OpenBuiltIn, 1);
}

// Runs an opener for its definition table and reads two of its strings.
static bool
RunTextChunk(lua_State* L, int code, std::string& vertex, std::string& fragment)
{
	const int top = lua_gettop(L);
	PushOpener(L, code);
	bool ok = 0 == OrvaneLuaDoCall(L, 0, 1) && lua_istable(L, -1);
	if (ok)
	{
		const char* v = StringField(L, -1, "vertex");
		const char* f = StringField(L, -1, "fragment");
		// Copied into std::string because lua_settop below releases the table, and Lua may then
		// free its strings.
		vertex = v ? v : "";
		fragment = f ? f : "";
	}
	lua_settop(L, top);
	return ok;
}

ShaderFactory::ShaderFactory(MShaderFactoryHost& display, const ProgramHeader& header, const char* backend) :
	fAllocator(display.GetAllocator()),
	fDefaultShader(nullptr),
	fColorShader(nullptr),
	fL(OrvaneLuaNew(1)),
	fDisplay(display),
	fShellProgram(nullptr),
	fDefaultKernelProgram(nullptr),
	fProgramHeader(new ProgramHeader(header)),
	fBackend(backend)
{
	// The metatable and the shared module are set up before Initialize, which already runs openers
	// in this state.
	OrvaneLuaInitializeGCMetatable(fL, kPrototypeMetatable, &DeletePrototype);
	OrvaneLuaRegisterModuleLoader(fL, "kernel_shared_blend", &OpenSharedBlend, 0);
	Initialize();
}

ShaderFactory::~ShaderFactory()
{
	delete fProgramHeader;
	delete fShellProgram;
	delete fDefaultKernelProgram;
	// Prototypes in the kernel tables are not deleted by name here: their userdata own them, and
	// "__gc" deletes them when they are collected.
	OrvaneLuaDelete(fL);
	delete fColorShader;
	delete fDefaultShader;
}

// Builds the default shader and keeps the shell and default kernel sources, then fills the kernel
// tables with openers. If either text chunk fails, the program pointers stay null and LoadKernel
// answers null, though the openers are still entered.
bool ShaderFactory::Initialize()
{
	const int top = lua_gettop(fL);
	std::string shellVertex, shellFragment, kernelVertex, kernelFragment;
	const bool ok = RunTextChunk(fL, -1, shellVertex, shellFragment) && RunTextChunk(fL, -2, kernelVertex, kernelFragment);
	if (ok)
	{
		SharedPtr<ShaderResource> resource(new ShaderResource(ShaderResource::kDefault, "default"));
		// A resource gets two programs made from the same sources, one for XY and one for XYZ
		// texture coordinates; the last argument tells them apart.
		resource->SetProgram(ShaderResource::kTexCoordXY, NewProgram(shellVertex.c_str(), shellFragment.c_str(), kernelVertex.c_str(), kernelFragment.c_str(), false));
		resource->SetProgram(ShaderResource::kTexCoordXYZ, NewProgram(shellVertex.c_str(), shellFragment.c_str(), kernelVertex.c_str(), kernelFragment.c_str(), true));
		fDefaultShader = new ShaderComposite(fAllocator, resource, nullptr);

		fShellProgram = new Program(fAllocator);
		fShellProgram->SetVertexShaderSource(shellVertex.c_str());
		fShellProgram->SetFragmentShaderSource(shellFragment.c_str());
		fDefaultKernelProgram = new Program(fAllocator);
		fDefaultKernelProgram->SetVertexShaderSource(kernelVertex.c_str());
		fDefaultKernelProgram->SetFragmentShaderSource(kernelFragment.c_str());
	}
	lua_settop(fL, top);

	for (int category = ShaderResource::kFilter; category <= ShaderResource::kGenerator; category++)
	{
		PushKernelTable(category);
		int count = 0;
		const BuiltInKernel* kernels = BuiltInKernels(category, count);
		for (int i = 0; i < count; i++)
		{
			// Only an opener is stored here; LoadKernel replaces it with a prototype on first use.
			PushOpener(fL, category * 1000 + i);
			lua_setfield(fL, -2, kernels[i].name);
		}
		lua_pop(fL, 1);
	}
	return ok;
}

// Pushes the category's table, made on first use. The category must be 1 to 3, as the key for 0 is
// null.
void ShaderFactory::PushKernelTable(int category)
{
	const char* key = kKernelTableKeys[category];
	lua_getfield(fL, LUA_REGISTRYINDEX, key);
	if (!lua_istable(fL, -1))
	{
		lua_pop(fL, 1);
		lua_newtable(fL);
		lua_pushvalue(fL, -1);
		lua_setfield(fL, LUA_REGISTRYINDEX, key);
	}
}

// Pushes stubs[category word][name] of the stub table at stubIndex, or nil.
static void
PushStub(lua_State* L, int stubIndex, int category, const char* name)
{
	// A stubIndex of 0 means there are no stubs. Whichever way this function leaves, it has pushed
	// exactly one value.
	if (!stubIndex || !lua_istable(L, stubIndex))
	{
		lua_pushnil(L);
		return;
	}
	lua_getfield(L, stubIndex, ShaderResource::StringForCategory(category));
	if (lua_istable(L, -1))
	{
		lua_getfield(L, -1, name);
		lua_remove(L, -2);
	}
	if (!lua_istable(L, -1))
	{
		lua_pop(L, 1);
		lua_pushnil(L);
	}
}

// Pushes the stub's "kernel" opener when it is a C function, answering whether it did.
static bool
PushStubKernel(lua_State* L, int stubIndex, int category, const char* name)
{
	PushStub(L, stubIndex, category, name);
	if (lua_istable(L, -1))
	{
		lua_getfield(L, -1, "kernel");
		lua_remove(L, -2);
		if (lua_iscfunction(L, -1))
		{
			return true;
		}
	}
	// On false nothing is left on the stack; on true the opener is, and the caller must pop or
	// call it.
	lua_pop(L, 1);
	return false;
}

// Answers the shared prototype itself, not a clone, or null if the effect is unknown or not loaded
// yet. The default category gives the default shader whatever the name.
Shader*
ShaderFactory::FindPrototype(int category, const char* name, int stubIndex)
{
	if (ShaderResource::kDefault == category)
	{
		return fDefaultShader;
	}
	if (category < 0 || category >= ShaderResource::kNumCategories || !name)
	{
		return nullptr;
	}
	// A stub with its own opener stands for an undefined effect, so the kernel table's entry of
	// that name must not be used; null sends the caller to LoadKernel.
	if (PushStubKernel(fL, stubIndex, category, name))
	{
		lua_pop(fL, 1);
		return nullptr;
	}
	PushKernelTable(category);
	lua_getfield(fL, -1, name);
	Shader* prototype = ToPrototype(fL, -1);
	// The pointer outlives this pop because the kernel table still holds the userdata.
	lua_pop(fL, 2);
	return prototype;
}

// Runs the effect's opener and builds a shader that the caller owns. Ask FindPrototype first: once
// a prototype has replaced the opener in the kernel table, a second load without a stub finds no C
// function and answers null.
Shader*
ShaderFactory::LoadKernel(int category, const char* name, int stubIndex)
{
	if (!fShellProgram || category <= ShaderResource::kDefault || category >= ShaderResource::kNumCategories)
	{
		return nullptr;
	}
	const int top = lua_gettop(fL);
	// A stub's opener belongs to an undefined effect: its prototype must not take the
	// place of whatever the kernel table now holds under that name.
	const bool fromStub = PushStubKernel(fL, stubIndex, category, name);
	if (!fromStub)
	{
		PushKernelTable(category);
		lua_getfield(fL, -1, name);
		lua_remove(fL, -2);
		if (!lua_iscfunction(fL, -1))
		{
			lua_settop(fL, top);
			return nullptr;
		}
	}
	// Asks for two results, the definition and its stubs; an opener that returns only the
	// definition gets nil for the second.
	if (0 != OrvaneLuaDoCall(fL, 0, 2))
	{
		lua_settop(fL, top);
		return nullptr;
	}
	const int definition = top + 1;
	const int stubs = lua_istable(fL, top + 2) ? top + 2 : 0;
	if (!lua_istable(fL, definition))
	{
		Vyr_Log("ERROR: The kernel of effect (%s.%s) gave no definition table.\n", ShaderResource::StringForCategory(category), name);
		lua_settop(fL, top);
		return nullptr;
	}

	lua_getfield(fL, definition, "graph");
	if (lua_istable(fL, -1))
	{
		const std::string effectName = std::string(ShaderResource::StringForCategory(category)) + "." + name;
		// A graph's result is not stored in the kernel table, so its opener stays there and runs
		// again on the next load.
		Shader* result = NewGraph(lua_gettop(fL), stubs, effectName);
		lua_settop(fL, top);
		return result;
	}
	lua_pop(fL, 1);

	const char* vertex = StringField(fL, definition, "vertex");
	const char* fragment = StringField(fL, definition, "fragment");
	const char* shellVertex = fShellProgram->GetVertexShaderSource();
	const char* shellFragment = fShellProgram->GetFragmentShaderSource();
	// A kernel may give just one of its two sources; the default kernel supplies the other.
	// Strings from the definition stay valid while that table is on the stack.
	vertex = vertex ? vertex : fDefaultKernelProgram->GetVertexShaderSource();
	fragment = fragment ? fragment : fDefaultKernelProgram->GetFragmentShaderSource();

	SharedPtr<ShaderResource> resource(new ShaderResource((ShaderResource::_Category)category, name));
	resource->SetProgram(ShaderResource::kTexCoordXY, NewProgram(shellVertex, shellFragment, vertex, fragment, false));
	resource->SetProgram(ShaderResource::kTexCoordXYZ, NewProgram(shellVertex, shellFragment, vertex, fragment, true));
	lua_getfield(fL, definition, "isTimeDependent");
	// Must come before ReadDefinition, which reads timeTransform only for a time-dependent
	// resource.
	resource->SetTimeDependent(lua_toboolean(fL, -1));
	lua_pop(fL, 1);
	ReadDefinition(*resource, resource, definition);

	Shader* prototype = new ShaderComposite(fAllocator, resource, resource->GetDefaultData()->Clone(fAllocator));
	if (fromStub)
	{
		// Nothing else holds this prototype, so it goes straight to the caller without a clone.
		lua_settop(fL, top);
		return prototype;
	}
	PushKernelTable(category);
	// From here the userdata owns the prototype, which is why the caller is given a clone.
	PushPrototype(fL, prototype);
	lua_setfield(fL, -2, name);
	lua_settop(fL, top);
	return prototype->Clone(fAllocator);
}

} // namespace Vyr
