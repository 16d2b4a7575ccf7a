// Vyr::CameraPaint: a paint over the texture factory's live camera texture. Camera frames
// come landscape, so the paint turns its texture coordinates a quarter turn.
#pragma once

#include "Display/Paint/Vyr_Paint.h"

namespace Vyr
{

class CameraPaint : public Paint
{
public:
	explicit CameraPaint(const SharedPtr<TextureResource>& texture);

	Paint* AsPaint(int kind) override;
	void GetTransform(Transform& out) const override;
};

} // namespace Vyr
