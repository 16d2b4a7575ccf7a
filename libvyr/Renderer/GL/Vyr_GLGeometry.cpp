/*
 * Feeds a geometry's vertices, indices and per-instance data to GL, from buffers when it is stored
 * on the GPU and otherwise straight from its own memory. Create makes the buffers or records
 * client pointers; Update records the pointers again, or refills the buffers after rebuilding any
 * that were outgrown. For a draw, Bind selects the vertex array object or the plain buffers,
 * ResolveVertexFormat points the attributes at the data, and GetIndices gives the matching index
 * argument. A file-wide flag shared by all geometries follows whether the user data's array is
 * off, so it must change together with the GL state.
 */
#include "Renderer/GL/Vyr_GLGeometry.h"

#include "Renderer/Vyr_FormatExtensionList.h"
#include "Renderer/GL/Vyr_GLEntryPoints.h"

#include <algorithm>
#include <cstring>

namespace Vyr
{

// These are attribute locations. GLProgram binds its stock names to 0 to 3 in this same order and
// extension attributes from 4 on, so a change here needs one there too.
enum
{
	kPositionArray = 0,
	kTexCoordArray,
	kColorScaleArray,
	kUserDataArray,
	kFirstExtensionArray
};
// Byte positions inside a full vertex: three floats of position fill 0 to 11, three of texture
// coordinate 12 to 23, four colour bytes 24 to 27, and the user data's four floats start at 28.
// They must follow the layout of Geometry::Vertex.
enum : unsigned
{
	kTexCoordOffset = 12,
	kColorScaleOffset = 24,
	kUserDataOffset = 28
};
static constexpr unsigned kVertexSize = sizeof(Geometry::Vertex);
static constexpr unsigned kCompactSize = sizeof(Geometry::CompactVertex);
// A compact record has only two position floats, so the texture coordinate starts at 8 and, three
// floats later, the colour at 20.
enum : unsigned
{
	kCompactTexCoordOffset = 8,
	kCompactColorScaleOffset = 20
};

// Compact batches leave the user data's array off; everything else finds it on, as set up.
// One context's state, touched on its thread only.
static bool sUserDataArrayOff = false;

// Acts on whichever vertex array object is bound, so callers need the default one bound for the
// flag to stay true to the state it describes.
static void
SetUserDataArray(bool on)
{
	if (on == !sUserDataArrayOff)
	{
		return;
	}
	sUserDataArrayOff = !on;
	if (on)
	{
		glEnableVertexAttribArray(kUserDataArray);
	}
	else
	{
		glDisableVertexAttribArray(kUserDataArray);
		// With its array off, the attribute reads this constant. GL's initial value has 1 as its
		// last component, so all four are set to 0.
		glVertexAttrib4f(kUserDataArray, 0.f, 0.f, 0.f, 0.f);
	}
}

// Addresses as integers: a buffer offset is an address counted from 0, which pointer
// arithmetic on null may not express.
static uintptr_t
Address(const void* pointer)
{
	return (uintptr_t)pointer;
}

static const void*
Offset(uintptr_t bytes)
{
	return (const void*)bytes;
}

// Needs a geometry with an extension block. The new buffer is left bound to GL_ARRAY_BUFFER, and
// its size is the sum of the instanced groups, each counted in whole vertices.
static GLuint
CreateInstanceBuffer(const Geometry* geometry)
{
	const Geometry::ExtensionBlock* block = geometry->GetExtensionBlock();
	const FormatExtensionList* list = block->GetList();
	unsigned vertices = 0;
	for (FormatExtensionList::Iterator iter = FormatExtensionList::InstancedGroups(list); !iter.IsDone(); iter.Advance())
	{
		vertices += iter.GetGroup()->GetVertexCount(block->fInstanceCount, iter.GetAttribute());
	}
	GLuint name = 0;
	glGenBuffers(1, &name);
	glBindBuffer(GL_ARRAY_BUFFER, name);
	// Null data only reserves the storage; UploadInstances fills it.
	glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)kVertexSize * vertices, nullptr, GL_DYNAMIC_DRAW);
	return name;
}

static void
DestroyInstanceBuffer(GLuint name)
{
	if (0 != name)
	{
		glDeleteBuffers(1, &name);
	}
}

// Instancing

