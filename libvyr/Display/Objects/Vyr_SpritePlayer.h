// Vyr::SpritePlayer: advances every registered sprite once a frame, at the frame's time.
// A sprite removed while the player runs is skipped and dropped when the run ends.
#pragma once

#include "Core/Vyr_Array.h"

#include <cstdint>

struct lua_State;

namespace Vyr
{

// What the player needs of a sprite; the sprite object implements it.
class MSprite
{
public:
	virtual ~MSprite() = default;

	// Steps the animation to time (milliseconds).
	virtual void Update(lua_State* L, uint64_t time) = 0;
	// Set while the sprite waits to leave the player.
	virtual bool IsBeingRemoved() const = 0;
	virtual void SetBeingRemoved(bool on) = 0;
};

class SpritePlayer
{
public:
	explicit SpritePlayer(Vyr_Allocator* allocator);

	SpritePlayer(const SpritePlayer&) = delete;
	SpritePlayer& operator=(const SpritePlayer&) = delete;

	// Null and sprites already held are ignored.
	void AddSprite(MSprite* sprite);
	void RemoveSprite(MSprite* sprite);
	// Updates the sprites held when the run begins; time is the frame's, in milliseconds.
	void Run(lua_State* L, uint64_t time);

	uint64_t GetTime() const { return fTime; }
	bool IsRunning() const { return fRunning; }
	int32_t GetSpriteCount() const { return fSprites.Length(); }

private:
	int32_t Find(const MSprite* sprite) const;

	uint64_t fTime;
	Array<MSprite*> fSprites;
	// Ascending indexes into fSprites.
	Array<int32_t> fPendingRemovals;
	bool fRunning;
};

} // namespace Vyr
