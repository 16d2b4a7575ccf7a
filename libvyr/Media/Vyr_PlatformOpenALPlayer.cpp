#include "Media/Vyr_PlatformOpenALPlayer.h"

namespace Vyr
{

namespace
{

PlatformOpenALPlayer* sInstance = nullptr;
int sUsers = 0;

} // namespace

PlatformOpenALPlayer* PlatformOpenALPlayer::GetInstance()
{
	if (!sInstance)
	{
		sInstance = new PlatformOpenALPlayer();
	}
	++sUsers;
	return sInstance;
}

void PlatformOpenALPlayer::ReleaseInstance()
{
	if (sUsers > 0 && --sUsers == 0)
	{
		delete sInstance;
		sInstance = nullptr;
	}
}

PlatformOpenALPlayer* PlatformOpenALPlayer::PeekInstance()
{
	return sInstance;
}

} // namespace Vyr
