#include "Display/Objects/Vyr_SpritePlayer.h"

namespace Vyr
{

SpritePlayer::SpritePlayer(Vyr_Allocator* allocator) :
	fTime(0),
	fSprites(allocator),
	fPendingRemovals(allocator),
	fRunning(false)
{
}

int32_t SpritePlayer::Find(const MSprite* sprite) const
{
	for (int32_t i = 0; i < fSprites.Length(); ++i)
	{
		if (fSprites[i] == sprite)
		{
			return i;
		}
	}
	return -1;
}

void SpritePlayer::AddSprite(MSprite* sprite)
{
	if (!sprite || Find(sprite) >= 0)
	{
		return;
	}
	// It may come back during the run that is dropping its old entry.
	sprite->SetBeingRemoved(false);
	fSprites.Append(sprite);
}

void SpritePlayer::RemoveSprite(MSprite* sprite)
{
	int32_t index = sprite ? Find(sprite) : -1;
	if (index < 0)
	{
		return;
	}
	if (!fRunning)
	{
		fSprites.Remove(index, 1);
		return;
	}
	sprite->SetBeingRemoved(true);
	// The slot is emptied too: a sprite removed by its destructor must not be touched again.
	fSprites[index] = nullptr;
	int32_t at = 0;
	while (at < fPendingRemovals.Length() && fPendingRemovals[at] < index)
	{
		++at;
	}
	fPendingRemovals.Insert(at, index);
}

void SpritePlayer::Run(lua_State* L, uint64_t time)
{
	fTime = time;
	fRunning = true;
	int32_t count = fSprites.Length();
	for (int32_t i = 0; i < count; ++i)
	{
		MSprite* sprite = fSprites[i];
		if (sprite && !sprite->IsBeingRemoved())
		{
			sprite->Update(L, time);
		}
	}
	fRunning = false;
	for (int32_t i = fPendingRemovals.Length() - 1; i >= 0; --i)
	{
		fSprites.Remove(fPendingRemovals[i], 1);
	}
	fPendingRemovals.Clear();
}

} // namespace Vyr
