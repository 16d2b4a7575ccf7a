/*
 * Resolves a Lua key to a node of the composite behind the proxy and pushes that node's parameter
 * proxy; assignments are refused, and finalizing the proxy makes the composite forget it.
 */
#include "Display/Shader/Vyr_ShaderCompositeAdapter.h"

#include "Display/Shader/Vyr_ShaderComposite.h"
#include "Display/Shader/Vyr_ShaderData.h"

namespace Vyr
{

const ShaderCompositeAdapter&
ShaderCompositeAdapter::Get()
{
	static const ShaderCompositeAdapter kAdapter;
	return kAdapter;
}

int ShaderCompositeAdapter::ValueForKey(const LuaUserdataProxy& proxy, lua_State* L, const char* key) const
{
	ShaderComposite* composite = static_cast<ShaderComposite*>(proxy.GetObject());
	Shader* node = composite ? composite->FindNode(key) : nullptr;
	if (!node)
	{
		return 0;
	}
	// A graph output is listed among its own nodes, so its key leads straight to its own parameter
	// data.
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

bool ShaderCompositeAdapter::SetValueForKey(LuaUserdataProxy&, lua_State*, const char*, int) const
{
	return false;
}

void ShaderCompositeAdapter::WillFinalize(LuaUserdataProxy& proxy) const
{
	if (ShaderComposite* composite = static_cast<ShaderComposite*>(proxy.GetObject()))
	{
		composite->ForgetNodeProxy(proxy);
	}
}

} // namespace Vyr
