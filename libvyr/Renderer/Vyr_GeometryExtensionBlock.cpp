/*
 * Holds the extension vertices and per-instance byte arrays that accompany a geometry. Setting a
 * list first fixes how many instance arrays there are and how many extension vertices each vertex
 * needs; UpdateData then sizes the vertex array from that.
 */
#include "Renderer/Vyr_FormatExtensionList.h"
#include "Renderer/Vyr_Geometry.h"

namespace Vyr
{

Geometry::ExtensionBlock::ExtensionBlock(Vyr_Allocator* allocator) :
	fList(),
	fVertexData(allocator),
	fInstanceData(allocator),
	fInstanceCount(0)
{
}

Geometry::ExtensionBlock::ExtensionBlock(const ExtensionBlock& other) :
	fList(),
	fVertexData(other.fVertexData),
	fInstanceData(other.fVertexData.Allocator()),
	fInstanceCount(other.fInstanceCount)
{
	if (other.fList.IsValid())
	{
		fList = other.fList;
	}
	for (const Array<unsigned char>* group : other.fInstanceData)
	{
		// Null entries are kept, so each array stays at the index of its group.
		fInstanceData.Append(group ? new Array<unsigned char>(*group) : nullptr);
	}
}

Geometry::ExtensionBlock::~ExtensionBlock()
{
}

void Geometry::ExtensionBlock::SetExtensionList(const SharedPtr<FormatExtensionList>& list)
{
	fList = list;
	// Arrays made for the previous list are dropped, as they need not match the new groups.
	fInstanceData.Empty();
	const FormatExtensionList* extension = list.Get();
	if (extension && extension->HasInstanceRateData())
	{
		for (unsigned i = 0; i < extension->InstanceGroupCount(); i++)
		{
			fInstanceData.Append(new Array<unsigned char>(fVertexData.Allocator()));
		}
	}
}

void Geometry::ExtensionBlock::UpdateData(bool includeBase, unsigned count)
{
	const FormatExtensionList* list = fList.Get();
	if (0 == count)
	{
		return;
	}
	// With two extra vertices and the base included, 10 vertices need 30 entries.
	const unsigned perVertex = (list ? list->ExtraVertexCount() : 0) + (includeBase ? 1 : 0);
	fVertexData.Expand((int32_t)(count * perVertex));
}

} // namespace Vyr
