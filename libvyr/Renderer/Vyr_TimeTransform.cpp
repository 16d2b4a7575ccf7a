#include "Vyr_TimeTransform.h"

namespace Vyr {

bool
TimeTransform::Equal( const TimeTransform* a, const TimeTransform* b )
{
	if ( a == b )
	{
		return true;
	}
	return a && b && a->fFunc == b->fFunc && a->fArg1 == b->fArg1 && a->fArg2 == b->fArg2 && a->fArg3 == b->fArg3;
}

TimeTransform::TimeTransform()
:	fFunc( kNone ),
	fArg1( 0.f ),
	fArg2( 0.f ),
	fArg3( 0.f ),
	fCachedValue( 0.f ),
	fTimestamp( -1 )
{
}

} // namespace Vyr
