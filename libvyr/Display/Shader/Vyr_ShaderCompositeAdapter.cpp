#include "Display/Shader/Vyr_ShaderCompositeAdapter.h"

#include "Display/Shader/Vyr_ShaderComposite.h"
#include "Display/Shader/Vyr_ShaderData.h"
#include "Display/Shader/Vyr_ShaderLuaProxy.h"

namespace Vyr
{

static int
ValueForKey(void* object, lua_State* L, const char* key)
{
	ShaderComposite* composite = static_cast<ShaderComposite*>(object);
	Shader* node = composite->FindNode(key);
	if (!node)
	{
		return 0;
	}
	if (node == composite)
	{
		if (!composite->GetData())
		{
			return 0;
		}
		composite->GetData()->PushProxy(L);
		return 1;
	}
	if (!node->GetPaint() && !node->GetParent())
	{
		node->SetParent(composite);
	}
	return node->PushProxy(L);
}

static bool
SetValueForKey(void*, lua_State*, const char*, int)
{
	return false;
}

static void
WillFinalize(void* object, ShaderLuaProxy* proxy)
{
	static_cast<ShaderComposite*>(object)->ForgetNodeProxy(proxy);
}

const ShaderLuaAdapter&
ShaderCompositeAdapter::Get()
{
	static const ShaderLuaAdapter kAdapter = {&ValueForKey, &SetValueForKey, &WillFinalize};
	return kAdapter;
}

} // namespace Vyr
