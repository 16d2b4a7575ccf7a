// Vyr::PathExtension: the vertex-format extension operations on a path's geometry:
// describing a named attribute, writing one element of it, and the instance count.
#pragma once

#include <cstdint>

namespace Vyr
{

class DisplayObject;
class Geometry;

class PathExtension
{
public:
	enum Result
	{
		kOk = 0,
		kNoExtension,
		kNonPositiveIndex,
		kNoAttribute,
		kInstanceOutOfBounds,
		kVertexOutOfBounds,
		kNegativeInstanceCount,
		kNoExtensionForInstances,
		kNoInstanceMembers,
	};

	struct AttributeDetails
	{
		bool isFloat;
		unsigned components;
		unsigned offset;
		bool normalized;
	};

	static Result GetAttributeDetails(Geometry& geometry, const char* name, AttributeDetails& out);
	// Writes up to three values (those marked given) of element index (1-based); the
	// whole element must fit in the data it lands in. Invalidates object on success.
	static Result SetAttributeValue(Geometry& geometry, DisplayObject* object, long long index, const char* name, const double values[3], const bool given[3]);
	static unsigned GetInstances(const Geometry& geometry);
	static Result SetInstances(Geometry& geometry, DisplayObject* object, long long count);
};

} // namespace Vyr
