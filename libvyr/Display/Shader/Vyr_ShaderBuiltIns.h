#pragma once

// The effect kernels compiled into the engine: one opener per kernel and category, the
// default kernel and shell, and the list of built-in names.

#include "lua.h"

namespace Vyr
{

struct BuiltInKernel
{
	const char* name;
	lua_CFunction loader;
};

// The kernels of category 1 to 3 in registration order; count 0 for other categories.
const BuiltInKernel* BuiltInKernels(int category, int& count);

lua_CFunction DefaultShellLoader();
lua_CFunction DefaultKernelLoader();

enum
{
	kNumBuiltInEffectNames = 67
};

} // namespace Vyr