bool GLGeometry::SupportsInstancing()
{
	return nullptr != GetGLEntryPoints().drawArraysInstanced;
}
bool GLGeometry::SupportsWideIndices()
{
	return GetGLEntryPoints().wideIndices;
}
bool GLGeometry::SupportsDivisors()
{
	return nullptr != GetGLEntryPoints().vertexAttribDivisor;
}
const char* GLGeometry::InstanceIDSuffix()
{
	return GetGLEntryPoints().instanceIDSuffix;
}

// Call this only when SupportsInstancing is true, since the entry point is null otherwise and is
// not tested here.
void GLGeometry::DrawArraysInstanced(GLenum mode, GLint first, GLsizei count, GLsizei instances)
{
	GetGLEntryPoints().drawArraysInstanced(mode, first, count, instances);
}

void GLGeometry::DrawElementsInstanced(GLenum mode, GLsizei count, GLenum type, const void* indices, GLsizei instances)
{
	GetGLEntryPoints().drawElementsInstanced(mode, count, type, indices, instances);
}

// The same holds here with SupportsDivisors.
void GLGeometry::VertexAttribDivisor(GLuint index, GLuint divisor)
{
	GetGLEntryPoints().vertexAttribDivisor(index, divisor);
}

// Geometry

GLGeometry::GLGeometry() :
	fPositionStart(nullptr),
	fTexCoordStart(nullptr),
	fColorScaleStart(nullptr),
	fUserDataStart(nullptr),
	fIndexStart(nullptr),
	fVertexArrayObject(0),
	fVertexBuffer(0),
	fIndexBuffer(0),
	fInstanceBuffer(0),
	fInstanceCapacity(-1),
	fVertexCapacity(0),
	fIndexCapacity(0),
	fIndexSize(sizeof(Geometry::Index))
{
}

// Records the capacities and index size that Update later compares against, so they must describe
// what is allocated below.
void GLGeometry::MakeBuffers(Geometry* geometry, bool withVertexArrayObject)
{
	fVertexCapacity = geometry->GetVerticesAllocated();
	fIndexCapacity = geometry->GetIndexData() ? geometry->GetIndicesAllocated() : 0;
	fIndexSize = geometry->GetIndexSize();

	// The vertex array object is bound before anything else so that the array enables, attribute
	// pointers and index buffer binding that follow are recorded in it.
	if (withVertexArrayObject && HasVertexArrayObjects())
	{
		GetGLEntryPoints().genVertexArrays(1, &fVertexArrayObject);
		BindVertexArray(fVertexArrayObject);
	}
	glGenBuffers(1, &fVertexBuffer);
	glBindBuffer(GL_ARRAY_BUFFER, fVertexBuffer);
	for (GLuint array = kPositionArray; array < kFirstExtensionArray; array++)
	{
		glEnableVertexAttribArray(array);
	}

	const FormatExtensionList* list = geometry->GetExtensionList();
	// With vertex-rate extension data each vertex becomes a longer record, so this size is both
	// the stride and the unit of allocation.
	const unsigned vertexSize = FormatExtensionList::GetVertexSize(list);
	const GLsizeiptr bytes = (GLsizeiptr)vertexSize * fVertexCapacity;
	const Array<Geometry::Vertex>* extended = geometry->GetExtendedVertexData();
	const bool useExtended = extended && !extended->IsEmpty();
	const void* data = useExtended ? (const void*)extended->ReadAccess() : (const void*)geometry->GetVertexData();
	const GLsizeiptr available = useExtended ? (GLsizeiptr)extended->Length() * kVertexSize : (GLsizeiptr)kVertexSize * fVertexCapacity;
	// Extended data shorter than the capacity must not be read past its end.
	glBufferData(GL_ARRAY_BUFFER, bytes, available >= bytes ? data : nullptr, GL_STATIC_DRAW);
	// If the records need 200 vertices and the extended array holds 150, the call above only
	// allocates, and this one copies the 150.
	if (available < bytes && data && available > 0)
	{
		glBufferSubData(GL_ARRAY_BUFFER, 0, available, data);
	}
	glVertexAttribPointer(kPositionArray, 3, GL_FLOAT, GL_FALSE, (GLsizei)vertexSize, Offset(0));
	glVertexAttribPointer(kTexCoordArray, 3, GL_FLOAT, GL_FALSE, (GLsizei)vertexSize, Offset(kTexCoordOffset));
	// Normalised bytes: 255 reaches the shader as 1.0.
	glVertexAttribPointer(kColorScaleArray, 4, GL_UNSIGNED_BYTE, GL_TRUE, (GLsizei)vertexSize, Offset(kColorScaleOffset));
	glVertexAttribPointer(kUserDataArray, 4, GL_FLOAT, GL_FALSE, (GLsizei)vertexSize, Offset(kUserDataOffset));

	if (geometry->GetIndexData())
	{
		glGenBuffers(1, &fIndexBuffer);
		glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, fIndexBuffer);
		glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)fIndexSize * fIndexCapacity, geometry->GetIndexData(), GL_STATIC_DRAW);
	}
	// Unbinding comes last, because a later index buffer binding would otherwise replace the one
	// recorded in this object.
	BindVertexArray(0);
}

