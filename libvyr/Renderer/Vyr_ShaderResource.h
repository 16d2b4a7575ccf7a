#pragma once

// A loaded effect as the renderer sees it: its vertex-format extension, whether it
// animates with time and its time transform. Stand-in for the shader factory's resource
// until that issue lands; it keeps only what drawing asks of it.

#include "Vyr_SharedPtr.h"

namespace Vyr {

class FormatExtensionList;
class TimeTransform;

class ShaderResource
{
	public:
		ShaderResource();

		FormatExtensionList* GetExtensionList() const { return fVertexExtension.Get(); }
		void SetExtensionList( const SharedPtr< FormatExtensionList >& list ) { fVertexExtension = list; }

		bool IsTimeDependent() const { return fTimeDependent; }
		void SetTimeDependent( bool value ) { fTimeDependent = value; }

		TimeTransform* GetTimeTransform() const { return fTimeTransform; }
		void SetTimeTransform( TimeTransform* transform ) { fTimeTransform = transform; }

	private:
		SharedPtr< FormatExtensionList > fVertexExtension;
		TimeTransform* fTimeTransform;
		bool fTimeDependent;
};

} // namespace Vyr
