/*
 * Starts a draw with no geometry, program, textures or uniforms and with the add equation, and
 * prints such a state to the log. Textures, program and mask uniform are logged as addresses only,
 * while geometry is read through, vertex by vertex. The struct has no destructor, so it releases
 * none of the objects it points to.
 */
#include "Renderer/Vyr_RenderData.h"

#include "Renderer/Vyr_Geometry.h"
#include "Core/Vyr_Log.h"

namespace Vyr
{

RenderData::RenderData() :
	fGeometry(nullptr),
	fProgram(nullptr),
	fFillTexture0(nullptr),
	fFillTexture1(nullptr),
	fMaskTexture(nullptr),
	fMaskUniform(nullptr),
	fUserUniform0(nullptr),
	fUserUniform1(nullptr),
	fUserUniform2(nullptr),
	fUserUniform3(nullptr),
	fBlendMode(),
	fBlendEquation(RenderTypes::kAddEquation)
{
}

static const char*
ParamName(BlendMode::_Param param)
{
	const char* name = BlendMode::StringForParam(param);
	// The name goes to a %s, which must not get a null pointer.
	return name ? name : "";
}

void RenderData::Log(const char* label) const
{
	Vyr_Log("RenderData(%p) (%s)\n", (const void*)this, label ? label : "");
	Vyr_Log("{\n");
	Vyr_Log("\tblendColor [src,dst] = [%s,%s]\n", ParamName(fBlendMode.fSrcColor), ParamName(fBlendMode.fDstColor));
	Vyr_Log("\tblendAlpha [src,dst] = [%s,%s]\n", ParamName(fBlendMode.fSrcAlpha), ParamName(fBlendMode.fDstAlpha));
	Vyr_Log("\tblendEq =   %s\n", RenderTypes::StringForBlendEquation(fBlendEquation));
	Vyr_Log("\tprogram = %p\n", (const void*)fProgram);
	Vyr_Log("\tfillTex0 = %p\n", (const void*)fFillTexture0);
	Vyr_Log("\tfillTex1 = %p\n", (const void*)fFillTexture1);
	Vyr_Log("\tmaskTex = %p\n", (const void*)fMaskTexture);
	Vyr_Log("\tmaskUniform = %p\n", (const void*)fMaskUniform);
	// Geometry is optional; without it the log closes after the mask uniform.
	if (fGeometry)
	{
		const unsigned count = fGeometry->GetVerticesUsed();
		const Geometry::Vertex* vertices = fGeometry->GetVertexData();
		Vyr_Log("\tgeometry: numVertices(%d)\n", (int)count);
		// Vertex data may be null even when the count is not, and then only the count is printed.
		for (unsigned i = 0; vertices && i < count; i++)
		{
			const Geometry::Vertex& v = vertices[i];
			Vyr_Log("\t[%d] = {\n", (int)i);
			Vyr_Log("\t\t(x,y,z) =       (%g,%g,%g)\n", v.x, v.y, v.z);
			Vyr_Log("\t\t(u,v,q) =       (%g,%g,%g)\n", v.u, v.v, v.q);
			Vyr_Log("\t\t(rs,gs,bs,as) = (%02x,%02x,%02x,%02x)\n", v.rs, v.gs, v.bs, v.as);
			Vyr_Log("\t\t(ux,uy,uz,uw) = (%g,%g,%g,%g)\n", v.ux, v.uy, v.uz, v.uw);
			Vyr_Log("\t}\n");
		}
	}
	Vyr_Log("}\n");
}

} // namespace Vyr