// Each name is zeroed as it goes, since 0 is how the rest of the class tells that a buffer is
// absent. The instance buffer is left alone, so a rebuild in Update keeps it.
void GLGeometry::DeleteBuffers()
{
	if (0 != fVertexArrayObject)
	{
		GetGLEntryPoints().deleteVertexArrays(1, &fVertexArrayObject);
		fVertexArrayObject = 0;
	}
	if (0 != fVertexBuffer)
	{
		glDeleteBuffers(1, &fVertexBuffer);
		fVertexBuffer = 0;
	}
	if (0 != fIndexBuffer)
	{
		glDeleteBuffers(1, &fIndexBuffer);
		fIndexBuffer = 0;
	}
}

// The pointers aim into memory the geometry owns, so they hold only until that memory moves;
// Update takes them afresh. A null start leaves every pointer null instead of a small offset from
// null.
void GLGeometry::SetClientPointers(const Geometry* geometry)
{
	const unsigned char* start = (const unsigned char*)geometry->GetVertexData();
	fPositionStart = start;
	fTexCoordStart = start ? start + kTexCoordOffset : nullptr;
	fColorScaleStart = start ? start + kColorScaleOffset : nullptr;
	fUserDataStart = start ? start + kUserDataOffset : nullptr;
	fIndexStart = geometry->GetIndexData();
	fIndexSize = geometry->GetIndexSize();
}

// With an index buffer, a first index of 6 gives byte offset 12 for 16-bit indices and 24 for
// 32-bit ones. Without one, the same distance is added to the address of the geometry's own array.
const void*
GLGeometry::GetIndices(unsigned first) const
{
	if (0 != fIndexBuffer)
	{
		return Offset((uintptr_t)first * fIndexSize);
	}
	return reinterpret_cast<const unsigned char*>(fIndexStart) + (size_t)first * fIndexSize;
}

void GLGeometry::Create(CPUResource* resource)
{
	Geometry* geometry = static_cast<Geometry*>(resource);
	if (!geometry->GetStoredOnGPU())
	{
		// No buffers exist yet, so Update only records the client pointers.
		Update(resource);
		return;
	}
	MakeBuffers(geometry, true);
	const Geometry::ExtensionBlock* block = geometry->GetExtensionBlock();
	const FormatExtensionList* list = block ? block->GetList() : nullptr;
	if (block && block->fInstanceCount > 0 && list && list->HasInstanceRateData())
	{
		fInstanceBuffer = CreateInstanceBuffer(geometry);
		fInstanceCapacity = (int32_t)block->fInstanceCount;
		// The instances a geometry already has are drawn from the first frame on.
		UploadInstances(geometry);
		// UploadInstances leaves the instance buffer bound. While any buffer is bound here, GL
		// would read a client-side geometry's addresses as offsets into it.
		glBindBuffer(GL_ARRAY_BUFFER, 0);
	}
}

