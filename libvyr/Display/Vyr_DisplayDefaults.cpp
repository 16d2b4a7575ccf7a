/*
 * Starts the defaults at opaque black background, opaque white fill, centred anchors and every
 * switch off.
 */
#include "Display/Vyr_DisplayDefaults.h"

namespace Vyr
{

DisplayDefaults::DisplayDefaults() :
	fBackgroundColor(0xFF000000),
	fFillColor(0xFFFFFFFF),
	fAnchorX(0.5f),
	fAnchorY(0.5f),
	fV1Compatibility(false),
	fImageSheetFrameTrimCorrected(false),
	fSkipsCulling(false),
	fSkipsHitTesting(false),
	fClearOptions{false, false, 1.0f, 0}
{
}

} // namespace Vyr