void GLGeometry::Update(CPUResource* resource)
{
	Geometry* geometry = static_cast<Geometry*>(resource);
	const FormatExtensionList* list = geometry->GetExtensionList();
	// The capacity starts at -1, so a negative value means that neither Create nor an earlier
	// Update has dealt with an extension list. Setting it to 0 makes this true once only.
	const bool firstTime = list && fInstanceCapacity < 0;
	if (firstTime)
	{
		fInstanceCapacity = 0;
	}
	const bool hasInstanceData = list && list->HasInstanceRateData();

	if (0 == fVertexArrayObject && 0 == fVertexBuffer)
	{
		SetClientPointers(geometry);
		return;
	}

	// Buffers are remade when vertices or indices outgrow them, when the index size changes, or
	// when a list with vertex-rate data first turns up, because that changes the record size. A
	// buffer made for 100 vertices is replaced once the geometry has 120 allocated.
	const bool outgrown = geometry->GetVerticesAllocated() > fVertexCapacity || (geometry->GetIndexData() && (geometry->GetIndicesAllocated() > fIndexCapacity || geometry->GetIndexSize() != fIndexSize)) || (firstTime && list->HasVertexRateData());
	if (outgrown)
	{
		// Read before DeleteBuffers, which zeroes the name and would make the answer false.
		const bool withVertexArrayObject = 0 != fVertexArrayObject;
		DeleteBuffers();
		MakeBuffers(geometry, withVertexArrayObject);
	}

	const Geometry::ExtensionBlock* block = geometry->GetExtensionBlock();
	// The instance buffer only grows: made for 10 instances, it is replaced when there are 25 and
	// kept when the count drops to 12.
	if (hasInstanceData && block && fInstanceCapacity < (int32_t)block->fInstanceCount)
	{
		DestroyInstanceBuffer(fInstanceBuffer);
		fInstanceBuffer = CreateInstanceBuffer(geometry);
		fInstanceCapacity = (int32_t)block->fInstanceCount;
	}
	UploadContents(geometry);
}

// Refills buffers that already have the right size. Nothing is uploaded, not even instances or
// indices, when the geometry has no vertex data.
void GLGeometry::UploadContents(Geometry* geometry)
{
	if (!geometry->GetVertexData())
	{
		return;
	}
	const FormatExtensionList* list = geometry->GetExtensionList();
	glBindBuffer(GL_ARRAY_BUFFER, fVertexBuffer);
	if (list && list->HasVertexRateData())
	{
		int available = 0;
		Array<Geometry::Vertex>* extended = geometry->GetWritableExtendedVertexData(&available);
		const unsigned recordVertices = list->ExtraVertexCount() + 1;
		// One extra vertex per record makes records of two, so a capacity of 100 needs 200
		// vertices of room. With less, the splice and upload are skipped and the buffer keeps its
		// contents.
		if (extended && (size_t)available >= (size_t)recordVertices * fVertexCapacity)
		{
			size_t count = fVertexCapacity;
			// On return, count has grown from vertices to the vertices in all records, 100 to 200
			// in that case, which is the length to upload.
			SpliceVertexRateData(geometry->GetVertexData(), extended->WriteAccess(), list, count);
			glBufferSubData(GL_ARRAY_BUFFER, 0, (GLsizeiptr)(count * kVertexSize), extended->ReadAccess());
		}
	}
	else
	{
		glBufferSubData(GL_ARRAY_BUFFER, 0, (GLsizeiptr)kVertexSize * fVertexCapacity, geometry->GetVertexData());
	}

	UploadInstances(geometry);
	glBindBuffer(GL_ARRAY_BUFFER, 0);

	if (geometry->GetIndexData() && 0 != fIndexBuffer)
	{
		// The index buffer binding belongs to the bound vertex array object. The default one is
		// bound first so that binding 0 below cannot detach the index buffer from a geometry's own
		// object.
		BindVertexArray(0);
		glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, fIndexBuffer);
		glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, (GLsizeiptr)fIndexSize * fIndexCapacity, geometry->GetIndexData());
		glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
	}
}

// Writes the instanced groups one after another into the instance buffer, and leaves that buffer
// bound if it gets past the first test.
void GLGeometry::UploadInstances(const Geometry* geometry)
{
	const FormatExtensionList* list = geometry->GetExtensionList();
	const Geometry::ExtensionBlock* block = geometry->GetExtensionBlock();
	if (!list || !list->HasInstanceRateData() || !block || 0 == block->fInstanceCount || 0 == fInstanceBuffer)
	{
		return;
	}
	glBindBuffer(GL_ARRAY_BUFFER, fInstanceBuffer);
	// Vertex-rate data takes a group index but has no array in the instance data, so the indices
	// shift by one: group 1 then reads array 0.
	const unsigned firstArray = list->HasVertexRateData() ? 1 : 0;
	GLintptr offset = 0;
	for (FormatExtensionList::Iterator iter = FormatExtensionList::InstancedGroups(list); !iter.IsDone(); iter.Advance())
	{
		const int arrayIndex = (int)iter.GetGroupIndex() - (int)firstArray;
		const unsigned size = iter.GetGroup()->GetDataSize(block->fInstanceCount, iter.GetAttribute());
		const Array<unsigned char>* data = arrayIndex < block->fInstanceData.Length() ? block->fInstanceData[arrayIndex] : nullptr;
		if (data && data->Length() > 0)
		{
			// Short instance data uploads what there is rather than reading past it.
			glBufferSubData(GL_ARRAY_BUFFER, offset, std::min<GLsizeiptr>(size, data->Length()), data->ReadAccess());
		}
		// The offset moves on even when a group had nothing to upload, so a missing array does not
		// shift the groups after it.
		offset += (GLintptr)Geometry::Vertex::SizeInVertices(size) * kVertexSize;
	}
}

void GLGeometry::Destroy()
{
	if (0 == fVertexArrayObject)
	{
		fPositionStart = fTexCoordStart = fColorScaleStart = fUserDataStart = nullptr;
		fIndexStart = nullptr;
	}
	DeleteBuffers();
	DestroyInstanceBuffer(fInstanceBuffer);
	fInstanceBuffer = 0;
}

// A vertex array object brings its own index buffer and attributes. Without one, the names bound
// may be 0, as for a client-side geometry, and GL then takes pointers as addresses.
void GLGeometry::Bind()
{
	if (0 != fVertexArrayObject)
	{
		BindVertexArray(fVertexArrayObject);
		return;
	}
	BindVertexArray(0);
	glBindBuffer(GL_ARRAY_BUFFER, fVertexBuffer);
	glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, fIndexBuffer);
}

void GLGeometry::RestoreUserDataArray()
{
	if (!sUserDataArrayOff)
	{
		return;
	}
	// The state belongs to the default vertex array object, where compact batches are drawn.
	GLint bound = 0;
	// The binding is queried only where vertex array objects exist, and is put back at the end so
	// the caller's object stays bound.
	if (HasVertexArrayObjects())
	{
		glGetIntegerv(GL_VERTEX_ARRAY_BINDING_OES, &bound);
	}
	BindVertexArray(0);
	SetUserDataArray(true);
	BindVertexArray((GLuint)bound);
}

void GLGeometry::ResetUserDataArray()
{
	sUserDataArrayOff = false;
}

// The stride chooses the layout. A geometry with a vertex buffer is pointed at the buffer's start
// whatever byteOffset says; only client-side data is moved on by it.
void GLGeometry::BindStockAttributes(size_t stride, unsigned byteOffset)
{
	const GLsizei size = (GLsizei)stride;
	if (kCompactSize == stride && 0 == fVertexBuffer)
	{
		// x, y; u, v, q; the colour: z reads as 0 and the user data as its constant 0.
		const uintptr_t start = Address(fPositionStart) + byteOffset;
		glVertexAttribPointer(kPositionArray, 2, GL_FLOAT, GL_FALSE, size, Offset(start));
		glVertexAttribPointer(kTexCoordArray, 3, GL_FLOAT, GL_FALSE, size, Offset(start + kCompactTexCoordOffset));
		glVertexAttribPointer(kColorScaleArray, 4, GL_UNSIGNED_BYTE, GL_TRUE, size, Offset(start + kCompactColorScaleOffset));
		SetUserDataArray(false);
		return;
	}
	SetUserDataArray(true);
	if (0 != fVertexBuffer)
	{
		glVertexAttribPointer(kPositionArray, 3, GL_FLOAT, GL_FALSE, size, Offset(0));
		glVertexAttribPointer(kTexCoordArray, 3, GL_FLOAT, GL_FALSE, size, Offset(kTexCoordOffset));
		glVertexAttribPointer(kColorScaleArray, 4, GL_UNSIGNED_BYTE, GL_TRUE, size, Offset(kColorScaleOffset));
		glVertexAttribPointer(kUserDataArray, 4, GL_FLOAT, GL_FALSE, size, Offset(kUserDataOffset));
		return;
	}
	// These are addresses, not offsets, so no array buffer may be bound here. GL reads the memory
	// when drawing, so it must stay in place until then.
	glVertexAttribPointer(kPositionArray, 3, GL_FLOAT, GL_FALSE, size, Offset(Address(fPositionStart) + byteOffset));
	glVertexAttribPointer(kTexCoordArray, 3, GL_FLOAT, GL_FALSE, size, Offset(Address(fTexCoordStart) + byteOffset));
	glVertexAttribPointer(kColorScaleArray, 4, GL_UNSIGNED_BYTE, GL_TRUE, size, Offset(Address(fColorScaleStart) + byteOffset));
	glVertexAttribPointer(kUserDataArray, 4, GL_FLOAT, GL_FALSE, size, Offset(Address(fUserDataStart) + byteOffset));
}

void GLGeometry::ResolveVertexFormat(const FormatExtensionList* list, unsigned stride, unsigned firstVertex, const Geometry::Vertex* instanceData, unsigned instanceCount)
{
	const bool vertexRate = list && list->HasVertexRateData();
	// glVertexAttribPointer captures the buffer bound at that moment. With a vertex array object
	// the stock attributes are already recorded, so the buffer is needed only for vertex-rate
	// attributes.
	if (0 != fVertexBuffer && (0 == fVertexArrayObject || vertexRate))
	{
		glBindBuffer(GL_ARRAY_BUFFER, fVertexBuffer);
	}
	if (0 == fVertexArrayObject)
	{
		// A compact batch's vertex format counts its records.
		const bool compact = kCompactSize == stride && (!list || 0 == list->GetAttributeCount());
		// A first vertex of 10 skips ten compact records or ten full vertices. Extension data does
		// not lengthen this step.
		BindStockAttributes(stride, firstVertex * (compact ? kCompactSize : kVertexSize));
	}

	uintptr_t instanceBase = Address(instanceData);
	for (FormatExtensionList::Iterator groups = FormatExtensionList::AllGroups(list); !groups.IsDone(); groups.Advance())
	{
		const FormatExtensionList::Group* group = groups.GetGroup();
		const FormatExtensionList::Attribute* first = groups.GetAttribute();
		GLsizei groupStride;
		uintptr_t base;
		if (group->IsInstanceRate())
		{
			// A group without a stride of its own is stepped by the size of its first attribute.
			groupStride = (GLsizei)(group->stride ? group->stride : first->GetSize());
			const unsigned vertices = group->GetVertexCount(instanceCount, first);
			if (0 != fVertexBuffer)
			{
				glBindBuffer(GL_ARRAY_BUFFER, fInstanceBuffer);
				base = 0;
			}
			else
			{
				base = instanceBase;
				// Client-side groups lie one after another, each filling whole vertices. A null
				// base stays null instead of becoming a small bogus address.
				instanceBase = instanceBase ? instanceBase + (uintptr_t)vertices * kVertexSize : 0;
			}
		}
		else
		{
			// Vertex-rate attributes sit behind the stock vertex in each record, hence a base one
			// vertex in and a stride of the whole record.
			groupStride = (GLsizei)FormatExtensionList::GetVertexSize(list);
			base = 0 != fVertexBuffer
				? kVertexSize
				: Address(fPositionStart) + (uintptr_t)firstVertex * kVertexSize + kVertexSize;
		}
		for (unsigned j = 0; j < group->count; j++)
		{
			const unsigned index = groups.GetAttributeIndex() + j;
			const FormatExtensionList::Attribute& attribute = list->GetAttributes()[index];
			// Extension attribute 2 lands at location 6, after the four stock ones.
			glVertexAttribPointer(kFirstExtensionArray + index, (GLint)attribute.GetComponentCount(),
				attribute.type != FormatExtensionList::Attribute::kByte ? GL_FLOAT : GL_UNSIGNED_BYTE,
				attribute.IsNormalized() ? GL_TRUE : GL_FALSE, groupStride, Offset(base + attribute.GetOffset()));
		}
	}
	// The pointers set above keep the buffers they captured, so unbinding does not affect them.
	glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Spreads plain vertices out to the start of each record and leaves the slots between them
// untouched. With one extra vertex, sources 0, 1, 2 go to 0, 2, 4 and a count of 3 becomes 6. It
// copies fVertexCapacity vertices whatever count says, so both arrays must be large enough for
// that.
void GLGeometry::SpliceVertexRateData(const Geometry::Vertex* source, Geometry::Vertex* destination, const FormatExtensionList* list, size_t& count)
{
	const unsigned stepVertices = list->ExtraVertexCount() + 1;
	for (unsigned i = 0; i < fVertexCapacity; i++)
	{
		destination[(size_t)i * stepVertices] = source[i];
	}
	count *= stepVertices;
}

} // namespace Vyr
